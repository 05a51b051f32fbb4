#pragma once
// The creatures of a hunting match: one state machine for the dinosaurs (`Raptor`, `Rex`,
// `Triceratops`), the bear, the deer and the guard creature, with a table of constants and rules
// per kind. A creature wanders between random points of the navigation mesh, looks every 3 s for
// the nearest player or bot within its chase range, chases and bites it; the deer flees from it
// instead and the guard follows the player it guards. Its state is the animator's integer "State"
// (-1 dead, 0 idle, 1 walking, 2 running, 3 attacking standing, 4 attacking while running, 5
// resting), sent to the other machines on each change.
//
// Only the copy that owns the creature thinks: it searches, chases, answers attacks, bites and
// changes the state; the other copies apply the state they receive, and forward a defend request
// to the owner. A step decides its state once: the state is written and sent at the end of the
// step, only when it differs from the last one sent.
#include <optional>
#include <string>
#include <string_view>

#include "character/anim_connector.h"
#include "data/character.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/navigation/navigation.h"

namespace grell {

class Animator;
class CharConnector;
class Collider;
class Engine;
class GameManager;
class GameObject;
class NavMeshAgent;
class NetworkView;

enum class CreatureKind { Raptor, Rex, Triceratops, Bear, Deer, Guard };
// How a kind treats its enemy.
enum class CreatureStyle { Hunt, Flee, Follow };

// One row of the per-kind table.
struct CreatureRules {
    CreatureKind kind;
    std::string_view className;
    CreatureStyle style;
    float attackRangeFromRun;    // closer: stop chasing and attack (the bear: its standing range)
    float attackRangeFromStand;  // closer: standing attack; stopping distance with an enemy; bite reach
    float chaseRange;            // radius of the prey search; the enemy is dropped beyond it
    float walkRange;             // radius of the wander probe and of its sample
    float walkSpeed;
    float runSpeed;
    float firstWanderWait;  // seconds
    int wanderWaitMin;      // later waits: a whole number of seconds in [min, max)
    int wanderWaitMax;
    float waterSpeed;               // agent speed in water; below 0: water changes nothing
    bool wanderWhileStopped;        // draws wander points while the match is finished or the agent is off
    bool deathSound;                // plays a death clip on death
    int chaseState;                 // the state while chasing and after taking an enemy
    int standAttackState;           // the state of the standing attack
    int runAttackState;             // the state of the running attack
    int restState;                  // the state at a reached wander point
    std::string_view stateMessage;  // the remote call that carries the state
};

const CreatureRules& RulesOf(CreatureKind kind);

inline constexpr float kArriveDistance = 4.0f;   // a wander or flight point counts as reached
inline constexpr float kSearchPeriod = 3.0f;     // seconds between prey searches
inline constexpr float kTurnFactor = 8.0f;       // turning per second of frame time
inline constexpr float kWaterAnimSpeed = 0.75f;  // animator playback speed in water
inline constexpr int kDefaultLayerMask = 1;      // the layer "Default"
// The states any kind has (a kind has -1 to 4 and its resting state).
inline constexpr int kLowestState = -1;
inline constexpr int kHighestState = 5;
// The deer's flight.
inline constexpr float kFleeDistance = 15.0f;
inline constexpr float kFleeSampleRadius = 30.0f;
inline constexpr float kThreatClose = 5.0f;
// The guard's follow point and stand-by distance.
inline constexpr float kGuardStandBy = 4.0f;
inline constexpr float kGuardOffset = 0.5f;

class Creature : public IAnimConnector {
    GRELL_COMPONENT(Creature)
public:
    // Fields, as the kinds share them.
    int layerMask = kDefaultLayerMask;
    int areaMask = 0;
    Ref<Animator> anim;
    int lastState = 0;
    int currentState = 1;
    Ref<GameManager> gManager;
    Ref<CharConnector> connector;
    Ref<NavMeshAgent> agent;
    NavMeshPath path;
    NavMeshHit agentHit;
    bool initialized = false;
    Vector3 targetPosition{0, 0, 0};
    Ref<GameObject> target;
    bool hasEnemyTarget = false;
    float distanceToTarget = 0;
    float timeToChangePosiotion = 10;
    bool onwater = false;
    // The bite and whether this is a creature, from its character record (set when spawned).
    int baseAttack = 0;
    // The deer: its flight point and the point it was computed from.
    Vector3 imaginaryTarget{0, 0, 0};
    Vector3 tempTargetPosition{0, 0, 0};
    float distanceToImaginaryTarget = 0;
    // The guard: the guarded player, the follow point and the distance to him.
    Ref<GameObject> GuardingTarget;
    Vector3 guardingPosition{0, 0, 0};
    float distanceToGuardingTarget = 0;

    virtual const CreatureRules& rules() const = 0;

    // The controller contract: a creature neither shoots nor reloads (logged, nothing else).
    void Shoot() override;
    void ReloadWeapon() override;
    void SetAnimsOnAvatar(GameObject* goAvatar, CharConnector* con) override;
    void StartFromCharConnector(CharConnector* cCon);
    void Initialize();
    void StartStopMe(bool StopOrStart);
    void ChangeAnimatorState(int stateValue);
    void SetStateOverTheNetwork(int state, MessageInfo info);
    void DeffendOnOwner(std::string attackerViewId, MessageInfo info);
    void ChangePosition();
    // With no prey: walk on to the wander point while it is reachable (else pick another), and
    // rest once there.
    void WalkToWanderPoint();
    Routine ChangeTargetPosition();
    Routine SeekForTarget();
    void Attack();
    void Deffend(std::string attackerViewId);
    void SomeoneDied(std::string netviewId, std::string destroyedPlayer, std::string attacker);
    void StopMonster();
    void DestoyMonsterOverTheNetwork();
    void ClearTarget();
    // The character record of the creature: its bite.
    void SetCharacterData(const CharacterData& data) { baseAttack = data.BaseAttack(); }

    // The state last written and sent (what a joiner is told), and a received state applied to
    // the animator. A value that is no state of this kind is dropped with a log (false).
    int SentState() const { return lastState; }
    bool ApplyReceivedState(int state);
    // -1 to 4, and the kind's resting state.
    bool IsStateOfKind(int state) const;

    // The join snapshot's creature states. The host: the state of the creature whose network
    // object id is that text (none when no creature has it). A joiner: a received state for that
    // id, applied to the copy at once when it is set up, else kept until its set-up (the copy is
    // set up only after the snapshot has been read).
    static std::optional<int> StateForSnapshot(Engine& engine, std::string_view viewId);
    static void ReceiveSnapshotState(Engine& engine, std::string_view viewId, int state);
    // This machine runs the creature's thinking.
    bool IsMine() const;
    bool OwnDestroyed() const;
    // The creature's network object id as text ("" without a network view).
    std::string ViewIdText() const;

    // The deer's flight point and the guard's follow point.
    Vector3 GetTemporaryTarget(bool unreachable);
    Vector3 GetPositionBehindTarget() const;
    // The guard's enemy: setting it sets the stopping distance and the agent speed.
    void SetTarget(GameObject* value);

    void Awake() override;
    void Update() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

protected:
    // The steps of the per-frame step by kind.
    void ThinkHunter();
    void ThinkDeer();
    void ThinkGuard();
    void LookAt(const Vector3& towards);
    // Facing a live enemy: chase it from afar (with `chase`), attack standing when close, else
    // attack on the run.
    void FightOrChase(GameObject& enemy, void (Creature::*chase)());
    void Chase();
    void ChaseDeer(bool targetIsClose);
    void ChaseGuard();
    void FindGuardingTarget();
    // State s unless already s.
    void Become(int s) {
        if (currentState != s) ChangeAnimatorState(s);
    }
    void CommitState();
    void SetAgentSpeed(float speed);
    void StopAgent(bool resetPath);
    GameObject* PlayerFromNetViewID(const std::string& id) const;
    // Applies a state the join snapshot brought for this copy before it was set up.
    void TakeSnapshotState();
    GameManager* Manager();

private:
    struct StepScope {
        explicit StepScope(Creature& c) : creature(c) { ++creature.batchDepth_; }
        ~StepScope() {
            if (--creature.batchDepth_ == 0) creature.CommitState();
        }
        Creature& creature;
    };
    int batchDepth_ = 0;
    bool dead_ = false;
    // The step's chase runs at the run speed whatever state it shows (the bear walks in it).
    bool chasing_ = false;
};

// The kinds, by the names the characters' controller kind selects.
class Raptor final : public Creature {
    GRELL_COMPONENT(Raptor)
public:
    const CreatureRules& rules() const override { return RulesOf(CreatureKind::Raptor); }
    void SetPosition(Vector3 pos);
};
class Rex final : public Creature {
    GRELL_COMPONENT(Rex)
public:
    const CreatureRules& rules() const override { return RulesOf(CreatureKind::Rex); }
};
class Triceratops final : public Creature {
    GRELL_COMPONENT(Triceratops)
public:
    const CreatureRules& rules() const override { return RulesOf(CreatureKind::Triceratops); }
};
class Bear final : public Creature {
    GRELL_COMPONENT(Bear)
public:
    const CreatureRules& rules() const override { return RulesOf(CreatureKind::Bear); }
    void Init() { Initialize(); }
    void ChangeAnimationState(int state) { ChangeAnimatorState(state); }
    void SetStateOverNetwork(int state, MessageInfo info) { SetStateOverTheNetwork(state, info); }
};
class Deer final : public Creature {
    GRELL_COMPONENT(Deer)
public:
    const CreatureRules& rules() const override { return RulesOf(CreatureKind::Deer); }
};
class Guard final : public Creature {
    GRELL_COMPONENT(Guard)
public:
    const CreatureRules& rules() const override { return RulesOf(CreatureKind::Guard); }
    void FollowGuardingTarget();
};

}  // namespace grell
