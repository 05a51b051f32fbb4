// The chat option, the immediate-mode team window and the combat log.
#include <gtest/gtest.h>

#include "data/constants.h"
#include "match/legacy_windows.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui_graphics.h"
#include "support/scene_data.h"

namespace grell::testing {
namespace {

// Each test builds a small scene from JSON, lets the engine step frames, and reads the result back
// from Prefs, the recorded analytics, the items ImmediateGui drew or the window's own fields.
// Nothing waits on a real clock: a press or a changed field takes effect in the next Step.
// Constants are reset before and after each test, so no setting leaks into the next one.
class LegacyWindowsTest : public ::testing::Test {
protected:
    LegacyWindowsTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER.Of(engine) = false;
    }
    ~LegacyWindowsTest() override { Constants::Reset(); }

    // The chat option with its widgets; `stored` is the "Chat" value (none: not stored).
    MenuOptions& ChatOption(std::optional<int> stored) {
        // The value goes in before the scene loads because the option checks it ahead of its first
        // frame. With nullopt the key is left as it is, so a caller that wants it absent deletes
        // it first.
        if (stored) Prefs::SetInt("Chat", *stored);
        Json button = Obj("btnShowChat", Json::array(), Json::array({Obj("Label", Json::array({Comp("UiText")}))}));
        engine.LoadSceneFromData(
            Json{{"name", "Match"},
                 {"objects", Json::array({Obj("Chat"), button, Obj("Send"), Obj("TextBox"), Obj("Options")})}},
            1);
        Scene& scene = engine.scene();
        // The component is added in code and not in the scene data, so its fields can be pointed
        // at the objects below before the first Step runs its check.
        auto* options = scene.Find("Options")->AddComponent<MenuOptions>();
        // Each call loads a new scene, so these pointers replace those of the previous call. The
        // toggle button is left out, as it is not among the objects the chat hides.
        widgets = {scene.Find("Chat"), scene.Find("Send"), scene.Find("TextBox")};
        options->con = widgets[0];
        options->btnChatShowHide = scene.Find("btnShowChat");
        options->btnSend = widgets[1];
        options->tbChat = widgets[2];
        label = scene.Find("btnShowChat/Label")->GetComponent<UiText>();
        return *options;
    }
    std::string StateLabel() { return label->text; }
    // True only when all three widgets are active, so a false result can mean that just one of
    // them is hidden.
    bool WidgetsShown() {
        bool all = true;
        for (GameObject* widget : widgets) all = all && widget->activeSelf();
        return all;
    }

    std::vector<GameObject*> widgets;
    UiText* label = nullptr;

    Engine engine;
    // Declared after the engine because its initialiser needs it; members are built in the order
    // of declaration.
    RecordingAnalytics& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
};

TEST_F(LegacyWindowsTest, TheChatToggleStoresItsStateAndShowsOrHidesTheChat) {
    struct Case {
        bool single;
        int stored;
        int after;
        const char* label;
        const char* event;
    };
    // In multiplayer Show() flips the stored value: 1 becomes 0, with the label OFF and the
    // widgets hidden. In single player a stored 0 stays 0 instead of turning to 1, and a null
    // event means none may be recorded.
    const Case cases[] = {
        {false, 1, 0, "OFF", "UI:InGame:Chat Button InGame off"},
        {false, 0, 1, "ON", "UI:InGame:Chat Button InGame on"},
        {true, 1, 0, "OFF", nullptr},  // single player always switches it off
        {true, 0, 0, "OFF", nullptr},
    };
    for (const Case& k : cases) {
        Constants::IS_SINGLE_PLAYER.Of(engine) = k.single;
        // One recorder serves all rows; without this the second row would count two events instead
        // of one.
        analytics.Clear();
        MenuOptions& options = ChatOption(k.stored);
        engine.Step();
        options.Show();
        EXPECT_EQ(Prefs::GetInt("Chat", -1), k.after) << k.stored << k.single;
        EXPECT_EQ(StateLabel(), k.label);
        EXPECT_EQ(WidgetsShown(), k.after == 1);
        EXPECT_EQ(analytics.designEvents().size(), k.event ? 1u : 0u);
        // EXPECT_EQ does not stop the test, so the list is checked again before back(), which is
        // undefined on an empty vector.
        if (k.event && !analytics.designEvents().empty()) {
            EXPECT_EQ(analytics.designEvents().back().name, k.event);
        }
    }
}

TEST_F(LegacyWindowsTest, WithNothingStoredTheCheckStoresOffAndLeavesTheWidgets) {
    Prefs::DeleteKey("Chat");
    ChatOption(std::nullopt);
    engine.Step();  // the check before the first frame
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Prefs::GetInt("Chat", -1), 0);
    EXPECT_TRUE(WidgetsShown());
    EXPECT_EQ(StateLabel(), "");
}

TEST_F(LegacyWindowsTest, TheTeamWindowIsCentredAndItsButtonsPickTheTeam) {
    Display::Of(engine).SetSize(1280, 720);
    engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array({ObjectWith("Teams", "SpawnScript")})}},
                             1);
    auto* window = engine.scene().Find("Teams")->GetComponent<SpawnScript>();
    engine.Step();
    EXPECT_EQ(ImmediateGui::Of(engine).FindItem("Team Selection"), nullptr);  // not before the connection
    window->OnConnectedToHost();
    engine.Step();
    const GuiItem* drawn = ImmediateGui::Of(engine).FindItem("Team Selection", GuiItemKind::Window);
    ASSERT_NE(drawn, nullptr);
    // Centred on 1280 pixels, a window 330 wide starts at (1280 - 330) / 2 = 475.
    EXPECT_EQ(drawn->rect.x, 475);
    EXPECT_EQ(drawn->rect.y, 310);
    EXPECT_EQ(drawn->rect.width, 330);
    EXPECT_EQ(window->joinTeamLeftIndent, 475);
    EXPECT_EQ(window->joinTeamTopIndent, 310);
    ASSERT_NE(ImmediateGui::Of(engine).FindItem("Join Blue Team", GuiItemKind::Button), nullptr);
    // The press is only handled by the following Step, so the team is read after it.
    ImmediateGui::Of(engine).PressButton("Join Red Team");
    engine.Step();
    EXPECT_EQ(Constants::TEAM_PLAYER.Of(engine), 1);
    EXPECT_TRUE(window->amIOnTheRedTeam);
    EXPECT_TRUE(window->firstSpawn);
    EXPECT_FALSE(window->justConnectedToServer);
    // One more frame is needed: the window is looked for in a frame that starts after the choice
    // was made.
    engine.Step();
    EXPECT_EQ(ImmediateGui::Of(engine).FindItem("Team Selection"), nullptr);
}

TEST_F(LegacyWindowsTest, TheCombatLogSitsAboveTheBottomAndScrollsEveryTwelveSeconds) {
    Display::Of(engine).SetSize(1280, 720);
    Network::Of(engine).UseBackend<LoopNetworkBackend>(std::make_shared<net::LoopNetwork>());
    ASSERT_TRUE(Network::Of(engine).StartHosting(2, 0, false));
    engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array({ObjectWith("Log", "CombatWindow")})}}, 1);
    auto* log = engine.scene().Find("Log")->GetComponent<CombatWindow>();
    engine.Step();
    const GuiItem* drawn = ImmediateGui::Of(engine).FindItem("Combat Log", GuiItemKind::Window);
    ASSERT_NE(drawn, nullptr);
    // The window ends at 370 + 150 = 520, which leaves 200 pixels to the bottom of a 720 high
    // display.
    EXPECT_EQ(drawn->rect, (Rect{10, 370, 300, 150}));
    EXPECT_EQ(log->combatLog, "\n");  // the first paint is past the (unset) scroll time
    log->attackerName = "Ana";
    log->destroyedName = "Bo";
    // The names are set before the flag, since the next Step builds the line from them and puts it
    // in front of the existing text.
    log->addNewEntry = true;
    engine.Step();
    EXPECT_EQ(log->combatLog, "Ana >>> Bo\n\n");
    for (int i = 0; i < 110; ++i) engine.Step(0.1f);  // 11 s: no scroll yet
    EXPECT_EQ(log->combatLog, "Ana >>> Bo\n\n");
    // This brings the total to 12.5 s, past one scroll but far from a second, so exactly one line
    // break is added in front.
    for (int i = 0; i < 15; ++i) engine.Step(0.1f);
    EXPECT_EQ(log->combatLog, "\nAna >>> Bo\n\n");
    // Past the character limit the log keeps the newest entry alone.
    log->characterLimit = 12;
    // The log now holds 13 characters, one more than the limit, and destroyedName is still Bo. The
    // new entry therefore replaces the text, without a trailing line break.
    log->attackerName = "Cy";
    log->addNewEntry = true;
    engine.Step();
    EXPECT_EQ(log->combatLog, "Cy >>> Bo");
}

}  // namespace
}  // namespace grell::testing
