/*
 * Builds, binds and starts the character controllers. A variant picks a policy row when it is
 * constructed, but nothing runs per frame until SetAnimsOnAvatar or StartFromCharConnector binds a
 * hub and calls SetUp. SetUp takes the manager and health from that hub, subscribes to the match
 * events and then splits: humans finish there, while bots go on to parameters and a first target.
 * Match end and restart later switch the same component off and on through StartStopMe. The
 * registrations at the end expose the operations by name.
 */
#include "character/humanoid_controller.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "character/character_names.h"
#include "character/character_templates.h"
#include "combat/bomb_pool.h"
#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/services/camera.h"

namespace grell {

namespace N = CharacterNames;

namespace {

template <class T>
bool SameBits(const T& a, const T& b) {
    // Compares the stored bytes, not the values: 0.0f and -0.0f count as different, and a NaN with
    // the same bits counts as equal. T therefore has to be a plain type without padding bytes.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void SetLocalPositionUnlessSame(Transform& transform, const Vector3& local) {
    if (!SameBits(transform.localPosition(), local)) transform.SetLocalPosition(local);
}

void SetRotationUnlessSame(Transform& transform, const Quaternion& world) {
    // Under a parent the local rotation is not the world rotation, so the two cannot be compared
    // and the write is made each time.
    if (transform.parent() || !SameBits(transform.localRotation(), world)) transform.SetRotation(world);
}

// --- policies ------------------------------------------------------------------------------

const std::array<HumanoidPolicy, 4>& HumanoidPolicies() {
    using AB = AnimationBackend;
    using WS = WeaponSwitch;
    using FT = FirstTarget;
    using DE = DamageEntry;
    using PO = PartsOwner;
    using PC = ParamColumn;
    // clang-format off
    static const std::array<HumanoidPolicy, 4> rows = {{
        // class, kind, single player, animation, parts, switch, Move/ResetAnim, first target, damage,
        // ShootOver, reload clip, humans, agent only when enabled, BombShoot, sparkle on hub, Follow,
        // firing distance, melee pause, hit ray, parameter column
        {"AnimationController", MyAiBehaviour::AnimationController, false, AB::LegacyClips, PO::Hub, WS::Hub,
         false, FT::RandomOpponent, DE::Multiplayer, false, true, true, true, false, true, false, 15, 1, 50, PC::Legacy},
        {"MecanimController", MyAiBehaviour::MecanimController, false, AB::StateMachine, PO::Hub, WS::AnimatorDraw,
         true, FT::RandomOpponent, DE::Multiplayer, true, false, true, false, true, false, false, 11, 0.8f, 100,
         PC::StateMachine},
        {"GuardMecanim", MyAiBehaviour::GuardMecanim, false, AB::StateMachine, PO::Hub, WS::AnimatorDraw,
         true, FT::GuardedPlayer, DE::Multiplayer, true, false, true, false, true, false, true, 11, 0.8f, 100,
         PC::StateMachine},
        {"SurvivalPlayer", MyAiBehaviour::SurvivalPlayer, true, AB::LegacyClips, PO::Controller, WS::SwapModel,
         false, FT::LocalPlayer, DE::SinglePlayer, false, true, false, false, true, false, false, 15, 1, 100,
         PC::Survival},
    }};
    // clang-format on
    return rows;
}

// Searches the rows by kind. The pointer refers to the static table, so it stays valid and must
// not be freed; callers have to handle null.
const HumanoidPolicy* HumanoidPolicyOf(MyAiBehaviour kind) {
    for (const HumanoidPolicy& p : HumanoidPolicies())
        if (p.kind == kind) return &p;
    return nullptr;
}

// Gun types shared by all columns are settled by the first switch; only the rest depend on the
// column. Gun type 2 gives set B everywhere, while gun type 10 gives D for Legacy, G for
// StateMachine and H for Survival. Gun type 11 gives B, G and no set respectively.
const BotParamSet* BotParamsFor(ParamColumn column, int gunType) {
    static constexpr BotParamSet kSets[] = {
        {'A', 6, 2, 11, 50, false}, {'B', 15, 2, 11, 50, false}, {'C', 0, 2, 11, 100, false}, {'D', 2, 4, 4, 3, true},
        {'E', 2, 1, 11, 10, false}, {'F', 2, 7, 2, 3, true},     {'G', 2, 3, 2, 3, false},    {'H', 2, 4, 2, 3, false},
    };
    // The letter is turned into an index ('A' is 0, 'D' is 3), so the sets must stay in
    // alphabetical order without gaps.
    auto set = [](char name) { return &kSets[name - 'A']; };
    switch (gunType) {
        case 1: return set('A');
        case 2:
        case 3:
        case 7:
        case 8: return set('B');
        case 4: return set('C');
        case 15:
        case 16: return set('E');
        default: break;
    }
    switch (column) {
        case ParamColumn::Legacy:
            switch (gunType) {
                case 10: return set('D');
                case 17:
                case 21: return set('F');
                case 18:
                case 19: return set('E');
                default: return set('B');  // 5, 6, 9, 11 to 14, 20, and every type outside 1..21
            }
        // Null is a valid answer here: it tells SetParams to leave the current values alone.
        case ParamColumn::StateMachine: return gunType == 10 || gunType == 11 ? set('G') : nullptr;
        case ParamColumn::Survival: return gunType == 10 ? set('H') : nullptr;
    }
    return nullptr;
}

// --- creation ------------------------------------------------------------------------------

HumanoidController::HumanoidController(const HumanoidPolicy& policy) : policy_(policy) {
    // These are starting values only. For a bot, SetParams may replace them during set-up, for
    // example the 0.8 melee pause of MecanimController with 1.
    attackFromRange = policy.attackFromRange;
    meleeAttackRepeatTime = policy.meleeAttackRepeatTime;
    // The state-machine variants keep both name lists empty, so code that indexes them must be
    // reached by the legacy variants only.
    if (policy.animation == AnimationBackend::LegacyClips) {
        animName.assign(kAnimName.begin(), kAnimName.end());
        animNameOther.assign(kAnimNameOther.begin(), kAnimNameOther.end());
    }
}

// The index must match the row order in HumanoidPolicies. The core keeps a reference to the row,
// which is sound because the table is static and outlives the controllers.
AnimationController::AnimationController() : HumanoidController(HumanoidPolicies()[0]) {}
MecanimController::MecanimController() : HumanoidController(HumanoidPolicies()[1]) {}
GuardMecanim::GuardMecanim() : HumanoidController(HumanoidPolicies()[2]) {}
SurvivalPlayer::SurvivalPlayer() : HumanoidController(HumanoidPolicies()[3]) {}

// --- binding and set-up --------------------------------------------------------------------

CharConnector* HumanoidController::Hub() const {
    // The fallback is looked up again on each call and not stored, so asking for the hub before
    // binding does not bind it.
    if (CharConnector* c = connector.Get()) return c;
    return gameObject().GetComponent<CharConnector>();
}

// A bot owned by this machine has isMine set as well, so isAI has to be tested too. Without a hub
// the answer is false.
bool HumanoidController::IsLocalPlayersCharacter() const {
    const CharConnector* hub = Hub();
    return hub && hub->isMine && !hub->isAI;
}

void HumanoidController::SetAnimsOnAvatar(GameObject* goAvatar, CharConnector* con) {
    // A null avatar leaves the previously bound clip player or animator in place; the hub is still
    // bound and the set-up still runs.
    if (goAvatar) {
        if (policy_.animation == AnimationBackend::LegacyClips)
            anim = goAvatar->GetComponent<Animation>();
        else
            animator = goAvatar->GetComponent<Animator>();
    }
    connector = con;
    initialized = true;
    SetUp();
}

void HumanoidController::StartFromCharConnector(CharConnector* cCon) {
    initialized = true;
    connector = cCon;
    SetUp();
}

// Can run more than once, since each binding call ends here. Event handlers are therefore removed
// before they are added, and a target already held is kept.
void HumanoidController::SetUp() {
    if (!connector) connector = gameObject().GetComponent<CharConnector>();
    CharConnector* hub = connector.Get();
    // Must come before the match-end check below, because StartStopMe(true) stops and disables
    // this agent.
    agent = gameObject().GetComponent<NavMeshAgent>();
    if (hub) {
        gManager = hub->gManager;
        hDamage = hub->hDamage;
    }
    GameManager* manager = gManager.Get();
    bool finished = false;
    if (manager) {
        // A binding that runs again keeps one subscription.
        manager->onGameIsFinished.Remove(this, &HumanoidController::StartStopMe);
        manager->onGameIsFinished.Add(this, &HumanoidController::StartStopMe);
        // A character bound after the match ended would otherwise miss the event and keep running,
        // so the stop is applied at once.
        if (manager->IsGameFinished()) {
            finished = true;
            StartStopMe(true);
        }
    }
    // Without a hub there is no telling bot from human, so set-up ends here. The match-end
    // subscription is already made if a manager was known.
    if (!hub) return;

    if (hub->isAI) {
        if (hub->isMine) {
            // The agent stays off with its controller when the match is already over.
            if (agent && !finished) agent->SetEnabled(true);
            state = HumanoidState::Chase;
        } else {
            // A bot owned by another machine: its agent stays off here so that local path finding
            // does not move the copy.
            state = HumanoidState::Wait;
            if (agent) agent->SetEnabled(false);
        }
    } else {
        if (!policy_.setsUpHumans) {
            Log::Info(N::kLogNotForHumans, "character");
            return;
        }
        // Only the local player's own character follows the local fire button.
        if (policy_.shootOverOnFireRelease && manager && hub->isMine) {
            manager->shootEnabled.Remove(this, &HumanoidController::ShootOver);
            manager->shootEnabled.Add(this, &HumanoidController::ShootOver);
        }
        // In single player a human's agent is left in whatever state it has.
        if (agent && !Constants::IS_SINGLE_PLAYER.Of(engine())) agent->SetEnabled(false);
        return;
    }
    // Reached by bots only, both owned ones and copies, and also when the match is already over,
    // so a restart finds parameters and target in place.
    SetUpBot();
}

void HumanoidController::SetUpBot() {
    // Attack waits until the game clock has passed attackTime. One frame's length is a value the
    // clock soon exceeds, so the first attack is not held back by a full pause.
    attackTime = engine().clock().deltaTime();
    SetParams();
    if (GameManager* manager = gManager.Get()) {
        manager->enemyArrived.Remove(this, &HumanoidController::EnemyJoined);
        manager->enemyArrived.Add(this, &HumanoidController::EnemyJoined);
        manager->enemyDisconnected.Remove(this, &HumanoidController::EnemyLeaved);
        manager->enemyDisconnected.Add(this, &HumanoidController::EnemyLeaved);
    }
    ApplyFirstTarget();
}

// Two policies share SetMyGuardingTarget, which reads the policy again to choose between guarding
// and fighting. The local player is taken only when no target is held yet.
void HumanoidController::ApplyFirstTarget() {
    switch (policy_.firstTarget) {
        case FirstTarget::RandomOpponent: SetMyGuardingTarget(); break;
        case FirstTarget::GuardedPlayer: SetMyGuardingTarget(); break;
        case FirstTarget::LocalPlayer:
            if (!player) {
                if (GameObject* shooter = Helpers::GetShooter()) player = &shooter->transform();
            }
            break;
    }
}

void HumanoidController::SetMyGuardingTarget() {
    if (policy_.firstTarget == FirstTarget::GuardedPlayer) {
        if (!guardingTarget) {
            // The first character in play other than the guard itself.
            for (GameObject* candidate : engine().scene().FindGameObjectsWithTag(CharacterParts::kBodyTag)) {
                // The guard can carry the searched tag itself; without this skip it could end up
                // guarding itself.
                if (candidate == &gameObject()) continue;
                SetGuardingTarget(&candidate->transform());
                break;
            }
        }
        // Overrides the state SetUp chose a moment earlier: Chase or Wait becomes Follow when
        // there is someone to guard, else Wait.
        state = guardingTarget ? HumanoidState::Follow : HumanoidState::Wait;
        return;
    }
    // A random opponent; when it finds nobody, `player` stays empty and the bot waits for one.
    if (!player) {
        GameManager* manager = gManager.Get();
        CharConnector* hub = Hub();
        if (manager && hub)
            player = manager->GetEnemyForMeExclude(&transform(), hub->MyGuardCharConnector.Get(), Team());
    }
}

int HumanoidController::Team() const {
    const HealthAndDamage* health = hDamage.Get();
    // Without a bound HealthAndDamage the character counts as having no team.
    return health ? health->myTeam : 0;
}
// The target is stored before the hubs are looked up, so a target without a hub can still be
// followed; only the two-way partner link is left out.
void HumanoidController::SetGuardingTarget(Transform* target) {
    guardingTarget = target;
    if (!target) return;
    CharConnector* guarded = target->gameObject().GetComponent<CharConnector>();
    CharConnector* own = Hub();
    if (!guarded || !own) return;
    guarded->SetMyGuard(own);
    own->MyGuardCharConnector = guarded;
}

// --- match end and restart, small operations -----------------------------------------------

void HumanoidController::StartStopMe(bool StopOrStart) {
    NavMeshAgent* a = agent.Get();
    if (StopOrStart) {
        // Disabling the component stops its Update but not its event subscriptions, which is how
        // the later restart call still gets here.
        SetEnabled(false);
        // Nothing of a bot fires after the match end (its sniper routines outlive the component).
        StopBotRoutines();
        // AnimationController leaves an agent that is already disabled untouched; the other
        // variants stop and disable it regardless.
        if (a && (!policy_.stopsAgentOnlyWhenEnabled || a->enabled())) {
            a->Stop();
            a->SetEnabled(false);
        }
        return;
    }
    SetEnabled(true);
    const CharConnector* hub = Hub();
    // Only a bot owned by this machine gets its agent back. Humans and copies had theirs switched
    // off in a multiplayer set-up and must stay that way.
    if (a && hub && hub->isMine && hub->isAI) a->SetEnabled(true);
    // A bot killed just before the end had its return dropped with the finished match: it comes
    // back with the restart instead of staying hidden at 0 health.
    if (destroyed && hub && hub->isMine && hub->isAI) {
        // Drops a return that is still pending, so the bot does not respawn a second time after
        // the direct call below.
        CancelInvoke(N::kRespawnPlayer);
        RespawnBot();
    }
}

// Picks values by difficulty first, then by gun type. Difficulty 2 covers gun types 1 and 2 alone,
// and difficulty 1 goes through the set table. In every other case the current values stay. A
// missing hub counts as gun type 0, which at difficulty 1 still gives the legacy variants set B.
void HumanoidController::SetParams() {
    const CharConnector* hub = Hub();
    const int gunType = hub ? hub->animType : 0;
    const int difficulty = Constants::DIFICULTY.Of(engine());
    if (difficulty == 2) {
        if (gunType != 1 && gunType != 2) return;
        lookAtDistance = 25;
        chaseRange = 8;
        moveSpeed = 8;
        damping = 6;
        attackFromMelee = 2;
        // attackToDealDmg is not part of this group and keeps its earlier value, unlike in
        // ApplyParamSet.
        attackFromRange = 11;
        meleeAttackRepeatTime = 1;
        rangeAttackRepeatTime = 1;
        return;
    }
    if (difficulty != 1) return;
    if (const BotParamSet* set = BotParamsFor(policy_.params, gunType)) ApplyParamSet(*set);
}

// Writes the values common to all sets, then those of the given set. With set A the bot gets chase
// range 6, melee distance 2, firing distance 11 and attackToDealDmg 50.
void HumanoidController::ApplyParamSet(const BotParamSet& set) {
    lookAtDistance = 25;
    moveSpeed = 12;
    damping = 10;
    meleeAttackRepeatTime = 1;
    rangeAttackRepeatTime = 1;
    chaseRange = set.chaseRange;
    attackFromMelee = set.attackFromMelee;
    attackFromRange = set.attackFromRange;
    attackToDealDmg = set.attackToDealDmg;
    // Sets without the flag leave the elemental pause as it is; they do not reset it.
    if (set.setsElementalPause) rangeElementalAttackRepeatTime = 2.2f;
}

// Unlike the first-target step, this replaces a target already held, and clears it when there is
// no shooter.
void HumanoidController::SetShooter() {
    GameObject* shooter = Helpers::GetShooter();
    player = shooter ? &shooter->transform() : nullptr;
}

void HumanoidController::CameraFPSOnOff(bool camBool) {
    const CharConnector* hub = Hub();
    if (hub && hub->cameraFPS) hub->cameraFPS->SetEnabled(camBool);
}

void HumanoidController::StopMonster() {
    SetEnabled(false);
}

void HumanoidController::Move(float hmove, float vmove) {
    if (!policy_.answersMoveAndResetAnim) return;
    // The inputs are kept even when no animator is bound.
    h = hmove;
    v = vmove;
    Animator* a = animator.Get();
    if (!a) return;
    a->SetFloat(N::kParamSpeed, vmove);
    a->SetFloat(N::kParamDirection, hmove);
    // Either axis is enough: (0, 0.2) sets the flag to true, and only (0, 0) clears it.
    a->SetBool(N::kParamMove, !(hmove == 0 && vmove == 0));
}

// Ends the draw in the animator first, then has the hub change to the selected gun, and opens the
// fire gate last. The gate is reached even when no animator or gun is present.
void HumanoidController::ResetAnim() {
    if (!policy_.answersMoveAndResetAnim) return;
    CharConnector* hub = Hub();
    if (Animator* a = animator.Get()) {
        a->SetBool(N::kParamLayerSpecial, false);
        a->SetBool(N::kParamChangeWeapon, false);
        // With the upper-body layer at weight 0, that layer no longer contributes to the pose.
        a->SetLayerWeight(N::kUpperBodyLayer, 0);
        if (hub && hub->gunSelected) a->SetInteger(N::kParamWeaponType, hub->gunSelected->Type);
    }
    if (hub && hub->gunSelected) hub->ChangeWeapon(hub->gunSelected);
    // The fire gate is the local player's: a bot's or a copy's weapon change leaves it alone.
    if (IsLocalPlayersCharacter()) Constants::CAN_SHOOT.Of(engine()) = true;
}

void HumanoidController::StartResetAnimRoutine() {
    StartRoutine(ResetAnimCoroutine());
}

Routine HumanoidController::ResetAnimCoroutine() {
    co_await WaitSeconds{0.8f};
    ResetAnim();
}

void HumanoidController::AnimationEvent(AnimEnum animEnum) {
    if (!policy_.reloadClipOnClipEvent || animEnum != AnimEnum::Reload) return;
    // Entry 2 of kAnimName is "Reload", so reordering that list changes the clip played here. at()
    // throws on an empty list, which is why a variant with this policy flag must also use legacy
    // clips.
    if (Animation* a = anim.Get()) a->Play(animName.at(2));
}

void HumanoidController::ResetMe() {
    // This is the clip player on the controller's own object, looked up afresh, not the avatar's
    // player held in anim.
    if (Animation* own = gameObject().GetComponent<Animation>()) own->Stop();
    inAnimation = false;
    destroyed = false;
    // Replaces the speed a parameter set gave, such as 12, until SetParams applies a set again.
    moveSpeed = 5;
}

namespace {
// The controllers that woke in an engine; those gone read as none and are dropped at the next look.
struct HumanoidRoster {
    std::vector<Ref<HumanoidController>> controllers;
};
}  // namespace

void HumanoidController::Awake() {
    engine().State<HumanoidRoster>().controllers.emplace_back(this);
}

std::vector<HumanoidController*> HumanoidController::InPlay(Engine& engine) {
    std::vector<Ref<HumanoidController>>& all = engine.State<HumanoidRoster>().controllers;
    // Removing dead references first is what lets the loop below use each pointer without a null
    // check.
    std::erase_if(all, [](const Ref<HumanoidController>& c) { return c.Get() == nullptr; });
    std::vector<HumanoidController*> out;
    out.reserve(all.size());
    for (const Ref<HumanoidController>& ref : all) {
        HumanoidController* c = ref.Get();
        const GameObject& object = c->gameObject();
        // Inactive objects are left out of the result but stay in the roster, so they show up
        // again once they are active.
        if (object.activeInHierarchy() && !object.destroyed()) out.push_back(c);
    }
    // Woken in another order than made (a copy's tree, an object switched on late): put back in
    // creation order, the controllers of one object in their wake order.
    std::stable_sort(out.begin(), out.end(), [](const HumanoidController* a, const HumanoidController* b) {
        // Compares creation order alone. Controllers on one object tie, and the stable sort then
        // keeps their roster order.
        return a->gameObject().creationOrder() < b->gameObject().creationOrder();
    });
    return out;
}

void HumanoidController::Start() {
    allBombs = engine().scene().FindObjectOfType<BombPool>();
}

void HumanoidController::Update() {
    // Update can run before a hub is bound; until then there is nothing for either step to work
    // on.
    if (!initialized) return;
    UpdateHuman();
    UpdateBot();
}

// --- registration --------------------------------------------------------------------------

namespace {

// An operation of the core registered on a variant only.
template <class Variant, class R, class... A>
auto AsVariant(R (HumanoidController::*method)(A...)) {
    // A pointer to a base-class method converts to one of the derived class. The call still runs
    // the core's code; only the class in the pointer's type changes.
    return static_cast<R (Variant::*)(A...)>(method);
}

// Shared by the two variants whose policy row has answersMoveAndResetAnim set. The row and the
// registration must agree: the methods return at once when the flag is false, and cannot be
// reached by name on a variant that does not register them.
template <class Variant>
void RegisterStateMachineOperations(ClassBuilder<Variant>& b) {
    b.Method(std::string(N::kMove), AsVariant<Variant>(&HumanoidController::Move));
    b.Method(std::string(N::kResetAnim), AsVariant<Variant>(&HumanoidController::ResetAnim));
}

}  // namespace

// The strings are the names callers look up, separate from the C++ names, so renaming a member
// here does not rename its entry.
GRELL_REGISTER(HumanoidController, IAnimConnector) {
    b.Field("maxDistance", &HumanoidController::maxDistance);
    b.Field("rotateHead", &HumanoidController::rotateHead);
    b.Field("targetHeadLooking", &HumanoidController::targetHeadLooking);
    b.Field("lookAtDistance", &HumanoidController::lookAtDistance);
    b.Field("chaseRange", &HumanoidController::chaseRange);
    b.Field("moveSpeed", &HumanoidController::moveSpeed);
    b.Field("damping", &HumanoidController::damping);
    b.Method(std::string(N::kStartFromCharConnector), &HumanoidController::StartFromCharConnector);
    b.Method(std::string(N::kStartStopMe), &HumanoidController::StartStopMe);
    b.Method(std::string(N::kCameraFPSOnOff), &HumanoidController::CameraFPSOnOff);
    b.Method(std::string(N::kSetShooter), &HumanoidController::SetShooter);
    b.Method(std::string(N::kStopMonster), &HumanoidController::StopMonster);
    b.Method(std::string(N::kAnimationEvent), &HumanoidController::AnimationEvent);
    b.Method("SetParams", &HumanoidController::SetParams);
    b.Method("ResetMe", &HumanoidController::ResetMe);
    b.Method("PlayAnimation", &HumanoidController::PlayAnimation);
    // Each subject file adds its own operations to the same builder, so a new named operation
    // belongs in the function of the file that implements it.
    HumanoidController::RegisterFiring(b);
    HumanoidController::RegisterHits(b);
    HumanoidController::RegisterThrows(b);
    HumanoidController::RegisterBots(b);
    HumanoidController::RegisterMovement(b);
}

// The empty body adds no names of its own; the variant is registered with the core as its base.
GRELL_REGISTER(AnimationController, HumanoidController) {}

GRELL_REGISTER(MecanimController, HumanoidController) {
    RegisterStateMachineOperations(b);
}

GRELL_REGISTER(GuardMecanim, HumanoidController) {
    RegisterStateMachineOperations(b);
}

GRELL_REGISTER(SurvivalPlayer, HumanoidController) {}

}  // namespace grell
