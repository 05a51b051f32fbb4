#pragma once
// Drives the interface the way a player would: through the pointer at the middle of a widget,
// one frame per press, move and release, so covered, hidden or locked widgets fail the way they
// would fail for the player. Widgets are named by path: the first name is a root object of the
// scene, the rest a path below it ("DF2Canvas/pnlMainMenu/btnShop"); inactive objects are found
// too.
//
//     UiDriver ui(engine);
//     EXPECT_TRUE(ui.Click("DF2Canvas/pnlMainMenu/btnShop"));
//     EXPECT_EQ(ui.Text("DF2Canvas/pnlShop/lblCoins"), "120");
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_widgets.h"

namespace grell::testing {

class UiDriver {
public:
    // Adds the UI service to the engine when it has none.
    explicit UiDriver(Engine& engine, float frameTime = 0.02f);

    Engine& engine() const { return engine_; }
    UiSystem& ui() const { return ui_; }

    // None when nothing is at the path.
    GameObject* Find(std::string_view path) const;
    // A component of the object at the path; none (and a test failure) when either is missing.
    template <class T>
    T* Get(std::string_view path) const {
        GameObject* object = Require(path);
        T* found = object ? object->GetComponent<T>() : nullptr;
        if (object && !found) ADD_FAILURE() << "ui: " << path << " has no such widget";
        return found;
    }

    // A press and a release at the middle of the widget.
    ::testing::AssertionResult Click(std::string_view path);
    // Press on one widget, move to the other in `steps` moves, release there.
    ::testing::AssertionResult Drag(std::string_view from, std::string_view to, int steps = 4);
    // Press on the first widget, pass over each of the others in turn (`steps` moves to each),
    // release on the last: a drag that leaves and comes back, or takes a way round.
    ::testing::AssertionResult DragThrough(const std::vector<std::string>& widgets, int steps = 4);
    // A finger held on the widget: pressed, `seconds` of frames, lifted where it went down.
    ::testing::AssertionResult Hold(std::string_view path, float seconds);
    // A finger that stays down on the widget until Lift().
    ::testing::AssertionResult Press(std::string_view path);
    void Lift();
    // A drag on an area (the look area) from `start`, screen pixels from its middle, by `offset`
    // screen pixels in `steps` moves; the area must be what the finger touches there.
    ::testing::AssertionResult Swipe(std::string_view path, Vector2 start, Vector2 offset, int steps = 4);
    // Clicks the input field, replaces its text (cut to its limit) and ends the edit.
    ::testing::AssertionResult SetText(std::string_view path, const std::string& text);
    // Clicks the toggle when it is not already in that state.
    ::testing::AssertionResult SetToggle(std::string_view path, bool on);
    // Sets the value as a drag on the slider would, when the player could reach it.
    ::testing::AssertionResult SetSlider(std::string_view path, float value);

    // Raw pointer actions in screen pixels, each followed by a frame.
    void PressAt(Vector2 screen);
    void MoveTo(Vector2 screen);
    void ReleaseAt(Vector2 screen);
    void Frames(int count = 1);

    // The text as shown (without markup) and as written, of the first text at or below the path.
    std::string Text(std::string_view path) const;
    std::string Markup(std::string_view path) const;
    // The shown texts at and below the path, in drawing order.
    std::vector<std::string> Texts(std::string_view path) const;
    Color ColorOf(std::string_view path) const;
    // Active, under an enabled canvas, and (when it has a graphic) enabled and not faded out.
    bool Visible(std::string_view path) const;
    // The middle of the widget on screen.
    Vector2 CenterOf(std::string_view path) const;

private:
    GameObject* Require(std::string_view path) const;
    // Why the player could not press the widget at the path; success when they could.
    ::testing::AssertionResult Reachable(std::string_view path, Vector2& center) const;

    Engine& engine_;
    UiSystem& ui_;
    float frameTime_;
    Vector2 held_{0, 0};
};

}  // namespace grell::testing
