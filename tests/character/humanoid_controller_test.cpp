// The humanoid controllers: the four variants as one table (creation values, the operations each
// answers by name), the bot parameters by difficulty and gun type, and the set-up by role.
#include <gtest/gtest.h>

#include <string>

#include "character/character_names.h"
#include "character/character_templates.h"
#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/gun.h"
#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/services/camera.h"
#include "support/scene_data.h"

namespace grell {
namespace {

namespace N = CharacterNames;

// Arguments of the kinds an operation of the contract takes.
Args SampleArgs(const N::ControllerOperation& op, GameObject& object, CharConnector& hub) {
    // Reads only the first argCount kinds of op.args and keeps their order, so the list has the
    // length and order that the operation declares. An operation with argCount 0 gets an empty
    // list.
    Args args;
    for (int i = 0; i < op.argCount; ++i) {
        switch (op.args[static_cast<std::size_t>(i)]) {
            // The cast settles which type the argument is stored from: a pointer to the base
            // Object, not to GameObject. The hub below is likewise passed as its Component base,
            // because the strict lookup in the by-name test depends on argument types.
            case N::OperationArg::Object: args.emplace_back(static_cast<const Object*>(&object)); break;
            case N::OperationArg::Hub: args.emplace_back(static_cast<const Component*>(&hub)); break;
            case N::OperationArg::Text: args.emplace_back("7"); break;
            case N::OperationArg::Float: args.emplace_back(0.5f); break;
            case N::OperationArg::Bool: args.emplace_back(true); break;
        }
    }
    return args;
}

// Bare fixture: it makes controllers but never runs their set-up, so the tests here see creation
// values and whatever SetParams writes over them.
class HumanoidControllerTest : public ::testing::Test {
protected:
    // Constants holds static state that outlives a test, and the parameter test writes the
    // difficulty into it. Resetting on both sides keeps a changed value out of the next test. Both
    // resets run while the engine member is alive, since it is built before this body and
    // destroyed after the destructor's body.
    HumanoidControllerTest() { Constants::Reset(); }
    ~HumanoidControllerTest() override { Constants::Reset(); }

    // A character object with a hub and the controller of `className`.
    HumanoidController& Make(std::string_view className, int gunType = 0) {
        // Each call adds another object to the same scene and leaves the earlier ones there. The
        // hub member is overwritten, so afterwards it refers to the latest character only.
        GameObject* object = engine.scene().CreateObject("Bot");
        hub = object->AddComponent<CharConnector>();
        hub->animType = gunType;
        // Creation by name returns a general component pointer and the downcast is unchecked, so
        // className has to be the registered name of a humanoid controller.
        return *static_cast<HumanoidController*>(object->AddComponent(className));
    }

    Engine engine;
    // Not owned: the component belongs to its object in the scene. It is null until Make has run.
    CharConnector* hub = nullptr;
};

// The table of differences, row by row, as each variant is made.
TEST_F(HumanoidControllerTest, EachVariantIsMadeWithItsOwnPolicyRowAndCreationValues) {
    // The expected values in two groups: the fields up to damage are compared with the variant's
    // policy, while the distance, the pause and the clip tables are compared with the controller
    // itself.
    struct Row {
        const char* cls;
        MyAiBehaviour kind;
        bool singlePlayer;
        AnimationBackend animation;
        WeaponSwitch weaponSwitch;
        FirstTarget firstTarget;
        DamageEntry damage;
        float firingDistance;
        float meleePause;
        bool clipTables;
    };
    const Row rows[] = {
        {"AnimationController", MyAiBehaviour::AnimationController, false, AnimationBackend::LegacyClips,
         WeaponSwitch::Hub, FirstTarget::RandomOpponent, DamageEntry::Multiplayer, 15, 1, true},
        {"MecanimController", MyAiBehaviour::MecanimController, false, AnimationBackend::StateMachine,
         WeaponSwitch::AnimatorDraw, FirstTarget::RandomOpponent, DamageEntry::Multiplayer, 11, 0.8f, false},
        {"GuardMecanim", MyAiBehaviour::GuardMecanim, false, AnimationBackend::StateMachine, WeaponSwitch::AnimatorDraw,
         FirstTarget::GuardedPlayer, DamageEntry::Multiplayer, 11, 0.8f, false},
        {"SurvivalPlayer", MyAiBehaviour::SurvivalPlayer, true, AnimationBackend::LegacyClips, WeaponSwitch::SwapModel,
         FirstTarget::LocalPlayer, DamageEntry::SinglePlayer, 15, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        HumanoidController& c = Make(row.cls);
        EXPECT_EQ(c.ClassName(), row.cls);
        EXPECT_EQ(c.policy().kind, row.kind);
        // Compares addresses, not contents: the lookup by kind and the controller must both lead
        // to the same policy object, so a controller holding its own copy would fail here.
        EXPECT_EQ(HumanoidPolicyOf(row.kind), &c.policy());
        EXPECT_EQ(c.policy().selectedInSinglePlayer, row.singlePlayer);
        EXPECT_EQ(c.policy().animation, row.animation);
        EXPECT_EQ(c.policy().weaponSwitch, row.weaponSwitch);
        EXPECT_EQ(c.policy().firstTarget, row.firstTarget);
        EXPECT_EQ(c.policy().damage, row.damage);
        // The two numbers that differ between variants at creation. The legacy clip variants start
        // with 15 and 1, the state machine variants with 11 and 0.8.
        EXPECT_FLOAT_EQ(c.attackFromRange, row.firingDistance);
        EXPECT_FLOAT_EQ(c.meleeAttackRepeatTime, row.meleePause);
        // Shared creation values.
        EXPECT_TRUE(c.canShootForTesla);
        EXPECT_FLOAT_EQ(c.maxDistance, 2);
        EXPECT_FLOAT_EQ(c.lookAtDistance, 25);
        EXPECT_FLOAT_EQ(c.chaseRange, 8);
        EXPECT_FLOAT_EQ(c.moveSpeed, 8);
        EXPECT_FLOAT_EQ(c.damping, 2);
        EXPECT_FLOAT_EQ(c.attackFromMelee, 2);
        EXPECT_FLOAT_EQ(c.rangeAttackRepeatTime, 1);
        EXPECT_FLOAT_EQ(c.rangeElementalAttackRepeatTime, 2.2f);
        EXPECT_FLOAT_EQ(c.attackToDealDmg, 3);
        EXPECT_EQ(c.state, HumanoidState::Chase);
        EXPECT_FALSE(c.initialized);
        // The sizes are asserted before indexing, because reading entry 10 or 21 of a shorter
        // table would be undefined. A failed assertion leaves the whole test, so the remaining
        // rows are not run either.
        if (row.clipTables) {
            ASSERT_EQ(c.animName.size(), 11u);
            ASSERT_EQ(c.animNameOther.size(), 22u);
            EXPECT_EQ(c.animName[2], "Reload");
            EXPECT_EQ(c.animName[10], "HitElementalTesla");
            EXPECT_EQ(c.animNameOther[13], "Idle Twohanded");
            EXPECT_EQ(c.animNameOther[21], "HitKnifeParticle");
        } else {
            EXPECT_TRUE(c.animName.empty());
        }
    }
}

// Every operation of the by-name table, on every variant: answered with exactly the listed
// arguments where the variant has it, ignored (no error, the caller goes on) where it has not.
TEST_F(HumanoidControllerTest, TheByNameTableIsAnsweredOrIgnoredPerVariant) {
    // The loop runs over the policy table itself and not over a list of names, so a variant added
    // to that table is checked here without a change to the test.
    for (const HumanoidPolicy& policy : HumanoidPolicies()) {
        HumanoidController& c = Make(policy.className);
        const ClassInfo& info = c.GetClass();
        for (const N::ControllerOperation& op : N::kControllerOperations) {
            SCOPED_TRACE(std::string(policy.className) + "." + std::string(op.name));
            // An operation is expected either on all variants or on those whose policy has
            // answersMoveAndResetAnim set. Any other value of op.humanoids means that no variant
            // may answer.
            const bool answers =
                op.humanoids == N::HumanoidsAnswer::All ||
                (op.humanoids == N::HumanoidsAnswer::StateMachinePair && policy.answersMoveAndResetAnim);
            const Args args = SampleArgs(op, c.gameObject(), *hub);
            // The strict lookup needs the name and the argument types to fit, while HasMethod
            // below goes by the name alone. Together they catch a method registered with another
            // signature, and also one left on a variant that should ignore the operation.
            EXPECT_EQ(info.FindMethodStrict(op.name, args) != nullptr, answers);
            EXPECT_EQ(info.HasMethod(op.name), answers);
        }
        // A missing operation is a silent no-op for the caller.
        EXPECT_EQ(c.Call(N::kDeffend, {"12"}), CallResult::NoSuchMethod);
    }
}

// One input triple and the six values expected after SetParams. Rows are filled by position, so
// the order of the floats matters: firing is compared with attackFromRange and ray with
// attackToDealDmg.
struct ParamCase {
    const char* cls;
    int difficulty;
    int gunType;
    float chase, melee, firing, ray, speed, damping;
};

// Bot parameters: by class, difficulty and gun type; "no change" keeps the creation values.
TEST_F(HumanoidControllerTest, BotParametersFollowTheDifficultyAndGunTypeTable) {
    // A "no change" row repeats the creation values, so its firing column depends on the class:
    // MecanimController with type 17 expects 8, 2, 11, 3, 8, 2, whereas SurvivalPlayer with type 5
    // expects 15 in third place. If a creation value changes, these rows have to change with it.
    const ParamCase cases[] = {
        {"AnimationController", 1, 10, 2, 4, 4, 3, 12, 10},    // knife: set D
        {"MecanimController", 1, 10, 2, 3, 2, 3, 12, 10},      // set G
        {"GuardMecanim", 1, 11, 2, 3, 2, 3, 12, 10},           // set G
        {"SurvivalPlayer", 1, 10, 2, 4, 2, 3, 12, 10},         // set H
        {"AnimationController", 1, 4, 0, 2, 11, 100, 12, 10},  // sniper: set C
        {"MecanimController", 1, 4, 0, 2, 11, 100, 12, 10},    {"SurvivalPlayer", 1, 4, 0, 2, 11, 100, 12, 10},
        {"MecanimController", 1, 17, 8, 2, 11, 3, 8, 2},        // no change
        {"AnimationController", 1, 17, 2, 7, 2, 3, 12, 10},     // set F
        {"AnimationController", 1, 0, 15, 2, 11, 50, 12, 10},   // outside 1..21: set B
        {"AnimationController", 1, 25, 15, 2, 11, 50, 12, 10},  // set B
        {"SurvivalPlayer", 1, 5, 8, 2, 15, 3, 8, 2},            // no change
        {"AnimationController", 2, 3, 8, 2, 15, 3, 8, 2},       // difficulty 2, type 3: no change
        {"AnimationController", 2, 1, 8, 2, 11, 3, 8, 6},       // difficulty 2, pistol
        {"MecanimController", 3, 1, 8, 2, 11, 3, 8, 2},         // other difficulties: no change
    };
    for (const ParamCase& p : cases) {
        SCOPED_TRACE(std::string(p.cls) + " difficulty " + std::to_string(p.difficulty) + " gun " +
                     std::to_string(p.gunType));
        // Set for each case before SetParams runs, so no case inherits the difficulty of the one
        // before it.
        Constants::DIFICULTY = p.difficulty;
        // A new controller per case is essential. On a reused one, a "no change" row would show
        // the numbers left by the previous case and not the creation values.
        HumanoidController& c = Make(p.cls, p.gunType);
        c.SetParams();
        EXPECT_FLOAT_EQ(c.chaseRange, p.chase);
        EXPECT_FLOAT_EQ(c.attackFromMelee, p.melee);
        EXPECT_FLOAT_EQ(c.attackFromRange, p.firing);
        EXPECT_FLOAT_EQ(c.attackToDealDmg, p.ray);
        EXPECT_FLOAT_EQ(c.moveSpeed, p.speed);
        EXPECT_FLOAT_EQ(c.damping, p.damping);
    }
}

// A survival bot that switches from a pistol to a rocket launcher keeps the pistol's values.
TEST_F(HumanoidControllerTest, ANoChangeGunKeepsTheValuesOfAnEarlierRun) {
    // The first run, with type 1, moves the values away from creation: chase from 8 to 6, firing
    // from 15 to 11, ray from 3 to 50. The second run must write none of them, neither new numbers
    // nor the creation values.
    HumanoidController& c = Make("SurvivalPlayer", 1);
    c.SetParams();
    // The type is changed on the hub and not on the controller, because SetParams takes the gun
    // type from there again at each run.
    hub->animType = 5;
    c.SetParams();
    EXPECT_FLOAT_EQ(c.chaseRange, 6);
    EXPECT_FLOAT_EQ(c.attackFromRange, 11);
    EXPECT_FLOAT_EQ(c.attackToDealDmg, 50);
}

// --- set-up by role -------------------------------------------------------------------------

class HumanoidSetUpTest : public ::testing::Test {
protected:
    // The order matters: the constants are reset before the scene comes up, and the manager can be
    // looked up only once the scene that contains it has been loaded.
    HumanoidSetUpTest() {
        Constants::Reset();
        engine.LoadSceneFromData(
            Json{{"name", "Match"},
                 {"objects", Json::array({testing::Obj("Manager", Json::array({testing::Comp("GameManager")}))})}},
            1);
        gm = engine.scene().FindObjectOfType<GameManager>();
    }
    ~HumanoidSetUpTest() override { Constants::Reset(); }

    HumanoidController& Make(std::string_view className, bool isAI, bool isMine) {
        GameObject* object = engine.scene().CreateObject("Character");
        // The character carries the Player tag whatever its role, bots included. The first row of
        // the role table therefore also shows that a guard does not pick itself as the player to
        // guard.
        object->SetTag("Player");
        agent = object->AddComponent<NavMeshAgent>();
        hub = object->AddComponent<CharConnector>();
        // The role flags and the manager go onto the hub before StartFromCharConnector, since the
        // set-up decides by them. Changing them afterwards would not repeat the decisions it has
        // already taken.
        hub->isAI = isAI;
        hub->isMine = isMine;
        hub->gManager = gm;
        auto& c = *static_cast<HumanoidController*>(object->AddComponent(className));
        c.StartFromCharConnector(hub);
        return c;
    }

    // The humans' animator, as the content makes it.
    Animator& WithAnimator(HumanoidController& c) {
        // Called after Make, so the set-up has already run without an animator. That is why the
        // new component is handed to the controller directly at the end.
        auto* animator = c.gameObject().AddComponent<Animator>();
        // Searches the generated content for the humanoid animator's asset and builds the
        // controller from that JSON, so the tests use the parameters and layers that the content
        // defines. If no path matched, the animator would be left without a controller.
        for (const auto& [path, json] : MakeCharacterContent())
            if (path == std::string(kHumanoidAnimator) + ".asset.json")
                animator->SetController(AnimatorController::FromJson(json, path));
        c.animator = animator;
        return *animator;
    }

    Engine engine;
    GameManager* gm = nullptr;
    NavMeshAgent* agent = nullptr;
    CharConnector* hub = nullptr;
};

TEST_F(HumanoidSetUpTest, TheSetUpFollowsTheRoleAndTheVariant) {
    // The first three fields are the input; the rest is the state expected directly after set-up,
    // with fireReleaseListeners as the number of listeners that this one character adds to
    // shootEnabled.
    struct Row {
        const char* cls;
        bool isAI, isMine;
        bool agentOn;
        HumanoidState state;
        bool notForHumansLog;
        std::size_t fireReleaseListeners;
    };
    const Row rows[] = {
        {"GuardMecanim", true, true, true, HumanoidState::Wait, false, 0},  // nobody (but itself) to guard
        {"AnimationController", true, true, true, HumanoidState::Chase, false, 0},
        {"MecanimController", true, false, false, HumanoidState::Wait, false, 0},
        {"MecanimController", false, true, false, HumanoidState::Chase, false, 1},
        {"MecanimController", false, false, false, HumanoidState::Chase, false, 0},  // a copy: no local trigger
        {"AnimationController", false, true, false, HumanoidState::Chase, false, 0},
        {"SurvivalPlayer", false, true, true, HumanoidState::Chase, true, 0},  // the agent is left alone
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.cls) + (row.isAI ? " bot" : " human") + (row.isMine ? " mine" : " copy"));
        // Created before Make, because the message is logged during set-up, and made anew for each
        // row so that one row's message cannot satisfy another.
        LogRecorder log;
        // All rows share one manager, and characters of earlier rows stay subscribed to it. Only
        // the difference counts: the owned human MecanimController adds 1, and the copy in the
        // next row must add 0 although that listener is still there.
        const std::size_t releaseBefore = gm->shootEnabled.ListenerCount();
        HumanoidController& c = Make(row.cls, row.isAI, row.isMine);
        EXPECT_TRUE(c.initialized);
        EXPECT_EQ(agent->enabled(), row.agentOn);
        EXPECT_EQ(c.state, row.state);
        EXPECT_EQ(log.Contains(N::kLogNotForHumans), row.notForHumansLog);
        EXPECT_EQ(gm->shootEnabled.ListenerCount() - releaseBefore, row.fireReleaseListeners);
        EXPECT_TRUE(c.enabled());
    }
}

TEST_F(HumanoidSetUpTest, ABotSetUpAfterTheMatchEndedStaysStoppedWithItsAgent) {
    // The match is ended before the character exists, so the stop has to come from the set-up
    // reading the finished state and not from an event.
    gm->SetIsGameFinished(true);
    HumanoidController& c = Make("MecanimController", true, true);
    EXPECT_FALSE(c.enabled());
    EXPECT_FALSE(agent->enabled());
    // The restart brings both back for an owned bot.
    gm->onGameIsFinished.Raise(false);
    // The controller is disabled when the event arrives, so its subscription must be in place and
    // working even though it was set up in the stopped state.
    EXPECT_TRUE(c.enabled());
    EXPECT_TRUE(agent->enabled());
    gm->onGameIsFinished.Raise(true);
    EXPECT_FALSE(c.enabled());
    EXPECT_FALSE(agent->enabled());
}

TEST_F(HumanoidSetUpTest, AGuardLinksItsHubAndThePlayersHubBothWaysAndFollows) {
    // The player has to exist before the guard is made, because the guard looks for its target
    // during set-up. Without one it would end in Wait, as in the role table.
    GameObject* player = engine.scene().CreateObject("Player");
    player->SetTag("Player");
    auto* playerHub = player->AddComponent<CharConnector>();
    HumanoidController& guard = Make("GuardMecanim", true, true);
    EXPECT_EQ(guard.GuardingTarget(), &player->transform());
    EXPECT_EQ(guard.state, HumanoidState::Follow);
    // Both ends of the link use the same field: the player's hub names the guard's hub, and the
    // guard's hub names the player's.
    EXPECT_EQ(playerHub->MyGuardCharConnector.Get(), hub);
    EXPECT_EQ(hub->MyGuardCharConnector.Get(), playerHub);
    // The guarded player is held apart from the target to attack, so following someone leaves
    // Player() empty.
    EXPECT_EQ(guard.Player(), nullptr);
}

TEST_F(HumanoidSetUpTest, MoveAndResetAnimDriveTheAnimatorAndOnlyTheLocalPlayerOpensTheGate) {
    for (bool isAI : {false, true}) {
        SCOPED_TRACE(isAI ? "bot" : "local player");
        // Closed at the start of each round; otherwise the gate opened by the local player in the
        // first round would still be open when the bot is checked.
        Constants::CAN_SHOOT = false;
        HumanoidController& c = Make("MecanimController", isAI, true);
        Animator& animator = WithAnimator(c);
        struct MoveCase {
            float h, v;
            bool moving;
        };
        // Speed takes the vertical input and direction the horizontal one, while the move flag
        // needs only one of them to be non-zero. The last case shows it: -1 and 0 give direction
        // -1, speed 0 and still moving.
        for (const MoveCase& m : {MoveCase{0, 0, false}, MoveCase{0, 0.5f, true}, MoveCase{-1, 0, true}}) {
            c.Call(N::kMove, {m.h, m.v});
            EXPECT_EQ(animator.GetBool(N::kParamMove), m.moving);
            EXPECT_FLOAT_EQ(animator.GetFloat(N::kParamSpeed), m.v);
            EXPECT_FLOAT_EQ(animator.GetFloat(N::kParamDirection), m.h);
        }
        auto gun = std::make_shared<GunClass>();
        gun->Type = 2;
        hub->gunSelected = gun;
        // Puts the animator in the middle of a weapon change, so that the cleared flags and the
        // zero layer weight below can only come from the reset.
        animator.SetBool(N::kParamChangeWeapon, true);
        animator.SetBool(N::kParamLayerSpecial, true);
        animator.SetLayerWeight(N::kUpperBodyLayer, 1);
        c.Call(N::kResetAnim);
        EXPECT_FALSE(animator.GetBool(N::kParamChangeWeapon));
        EXPECT_FALSE(animator.GetBool(N::kParamLayerSpecial));
        EXPECT_FLOAT_EQ(animator.GetLayerWeight(N::kUpperBodyLayer), 0);
        EXPECT_EQ(animator.GetInteger(N::kParamWeaponType), 2);
        // EXPECT_EQ compares its operands as they are, so the constant is first turned into a
        // plain bool. The local player's reset expects true, the bot's false.
        EXPECT_EQ(static_cast<bool>(Constants::CAN_SHOOT), !isAI);
    }
}

TEST_F(HumanoidSetUpTest, TheWeaponChangeRoutineFinishesTheChange0Point8SecondsLater) {
    HumanoidController& c = Make("GuardMecanim", false, true);
    Animator& animator = WithAnimator(c);
    auto gun = std::make_shared<GunClass>();
    gun->Type = 4;
    hub->gunSelected = gun;
    Constants::CAN_SHOOT = false;
    c.StartResetAnimRoutine();
    c.StartResetAnimRoutine();  // a second change within 0.8 s runs it once more
    // Seven frames of 0.1 s make 0.7 s, still short of the delay, so nothing may have changed. Two
    // more make 0.9 s; the margin on both sides keeps rounding of the summed steps from deciding
    // the result.
    engine.StepFrames(7, 0.1f);
    EXPECT_EQ(animator.GetInteger(N::kParamWeaponType), 0);
    EXPECT_FALSE(Constants::CAN_SHOOT);
    engine.StepFrames(2, 0.1f);
    EXPECT_EQ(animator.GetInteger(N::kParamWeaponType), 4);
    EXPECT_TRUE(Constants::CAN_SHOOT);
}

TEST_F(HumanoidSetUpTest, TheReloadClipEventPlaysReloadOnTheLegacyPairOnly) {
    for (const char* cls : {"AnimationController", "SurvivalPlayer", "MecanimController"}) {
        SCOPED_TRACE(cls);
        HumanoidController& c = Make(cls, true, true);
        // The same component and clip are given to the state machine variant too, so its silence
        // comes from its policy and not from a missing clip.
        auto* clips = c.gameObject().AddComponent<Animation>();
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Reload";
        clips->AddClip(clip);
        c.anim = clips;
        // The other events are sent first, while nothing is playing; after the reload event a
        // wrong start by one of them could no longer be told apart.
        for (AnimEnum e : {AnimEnum::Shoot, AnimEnum::walk, AnimEnum::idle}) c.AnimationEvent(e);
        EXPECT_FALSE(clips->IsPlaying("Reload"));
        c.Call(N::kAnimationEvent, {AnimEnum::Reload});
        EXPECT_EQ(clips->IsPlaying("Reload"), c.policy().reloadClipOnClipEvent);
    }
}

TEST_F(HumanoidSetUpTest, TheFirstPersonCameraFollowsCameraFPSOnOff) {
    HumanoidController& c = Make("AnimationController", false, true);
    // Switched off before it is switched on, so that both checks see an actual change and not the
    // state the camera was created with.
    hub->cameraFPS = c.gameObject().AddComponent<Camera>();
    c.CameraFPSOnOff(false);
    EXPECT_FALSE(hub->cameraFPS->enabled());
    c.CameraFPSOnOff(true);
    EXPECT_TRUE(hub->cameraFPS->enabled());
}

}  // namespace
}  // namespace grell
