// The frame-time breakdown: time spent in a phase's services counts for its part, the rest of the
// frame for game code, measured here on a time source the test moves by hand.
#include "platform/core/frame_profile.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace grell {
namespace {

double fakeNow = 0;

class Busy : public Component {
    GRELL_COMPONENT(Busy)
public:
    void Update() override { fakeNow += 0.002; }
    void FixedUpdate() override { fakeNow += 0.0005; }
};

GRELL_REGISTER(Busy, Component) {}

TEST(FrameProfileTest, EachPhaseCountsForItsPartAndTheRestForGameCode) {
    Engine engine;
    engine.scene().CreateObject("B")->AddComponent<Busy>();
    engine.OnPhase(Phase::Physics, [] { fakeNow += 0.004; });
    engine.OnPhase(Phase::Navigation, [] { fakeNow += 0.001; });
    engine.OnPhase(Phase::Network, [] { fakeNow += 0.003; });
    engine.profile().SetTimeSource([] { return fakeNow; });

    engine.StepFrames(2, 0.04f);  // two fixed steps per frame
    EXPECT_EQ(engine.profile().frames(), 0) << "nothing is counted before profiling is on";
    EXPECT_EQ(engine.profile().TotalSeconds(), 0);

    engine.SetProfiling(true);
    engine.StepFrames(3, 0.04f);
    const FrameProfile& profile = engine.profile();
    EXPECT_EQ(profile.frames(), 3);
    EXPECT_NEAR(profile.Seconds(FrameProfile::Part::Physics), 3 * 2 * 0.004, 1e-12);
    EXPECT_NEAR(profile.Seconds(FrameProfile::Part::Navigation), 3 * 0.001, 1e-12);
    EXPECT_NEAR(profile.Seconds(FrameProfile::Part::Network), 3 * 0.003, 1e-12);
    EXPECT_NEAR(profile.Seconds(FrameProfile::Part::Game), 3 * (0.002 + 2 * 0.0005), 1e-12);
    EXPECT_EQ(profile.Seconds(FrameProfile::Part::Animation), 0);
    EXPECT_NEAR(profile.TotalSeconds(), 3 * 0.015, 1e-12);

    engine.ResetProfile();
    engine.SetProfiling(false);
    engine.Step(0.04f);
    EXPECT_EQ(engine.profile().frames(), 0);
    EXPECT_EQ(engine.profile().TotalSeconds(), 0) << "the time source stays, the sums start again";
}

// Services of the GUI and end-of-frame phases run as game code; the clock is read only where the
// counting part changes: at the frame's ends and around each service phase that has work.
TEST(FrameProfileTest, GamePhasesCountForGameCodeAndReadNoClock) {
    Engine engine;
    engine.OnPhase(Phase::Physics, [] { fakeNow += 0.004; });
    engine.OnPhase(Phase::GuiEnd, [] { fakeNow += 0.0007; });
    engine.OnPhase(Phase::EndOfFrame, [] { fakeNow += 0.0001; });
    int reads = 0;
    engine.profile().SetTimeSource([&reads] {
        ++reads;
        return fakeNow;
    });
    engine.SetProfiling(true);
    engine.StepFrames(3, 0.02f);  // one fixed step per frame

    const FrameProfile& profile = engine.profile();
    EXPECT_NEAR(profile.Seconds(FrameProfile::Part::Physics), 3 * 0.004, 1e-12);
    EXPECT_NEAR(profile.Seconds(FrameProfile::Part::Game), 3 * 0.0008, 1e-12);
    EXPECT_EQ(reads, 3 * (2 + 2)) << "the frame's start and end, and the physics phase's";
}

// Without a time source the profile counts the processor's time stamp and turns it into seconds
// by the steady clock: what it counted fits in the span it was counted over.
TEST(FrameProfileTest, WithoutATimeSourceTheCountedTimeFitsInTheSpan) {
    Engine engine;
    engine.OnPhase(Phase::Physics, [] {});
    const auto before = std::chrono::steady_clock::now();
    engine.SetProfiling(true);
    engine.StepFrames(20, 0.02f);
    const FrameProfile& profile = engine.profile();
    const double total = profile.TotalSeconds();
    const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_EQ(profile.frames(), 20);
    EXPECT_GT(profile.Seconds(FrameProfile::Part::Physics), 0);
    EXPECT_GT(total, 0);
    EXPECT_LE(total, span);
}

}  // namespace
}  // namespace grell
