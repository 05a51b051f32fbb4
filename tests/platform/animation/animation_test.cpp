// The legacy clip player, the state-machine animator and clip events, stepped frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/animation/animation_service.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "support/seeded_random.h"

namespace grell {
namespace {

// The tests build an engine, put a legacy clip player or a state-machine animator on an object,
// step it in frames of a fixed length and then compare states, weights and times with values
// worked out by hand. Clip events travel from the clip to a component method registered under the
// same name, and the probe components note them so that counts and order can be read back. The
// playhead table calls the advance function directly, without an engine. The animator's
// controllers are parsed from JSON text held in the tests, and two tests run an indexed controller
// beside a copy whose transition index has been cleared.
constexpr float kFrame = 1.0f / 60.0f;

// Records the frame steps and the clip events that reach it, in order.
class ClipEventProbe : public Component {
    GRELL_COMPONENT(ClipEventProbe)
public:
    // Frame steps and events share one list, so the entries beside an event tell where in the
    // frame it arrived.
    std::vector<std::string> log;
    void Update() override { log.push_back("update"); }
    void LateUpdate() override { log.push_back("late"); }
    void EndShoot() { log.push_back("EndShoot"); }
    void AnimationEvent(int value) { log.push_back("AnimationEvent " + std::to_string(value)); }
    // Compares whole entries, so "AnimationEvent 1" counts calls that carried the value 1 and no
    // others.
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
};
// A clip event holds its target as text. The names given here must match the function names in the
// clips, or the probe's counts would stay at zero.
GRELL_REGISTER(ClipEventProbe, Component) {
    b.Method("EndShoot", &ClipEventProbe::EndShoot);
    b.Method("AnimationEvent", &ClipEventProbe::AnimationEvent);
}

// Events are kept in the order given, with no sorting by time.
ClipPtr MakeClip(const std::string& name, float length, WrapMode wrap, std::vector<ClipEvent> events = {}) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->wrapMode = wrap;
    clip->events = std::move(events);
    return clip;
}

// Gives each test an avatar with two looping clips and one that plays once and carries an event.
// The probe sits on the same object as the player, which is where the clip events are delivered.
class ClipPlayerTest : public ::testing::Test {
protected:
    ClipPlayerTest() {
        player->AddClip(MakeClip("Walk", 1.0f, WrapMode::Loop));
        player->AddClip(MakeClip("Run Onehanded", 0.8f, WrapMode::Loop));
        player->AddClip(MakeClip("Shoot OneHanded", 0.5f, WrapMode::Once, {{0.4f, "EndShoot", {}}}));
    }
    void Frames(int n) { engine.StepFrames(n, kFrame); }
    // The engine has to stay the first member: the initialisers below run in declaration order,
    // and each needs what the one before it made.
    Engine engine;
    GameObject* avatar = engine.scene().CreateObject("Avatar");
    Animation* player = avatar->AddComponent<Animation>();
    ClipEventProbe* probe = avatar->AddComponent<ClipEventProbe>();
};

TEST_F(ClipPlayerTest, CrossFadeBlendsOverTheDefaultFadeThenStopsTheOldClip) {
    ASSERT_TRUE(player->Play("Walk"));
    Frames(6);
    // The new clip starts at time 0 and full weight is shared out over the fade: after 9 frames,
    // 0.15 / 0.3 gives one half to each clip.
    player->CrossFade("Run Onehanded");
    EXPECT_FLOAT_EQ(Animation::kDefaultFade, 0.3f);
    Frames(9);  // 0.15 s: halfway
    EXPECT_NEAR(player->State("Walk")->weight, 0.5f, 1e-3f);
    EXPECT_NEAR(player->State("Run Onehanded")->weight, 0.5f, 1e-3f);
    EXPECT_TRUE(player->IsPlaying("Walk"));
    // 19 frames since the cross-fade make 0.317 s, just past the 0.3 s fade, so the old clip has
    // stopped and the new one holds the whole weight.
    Frames(10);
    EXPECT_FALSE(player->IsPlaying("Walk"));
    EXPECT_FLOAT_EQ(player->State("Walk")->weight, 0.0f);
    EXPECT_FLOAT_EQ(player->State("Run Onehanded")->weight, 1.0f);
    // The time counts from the start of the cross-fade, not from its end. At 0.317 s it is still
    // inside the first 0.8 s pass.
    EXPECT_NEAR(player->State("Run Onehanded")->time, 19 * kFrame, 1e-4f);
}

TEST_F(ClipPlayerTest, AClipThatDoesNotLoopStopsAtItsEndAndAMissingClipChangesNothing) {
    player->Play("Shoot OneHanded");
    // 15 frames are 0.25 s of the 0.5 s clip. The next 15 bring the playhead to the end, and a
    // clip with wrap mode Once stops there.
    Frames(15);
    EXPECT_NEAR(player->State("Shoot OneHanded")->normalizedTime(), 0.5f, 1e-4f);
    Frames(15);
    EXPECT_FALSE(player->IsPlaying("Shoot OneHanded"));
    // A stopped clip keeps its state, so its length can still be read.
    EXPECT_FLOAT_EQ(player->State("Shoot OneHanded")->length(), 0.5f);

    player->Play("Walk");
    // The recorder starts after the valid Play, so the two warnings come from the two requests for
    // the missing clip, one each.
    LogRecorder log;
    EXPECT_FALSE(player->Play("Dance"));
    player->CrossFade("Dance");
    EXPECT_EQ(log.Count(LogType::Warning), 2u);
    EXPECT_TRUE(player->IsPlaying("Walk"));
    EXPECT_FALSE(player->HasClip("Dance"));
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, AClipEventCallsTheMethodOnceAfterTheStepAndBeforeTheLateSteps) {
    // The event at 0.4 s falls around frame 24, and 30 frames run the clip to its end, so a second
    // delivery in the later frames would show in the count.
    player->Play("Shoot OneHanded");
    Frames(30);
    EXPECT_EQ(probe->Count("EndShoot"), 1);
    // The frame in which the playhead passed 0.4 s: update, then the event, then the late step.
    auto at = std::find(probe->log.begin(), probe->log.end(), "EndShoot");
    // This must stop the test when the event is missing, since the next lines read the entries on
    // both sides of it.
    ASSERT_NE(at, probe->log.end());
    EXPECT_EQ(*(at - 1), "update");
    EXPECT_EQ(*(at + 1), "late");
    EXPECT_EQ(AnimationService::Of(engine).deliveredEvents(), 1u);
}

// Each step starts from what the step before it left behind, so the order of the table matters.
// After each one, isPlaying() must agree with the expected value and with the enabled flags of the
// single states.
TEST_F(ClipPlayerTest, IsPlayingFollowsEveryStartAndStop) {
    struct Step {
        const char* what;
        std::function<void()> act;
        bool playing;
    };
    const std::vector<Step> steps = {
        {"play", [&] { player->Play("Walk"); }, true},
        {"cross-fade, then the old clip fades out",
         [&] {
             player->CrossFade("Run Onehanded");
             // 20 frames are 0.333 s, longer than the 0.3 s fade. Walk has therefore stopped by
             // itself, and removing the other clip in the next step leaves nothing playing.
             Frames(20);
         },
         true},
        {"the playing clip removed", [&] { player->RemoveClip("Run Onehanded"); }, false},
        {"a clip that ends",
         [&] {
             player->Play("Shoot OneHanded");
             // 31 frames are 0.517 s, one frame more than the 0.5 s clip needs.
             Frames(31);
         },
         false},
        {"stopped by name",
         [&] {
             player->Play("Walk");
             player->Stop("Walk");
         },
         false},
        {"faded in from stopped",
         [&] {
             // There is no old clip to fade out here. Two frames into the fade the weight is still
             // small, yet the clip already counts as playing.
             player->CrossFade("Walk");
             Frames(2);
         },
         true},
        {"stopped all", [&] { player->Stop(); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(player->isPlaying(), step.playing);
        const auto& states = player->states();
        EXPECT_EQ(std::any_of(states.begin(), states.end(), [](const auto& st) { return st->enabled(); }),
                  step.playing);
    }
    EXPECT_FALSE(player->IsPlaying("Walk"));
    EXPECT_FALSE(player->IsPlaying("Run Onehanded"));
}

TEST(ClipEventTest, ALoopingClipFiresOncePerPassWithItsArgument) {
    Engine engine;
    GameObject* avatar = engine.scene().CreateObject("Avatar");
    auto* player = avatar->AddComponent<Animation>();
    auto* probe = avatar->AddComponent<ClipEventProbe>();
    // The later event is listed first, so the player has to cope with a list that is not in time
    // order. Value(1) becomes the int argument of the method.
    player->AddClip(
        MakeClip("Reload", 0.5f, WrapMode::Loop, {{0.25f, "AnimationEvent", {Value(1)}}, {0.0f, "EndShoot", {}}}));
    player->Play("Reload");
    engine.StepFrames(60, kFrame);  // two passes
    EXPECT_EQ(probe->Count("AnimationEvent 1"), 2);
    // The start event fires at 0 s and again at 0.5 s. The third pass would begin at 1 s, where
    // these frames end, and an event right at the playhead waits for the next step.
    EXPECT_EQ(probe->Count("EndShoot"), 2);
    // One long frame of three passes fires each event three times, not once.
    engine.Step(1.5f);
    EXPECT_EQ(probe->Count("AnimationEvent 1"), 5);
    // A disabled player neither advances nor fires.
    player->SetEnabled(false);
    engine.StepFrames(60, kFrame);
    EXPECT_EQ(probe->Count("AnimationEvent 1"), 5);
}

// Notes, in one list for every object, the name of the object whose clip event reached it.
class EventOrderProbe : public Component {
    GRELL_COMPONENT(EventOrderProbe)
public:
    // The list is one static for the whole process and outlives any engine, so a test must clear
    // it before it starts.
    static std::vector<std::string>& Heard() {
        static std::vector<std::string> heard;
        return heard;
    }
    void Mark() { Heard().push_back(gameObject().name()); }
};
GRELL_REGISTER(EventOrderProbe, Component) {
    b.Method("Mark", &EventOrderProbe::Mark);
}

// The clips are started in another order than the components were created, which separates the
// order of stepping from the order of the Play calls.
TEST(ClipEventTest, PlayersStepInTheOrderTheyWereFirstEnabledWhicheverStartsFirst) {
    Engine engine;
    EventOrderProbe::Heard().clear();
    std::vector<Animation*> players;
    for (const char* name : {"A", "B", "C"}) {
        GameObject* avatar = engine.scene().CreateObject(name);
        players.push_back(avatar->AddComponent<Animation>());
        avatar->AddComponent<EventOrderProbe>();
        players.back()->AddClip(MakeClip("Beat", 0.5f, WrapMode::Loop, {{0.1f, "Mark", {}}}));
    }
    Animation* a = players[0];
    Animation* b = players[1];
    Animation* c = players[2];
    c->Play("Beat");
    a->Play("Beat");
    // 10 frames are 0.167 s, so A and C each pass 0.1 s once. C was started first and is still
    // heard second.
    engine.StepFrames(10, kFrame);  // both pass 0.1 s in the same step: A was enabled first
    EXPECT_EQ(EventOrderProbe::Heard(), (std::vector<std::string>{"A", "C"}));
    a->Stop();
    b->SetEnabled(false);
    b->Play("Beat");  // playing, but a disabled player does not step
    engine.StepFrames(10, kFrame);
    EXPECT_EQ(EventOrderProbe::Heard(), (std::vector<std::string>{"A", "C"}));
    b->SetEnabled(true);
    a->Play("Beat");  // starts again from the beginning, in its place before the others
    // A and B both start from 0 here, because B's playhead stood still while it was disabled, and
    // they pass 0.1 s in the same frame, A first. C goes on from 0.333 s and reaches its next mark
    // at 0.6 s, about 16 frames later.
    engine.StepFrames(20, kFrame);
    EXPECT_EQ(EventOrderProbe::Heard(), (std::vector<std::string>{"A", "C", "A", "B", "C"}));
}

TEST(ClipEventTest, PlayheadTableOfEventsPassed) {
    // The clip's own wrap mode stays Once throughout; the mode passed with each case decides what
    // happens at the end.
    const AnimationClip clip{"C", 1.0f, WrapMode::Once, {{0.0f, "a", {}}, {0.5f, "b", {}}, {1.0f, "c", {}}}};
    struct Case {
        WrapMode mode;
        float time, delta;
        std::string fired;
        float end;
        bool ended;
    };
    // A forward step includes the time it starts from and leaves out the time it reaches. From 0.1
    // by 0.4 the playhead lands on 0.5 without firing "b"; the next step starts at 0.5 and fires
    // it, so two steps that meet at an event fire it once between them.
    const Case cases[] = {
        {WrapMode::Once, 0.0f, 0.1f, "a", 0.1f, false},         // the start event fires at the start
        {WrapMode::Once, 0.1f, 0.4f, "", 0.5f, false},          // the event at 0.5 is reached next step
        {WrapMode::Once, 0.5f, 0.6f, "bc", 1.0f, true},         // the end event fires as the clip ends
        {WrapMode::ClampForever, 1.0f, 0.5f, "", 1.0f, false},  // held at the end, nothing again
        {WrapMode::Loop, 0.9f, 0.2f, "ac", 1.1f, false},        // the end is the next pass's start
        {WrapMode::Loop, 0.0f, 2.0f, "abcabc", 2.0f, false},    // two passes
        {WrapMode::Once, 0.6f, -0.2f, "b", 0.4f, false},        // backwards
        {WrapMode::Once, 0.6f, -0.7f, "ba", 0.0f, true},        // backwards to the start
    };
    for (const Case& c : cases) {
        // Joining the function names checks the number of events and their order in one
        // comparison.
        std::string fired;
        PlayheadStep step =
            AdvancePlayhead(clip, c.mode, c.time, c.delta, [&](const ClipEvent& e) { fired += e.function; });
        EXPECT_EQ(fired, c.fired) << c.time << " + " << c.delta;
        // In Loop mode the time is not wrapped back: from 0.9 by 0.2 it becomes 1.1, past the clip
        // length of 1.
        EXPECT_NEAR(step.time, c.end, 1e-5f) << c.time << " + " << c.delta;
        EXPECT_EQ(step.ended, c.ended) << c.time << " + " << c.delta;
    }
}

// The weapon parameter defaults to 3, so its "not equal to 10" condition already holds and "fire"
// alone decides when the upper body starts shooting. That layer begins at weight 0. An exit time
// is a share of the clip, so 1 means all 0.5 s of Jump.
const char* kController = R"({
  "parameters": [{"name": "Jump", "type": "trigger"}, {"name": "Direction", "type": "float"},
                 {"name": "fire", "type": "bool"}, {"name": "weaponType", "type": "int", "default": 3}],
  "clips": [{"name": "Idle", "length": 1, "wrap": "loop"},
            {"name": "Jump", "length": 0.5},
            {"name": "Shoot", "length": 0.5, "wrap": "loop", "events": [{"time": 0.2, "function": "EndShoot"}]}],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Jump", "clip": "Jump"}],
     "transitions": [{"from": "Idle", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "if"}]},
                     {"from": "Jump", "to": "Idle", "exitTime": 1, "duration": 0.1}]},
    {"name": "UpperBody", "weight": 0, "defaultState": "Rest",
     "states": [{"name": "Rest"}, {"name": "Shoot", "clip": "Shoot"}],
     "transitions": [{"from": "Any", "to": "Shoot", "conditions": [{"parameter": "fire", "mode": "if"},
                                                                  {"parameter": "weaponType", "mode": "notEqual", "threshold": 10}]}]}
  ]
})";

// Sets the controller before any frame is stepped, so each test starts in the default states, Idle
// and Rest, with the parameters at their defaults.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        animator->SetController(AnimatorController::FromJson(ParseJson(kController).value(), "test controller"));
    }
    void Frames(int n) { engine.StepFrames(n, kFrame); }
    Engine engine;
    GameObject* avatar = engine.scene().CreateObject("Avatar");
    Animator* animator = avatar->AddComponent<Animator>();
    ClipEventProbe* probe = avatar->AddComponent<ClipEventProbe>();
};

TEST_F(AnimatorTest, ATriggerStartsItsTransitionAndIsUsedUp) {
    ASSERT_NE(animator->runtimeController(), nullptr);
    Frames(3);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    animator->SetTrigger("Jump");
    // GetBool also reads a trigger, and shows it as true while it waits for a transition to use
    // it.
    EXPECT_TRUE(animator->GetBool("Jump"));
    Frames(1);
    // This transition has no duration, so the new state is current within the same frame, with no
    // blend to wait for.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Jump"));
    EXPECT_FALSE(animator->GetBool("Jump"));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).nameHash, Animator::StringToHash("Jump"));
}

TEST_F(AnimatorTest, ExitTimeLeavesTheStateWhenItsClipHasPlayedThrough) {
    animator->SetTrigger("Jump");
    // This frame only takes the transition into Jump. The clip's time counts from the next one,
    // which is why 29 more frames give 0.483 s and the 30th reaches the exit time.
    Frames(1);
    Frames(29);  // 0.483 s of the 0.5 s clip
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Jump"));
    EXPECT_FALSE(animator->IsInTransition(0));
    Frames(1);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Idle"));
    // Six frames of 1/60 s make up the 0.1 s duration, after which the next state becomes the
    // current one.
    Frames(6);  // the 0.1 s blend
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, DampedFloatFollowsTheCriticallyDampedCurve) {
    // x(t) = 1 - (1 + wt) e^(-wt), w = 2 / 0.25, sampled every frame for half a second.
    float previous = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        // No frames are stepped: the delta passed in moves the value by itself. The target must be
        // set again on each frame, as one call covers one frame of the approach.
        animator->SetFloat("Direction", 1.0f, 0.25f, kFrame);
        const float value = animator->GetFloat("Direction");
        // At frame 15 this is 2 and the curve gives 0.594; at frame 30 it is 4 and gives 0.908, so
        // the value is still short of its target when the loop ends.
        const float wt = 8.0f * frame * kFrame;
        EXPECT_NEAR(value, 1.0f - (1.0f + wt) * std::exp(-wt), 0.01f) << frame;
        // Critical damping rises steadily and does not overshoot, so a drop or a value above 1 is
        // wrong even inside the tolerance.
        EXPECT_GE(value, previous);
        EXPECT_LE(value, 1.0f);
        previous = value;
    }
    // Without a damping time the value is written at once, whatever the damped calls were heading
    // for.
    animator->SetFloat("Direction", -0.5f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Direction"), -0.5f);
}

TEST_F(AnimatorTest, MissingParametersAreIgnoredAndTypesAreKept) {
    animator->SetFloat("Speed", 2);
    animator->SetBool("nothing", true);
    // A write of the wrong type is dropped, not converted: Direction stays 0 instead of becoming
    // 4.
    animator->SetInteger("Direction", 4);  // a float, not an int
    animator->SetTrigger("fire");          // a bool, not a trigger
    // Reading a parameter that does not exist gives zero or false.
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
    EXPECT_FALSE(animator->GetBool("nothing"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Direction"), 0);
    EXPECT_FALSE(animator->GetBool("fire"));
    EXPECT_EQ(animator->GetInteger("weaponType"), 3);
    EXPECT_FALSE(animator->HasParameter("Speed"));
}

TEST_F(AnimatorTest, TheUpperBodyLayerFiresItsClipEventsOnlyWhileWeighted) {
    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_EQ(animator->GetLayerIndex("UpperBody"), 1);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0);
    animator->SetBool("fire", true);
    // "fire" stays true, but the transition from any state is not taken again while the layer is
    // already in Shoot. If it were, the clip would restart each frame and not reach its event at
    // 0.2 s.
    Frames(60);  // in "Shoot" on layer 1, but at weight 0
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Shoot"));
    EXPECT_EQ(probe->Count("EndShoot"), 0);
    animator->SetLayerWeight(1, 1);
    animator->SetLayerWeight(0, 0);  // the base layer keeps weight 1
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1);
    // One second covers two whole passes of 0.5 s wherever the playhead stood before, so two
    // events are due.
    Frames(60);  // two passes of the looping clip
    EXPECT_EQ(probe->Count("EndShoot"), 2);

    animator->speed = 0;  // paused
    Frames(60);
    EXPECT_EQ(probe->Count("EndShoot"), 2);
}

// From state A: transitions from any state come first (one to A itself is never taken from A),
// then A's own, each in file order. A layer without its index of transitions chooses the same.
TEST(AnimatorControllerTest, TransitionsAreTriedFromAnyStateFirstThenTheStatesOwnInFileOrder) {
    // The list mixes A's own transitions with those from any state, so file order alone would give
    // a different answer. With b and c set, A to B is listed first, yet C wins. With a and d set,
    // the transition to A is skipped and D is reached.
    const char* text = R"({
      "parameters": [{"name": "a", "type": "bool"}, {"name": "b", "type": "bool"},
                     {"name": "c", "type": "bool"}, {"name": "d", "type": "bool"}],
      "layers": [{"name": "Base", "defaultState": "A",
                  "states": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}],
                  "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "b", "mode": "if"}]},
                                  {"from": "Any", "to": "C", "conditions": [{"parameter": "c", "mode": "if"}]},
                                  {"from": "A", "to": "D", "conditions": [{"parameter": "d", "mode": "if"}]},
                                  {"from": "Any", "to": "A", "conditions": [{"parameter": "a", "mode": "if"}]}]}]
    })";
    struct Case {
        std::vector<std::string> set;
        const char* state;
    } cases[] = {
        {{"b"}, "B"}, {{"c"}, "C"}, {{"b", "c"}, "C"}, {{"b", "d"}, "B"}, {{"a"}, "A"}, {{"a", "d"}, "D"}, {{}, "A"},
    };
    auto parsed = AnimatorController::FromJson(ParseJson(text).value(), "test controller");
    ASSERT_NE(parsed, nullptr);
    // The copy has its own layers, so clearing the index here leaves the parsed controller as it
    // was for the other round.
    auto unindexed = std::make_shared<AnimatorController>(*parsed);
    unindexed->layers[0].leaving.clear();
    for (const auto& controller : {parsed, unindexed}) {
        for (const Case& c : cases) {
            // A new engine for each case keeps parameters and states from the case before out of
            // the result.
            Engine engine;
            Animator* animator = engine.scene().CreateObject("Avatar")->AddComponent<Animator>();
            animator->SetController(controller);
            for (const std::string& name : c.set) animator->SetBool(name, true);
            engine.StepFrames(1, kFrame);
            EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(c.state))
                << c.state << (controller == parsed ? "" : " (no index)");
        }
    }
}

// A layer that found no transition to take looks again only once a parameter its transitions
// read has a new value, it is in another state or one of them waits for an exit time: through
// random writes (many of the value held) and frames, it plays what a layer that looks at every
// transition every frame plays, on both layers, with a trigger both read.
TEST(AnimatorControllerTest, ALayerThatLooksOnlyAfterAChangePlaysWhatAFullLookPlays) {
    // The trigger "go" is read by both layers. Hop and Wave leave on exit times, after 0.27 s and
    // 0.3 s, so those transitions become due with no parameter write at all. Aim needs two
    // conditions, so a write to either can be the one that opens it.
    const char* text = R"({
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "speed", "type": "float"},
                     {"name": "armed", "type": "bool"}, {"name": "weapon", "type": "int"}],
      "clips": [{"name": "Short", "length": 0.3}, {"name": "Loop", "length": 0.5, "wrap": "loop"}],
      "layers": [
        {"name": "Base", "defaultState": "Idle",
         "states": [{"name": "Idle", "clip": "Loop"}, {"name": "Run", "clip": "Loop"}, {"name": "Hop", "clip": "Short"}],
         "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 0.5}]},
                         {"from": "Run", "to": "Idle", "duration": 0.1, "conditions": [{"parameter": "speed", "mode": "less", "threshold": 0.5}]},
                         {"from": "Any", "to": "Hop", "conditions": [{"parameter": "go", "mode": "if"}]},
                         {"from": "Hop", "to": "Idle", "exitTime": 0.9}]},
        {"name": "Upper", "defaultState": "Rest",
         "states": [{"name": "Rest"}, {"name": "Aim", "clip": "Loop"}, {"name": "Wave", "clip": "Short"}],
         "transitions": [{"from": "Rest", "to": "Aim", "conditions": [{"parameter": "armed", "mode": "if"},
                                                                     {"parameter": "weapon", "mode": "notEqual", "threshold": 0}]},
                         {"from": "Aim", "to": "Rest", "conditions": [{"parameter": "armed", "mode": "ifNot"}]},
                         {"from": "Rest", "to": "Wave", "conditions": [{"parameter": "go", "mode": "if"}]},
                         {"from": "Wave", "to": "Rest", "exitTime": 1}]}]
    })";
    auto parsed = AnimatorController::FromJson(ParseJson(text).value(), "test controller");
    ASSERT_NE(parsed, nullptr);
    auto unindexed = std::make_shared<AnimatorController>(*parsed);
    // With the index gone from both layers, this copy serves as the reference that the quick one
    // is measured against.
    for (auto& layer : unindexed->layers) layer.leaving.clear();
    Engine engine;
    Animator* quick = engine.scene().CreateObject("Quick")->AddComponent<Animator>();
    Animator* full = engine.scene().CreateObject("Full")->AddComponent<Animator>();
    quick->SetController(parsed);
    full->SetController(unindexed);
    // The fixed seed makes the same walk on each run, so a failing step number can be reproduced.
    testing::SeededRandom random(99);
    auto next = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random.Below(n)); };
    int changes = 0;
    int last = 0;
    for (int step = 0; step < 3000; ++step) {
        // The cases below write for 0 to 8. The other six values give frames without writes, in
        // which a layer may skip its look.
        const std::uint32_t what = next(15);
        // The three speeds lie on both sides of the 0.5 threshold, and 0 and 0.4 on the same side,
        // so some writes change the value without changing any condition.
        const float speed = static_cast<float>(next(3)) * 0.4f;  // 0, 0.4 or 0.8
        const bool flag = next(2) == 0;
        const int weapon = static_cast<int>(next(3));
        // The random values are drawn before this loop, so both animators get exactly the same
        // writes.
        for (Animator* a : {quick, full}) {
            switch (what) {
                case 0: a->SetTrigger("go"); break;
                case 1: a->SetFloat("speed", speed); break;
                case 2: a->SetFloat("speed", speed, 0.2f, kFrame); break;
                case 3: a->SetBool("armed", flag); break;
                case 4: a->SetInteger("weapon", weapon); break;
                // Play moves the base layer straight to a state without touching a parameter, so
                // the change of state alone must make the layer look again.
                case 5: a->Play(flag ? "Idle" : "Run", 0); break;
                // The same writes by index, as the characters' movement step makes them.
                case 6: a->SetFloatAt(a->ParameterIndex("speed", AnimatorParameterType::Float), speed); break;
                // A damped write moves the value part of the way, so it can cross 0.5 on a later
                // call than the one that first set the target.
                case 7:
                    a->SetFloatAt(a->ParameterIndex("speed", AnimatorParameterType::Float), speed, 0.2f, kFrame);
                    break;
                case 8: a->SetBoolAt(a->ParameterIndex("armed", AnimatorParameterType::Bool), flag); break;
                default: break;  // a frame with no writes
            }
        }
        engine.StepFrames(1, kFrame);
        for (int layer = 0; layer < 2; ++layer) {
            const AnimatorStateInfo q = quick->GetCurrentAnimatorStateInfo(layer);
            const AnimatorStateInfo f = full->GetCurrentAnimatorStateInfo(layer);
            ASSERT_EQ(q.nameHash, f.nameHash) << "step " << step << " layer " << layer;
            // Exact equality is meant here: both sides do the same arithmetic, so a transition
            // taken even one frame late would show as a different time.
            ASSERT_EQ(q.normalizedTime, f.normalizedTime) << "step " << step << " layer " << layer;
            ASSERT_EQ(quick->IsInTransition(layer), full->IsInTransition(layer)) << "step " << step;
            ASSERT_EQ(quick->GetNextAnimatorStateInfo(layer).nameHash, full->GetNextAnimatorStateInfo(layer).nameHash)
                << "step " << step;
        }
        // The trigger must be used up in the same frame on both sides, or a later transition could
        // still take it on one of them.
        ASSERT_EQ(quick->GetBool("go"), full->GetBool("go")) << "step " << step;
        // The combined value changes when either layer changes state. The first step also counts,
        // as the last value starts at 0.
        const int now = quick->GetCurrentAnimatorStateInfo(0).nameHash ^ quick->GetCurrentAnimatorStateInfo(1).nameHash;
        if (now != last) ++changes;
        last = now;
    }
    // Guards the comparison itself: two animators that stayed in their default states would agree
    // at each step and prove nothing.
    EXPECT_GT(changes, 100);  // the walk visits the states many times
}

TEST(AnimatorControllerTest, MalformedControllersAreRefusedWithAnError) {
    // The texts are valid JSON, so the refusal comes from reading the controller. In order: no
    // layers, a state with an unknown clip, a transition to an unknown state, an "if" condition on
    // a float, and an unknown parameter type.
    const char* bad[] = {
        R"({"layers": []})",
        R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "Missing"}]}]})",
        R"({"layers": [{"name": "Base", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]}]})",
        R"({"parameters": [{"name": "p", "type": "float"}],
            "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "p", "mode": "if"}]}]}]})",
        R"({"parameters": [{"name": "p", "type": "colour"}], "layers": [{"states": [{"name": "A"}]}]})",
    };
    for (const char* text : bad) {
        // A new recorder for each text starts the count at zero, so exactly one error must come
        // from each bad controller.
        LogRecorder log;
        EXPECT_EQ(AnimatorController::FromJson(ParseJson(text).value(), "bad"), nullptr) << text;
        EXPECT_EQ(log.Count(LogType::Error), 1u) << text;
    }
}

}  // namespace
}  // namespace grell
