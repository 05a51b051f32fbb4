// Input fed by tests and scripts, and the pointer handed to the retained interface.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/services/input.h"
#include "platform/services/platform_services.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_widgets.h"

namespace grell {
namespace {

// The input reference is taken from the engine, so engine must stay declared above it. Each test
// builds its own engine, so no key or touch carries over.
class InputTest : public ::testing::Test {
protected:
    void Frame() { engine.Step(0.02f); }
    Engine engine;
    InputService& input = InputService::Of(engine);
};

TEST_F(InputTest, PressesLastAtLeastOneFrame) {
    // Key names match in any case: "Space", "space" and "SPACE" are one key, which also drives
    // "Jump".
    input.FeedKey("Space", true);
    input.FeedKey("space", false);  // held back to the next frame
    Frame();
    EXPECT_TRUE(input.KeyPressed("space"));
    EXPECT_TRUE(input.ButtonPressed("Jump"));
    EXPECT_TRUE(input.KeyHeld("SPACE"));
    Frame();
    // The held-back release lands in this second frame and is reported for this frame only.
    EXPECT_FALSE(input.KeyHeld("space"));
    EXPECT_TRUE(input.KeyReleased("space"));
    EXPECT_TRUE(input.ButtonReleased("Jump"));
    Frame();
    EXPECT_FALSE(input.KeyReleased("space"));

    input.FeedKey("d", true);
    Frame();
    EXPECT_EQ(input.Axis("Horizontal"), 1.0f);
    input.FeedAxis("Horizontal", -0.5f);  // a fed value wins over the keys
    Frame();
    EXPECT_EQ(input.Axis("Horizontal"), -0.5f);
    // "d" is still down, so dropping the fed -0.5 brings the axis back to 1.
    input.ClearAxis("Horizontal");
    Frame();
    EXPECT_EQ(input.Axis("Horizontal"), 1.0f);
}

TEST_F(InputTest, TouchPhasesFollowTheFingers) {
    std::vector<PointerInput> pointer;
    input.pointerInput().Add([&](const PointerInput& p) { pointer.push_back(p); });

    input.FeedTouchDown(3, {100, 100});
    input.FeedTouchMove(3, {110, 105});
    input.FeedTouchUp(3);  // waits: the touch began this frame
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.TouchAt(0).phase, TouchPhase::Began);
    // The move falls in the frame of the touch-down, so the phase stays Began while delta is (110
    // - 100, 105 - 100).
    EXPECT_EQ(input.TouchAt(0).delta, (Vector2{10, 5}));
    EXPECT_TRUE(input.MousePressed(0));  // the first finger drives the mouse
    EXPECT_EQ(input.mousePosition(), (Vector3{110, 105, 0}));
    Frame();
    // An ended touch stays listed for the frame it ends in, so its phase can be read before the
    // count drops to 0.
    EXPECT_EQ(input.TouchAt(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.MouseReleased(0));
    Frame();
    EXPECT_EQ(input.touchCount(), 0);

    // The touch query folds down and move into one Began, while the pointer events keep them
    // apart.
    ASSERT_EQ(pointer.size(), 3u);
    EXPECT_EQ(pointer[0].phase, PointerPhase::Down);
    EXPECT_EQ(pointer[1].phase, PointerPhase::Move);
    EXPECT_EQ(pointer[1].delta, (Vector2{10, 5}));
    EXPECT_EQ(pointer[2].phase, PointerPhase::Up);
    EXPECT_EQ(pointer[2].pointerId, 3);

    LogRecorder log;
    input.FeedTouchMove(9, {0, 0});
    Frame();
    EXPECT_TRUE(log.Contains("Touch 9 moved without going down", LogType::Error));
    EXPECT_EQ(input.TouchAt(5).fingerId, 0);
    EXPECT_TRUE(log.Contains("Touch 5 does not exist", LogType::Error));
}

TEST_F(InputTest, ScriptsFeedAtTheirFrames) {
    // An entry is due by frame number or by time. With steps of 0.02 s, 0.05 falls between the
    // second frame (0.04) and the third (0.06).
    auto script = InputScript::FromJson(Json::parse(R"([
        {"frame": 2, "button": "Fire1", "press": true},
        {"frame": 3, "button": "Fire1", "press": false},
        {"time": 0.05, "axis": "Vertical", "value": 0.25}
    ])"));
    ASSERT_TRUE(script) << script.error();
    input.RunScript(std::move(script.value()));
    Frame();
    EXPECT_FALSE(input.ButtonHeld("Fire1"));
    Frame();
    EXPECT_TRUE(input.ButtonPressed("Fire1"));
    Frame();  // 0.06 s
    EXPECT_TRUE(input.ButtonReleased("Fire1"));
    EXPECT_EQ(input.Axis("Vertical"), 0.25f);

    // These are valid JSON, so the refusal comes from FromJson: one entry has no frame or time,
    // one has no action, and one touch has no position.
    for (const char* bad :
         {R"([{"button": "Fire1"}])", R"([{"frame": 1}])", R"([{"frame": 1, "touch": 0, "phase": "down"}])"})
        EXPECT_FALSE(InputScript::FromJson(Json::parse(bad))) << bad;
}

TEST_F(InputTest, ATapOnTheScreenClicksARetainedButton) {
    InstallPlatformServices(engine);
    // With anchors and pivot at zero, the button covers x 100 to 300 and y 100 to 150, so the tap
    // at (150, 120) is inside.
    engine.LoadSceneFromData(Json::parse(R"({"objects": [{"name": "Canvas",
        "components": [{"class": "UiCanvas"}],
        "children": [{"name": "Button", "components": [
            {"class": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "anchoredPosition": [100, 100], "sizeDelta": [200, 50]}},
            {"class": "UiImage"}, {"class": "UiButton"}]}]}]})"),
                             0);
    int clicks = 0;
    engine.scene().Find("Canvas/Button")->GetComponent<UiButton>()->onClick.AddListener([&] { ++clicks; });
    input.FeedTouchDown(0, {150, 120});
    input.FeedTouchUp(0);
    // The release waits for the second frame, as the touch began in the first. The third shows
    // that the click does not repeat.
    engine.StepFrames(3, 0.02f);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace grell
