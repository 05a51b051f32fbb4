// The humanoid controllers' movement step: clips and animator parameters from how a character
// moves, for the local player, other players' copies and bots; and the headset split they start.
#include <gtest/gtest.h>

#include "character/character_names.h"
#include "character/character_templates.h"
#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "data/constants.h"
#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/character_motor.h"
#include "platform/services/camera.h"
#include "support/scene_data.h"

namespace grell {
namespace {

// One simulated frame in seconds; the 30-frame runs below last 0.6 s.
constexpr float kFrame = 0.02f;

// Builds one character at a time and drives it frame by frame. Make leaves the object and its hub
// in the fixture, Walk moves the object, and the tests then read the clips or animator parameters
// that the controller's movement step has set.
class HumanoidMovementTest : public ::testing::Test {
protected:
    HumanoidMovementTest() { Constants::Reset(); }
    ~HumanoidMovementTest() override { Constants::Reset(); }

    // A started controller of `className` on a character at (1, 0, 0), with its hub's roles.
    HumanoidController& Make(std::string_view className, bool isAI, bool isMine, int gunType) {
        // MecanimController drives an Animator, while the other classes used here play clips on an
        // Animation. Automatic play is off, so a playing clip was started by the controller.
        const bool legacy = std::string_view(className) != "MecanimController";
        Json player = legacy ? testing::Comp("Animation",
                                             {{"clips", std::string(kHumanoidClipSet)}, {"playAutomatically", false}})
                             : testing::Comp("Animator", {{"controller", std::string(kHumanoidAnimator)}});
        Json node = testing::Obj(
            "Character", Json::array({testing::Comp("CharConnector"), testing::Comp(std::string(className)), player}));
        // Starting away from the origin makes the first measured distance visible: a controller
        // that has no earlier position yet measures from (0, 0, 0).
        node["position"] = Json::array({1, 0, 0});
        object = testing::Build(engine, node);
        hub = object->GetComponent<CharConnector>();
        hub->isAI = isAI;
        hub->isMine = isMine;
        // The number selects the clip set: the tests below expect "Onehanded" clips for 1, "Walk"
        // and "Static" for 2 and "Twohanded" clips for 3.
        hub->animType = gunType;
        auto& c = *object->GetComponent<HumanoidController>();
        // The character carries one of the two players, so one of these pointers is null.
        c.anim = object->GetComponent<Animation>();
        c.animator = object->GetComponent<Animator>();
        // Set last, once the hub's roles and the links are in place.
        c.initialized = true;
        return c;
    }
    // Each move is followed by exactly one step, so perFrame is the distance the controller
    // measures per frame. A distance of 0 gives a frame of standing still.
    void Walk(int frames, float perFrame) {
        for (int i = 0; i < frames; ++i) {
            object->transform().SetPosition(object->transform().position() + Vector3{perFrame, 0, 0});
            engine.Step(kFrame);
        }
    }
    // Just for characters with an Animation; one made with MecanimController has none to
    // dereference.
    Animation& Clips() { return *object->GetComponent<Animation>(); }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    GameObject* object = nullptr;
    CharConnector* hub = nullptr;
};

// A copy has no input to read, so its clip follows from the distance covered since the last frame.
// 0.05 is above the limit of 0.03 and runs; the limit itself counts as standing. Thirty frames
// leave the previous clip time to stop, so both names can be checked.
TEST_F(HumanoidMovementTest, AnotherPlayersCopyRunsWhileItMovesMoreThanTheLimitEachFrame) {
    Make("AnimationController", false, false, 1);
    Walk(30, 0.05f);
    EXPECT_TRUE(Clips().IsPlaying("Run Onehanded"));
    EXPECT_FALSE(Clips().IsPlaying("Idle Onehanded"));
    Walk(30, 0.03f);  // exactly the limit: standing
    EXPECT_TRUE(Clips().IsPlaying("Idle Onehanded"));
    EXPECT_FALSE(Clips().IsPlaying("Run Onehanded"));
}

// The same walk that starts the run clip in the test above. With the death flag set the movement
// step must leave the clips alone, or the pose would be replaced by running.
TEST_F(HumanoidMovementTest, ACopyShowingItsDeathPoseIsNotAnimated) {
    HumanoidController& c = Make("AnimationController", false, false, 1);
    c.iAmOtherAndDead = true;
    Walk(30, 0.05f);
    EXPECT_FALSE(Clips().IsPlaying("Run Onehanded"));
}

// For the local player the clip comes from the direction asked of the motor, not from the distance
// covered. Input is set directly on the motor, which is added after the controller was made, so
// the controller has to pick it up later.
TEST_F(HumanoidMovementTest, TheLocalPlayerFollowsItsMotorWhileTheFireGateIsOpen) {
    Make("SurvivalPlayer", false, true, 2);
    auto* motor = object->AddComponent<CharacterMotor>();
    motor->inputMoveDirection = {0, 0, 1};
    engine.StepFrames(30, kFrame);
    EXPECT_TRUE(Clips().IsPlaying("Walk"));
    motor->inputMoveDirection = {0, 0, 0};
    // Input stops and the gate closes before the same run of frames. The walk clip stays, which
    // shows that the step skips the clip choice instead of choosing the standing one.
    Constants::CAN_SHOOT = false;
    engine.StepFrames(30, kFrame);
    EXPECT_TRUE(Clips().IsPlaying("Walk"));  // kept while the gate is closed
    Constants::CAN_SHOOT = true;
    engine.StepFrames(30, kFrame);
    EXPECT_TRUE(Clips().IsPlaying("Static"));
}

// The distance is passed on as measured, and the moving flag is derived from it. Both have to fall
// back once the character stops, or the animator would keep running on the spot.
TEST_F(HumanoidMovementTest, AnimatorCopiesGetTheDistanceAndTheMovingFlag) {
    Make("MecanimController", false, false, 3);
    auto& animator = *object->GetComponent<Animator>();
    // From x 1 the walk leads to 1.5, and measured from 0 that is the 1.5 expected; the next walk
    // of 0.5 gives a true frame distance.
    Walk(1, 0.5f);  // the first step measures from the origin
    EXPECT_NEAR(animator.GetFloat(CharacterNames::kParamDeltaPos), 1.5f, 1e-5f);
    Walk(1, 0.5f);
    EXPECT_TRUE(animator.GetBool(CharacterNames::kParamMove));
    EXPECT_NEAR(animator.GetFloat(CharacterNames::kParamDeltaPos), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(animator.speed, 1.5f);
    Walk(1, 0);
    EXPECT_FALSE(animator.GetBool(CharacterNames::kParamMove));
    EXPECT_EQ(animator.GetFloat(CharacterNames::kParamDeltaPos), 0);
}

// The animator pair holds the avatar model at its place under the character; while it stays there
// the hold is no move (its pose stamp stays), and a model moved off is put back at the next step.
TEST_F(HumanoidMovementTest, TheAnimatorPairHoldsTheAvatarAtItsPlace) {
    HumanoidController& c = Make("MecanimController", false, false, 3);
    GameObject* avatar = engine.scene().CreateObject("Avatar", &object->transform());
    hub->avatar = avatar;
    // The first step puts the avatar at its default place, so the stamp taken below belongs to a
    // model already held there.
    Walk(1, 0.5f);
    EXPECT_EQ(avatar->transform().localPosition(), c.defaultPosition);
    const std::uint64_t held = avatar->transform().worldPoseStamp();
    // The character stands still here on purpose: moving the parent would change the avatar's
    // world pose, and with it the stamp, whatever the hold does.
    engine.StepFrames(3, kFrame);
    EXPECT_EQ(avatar->transform().worldPoseStamp(), held) << "holding it in place is no move";
    avatar->transform().SetLocalPosition({0, 0.2f, 0.1f});
    engine.Step(kFrame);
    EXPECT_EQ(avatar->transform().localPosition(), c.defaultPosition);
}

// Another controller given to the avatar's animator (its parameters in another order) gets the
// same parameters from the movement step.
TEST_F(HumanoidMovementTest, AnotherAnimatorControllerGetsTheSameParameters) {
    Make("MecanimController", false, false, 3);
    auto& animator = *object->GetComponent<Animator>();
    Walk(1, 0.5f);
    // The order here matters more than the content. If parameter positions found for the first
    // controller were reused after the swap, the distance could land in another parameter, such as
    // Direction.
    const Json asset = Json::parse(R"({
        "parameters": [{"name": "deltaPos", "type": "float"}, {"name": "move", "type": "bool"},
                       {"name": "Direction", "type": "float"}, {"name": "Speed", "type": "float"}],
        "clips": [{"name": "Idle", "length": 1, "wrap": "loop"}],
        "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": "Idle", "speed": 1}], "transitions": []}]})");
    auto other = AnimatorController::FromJson(asset, "test");
    ASSERT_TRUE(other);
    animator.SetController(other);
    // A different distance from the 0.5 before, so a value left over from the first controller
    // cannot pass.
    Walk(1, 0.25f);
    EXPECT_TRUE(animator.GetBool(CharacterNames::kParamMove));
    EXPECT_NEAR(animator.GetFloat(CharacterNames::kParamDeltaPos), 0.25f, 1e-5f);
    // Direction must still be 0, which shows that the distance did not slip into a neighbouring
    // parameter.
    EXPECT_EQ(animator.GetFloat(CharacterNames::kParamDirection), 0);
}

// A bot that chases but has not moved while its target is far off must take a new destination
// instead of settling into the idle clip.
TEST_F(HumanoidMovementTest, AChasingBotStandingStillFarFromItsTargetHeadsForIt) {
    HumanoidController& c = Make("AnimationController", true, true, 3);
    GameObject* target = engine.scene().CreateObject("Target");
    target->transform().SetPosition({30, 0, 0});
    c.player = &target->transform();
    c.state = HumanoidState::Chase;
    // Matches the scene: the target at x 30 minus the bot at x 1.
    c.distancePlayer = 29;
    // The old position equals the present one, so the distance moved is 0 and the bot counts as
    // standing still when ReturnToRunOthers is called directly.
    c.oldPos = object->transform().position();
    c.ReturnToRunOthers();
    EXPECT_EQ(c.destinationPoint, (Vector3{30, 0, 0}));
    EXPECT_FALSE(Clips().IsPlaying("Idle Twohanded"));  // no clip for the re-pick
}

// The split adds a second camera under the canvas, so the camera count tells whether it has
// happened.
TEST_F(HumanoidMovementTest, TheHeadsetSplitWaitsForTheMatchHud) {
    HumanoidController& c = Make("MecanimController", false, true, 1);
    GameObject* canvas = engine.scene().CreateObject("Canvas");
    // The panel itself stays switched on throughout; it is hidden through its parent canvas. The
    // wait therefore has to look at whether the panel is active in the hierarchy, not at its own
    // flag.
    GameObject* panel = engine.scene().CreateObject("pnlHud", &canvas->transform());
    GameObject* camera = engine.scene().CreateObject(std::string(CharacterNames::kUiCamera), &canvas->transform());
    camera->AddComponent<Camera>();
    auto* manager = engine.scene().CreateObject("Manager")->AddComponent<GameManager>();
    manager->hud = panel;
    c.gManager = manager;
    canvas->SetActive(false);
    c.CreateVRCameraOrWait();
    engine.Step(kFrame);
    // Inactive children are counted too; otherwise the camera under the hidden canvas would be
    // missed and the count would be 0.
    EXPECT_EQ(canvas->GetComponentsInChildren<Camera>(true).size(), 1u);
    canvas->SetActive(true);
    engine.Step(kFrame);
    EXPECT_EQ(canvas->GetComponentsInChildren<Camera>(true).size(), 2u);
}

}  // namespace
}  // namespace grell
