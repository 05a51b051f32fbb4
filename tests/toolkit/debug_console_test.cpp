// The on-screen debug console: which log lines it collects, how it shows them, and that there is
// one console per run.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/ui/rich_text.h"
#include "toolkit/debug_console.h"

namespace grell {
namespace {

// Loads a menu scene holding one console object from JSON, sends it log lines and user lines, and
// compares the marked-up text it collects. Node builds a scene object, ConsoleObject nests such
// objects into the console's tree, and the fixture loads that tree into its own engine. gtest
// makes a new fixture for each test, so no entries carry over from one test to the next. A console
// has to be loaded before a line is written, or the line is lost.
Json Node(const std::string& name, Json components, Json children = Json::array()) {
    return Json{{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

// The fields hold maxLines and no references, so the component has to find its buttons, panel and
// text in this tree by itself.
Json ConsoleObject(int maxLines = 200) {
    Json button = Json::array({Json{{"class", "UiRect"}}, Json{{"class", "UiButton"}}});
    return Node("DebugConsole",
                Json::array({Json{{"class", "DebugConsoleNative"}, {"fields", {{"maxLines", maxLines}}}}}),
                Json::array({Node("Toggle", button), Node("Clear", button),
                             Node("Console", Json::array({Json{{"class", "UiRect"}}}),
                                  Json::array({Node("Text", Json::array({Json{{"class", "UiText"}}}))}))}));
}

class DebugConsoleTest : public ::testing::Test {
protected:
    // The returned pointer belongs to the loaded scene. Instance() may give null, which the first
    // test checks before it uses the console.
    DebugConsoleNative* Make(int maxLines = 200) {
        engine.LoadSceneFromData(Json{{"name", "Menu"}, {"objects", Json::array({ConsoleObject(maxLines)})}}, 0);
        return DebugConsoleNative::Instance();
    }
    static std::string Text(DebugConsoleNative& console) { return console.log->text; }

    Engine engine;
};

TEST_F(DebugConsoleTest, CollectsErrorsAndExceptionsOnly) {
    DebugConsoleNative* console = Make();
    ASSERT_NE(console, nullptr);
    Log::Warning("just a warning");
    Log::Info("just a line");
    Log::Assert("an assertion");
    // Checked before the errors are written, so a stray warning, info line or assertion can't hide
    // among the expected lines.
    EXPECT_EQ(Text(*console), "");

    // The second argument is the stack and lands after "[stack]". Errors and exceptions share the
    // same red format.
    Log::Write(LogType::Error, "x", "y");
    Log::Write(LogType::Exception, "boom", "at Fire()");
    EXPECT_EQ(Text(*console),
              "[dbg] <color='red'>x [stack] y</color> \n"
              "[dbg] <color='red'>boom [stack] at Fire()</color> \n");
}

TEST_F(DebugConsoleTest, UserLinesHaveTheColourOfTheirKind) {
    DebugConsoleNative::AddUserLog("nobody hears this", DebugConsoleNative::DebugType::Log);  // no console yet
    DebugConsoleNative* console = Make();
    EXPECT_EQ(Text(*console), "");
    DebugConsoleNative::AddUserLog("a", DebugConsoleNative::DebugType::Log);
    DebugConsoleNative::AddUserLog("b", DebugConsoleNative::DebugType::Warning);
    DebugConsoleNative::AddUserLog("c", DebugConsoleNative::DebugType::Error);
    // A kind cast from 7 adds nothing: the expected text ends after "c".
    console->AddLog("d", static_cast<DebugConsoleNative::DebugType>(7));
    EXPECT_EQ(Text(*console),
              "[usr] <color='white'>a</color> \n"
              "[usr] <color='yellow'>b</color> \n"
              "[usr] <color='red'>c</color> \n");
}

TEST_F(DebugConsoleTest, MarkupInsideAMessageShowsAsWritten) {
    DebugConsoleNative* console = Make();
    // The name closes the surrounding colour and opens its own. Taken as markup, it would end the
    // red early and turn "Rex" green and bold.
    const std::string name = "</color><color='green'><b>Rex</b>";
    Log::Error("Player " + name + " left");
    DebugConsoleNative::AddUserLog(name, DebugConsoleNative::DebugType::Warning);

    // Plain prefixes, then the whole message in red and the whole user line in yellow.
    const auto runs = RichText::Parse(Text(*console));
    // The five runs are plain, red, plain, yellow, plain. The middle one joins the end of the
    // first line to the prefix of the second.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[1].text, "Player " + name + " left [stack] ");
    EXPECT_EQ(runs[1].color, Color::Red);
    EXPECT_EQ(runs[3].text, name);
    EXPECT_EQ(runs[3].color, RichText::ParseColor("yellow"));
    for (const auto& run : runs) EXPECT_FALSE(run.bold);
}

TEST_F(DebugConsoleTest, KeepsTheNewestEntriesUpToItsCap) {
    DebugConsoleNative* console = Make(3);
    for (int i = 1; i <= 5; ++i) DebugConsoleNative::AddUserLog(std::to_string(i), DebugConsoleNative::DebugType::Log);
    EXPECT_EQ(RichText::Strip(Text(*console)), "[usr] 3 \n[usr] 4 \n[usr] 5 \n");
    EXPECT_EQ(console->entries().size(), 3u);
}

TEST_F(DebugConsoleTest, ButtonsToggleThePanelAndClearTheText) {
    DebugConsoleNative* console = Make();
    GameObject* panel = console->panel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    console->toggle->Press();
    EXPECT_TRUE(panel->activeSelf());
    console->toggle->Press();
    EXPECT_FALSE(panel->activeSelf());

    Log::Error("something broke");
    // The line added afterwards shows that the entries went too. Had just the shown text been
    // emptied, the old error could return with the next line.
    console->clear->Press();
    EXPECT_EQ(Text(*console), "");
    DebugConsoleNative::AddUserLog("after", DebugConsoleNative::DebugType::Log);
    EXPECT_EQ(Text(*console), "[usr] <color='white'>after</color> \n");  // nothing from before the clear
}

TEST_F(DebugConsoleTest, ASceneLoadedLaterDoesNotAddASecondConsole) {
    DebugConsoleNative* first = Make();
    engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array({ConsoleObject()})}}, 1);
    // Destroyed objects go during a step, so the consoles are counted after one.
    engine.Step(0.02f);

    EXPECT_EQ(DebugConsoleNative::Instance(), first);
    EXPECT_EQ(engine.scene().FindObjectsOfType<DebugConsoleNative>().size(), 1u);
    // The surviving console must still be listening, and must take the line once. An error logged
    // without a stack leaves that part empty.
    Log::Error("once");
    EXPECT_EQ(Text(*first), "[dbg] <color='red'>once [stack] </color> \n");
}

}  // namespace
}  // namespace grell
