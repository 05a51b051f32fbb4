// The tween component and its transform-driven modes, stepped on the engine's clock.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "support/recorder.h"
#include "support/scene_data.h"
#include "toolkit/orv_tween.h"

namespace grell {
namespace {

using testing::Build;
using testing::ObjectWith;

// A quarter second is exact in binary floating point, so four frames add up to exactly 1 s and a
// run ends on a predictable frame.
constexpr float kFrame = 0.25f;

Json Vec(const Vector3& v) {
    return Json::array({v.x, v.y, v.z});
}

// Single-tween tests share this engine through Make and Frames. The table-driven tests build an
// engine per case instead, so clocks and running routines do not carry over from one case to the
// next.
class OrvTweenTest : public ::testing::Test {
protected:
    // Returns null when the object could not be built. The fields use the same JSON names and enum
    // numbers as scene data.
    OrvTween* Make(Json fields, const std::string& name = "Tweened") {
        GameObject* object = Build(engine, ObjectWith(name, "OrvTween", std::move(fields)));
        return object ? object->GetComponent<OrvTween>() : nullptr;
    }
    void Frames(int n) { engine.StepFrames(n, kFrame); }
    Engine engine;
};

// Reads back the transform value that the tween writes, chosen by the same transformEdit setting.
// The default branch covers the local position, which is number 1 in the cases below.
Vector3 Channel(const OrvTween& tween) {
    const Transform& t = tween.gameObject().transform();
    switch (tween.transformEdit) {
        case OrvTween::TransformEdit::Position: return t.position();
        case OrvTween::TransformEdit::Rotation: return t.eulerAngles();
        case OrvTween::TransformEdit::Scale: return t.localScale();
        default: return t.localPosition();
    }
}

// Frames of 0.25 s; "after n frames" is n x 0.25 s of game time after Play.
TEST_F(OrvTweenTest, ModesFollowTheirTimeline) {
    struct Case {
        const char* what;
        Json fields;
        // Frame counts run from Play and must rise within a case, because the loop steps only the
        // difference to the previous entry.
        std::vector<std::pair<int, Vector3>> afterFrames;
        // Expected raises of onTweenFinished by the last checkpoint; 0 for the looping case, which
        // does not end.
        int finishedEvents;
    };
    // The base case covers (100, -40, 8) in 1 s, so each 0.25 s frame adds (25, -10, 2).
    const Json classic = {{"type", 0},
                          {"tweens", 0},
                          {"transformEdit", 1},
                          {"timeDuration", 1.0},
                          {"vector3ValueStart", Vec({0, 0, 0})},
                          {"vector3ValueEnd", Vec({100, -40, 8})}};
    // base is taken by value, so classic stays unchanged for the next case; keys in extra replace
    // those of the same name.
    auto with = [](Json base, Json extra) {
        base.update(extra);
        return base;
    };
    // Less obvious numbers: a delay of 0.5 s ends on frame 2, which already makes the first step.
    // A loop takes five frames per pass: frame 4 holds 75 and frame 5 is back at 0. Ping-pong
    // splits 4 s into four legs of 1 s, so frame 15 is at 10 - 7.5 = 2.5, and frame 16 gets the
    // end value. The slide covers 40, then 20 % of the remaining 60 (12, giving 52), then the last
    // 48; each change of phase costs one frame, so frame 5 still shows 40 and frame 11 shows 52 +
    // 12 = 64.
    const std::vector<Case> cases = {
        {"classic: start, quarter steps, then the end value",
         classic,
         {{1, {25, -10, 2}}, {2, {50, -20, 4}}, {3, {75, -30, 6}}, {4, {100, -40, 8}}, {6, {100, -40, 8}}},
         1},
        {"classic with a delay starts late",
         with(classic, {{"timeDelay", 0.5}}),
         {{1, {0, 0, 0}}, {2, {25, -10, 2}}, {4, {75, -30, 6}}, {6, {100, -40, 8}}},
         1},
        {"looping classic starts over and never applies the end value",
         with(classic, {{"loop", true}}),
         {{3, {75, -30, 6}}, {4, {75, -30, 6}}, {5, {0, 0, 0}}, {6, {25, -10, 2}}, {9, {75, -30, 6}}, {10, {0, 0, 0}}},
         0},
        {"classic of no duration goes straight to the end value",
         with(classic, {{"timeDuration", 0}}),
         {{1, {100, -40, 8}}},
         1},
        {"a two-component value writes z = 0 to the scale",
         Json{{"type", 1},
              {"tweens", 0},
              {"transformEdit", 4},
              {"timeDuration", 1.0},
              {"vector2ValueStart", {1, 1}},
              {"vector2ValueEnd", {3, 5}}},
         {{2, {2, 3, 0}}, {4, {3, 5, 0}}},
         1},
        {"classic on the world rotation",
         with(classic, {{"transformEdit", 2}, {"vector3ValueEnd", Vec({0, 90, 0})}}),
         {{2, {0, 45, 0}}, {4, {0, 90, 0}}},
         1},
        {"ping-pong: two trips in four seconds, then the end value",
         Json{{"type", 0},
              {"tweens", 1},
              {"transformEdit", 1},
              {"timeDuration", 4.0},
              {"numberOfPingPongs", 2},
              {"vector3ValueStart", Vec({0, 5, 0})},
              {"vector3ValueEnd", Vec({10, 5, -10})}},
         {{2, {5, 5, -5}},
          {4, {10, 5, -10}},
          {8, {0, 5, 0}},
          {12, {10, 5, -10}},
          {15, {2.5f, 5, -2.5f}},
          {16, {10, 5, -10}}},
         1},
        {"slide in and out: 40 % in the first phase, 20 % of the rest in the second",
         Json{{"type", 0},
              {"tweens", 2},
              {"transformEdit", 0},
              {"tick1Duration", 1},
              {"tick2Duration", 1},
              {"tick3Duration", 1},
              {"vector3ValueStart", Vec({0, 0, 0})},
              {"vector3ValueEnd", Vec({100, 0, 0})}},
         {{2, {20, 0, 0}}, {4, {40, 0, 0}}, {5, {40, 0, 0}}, {9, {52, 0, 0}}, {11, {64, 0, 0}}, {14, {100, 0, 0}}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh;
        GameObject* object = Build(fresh, ObjectWith("Tweened", "OrvTween", c.fields));
        auto* tween = object->GetComponent<OrvTween>();
        // Subscribed before Play so that no raise is missed, even from a run that ends at once.
        auto finished = testing::CountRaises(tween->onTweenFinished);
        tween->Play();
        // The run counts as started as soon as Play returns, before the first frame.
        EXPECT_TRUE(tween->isRunning);
        int at = 0;
        for (const auto& [frames, expected] : c.afterFrames) {
            // Moving from the checkpoint at 8 to the one at 12 steps four frames.
            fresh.StepFrames(frames - at, kFrame);
            at = frames;
            const Vector3 v = Channel(*tween);
            EXPECT_NEAR(v.x, expected.x, 1e-3) << "after " << frames << " frames";
            EXPECT_NEAR(v.y, expected.y, 1e-3) << "after " << frames << " frames";
            EXPECT_NEAR(v.z, expected.z, 1e-3) << "after " << frames << " frames";
        }
        // The classic case goes on two frames past its end at frame 4, so a second raise or a
        // value that keeps moving would show here.
        EXPECT_EQ(*finished, c.finishedEvents);
    }
}

TEST_F(OrvTweenTest, PingPongComponentsMoveBySign) {
    // No run is started: the step method is called directly, with one component falling, one
    // constant and one rising.
    auto* tween = Make({{"type", 0},
                        {"tweens", 1},
                        {"transformEdit", 1},
                        {"timeDuration", 2.0},
                        {"numberOfPingPongs", 1},
                        {"vector3ValueStart", Vec({10, 3, 0})},
                        {"vector3ValueEnd", Vec({0, 3, 4})}});
    // Half-way through the out trip: x falls from its start, y stays, z rises.
    tween->AnimatePingPong(0.25f, 2.0f);
    // Each component has covered a quarter of its distance: x goes 10 - 2.5 = 7.5, z goes 0 + 1 =
    // 1, and y has no distance to cover.
    const Vector3 v = tween->transform().localPosition();
    EXPECT_NEAR(v.x, 7.5f, 1e-4);
    EXPECT_NEAR(v.y, 3.0f, 1e-4);
    EXPECT_NEAR(v.z, 1.0f, 1e-4);
}

// A looping slide whose three windows are all empty used to start its next pass at once, for
// ever, inside one frame.
TEST_F(OrvTweenTest, LoopingSlideWithEmptyWindowsTakesAFramePerPass) {
    // The run's own guard bounds a pass that would repeat inside one frame, so a fault here fails
    // with its log line instead of hanging the test.
    LogRecorder log;
    auto* tween = Make({{"tweens", 2}, {"loop", true}, {"vector3ValueEnd", Vec({5, 0, 0})}});
    tween->Play();
    // Five frames give the loop several passes; a pass that did not wait for the next frame would
    // trip the guard and its error line.
    Frames(5);
    EXPECT_FALSE(log.Contains("slide passes in one frame", LogType::Error));
    // The loop is still alive after these frames, as a single routine. Stop must end that routine
    // at once, since no frame is stepped before the second count.
    EXPECT_EQ(engine.scheduler().RunningRoutineCount(), 1u);
    tween->Stop();
    EXPECT_EQ(engine.scheduler().RunningRoutineCount(), 0u);
}

TEST_F(OrvTweenTest, ObjectReferencesGiveStartAndEnd) {
    // All three objects are built in one call so that the refs "From" and "To" resolve by name;
    // roots keeps the order of the array, which makes the tween roots[2].
    auto roots = engine.scene().Build(
        Json::array({Json{{"name", "From"}, {"position", {1, 2, 3}}}, Json{{"name", "To"}, {"position", {5, 2, 3}}},
                     ObjectWith("Tweened", "OrvTween",
                                {{"tweens", 0},
                                 {"transformEdit", 0},
                                 {"timeDuration", 1.0},
                                 {"useObjectReference", true},
                                 {"gameObjectStart", {{"ref", "From"}}},
                                 {"gameObjectEnd", {{"ref", "To"}}}})}),
        "test");
    auto* tween = roots[2]->GetComponent<OrvTween>();
    tween->Play();
    Frames(2);
    // Two of four steps from x = 1 to x = 5 give 3.
    EXPECT_NEAR(roots[2]->transform().position().x, 3.0f, 1e-4);
    // The end object moves: the run follows it at its next step.
    roots[1]->transform().SetPosition({9, 2, 3});
    Frames(1);
    // Three quarters of the way from 1 to the moved end at 9: 1 + 0.75 x 8 = 7. The new end
    // applies to the whole path, not just to what was left of it.
    EXPECT_NEAR(roots[2]->transform().position().x, 7.0f, 1e-4);
    Frames(1);
    EXPECT_EQ(roots[2]->transform().position(), Vector3(9, 2, 3));
    // The run copied the start object's position into the stored field, and the fallback below
    // builds on that value.
    EXPECT_EQ(tween->vector3ValueStart, Vector3(1, 2, 3));

    // Without the end object: an error at every step, and the stored values.
    LogRecorder log;
    tween->gameObjectEnd = nullptr;
    // A zero end makes the fallback easy to tell apart from the old end at x = 9.
    tween->vector3ValueEnd = {0, 0, 0};
    tween->Play();
    Frames(1);
    EXPECT_TRUE(log.Contains("gameObjectStart or gameObjectEnd is not set", LogType::Error));
    // From the stored start x = 1 towards 0, one quarter step gives 0.75. The missing reference is
    // logged, but the run goes on.
    EXPECT_NEAR(roots[2]->transform().position().x, 0.75f, 1e-4);
}

// Every way a run ends raises the finished event exactly once; with turnOffOnFinished the object
// also goes inactive, and the disabling that causes stays silent.
TEST_F(OrvTweenTest, FinishedEventOncePerEndOfRun) {
    struct Case {
        const char* what;
        bool turnOff;
        bool stopEarly;  // Stop during the run instead of letting it end
        bool activeAfter;
        // Local x at the end: 10 is the applied end value, 5 the place where Stop left it.
        float xAfter;
    };
    const std::vector<Case> cases = {
        {"run ends", false, false, true, 10},
        {"run ends and turns the object off", true, false, false, 10},
        {"stopped mid-run: no end value", false, true, true, 5},
        {"stopped mid-run with turn-off", true, true, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh;
        GameObject* object = Build(fresh, ObjectWith("Tweened", "OrvTween",
                                                     {{"tweens", 0},
                                                      {"transformEdit", 1},
                                                      {"timeDuration", 1.0},
                                                      {"turnOffOnFinished", c.turnOff},
                                                      {"vector3ValueEnd", Vec({10, 0, 0})}}));
        auto* tween = object->GetComponent<OrvTween>();
        auto finished = testing::CountRaises(tween->onTweenFinished);
        tween->Play();
        // Two of four steps bring x to 5, the point at which the early stop happens.
        fresh.StepFrames(2, kFrame);
        if (c.stopEarly) tween->Stop();
        // Enough for an unstopped run to end, and for a stopped one to betray itself by moving on
        // or raising the event again.
        fresh.StepFrames(4, kFrame);
        EXPECT_EQ(*finished, 1);
        EXPECT_EQ(object->activeSelf(), c.activeAfter);
        EXPECT_NEAR(object->transform().localPosition().x, c.xAfter, 1e-4);
    }
}

TEST_F(OrvTweenTest, StopAndDisablingRaiseTheEventWithoutARun) {
    // Play is not called in this test, so every raise comes from Stop or from the disabling.
    auto* tween = Make({{"tweens", 0}, {"timeDuration", 1.0}});
    // The count adds up over the test, so the expected values 1, 2 and 3 stand for one raise per
    // action.
    auto finished = testing::CountRaises(tween->onTweenFinished);
    tween->Stop();
    EXPECT_EQ(*finished, 1);
    // Closing the panel: the tween's disabling raises it once.
    tween->gameObject().SetActive(false);
    EXPECT_EQ(*finished, 2);
    // Stop on an object that is already inactive.
    tween->Stop();
    EXPECT_EQ(*finished, 3);
}

TEST_F(OrvTweenTest, PlayRestartsAndNeedsAnActiveObject) {
    // The delay lasts two frames and the run has four steps of 2 units, so a full run ends on its
    // fifth frame.
    auto* tween = Make({{"tweens", 0},
                        {"transformEdit", 1},
                        {"timeDuration", 1.0},
                        {"timeDelay", 0.5},
                        {"vector3ValueEnd", Vec({8, 0, 0})}});
    auto finished = testing::CountRaises(tween->onTweenFinished);
    tween->Play();
    Frames(4);  // 0.5 s of delay, then three quarter steps
    EXPECT_NEAR(tween->transform().localPosition().x, 6.0f, 1e-4);
    // Play again: back to the delay; the interrupted run raises nothing.
    tween->Play();
    // One frame into the new delay x still shows 6: Play does not put the object back at its start
    // while the delay runs.
    Frames(1);
    EXPECT_NEAR(tween->transform().localPosition().x, 6.0f, 1e-4);
    EXPECT_EQ(*finished, 0);
    // Six frames since the second Play, one more than the run needs. The single raise belongs to
    // this run.
    Frames(5);
    EXPECT_EQ(*finished, 1);

    // On an inactive object Play starts nothing, and activating it later only plays with playOnEnable.
    GameObject& object = tween->gameObject();
    // x is put back to 0 so that a movement after the reactivation would show.
    object.transform().SetLocalPosition({0, 0, 0});
    object.SetActive(false);
    tween->Play();
    object.SetActive(true);
    Frames(8);
    EXPECT_EQ(object.transform().localPosition().x, 0.0f);
    // Switched off first, so that playOnEnable is already set when the object becomes active
    // again.
    object.SetActive(false);
    tween->playOnEnable = true;
    object.SetActive(true);
    Frames(8);
    EXPECT_EQ(object.transform().localPosition().x, 8.0f);
}

TEST_F(OrvTweenTest, CustomFinishValueUntilSubscribersAreCleared) {
    // The custom values differ from the end value in every component, and 0.5 s is two frames, so
    // three frames are enough to finish.
    const Json fields = {
        {"tweens", 0},   {"transformEdit", 1}, {"timeDuration", 0.5}, {"hasCustomFinishValue", true},
        {"customX", -1}, {"customY", -2},      {"customZ", -3},       {"vector3ValueEnd", Vec({4, 4, 4})}};
    auto* tween = Make(fields);
    tween->Play();
    Frames(3);
    EXPECT_EQ(tween->transform().localPosition(), Vector3(-1, -2, -3));
    // Besides dropping subscribers, this ends the use of the custom finish value: the same tween
    // now finishes on its ordinary end value.
    tween->ClearAllEventSubscribers();
    tween->Play();
    Frames(3);
    EXPECT_EQ(tween->transform().localPosition(), Vector3(4, 4, 4));
}

TEST_F(OrvTweenTest, CaptureAndApplyOnTheChosenChannel) {
    // The tween is set to two-component values, yet the capture calls below fill the field each
    // one names: the first keeps x, y and z, the second only x and y.
    auto* tween = Make({{"type", 1}, {"transformEdit", 1}});
    Transform& t = tween->transform();
    t.SetLocalPosition({3, 4, 5});
    tween->SetVector3ValueStart();
    tween->SetVector2ValueEnd();
    EXPECT_EQ(tween->vector3ValueStart, Vector3(3, 4, 5));
    EXPECT_EQ(tween->vector2ValueEnd, Vector2(3, 4));
    // Cleared so that the move back to the captured start is visible.
    t.SetLocalPosition({0, 0, 0});
    tween->MoveToVector3ValueStart();
    EXPECT_EQ(t.localPosition(), Vector3(3, 4, 5));
    // Applying the two-component end writes z = 0, so the 5 set before is lost instead of kept.
    tween->MoveToVector2ValueEnd();
    EXPECT_EQ(t.localPosition(), Vector3(3, 4, 0));
    tween->SetToCustomFinishedValue(7, 8, 9, 1);
    EXPECT_EQ(t.localPosition(), Vector3(7, 8, 0));  // a two-component value
    // An unknown channel is left alone.
    tween->transformEdit = static_cast<OrvTween::TransformEdit>(17);
    // The stored end is (3, 4), so a write through any real channel would be visible against (7,
    // 8, 0).
    tween->SetToEndValue();
    EXPECT_EQ(t.localPosition(), Vector3(7, 8, 0));
}

TEST_F(OrvTweenTest, CountText) {
    // whole asks for a rounded number; otherwise the fraction is kept.
    struct Case {
        float counter;
        bool whole;
        const char* text;
    };
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. -0.5 must come out as "0"
    // without a minus sign, and an unrounded 3.0 has no trailing decimals.
    for (const Case& c : std::vector<Case>{
             {2.5f, true, "2"}, {3.5f, true, "4"}, {-0.5f, true, "0"}, {2.5f, false, "2.5"}, {3.0f, false, "3"}}) {
        EXPECT_EQ(OrvTween::CountText(c.counter, c.whole), c.text) << c.counter << " whole=" << c.whole;
    }
}

}  // namespace
}  // namespace grell
