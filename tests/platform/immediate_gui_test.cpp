// The immediate-mode GUI: what a pass records, and presses and typing seen by the next pass.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/services/device.h"
#include "platform/services/input.h"
#include "platform/ui/immediate_gui.h"

namespace grell {
namespace {

// A small lobby window: a name field, a join button that only works with a name, and a layout
// row with a flexible space between two buttons.
class LobbyWindow : public Component {
    GRELL_COMPONENT(LobbyWindow)
public:
    void OnGUI() override {
        auto& gui = ImmediateGui::Current();
        windowRect = gui.Window(
            4, windowRect,
            [this, &gui](int) {
                gui.NameNextControl("name");
                playerName = gui.TextField({10, 30, 150, 20}, playerName, 8, "playerNameTextF");
                gui.SetEnabled(!playerName.empty());
                if (gui.Button({10, 60, 100, 30}, "Join")) ++joins;
                gui.SetEnabled(true);
            },
            "Lobby");
        auto& layout = gui.layout();
        layout.BeginArea({0, 400, 300, 100});
        layout.BeginHorizontal();
        if (layout.Button("Left", {GuiOption::Width(50)})) ++lefts;
        layout.FlexibleSpace();
        layout.Button("Right", {GuiOption::Width(50)});
        layout.EndHorizontal();
        layout.EndArea();
    }
    Rect windowRect{100, 100, 300, 150};
    std::string playerName;
    int joins = 0;
    int lefts = 0;
};
GRELL_REGISTER(LobbyWindow, Component) {}

class ImmediateGuiTest : public ::testing::Test {
protected:
    ImmediateGuiTest() {
        GuiStyle field;
        field.name = "playerNameTextF";
        field.alignment = GuiAnchor::MiddleCenter;
        gui.SetStyle(field);
        lobby = engine.scene().CreateObject("Lobby")->AddComponent<LobbyWindow>();
        engine.Step(0.02f);
    }
    Engine engine;
    ImmediateGui& gui = ImmediateGui::Of(engine);
    LobbyWindow* lobby = nullptr;
};

TEST_F(ImmediateGuiTest, RecordsEachPassInScreenPixels) {
    const GuiItem* window = gui.FindItem("Lobby", GuiItemKind::Window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowId, 4);
    const GuiItem* join = gui.FindItem("Join", GuiItemKind::Button);
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->rect, (Rect{110, 160, 100, 30}));  // relative to the window's corner
    EXPECT_EQ(join->windowId, 4);
    EXPECT_FALSE(join->enabled);  // no name yet
    EXPECT_EQ(gui.FindItem("", GuiItemKind::TextField)->style, "playerNameTextF");

    // The flexible space pushes the second button to the row's right end.
    EXPECT_EQ(gui.FindItem("Left")->rect.x, 0);
    EXPECT_EQ(gui.FindItem("Right")->rect.x, 250);
    const int passes = gui.passCount();
    engine.StepFrames(2, 0.02f);
    EXPECT_EQ(gui.passCount(), passes + 2);
}

TEST_F(ImmediateGuiTest, PressAndTypeReachTheNextPass) {
    // A disabled button takes no press.
    EXPECT_FALSE(gui.PressButton("Join"));
    engine.Step(0.02f);
    EXPECT_EQ(lobby->joins, 0);

    // Typing is cut to the field's limit; a field is found by control name or style name.
    EXPECT_TRUE(gui.TypeText("name", "Dragan the hunter"));
    engine.Step(0.02f);
    EXPECT_EQ(lobby->playerName, "Dragan t");
    EXPECT_TRUE(gui.TypeText("playerNameTextF", "Žika"));
    engine.Step(0.02f);
    EXPECT_EQ(lobby->playerName, "Žika");

    EXPECT_TRUE(gui.PressButton("Join"));
    engine.Step(0.02f);
    EXPECT_EQ(lobby->joins, 1);
    EXPECT_TRUE(gui.FindItem("Join")->pressed);
    engine.Step(0.02f);  // a press counts once
    EXPECT_EQ(lobby->joins, 1);

    // A press for a button the pass does not draw is dropped with the pass.
    EXPECT_FALSE(gui.PressButton("Leave"));
    engine.StepFrames(2, 0.02f);
    EXPECT_EQ(lobby->joins, 1);
}

TEST_F(ImmediateGuiTest, MouseReleaseClicksTheButtonUnderThePointer) {
    auto& input = InputService::Of(engine);
    const float screenHeight = static_cast<float>(Display::Of(engine).height());
    // "Left" sits at (0, 400) from the top, 50 wide: the pointer's y counts from the bottom.
    input.FeedMouseMove({20, screenHeight - 410});
    input.FeedMouseButton(0, true);
    input.FeedMouseButton(0, false);
    engine.StepFrames(3, 0.02f);
    EXPECT_EQ(lobby->lefts, 1);
}

TEST_F(ImmediateGuiTest, DrawingOutsideThePassIsRefused) {
    LogRecorder log;
    EXPECT_FALSE(gui.Button({0, 0, 10, 10}, "Join"));
    EXPECT_TRUE(log.Contains("only during the GUI pass", LogType::Error));
}

}  // namespace
}  // namespace grell
