/*
 * Runs the creatures as one state machine whose differences between kinds come from a constant
 * table. Set-up gathers the scene references, hooks the end of the match, applies a state kept
 * from the join snapshot and, except for the guard, starts two routines: one draws wander points,
 * the other looks for prey. On the owning machine the per-frame step reads what the routines and
 * Deffend left in target, hasEnemyTarget and targetPosition, steers the agent and settles on a
 * state, which CommitState writes to the animator and sends. Copies on other machines take their
 * state from those messages. Thinking waits for the initialized flag and ends once the creature is
 * dead.
 */
#include "world/creature.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <map>

#include "combat/char_connector.h"
#include "match/game_manager.h"
#include "net/message_set.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/clock.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "world/creature_links.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

GRELL_REGISTER(Creature, IAnimConnector) {
    b.Field("baseAttack", &Creature::baseAttack);
    b.Field("GuardingTarget", &Creature::GuardingTarget);
    b.Method("StartFromCharConnector", &Creature::StartFromCharConnector);
    b.Method("Initialize", &Creature::Initialize);
    b.Method(std::string(W::kStartStopMe), &Creature::StartStopMe);
    b.Method("ChangeAnimatorState", &Creature::ChangeAnimatorState);
    b.Method("ChangePosition", &Creature::ChangePosition);
    b.Method(std::string(W::kChangeTargetPosition), &Creature::ChangeTargetPosition);
    b.Method(std::string(W::kSeekForTarget), &Creature::SeekForTarget);
    b.Method(std::string(W::kAttack), &Creature::Attack);
    b.Method(std::string(W::kDeffend), &Creature::Deffend);
    b.Method(std::string(W::kSomeoneDied), &Creature::SomeoneDied);
    b.Method(std::string(W::kStopMonster), &Creature::StopMonster);
    b.Method("DestoyMonsterOverTheNetwork", &Creature::DestoyMonsterOverTheNetwork);
    b.Method("ClearTarget", &Creature::ClearTarget);
    b.Method(std::string(NetNames::kDeffendOnOwner), &Creature::DeffendOnOwner).Remote();
    // CommitState sends the name held in the kind's stateMessage, so that table column and the
    // names registered here and for the bear must stay in step.
    b.Method(std::string(W::kSetStateOverTheNetwork), &Creature::SetStateOverTheNetwork).Remote();
}

// The kinds; the bear's state message has its own name.
GRELL_REGISTER(Raptor, Creature) {
    b.Method("SetPosition", &Raptor::SetPosition);
}
GRELL_REGISTER(Rex, Creature) {}
GRELL_REGISTER(Triceratops, Creature) {}
// The bear's own names for its set-up, its state change and its state message.
GRELL_REGISTER(Bear, Creature) {
    b.Method("Init", &Bear::Init);
    b.Method("ChangeAnimationState", &Bear::ChangeAnimationState);
    b.Method(std::string(W::kSetStateOverNetwork), &Bear::SetStateOverNetwork).Remote();
}
GRELL_REGISTER(Deer, Creature) {}
GRELL_REGISTER(Guard, Creature) {
    b.Method("FollowGuardingTarget", &Guard::FollowGuardingTarget);
}

namespace {

using K = CreatureKind;
using S = CreatureStyle;
// clang-format off
constexpr std::array<CreatureRules, 6> kRules = {{
    // kind            class          style     run  stand chase walkR walk run  first wait       water wanderStopped death chase stand runAtk rest message
    {K::Raptor,      "Raptor",      S::Hunt,   3,   2,   20,   20,   3,   6,   10,  10, 20,  1,    false,        true,  2,    3,    4,     0,   W::kSetStateOverTheNetwork},
    {K::Rex,         "Rex",         S::Hunt,   6,   5,   20,   20,   3,   6,   10,  8,  14,  3,    false,        true,  2,    3,    4,     0,   W::kSetStateOverTheNetwork},
    {K::Triceratops, "Triceratops", S::Hunt,   5,   4,   20,   20,   3,   6,   10,  20, 30,  3,    false,        true,  2,    3,    4,     0,   W::kSetStateOverTheNetwork},
    {K::Bear,        "Bear",        S::Hunt,   3,   3,   20,   20,   3,   6,   10,  10, 15,  -1,   true,         true,  1,    2,    2,     0,   W::kSetStateOverNetwork},
    {K::Deer,        "Deer",        S::Flee,   5,   4,   30,   30,   4,   8,   10,  20, 30,  3,    true,         true,  2,    4,    4,     5,   W::kSetStateOverTheNetwork},
    {K::Guard,       "Guard",       S::Follow, 6,   5,   30,   0,    5,   10,  0,   0,  0,   3,    false,        false, 2,    3,    4,     0,   W::kSetStateOverTheNetwork},
}};
// clang-format on

constexpr std::string_view kLogTag = "creature";

// Creature states from the join snapshot whose copies were not set up yet, by view id text.
struct SnapshotStates {
    // Keyed by the text of the parsed id, not by the text received, so that ViewIdText finds the
    // entry. A second state for the same id replaces the first.
    std::map<std::string, int, std::less<>> byView;
};

// One infinite component is enough. Sampled mesh points are stored without a look at the sampling
// result, so this test is what keeps an infinite point from becoming a destination.
bool IsInfinite(const Vector3& v) {
    return std::isinf(v.x) || std::isinf(v.y) || std::isinf(v.z);
}

// The heading of a rotation about the vertical axis only: x and z zeroed, then normalised.
Quaternion Heading(const Quaternion& q) {
    // Dropping x and z removes pitch and roll: a 60 degree tilt about x, w 0.866 and x 0.5,
    // becomes the identity, while a turn about y passes unchanged.
    return Quat::Normalize(Quaternion(q.w, 0, q.y, 0));
}

}  // namespace

// The enum value is the row index, from Raptor at 0 to Guard at 5, and the row's own kind is not
// compared. A new or moved enum value needs its row at the same place and the array size to match.
const CreatureRules& RulesOf(CreatureKind kind) {
    return kRules[static_cast<std::size_t>(kind)];
}

// --- set-up ----------------------------------------------------------------------------------------

void Creature::Awake() {
    DeclareMessageRules();
    layerMask = kDefaultLayerMask;
    areaMask = NavMesh::AreaMask(rules().style == CreatureStyle::Follow ? W::kWalkingArea : W::kWalkableArea);
    // ChangeTargetPosition sleeps this long until ChangePosition has drawn a wait of its own.
    timeToChangePosiotion = rules().firstWanderWait;
    // The bear starts at 0 (its set-up changes no state); the others at 1.
    currentState = rules().kind == CreatureKind::Bear ? 0 : 1;
}

void Creature::Shoot() {
    ReportNotImplemented("Shoot");
}

void Creature::ReloadWeapon() {
    ReportNotImplemented("ReloadWeapon");
}

// May be called again with a new avatar or connector: the references and the bite are refreshed,
// but the set-up runs once. A null argument keeps the reference already held. An avatar without an
// Animator leaves anim null, and Initialize then tries the avatar child.
void Creature::SetAnimsOnAvatar(GameObject* goAvatar, CharConnector* con) {
    if (goAvatar) anim = goAvatar->GetComponent<Animator>();
    if (con) connector = con;
    if (connector && connector->character) baseAttack = connector->character->BaseAttack();
    // The hub and the spawner may both set the creature up; it starts once.
    if (initialized) return;
    Initialize();
    // Set after Initialize returns, because Update, both routines and the snapshot functions take
    // this flag to mean that the references and the first state are in place.
    initialized = true;
}

// Unlike SetAnimsOnAvatar, this stores the connector even when it is null, in which case a first
// set-up looks for one on the creature's own object. The bite is not read here.
void Creature::StartFromCharConnector(CharConnector* cCon) {
    connector = cCon;
    if (initialized) return;
    Initialize();
    initialized = true;
}

// Fills in only the references that are still null, so what a caller has set is kept. It does not
// test initialized itself; SetAnimsOnAvatar and StartFromCharConnector do so first, since a second
// run would subscribe again and start a second pair of routines.
void Creature::Initialize() {
    if (!connector) connector = gameObject().GetComponent<CharConnector>();
    if (connector && connector->gManager) gManager = connector->gManager;
    if (!agent) agent = gameObject().GetComponent<NavMeshAgent>();
    if (!anim) {
        if (Transform* avatar = transform().Find(W::kAvatar)) anim = avatar->gameObject().GetComponent<Animator>();
    }
    GameManager* gm = Manager();
    if (gm) {
        // Dropped with the creature.
        gm->onGameIsFinished.Add(this, &Creature::StartStopMe);
        // The subscription covers an end that is still to come; a creature set up after the end
        // has to be stopped here.
        if (gm->IsGameFinished()) StartStopMe(true);
    }
    if (agent) {
        agent->SetVelocity(Vec3::Zero);
        if (agent->enabled()) agent->Stop();
    }
    // On a fresh creature this sends nothing: lastState starts at 0, so CommitState sees no
    // difference for the kinds that come from 1, and the bear is at 0 already.
    Become(0);
    // A copy set up after the join snapshot shows the state the owner had then.
    TakeSnapshotState();
    // The guard gets neither routine. It follows its player in the per-frame step and takes an
    // enemy through Deffend, so it does not search for one.
    if (rules().style == CreatureStyle::Follow) {
        FindGuardingTarget();
        return;
    }
    StartRoutine(ChangeTargetPosition());
    StartRoutine(SeekForTarget());
}

// Looked up on first use and kept. The result is null while the scene has no manager, so callers
// test it.
GameManager* Creature::Manager() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

bool Creature::IsMine() const {
    // The hub decides once it is set up; before that, the network view.
    if (connector && connector->initialized) return connector->isMine;
    const NetworkView* view = gameObject().GetComponent<NetworkView>();
    // A creature without a network view counts as owned, so it thinks on its own machine.
    return !view || view->isMine();
}

// Two sources count: the flag SomeoneDied sets, which nothing here clears, and the health record.
// A creature with no health record and no such flag counts as alive.
bool Creature::OwnDestroyed() const {
    if (dead_) return true;
    std::optional<CreatureLinks::Health> h = CreatureLinks::Of(engine()).health(gameObject());
    return h && h->destroyed;
}

std::string Creature::ViewIdText() const {
    const NetworkView* view = gameObject().GetComponent<NetworkView>();
    return view ? ToString(view->viewID()) : std::string();
}

// Null when there is no manager, when the id is not in allPlayers, or when the entry's object is
// gone. The cast is needed because Manager stores what it finds.
GameObject* Creature::PlayerFromNetViewID(const std::string& id) const {
    GameManager* gm = const_cast<Creature*>(this)->Manager();
    if (!gm) return nullptr;
    auto it = gm->allPlayers.find(id);
    return it == gm->allPlayers.end() ? nullptr : it->second.Get();
}

// --- state -----------------------------------------------------------------------------------------

void Creature::ChangeAnimatorState(int stateValue) {
    currentState = stateValue;
    if (batchDepth_ == 0) CommitState();
}

void Creature::CommitState() {
    // A running creature in water walks: the water's walking state stands for the step.
    int s = currentState;
    if (onwater && s == 2) s = 1;
    // An unchanged state also skips the speeds below. That is why Chase, ChaseDeer and ThinkGuard
    // compare and set agent->speed themselves.
    if (s == lastState) return;
    // The later assignments win: state speed, then chase, then water. A rex chasing through water
    // has s turned from 2 to 1 and gets 3, then 6 for the chase, then 3 for the water. Idle,
    // resting and attack states set no speed of their own.
    if (s == -1 || s == 1) SetAgentSpeed(rules().walkSpeed);
    if (s == 2) SetAgentSpeed(rules().runSpeed);
    if (chasing_) SetAgentSpeed(rules().runSpeed);
    if (onwater && rules().waterSpeed >= 0) SetAgentSpeed(rules().waterSpeed);
    if (anim) anim->SetInteger(W::kStateParameter, s);
    // Holds the state after the water change, so it can differ from currentState. It is updated
    // offline and on copies too, and StateForSnapshot hands it to a joiner.
    lastState = s;
    if (!IsMine()) return;
    if (NetworkView* view = gameObject().GetComponent<NetworkView>(); view && Network::Of(engine()).isConnected())
        view->RPC(rules().stateMessage, net::SendMode::Others, {s});
}

void Creature::SetStateOverTheNetwork(int state, MessageInfo /*info*/) {
    // The owner decides its own state; only the copies apply what they receive.
    if (IsMine()) return;
    ApplyReceivedState(state);
}

// The resting state widens the range only for the deer: 5 is accepted for it, but refused for a
// raptor, whose resting state is 0.
bool Creature::IsStateOfKind(int state) const {
    return (state >= -1 && state <= 4) || state == rules().restState;
}

bool Creature::ApplyReceivedState(int state) {
    if (!IsStateOfKind(state)) {
        Log::Error(fmt::format("Creature '{}': received state {} is no state of a {}; dropped", name(), state,
                               rules().className),
                   kLogTag);
        return false;
    }
    // Only the animator changes. currentState and lastState stay as they were, because they belong
    // to the machine that decides the state.
    if (anim) anim->SetInteger(W::kStateParameter, state);
    return true;
}

// --- the join snapshot -----------------------------------------------------------------------------

std::optional<int> Creature::StateForSnapshot(Engine& engine, std::string_view viewId) {
    const std::optional<NetworkViewId> id = ParseNetworkViewId(viewId);
    const NetworkView* view = id ? Network::Of(engine).FindView(*id) : nullptr;
    const Creature* creature = view ? view->gameObject().GetComponent<Creature>() : nullptr;
    // Before set-up lastState is just its starting value, so the caller gets no state instead of a
    // misleading 0.
    if (!creature || !creature->initialized) return std::nullopt;
    return creature->SentState();
}

void Creature::ReceiveSnapshotState(Engine& engine, std::string_view viewId, int state) {
    const std::optional<NetworkViewId> id = ParseNetworkViewId(viewId);
    // The kind may be unknown at this point, so the range is that of all kinds together. A 5 meant
    // for a rex passes here and is dropped later by ApplyReceivedState.
    if (!id || state < kLowestState || state > kHighestState) {
        Log::Error(
            fmt::format("Join snapshot: creature state {} for \"{}\" is no creature's state; dropped", state, viewId),
            kLogTag);
        return;
    }
    if (NetworkView* view = Network::Of(engine).FindView(*id))
        if (Creature* creature = view->gameObject().GetComponent<Creature>(); creature && creature->initialized) {
            // The owner's own state outranks the snapshot, so for an owned creature the value is
            // let go.
            if (!creature->IsMine()) creature->ApplyReceivedState(state);
            return;
        }
    // Not set up yet: its set-up applies it.
    EngineLocal<SnapshotStates>::Of(engine).byView[ToString(*id)] = state;
}

void Creature::TakeSnapshotState() {
    auto& pending = EngineLocal<SnapshotStates>::Of(engine()).byView;
    if (pending.empty()) return;
    auto it = pending.find(ViewIdText());
    if (it == pending.end()) return;
    // Copied first because erase invalidates the iterator. The entry is removed even when this
    // machine owns the creature and does not apply it, so it cannot be taken twice.
    const int state = it->second;
    pending.erase(it);
    if (!IsMine()) ApplyReceivedState(state);
}

void Creature::SetAgentSpeed(float speed) {
    if (agent) agent->speed = speed;
}

// With resetPath the agent also gives up its route, as on arrival or when the guard stands by.
// Without it only the movement stops, which suits a chase that may go on in a later step.
void Creature::StopAgent(bool resetPath) {
    if (!agent) return;
    agent->SetVelocity(Vec3::Zero);
    if (resetPath && agent->enabled()) agent->ResetPath();
    if (agent->enabled()) agent->Stop();
}

// --- the match's end ---------------------------------------------------------------------------------

void Creature::StartStopMe(bool StopOrStart) {
    if (StopOrStart) {
        SetEnabled(false);
        if (agent && agent->enabled()) {
            agent->Stop();
            agent->SetEnabled(false);
        }
        return;
    }
    SetEnabled(true);
    // Restarting turns the agent on only where the creature is owned and driven by the computer.
    // Having no connector counts as computer driven.
    const bool computerDriven = !connector || connector->isAI;
    if (agent && IsMine() && computerDriven) agent->SetEnabled(true);
}

// --- wandering and the prey search -----------------------------------------------------------------

void Creature::ChangePosition() {
    // The bear and the deer skip this test. For the others an early return leaves the wait
    // unchanged, so the routine sleeps as long as last time and tries again.
    if (!rules().wanderWhileStopped) {
        GameManager* gm = Manager();
        if ((gm && gm->IsGameFinished()) || !agent || !agent->enabled()) return;
    }
    // Probe and sample both use walkRange, so with 20 the new point can lie up to 40 from the
    // creature.
    Vector3 probe = transform().position() + Random::InsideUnitSphere() * rules().walkRange;
    agentHit = NavMeshHit{};
    Navigation::Of(engine()).SamplePosition(probe, agentHit, rules().walkRange, areaMask);
    targetPosition = agentHit.position;
    if (agent) {
        if (agent->enabled()) agent->ResetPath();
        agent->stoppingDistance = 0;
    }
    Become(1);
    // The upper bound is excluded: a raptor waits 10 to 19 whole seconds, a bear 10 to 14.
    timeToChangePosiotion = static_cast<float>(Random::Range(rules().wanderWaitMin, rules().wanderWaitMax));
}

Routine Creature::ChangeTargetPosition() {
    while (true) {
        if (OwnDestroyed()) co_return;
        if (!hasEnemyTarget && initialized && IsMine()) ChangePosition();
        // Read after ChangePosition, so a newly drawn wait applies to this very sleep. A point
        // drawn early by WalkToWanderPoint changes only the next sleep, not the one already
        // running.
        co_await WaitSeconds{timeToChangePosiotion};
    }
}

Routine Creature::SeekForTarget() {
    bool first = true;
    while (true) {
        // The first pass does not search, so prey is first looked for one search period after the
        // start. While an enemy is held the loop keeps turning without searching, and takes up the
        // search again once ClearTarget has run.
        if (!first && !hasEnemyTarget && initialized && IsMine() && !OwnDestroyed()) {
            CreatureLinks& links = CreatureLinks::Of(engine());
            const Vector3 here = transform().position();
            GameObject* best = nullptr;
            float bestDistance = 0;
            for (Collider* collider : Physics::Of(engine()).OverlapSphere(here, rules().chaseRange, layerMask)) {
                GameObject& other = collider->gameObject();
                if (&other == &gameObject() || !other.CompareTag(W::kPlayerTag)) continue;
                std::optional<CreatureLinks::Health> h = links.health(other);
                if (!h || h->isHidden || h->destroyed || !h->isCharacter) continue;
                float d = Vec3::Distance(here, other.transform().position());
                // An object with several colliders may come up more than once; the strict
                // comparison makes that harmless and lets the first of two equally near ones win.
                if (!best || d < bestDistance) {
                    best = &other;
                    bestDistance = d;
                }
            }
            if (best) {
                target = best;
                hasEnemyTarget = true;
                if (rules().style == CreatureStyle::Flee) {
                    // GetTemporaryTarget flees from target, so target has to be set before this
                    // call.
                    imaginaryTarget = GetTemporaryTarget(false);
                    if (agent) agent->stoppingDistance = rules().attackRangeFromStand;
                    Become(2);
                } else {
                    // This runs outside a step, so the change is sent at once. A bear that is
                    // already walking sends nothing, since its chase state is 1 as well.
                    Become(rules().chaseState);
                    if (agent) agent->stoppingDistance = rules().attackRangeFromStand;
                }
            }
        }
        first = false;
        if (OwnDestroyed()) co_return;
        co_await WaitSeconds{kSearchPeriod};
    }
}

// --- the per-frame step ----------------------------------------------------------------------------

void Creature::Update() {
    if (!initialized || !IsMine() || OwnDestroyed()) return;
    chasing_ = false;
    {
        // The inner block is needed: the scope's destructor commits the state while chasing_ still
        // holds what this step decided, and only then is the flag cleared. Several Become calls
        // within the step thus give at most one message.
        StepScope step(*this);
        switch (rules().style) {
            case CreatureStyle::Hunt: ThinkHunter(); break;
            case CreatureStyle::Flee: ThinkDeer(); break;
            case CreatureStyle::Follow: ThinkGuard(); break;
        }
    }
    chasing_ = false;
}

void Creature::LookAt(const Vector3& towards) {
    Vector3 dir = towards - transform().position();
    if (Vec3::SqrMagnitude(dir) < 1e-8f) return;
    Quaternion look = Heading(Quat::LookRotation(dir));
    // Turns by a share of the remaining angle: at 60 frames a second 8/60, about 13 percent per
    // frame. Frames of 0.125 s or longer bring the share to 1.
    transform().SetRotation(Quat::Slerp(transform().rotation(), look, Time::deltaTime() * kTurnFactor));
}

// A raptor chases from 3 upwards, attacks standing below 2 and attacks on the run in between. Both
// bear limits are 3, so it has no band in between. distanceToTarget must be measured before the
// chase call, which uses it to give up, and Attack reads it later.
void Creature::FightOrChase(GameObject& enemy, void (Creature::*chase)()) {
    const CreatureRules& r = rules();
    const Vector3 at = enemy.transform().position();
    LookAt(at);
    distanceToTarget = Vec3::Distance(transform().position(), at);
    if (distanceToTarget >= r.attackRangeFromRun) {
        (this->*chase)();
        return;
    }
    if (distanceToTarget < r.attackRangeFromStand) {
        Become(r.standAttackState);
        return;
    }
    if (agent && agent->enabled()) agent->SetDestination(at);
    Become(r.runAttackState);
}

void Creature::ThinkHunter() {
    if (hasEnemyTarget) {
        GameObject* enemy = target.Get();
        // The flag can be set without an object: the enemy may be gone, or Deffend was given an id
        // that names no player.
        if (!enemy) {
            ClearTarget();
            return;
        }
        FightOrChase(*enemy, &Creature::Chase);
        return;
    }
    WalkToWanderPoint();
}

void Creature::WalkToWanderPoint() {
    // With no enemy the shared distanceToTarget holds the distance to the wander point instead.
    distanceToTarget = Vec3::Distance(transform().position(), targetPosition);
    if (distanceToTarget >= kArriveDistance) {
        NavMeshPath query;
        // The order matters: an infinite point or a missing agent stops the test before
        // CalculatePath. Reachable therefore implies an agent, and the calls below need no check.
        bool reachable = !IsInfinite(targetPosition) && agent && agent->CalculatePath(targetPosition, query) &&
                         query.status == NavMeshPathStatus::PathComplete;
        if (!reachable) {
            ChangePosition();
            return;
        }
        agent->Resume();
        Become(1);
        agent->SetDestination(targetPosition);
        return;
    }
    // Runs once per arrival: after that the state is already the resting one, 5 for the deer and 0
    // for the others, until ChangePosition sets walking again.
    if (currentState != rules().restState) {
        Become(rules().restState);
        StopAgent(true);
    }
}

void Creature::Chase() {
    GameObject* enemy = target.Get();
    if (!enemy || OwnDestroyed()) {
        ClearTarget();
        return;
    }
    const CreatureRules& r = rules();
    const Vector3 to = enemy->transform().position();
    Navigation::Of(engine()).CalculatePath(transform().position(), to, areaMask, path);
    // The enemy is kept: the creature stands idle and asks for a path again in the next step.
    if (path.status != NavMeshPathStatus::PathComplete) {
        StopAgent(false);
        Become(0);
        return;
    }
    if (agent) {
        agent->Resume();
        chasing_ = true;
        Become(r.chaseState);
        if (agent->enabled()) agent->SetDestination(to);
        // CommitState sets no speed while the state stays the same, so a wrong speed is corrected
        // here. Water is left out because its own speed must hold.
        if (agent->speed != r.runSpeed && !onwater) agent->speed = r.runSpeed;
    }
    if (distanceToTarget > r.chaseRange) ClearTarget();
}

// Undoes what taking an enemy set up: the route, the stopping distance, the flag and the
// reference. The creature then walks, and hunters and the deer return to wandering.
void Creature::ClearTarget() {
    // Must be off before the step commits, or a chase given up in this step would still get the
    // run speed.
    chasing_ = false;
    if (agent) {
        agent->SetVelocity(Vec3::Zero);
        if (agent->enabled()) agent->ResetPath();
        agent->stoppingDistance = 0;
    }
    hasEnemyTarget = false;
    target = nullptr;
    if (rules().style == CreatureStyle::Follow) SetAgentSpeed(rules().walkSpeed);
    Become(1);
}

// --- the deer --------------------------------------------------------------------------------------

Vector3 Creature::GetTemporaryTarget(bool unreachable) {
    const Vector3 here = transform().position();
    GameObject* threat = target.Get();
    if (!unreachable) {
        tempTargetPosition = threat ? threat->transform().position() : here;
    } else {
        // Away from the flight point that could not be reached, unless the deer stands on it.
        Vector3 previous = imaginaryTarget;
        tempTargetPosition = (!IsInfinite(previous) && Vec3::Distance(previous, here) > 0.5f)
                                 ? previous
                                 : (threat ? threat->transform().position() : here);
    }
    // A deer at (10, 0, 10) with a threat at (10, 0, 6) gets direction (0, 0, 1) and the probe
    // (10, 0, 25), which is then moved onto the mesh. A normalised vector has length 1 or 0, so
    // the 0.5 test below catches a deer standing on the very point it flees.
    Vector3 direction = Vec3::Normalized(here - tempTargetPosition);
    if (Vec3::SqrMagnitude(direction) < 0.5f) direction = transform().forward();
    direction.y = 0;
    Vector3 probe = here + Vec3::Normalized(direction) * kFleeDistance;
    NavMeshHit hit;
    Navigation::Of(engine()).SamplePosition(probe, hit, kFleeSampleRadius, areaMask);
    imaginaryTarget = hit.position;
    return imaginaryTarget;
}

void Creature::ThinkDeer() {
    const CreatureRules& r = rules();
    if (hasEnemyTarget) {
        GameObject* threat = target.Get();
        if (!threat) {
            ClearTarget();
            return;
        }
        // Both distances are measured before ChaseDeer, which reads them to give up and to replace
        // a reached flight point.
        distanceToTarget = Vec3::Distance(transform().position(), threat->transform().position());
        distanceToImaginaryTarget = Vec3::Distance(transform().position(), imaginaryTarget);
        if (distanceToTarget > r.chaseRange) {
            ClearTarget();
            return;
        }
        // Closer than 5 the deer turns on the threat instead of fleeing: at 4.5 it runs towards it
        // in state 2, below 4 it goes into attack state 4.
        bool close = distanceToTarget < kThreatClose;
        ChaseDeer(close);
        // ChaseDeer may have dropped the threat and set walking; going on would overwrite that
        // state.
        if (!hasEnemyTarget) return;
        LookAt(close ? threat->transform().position() : imaginaryTarget);
        // The chase has set running; the step ends in the attack when the threat is that close.
        if (close) Become(distanceToTarget < r.attackRangeFromStand ? r.standAttackState : 2);
        return;
    }
    WalkToWanderPoint();
}

void Creature::ChaseDeer(bool targetIsClose) {
    GameObject* threat = target.Get();
    if (!threat || OwnDestroyed()) {
        ClearTarget();
        return;
    }
    const CreatureRules& r = rules();
    if (agent) agent->Resume();
    Become(2);
    if (agent && (agent->pathStatus() != NavMeshPathStatus::PathComplete || IsInfinite(imaginaryTarget)))
        imaginaryTarget = GetTemporaryTarget(true);
    Vector3 destination = targetIsClose ? threat->transform().position() : imaginaryTarget;
    if (agent && agent->enabled() && !IsInfinite(destination)) agent->SetDestination(destination);
    if (agent && agent->speed != r.runSpeed && !onwater) agent->speed = r.runSpeed;
    // The point drawn here becomes the destination in the next step, since this step's has already
    // been given to the agent.
    if (distanceToImaginaryTarget < kArriveDistance) imaginaryTarget = GetTemporaryTarget(false);
    if (distanceToTarget > r.chaseRange) ClearTarget();
}

// --- the guard -------------------------------------------------------------------------------------

void Creature::FindGuardingTarget() {
    // A guarded player already set is kept. Otherwise the tag lookup is repeated on later calls
    // until it finds someone.
    if (GuardingTarget) return;
    GuardingTarget = engine().scene().FindWithTag(W::kPlayerTag);
}

Vector3 Creature::GetPositionBehindTarget() const {
    const GameObject* guarded = GuardingTarget.Get();
    if (!guarded) return transform().position();
    const Transform& t = guarded->transform();
    // Half a unit along the player's forward axis and half a unit against his right: for a player
    // at (10, 0, 10) with forward +z and right +x this gives (9.5, 0, 10.5).
    return t.position() + t.forward() * kGuardOffset - t.right() * kGuardOffset;
}

void Guard::FollowGuardingTarget() {
    guardingPosition = GetPositionBehindTarget();
    Become(1);
}

// For the guard an enemy means stopping distance 5 and speed 10, and null brings back 0 and 5. The
// state is left to the caller.
void Creature::SetTarget(GameObject* value) {
    target = value;
    hasEnemyTarget = value != nullptr;
    if (agent) agent->stoppingDistance = value ? rules().attackRangeFromStand : 0;
    SetAgentSpeed(value ? rules().runSpeed : rules().walkSpeed);
}

void Creature::ThinkGuard() {
    const CreatureRules& r = rules();
    if (hasEnemyTarget) {
        GameObject* enemy = target.Get();
        if (!enemy) {
            ClearTarget();
            return;
        }
        FindGuardingTarget();
        // Measured before the fight because ChaseGuard gives up on this distance too.
        if (GameObject* guarded = GuardingTarget.Get())
            distanceToGuardingTarget = Vec3::Distance(transform().position(), guarded->transform().position());
        FightOrChase(*enemy, &Creature::ChaseGuard);
        return;
    }
    FindGuardingTarget();
    GameObject* guarded = GuardingTarget.Get();
    if (!guarded) return;
    distanceToGuardingTarget = Vec3::Distance(transform().position(), guarded->transform().position());
    guardingPosition = GetPositionBehindTarget();
    // Provisional: the branches below may still turn it into 0, and as the step commits once at
    // its end, the 1 is not sent in that case.
    Become(1);
    if (distanceToGuardingTarget < kGuardStandBy) {
        transform().SetRotation(guarded->transform().rotation());
        Become(0);
        StopAgent(true);
        return;
    }
    LookAt(guarded->transform().position());
    NavMeshPath query;
    if (agent && agent->CalculatePath(guardingPosition, query) && query.status == NavMeshPathStatus::PathComplete) {
        if (agent->speed != r.walkSpeed) agent->speed = r.walkSpeed;
        Become(1);
        agent->SetDestination(guardingPosition);
        agent->Resume();
        return;
    }
    Become(0);
    StopAgent(true);
}

void Creature::ChaseGuard() {
    GameObject* enemy = target.Get();
    if (!enemy) {
        ClearTarget();
        return;
    }
    if (agent && agent->pathStatus() != NavMeshPathStatus::PathComplete) {
        StopAgent(false);
        Become(0);
        return;
    }
    if (agent) agent->Resume();
    Become(2);
    if (agent && agent->enabled()) agent->SetDestination(enemy->transform().position());
    // The guard is held by two limits of 30: an enemy 10 away is still dropped when the guarded
    // player is 31 away.
    if (distanceToTarget > rules().chaseRange || distanceToGuardingTarget > rules().chaseRange) ClearTarget();
}

// --- fighting and dying ----------------------------------------------------------------------------

void Creature::Attack() {
    // The owner's copy bites; the copies that play the clip elsewhere leave it to the owner.
    if (!IsMine()) return;
    GameObject* enemy = target.Get();
    // The guard does not bite the player it guards, even if he has become its target.
    if (!enemy || (rules().style == CreatureStyle::Follow && enemy == GuardingTarget.Get())) {
        ClearTarget();
        return;
    }
    CreatureLinks& links = CreatureLinks::Of(engine());
    std::optional<CreatureLinks::Health> h = links.health(*enemy);
    // The reach is tested again when the bite lands, with the distance from the last step: prey
    // that has moved 2.5 away from a raptor, whose reach is 2, is not hit, and it stays the
    // target.
    if (!h || h->destroyed || distanceToTarget > rules().attackRangeFromStand) return;
    // The bite is the creature's own: the kill goes to its id, not to a player's.
    links.hit(*enemy, baseAttack, GameManager::GetHited(transform(), enemy->transform()), ViewIdText(),
              gameObject().name());
}

void Creature::Deffend(std::string attackerViewId) {
    // A creature that already has an enemy does not switch to a new attacker.
    if (OwnDestroyed() || hasEnemyTarget) return;
    if (!IsMine()) {
        // The hit was dealt here; the owner answers it.
        if (NetworkView* view = gameObject().GetComponent<NetworkView>(); view && Network::Of(engine()).isConnected())
            view->RPC(NetNames::kDeffendOnOwner, net::SendMode::Host, {attackerViewId});
        return;
    }
    GameObject* attacker = PlayerFromNetViewID(attackerViewId);
    switch (rules().style) {
        case CreatureStyle::Hunt:
            // Hunters take the enemy even when the id names no player; ThinkHunter then finds
            // target empty and clears it in the next step.
            Become(rules().chaseState);
            target = attacker;
            hasEnemyTarget = true;
            if (agent) agent->stoppingDistance = rules().attackRangeFromStand;
            break;
        case CreatureStyle::Flee:
            // The flight needs the threat's place: an id that names no player is ignored.
            if (!attacker) return;
            Become(2);
            // Set before the flight point is computed, because GetTemporaryTarget reads it.
            target = attacker;
            imaginaryTarget = GetTemporaryTarget(false);
            hasEnemyTarget = true;
            if (agent) agent->stoppingDistance = rules().attackRangeFromStand;
            break;
        case CreatureStyle::Follow:
            Become(2);
            FindGuardingTarget();
            // An unknown attacker or the guarded player himself makes no enemy. While there is a
            // player to guard, the next step replaces the running state.
            if (attacker && attacker != GuardingTarget.Get()) SetTarget(attacker);
            break;
    }
}

void Creature::DeffendOnOwner(std::string attackerViewId, MessageInfo /*info*/) {
    // Ownership is tested before the call because Deffend on a copy would send the request out
    // again.
    if (IsMine()) Deffend(std::move(attackerViewId));
}

void Creature::SomeoneDied(std::string /*netviewId*/, std::string destroyedPlayer, std::string attacker) {
    std::string message = destroyedPlayer == attacker ? destroyedPlayer + std::string(W::kSuicide)
                                                      : attacker + std::string(W::kKilled) + destroyedPlayer;
    if (GameManager* gm = Manager()) gm->GlobalNotification(message, true);
    StopAgent(false);
    // From here on OwnDestroyed is true, which stops the per-frame step and lets both routines end
    // when they next wake.
    dead_ = true;
    if (IsMine()) {
        // The owner's change goes through CommitState and is sent. A copy sets just its own
        // animator and leaves its state fields alone.
        Become(-1);
    } else if (anim) {
        anim->SetInteger(W::kStateParameter, -1);
    }
    if (rules().deathSound) CreatureLinks::Of(engine()).playDeathSound(gameObject());
}

void Creature::StopMonster() {
    SetEnabled(false);
}

void Creature::DestoyMonsterOverTheNetwork() {
    NetworkView* view = gameObject().GetComponent<NetworkView>();
    // Goes by the view's ownership and not by IsMine, since the object is destroyed under its view
    // id. Without a connection nothing happens.
    if (view && view->isMine() && Network::Of(engine()).isConnected()) Network::Of(engine()).Destroy(view->viewID());
}

void Raptor::SetPosition(Vector3 pos) {
    // Replaces the wander point until ChangePosition draws the next one. A raptor with an enemy
    // goes on chasing and takes no notice of it meanwhile.
    targetPosition = pos;
    Become(1);
    if (agent) agent->Resume();
}

// --- water -----------------------------------------------------------------------------------------

void Creature::OnTriggerStay(Collider& other) {
    // The bear's water speed is -1, so it leaves here and onwater stays false for it.
    if (rules().waterSpeed < 0 || other.gameObject().name() != W::kWater) return;
    if (anim) anim->speed = kWaterAnimSpeed;
    onwater = true;
    // Copies have set their playback speed and onwater by now; agent speed and state are the
    // owner's business.
    if (!IsMine()) return;
    SetAgentSpeed(rules().waterSpeed);
    // Wading walks; an attack goes on. A chase shows walking too (see CommitState), so the water
    // and the chase do not take turns at the state.
    if (currentState != rules().standAttackState && currentState != rules().runAttackState) Become(1);
    CommitState();
}

void Creature::OnTriggerExit(Collider& other) {
    if (rules().waterSpeed < 0 || other.gameObject().name() != W::kWater) return;
    if (anim) anim->speed = 1;
    onwater = false;
    if (!IsMine()) return;
    Become(hasEnemyTarget ? rules().chaseState : 1);
    // Needed besides Become: a creature that chased through water may already have currentState 2
    // while 1 was the last state written. Become then does nothing, and this call brings running
    // back.
    CommitState();
}

}  // namespace grell
