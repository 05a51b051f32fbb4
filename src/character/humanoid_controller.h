#pragma once
// The humanoid controllers: one core (`HumanoidController`) and four thin registered variants that
// each select a policy row (`HumanoidPolicy`):
//   AnimationController  legacy clips, multiplayer
//   MecanimController    state-machine animator, multiplayer
//   GuardMecanim         state-machine animator, follows and guards a player
//   SurvivalPlayer       legacy clips, single player
// The behaviour is written once on the core; where the variants differ, the core reads its policy
// (the differences are data, so the tests drive the four as one table).
//
// The core's work is split over files by subject; each has its section below and its own
// registration function (called from the core's registration):
//   humanoid_controller.cpp  set-up, bot parameters, match end and restart, guard link, targets,
//                            first-person camera, Move / ResetAnim, clip events
//   humanoid_firing.cpp      firing, reloading and weapon switching
//   humanoid_hits.cpp        hit resolution, death and respawn
//   humanoid_throws.cpp      thrown and elemental shots, grenade throw
//   humanoid_bot.cpp         the bots' per-frame behaviour
//   humanoid_movement.cpp    movement animation and footsteps, the headset mode's eye cameras
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "character/anim_connector.h"
#include "character/firing_steps.h"
#include "data/character.h"
#include "data/data_container.h"
#include "platform/base/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/physics/physics.h"

namespace grell {

class Animation;
class BombPool;
class Animator;
class AnimatorController;
class BombPool;
class CharacterMotor;
class CharConnector;
class GameManager;
class GameObject;
class HealthAndDamage;
class NavMeshAgent;
class Thunderbolt;
class Transform;

// A bot's state (the guard's `Follow` only for GuardMecanim).
enum class HumanoidState : int { Chase = 0, Shoot = 1, Wait = 2, Follow = 3 };

// --- the policy table ---------------------------------------------------------------------

enum class AnimationBackend { LegacyClips, StateMachine };
// How the variant switches weapons: through the hub's weapon change, its own animator draw
// finished by ResetAnim, or its own model swap (ChangeWeaponLocal).
enum class WeaponSwitch { Hub, AnimatorDraw, SwapModel };
// Which damage entry of HealthAndDamage a bot's hits use.
enum class DamageEntry { Multiplayer, SinglePlayer };
// Who holds the weapon-model clips, the sparkle and the beam lists: the hub, or the controller's
// own fields (animWeapon, sparcleEffect, tesla, lightning, weaponName, its rocket).
enum class PartsOwner { Hub, Controller };
// A bot's first target at set-up.
enum class FirstTarget { RandomOpponent, GuardedPlayer, LocalPlayer };
// The column of the bot-parameter table (difficulty 1) the variant reads.
enum class ParamColumn { Legacy, StateMachine, Survival };

struct HumanoidPolicy {
    std::string_view className;
    MyAiBehaviour kind;
    bool selectedInSinglePlayer;  // named by `mySurvivalBehaviour` (else `myBehaviour`)
    AnimationBackend animation;
    PartsOwner parts;
    WeaponSwitch weaponSwitch;
    bool answersMoveAndResetAnim;  // `Move` and `ResetAnim` by name
    FirstTarget firstTarget;
    DamageEntry damage;
    bool shootOverOnFireRelease;     // a human subscribes `ShootOver` to the manager's `shootEnabled`
    bool reloadClipOnClipEvent;      // `AnimationEvent(Reload)` plays "Reload"
    bool setsUpHumans;               // false: a non-bot set-up logs "NE SME DA UDJE OVDE!!!!"
    bool stopsAgentOnlyWhenEnabled;  // match end touches the agent only while it is enabled
    bool bombShootHasEffect;         // `BombShoot` throws (AnimationController's does nothing)
    bool sparkleScheduledOnHub;      // "StopSparcleEffect" is the hub's (else the controller's own)
    bool hasFollowState;             // the bot state `Follow` exists
    float attackFromRange;           // firing distance at creation
    float meleeAttackRepeatTime;     // melee pause at creation
    float hitRayLength;              // reach of the bot's "did I hit my target" ray
    ParamColumn params;
};

// The four rows, in `MyAiBehaviour` order.
const std::array<HumanoidPolicy, 4>& HumanoidPolicies();
// The row of a variant, or none for another kind.
const HumanoidPolicy* HumanoidPolicyOf(MyAiBehaviour kind);

// One bot-parameter set of difficulty 1 (every set also sets lookAtDistance 25, moveSpeed 12,
// damping 10, the melee pause 1 and rangeAttackRepeatTime 1).
struct BotParamSet {
    char name;
    float chaseRange;
    float attackFromMelee;
    float attackFromRange;
    float attackToDealDmg;
    bool setsElementalPause;  // also rangeElementalAttackRepeatTime 2.2
};
// The set of a column for a gun type at difficulty 1, or none (the values held stay).
const BotParamSet* BotParamsFor(ParamColumn column, int gunType);

// Clip names of the legacy pair.
inline constexpr std::array<std::string_view, 11> kAnimName = {
    "Walk",     "WalkGun",   "Reload",       "HitKnife", "Static",           "Shoot",
    "ShootGun", "StaticGun", "HitElemental", "DropBomb", "HitElementalTesla"};
inline constexpr std::array<std::string_view, 22> kAnimNameOther = {
    "Run Onehanded",         "Run Twohanded",   "Death Onehanded", "Death Twohanded", "Run Onehanded",
    "Death Twohanded",       "Run Twohanded",   "Death Twohanded", "Run Onehanded",   "Death Onehanded",
    "Idle Avatar",           "Idle Onehanded",  "Idle Twohanded",  "Idle Twohanded",  "Idle Twohanded",
    "Idle Onehanded",        "HitKnife",        "Shoot OneHanded", "Shoot TwoHanded", "Shoot StaticOneHanded",
    "Shoot StaticTwoHanded", "HitKnifeParticle"};

// Pose writes of the controllers that leave out a write of the value already held, bit for bit
// (the rotation only on a transform without parent, where the value is stored as given): the
// transform's change stamps then stay, so nothing takes it for a move.
void SetLocalPositionUnlessSame(Transform& transform, const Vector3& local);
void SetRotationUnlessSame(Transform& transform, const Quaternion& world);

// --- the core -----------------------------------------------------------------------------

class HumanoidController : public IAnimConnector {
    GRELL_COMPONENT(HumanoidController)
public:
    const HumanoidPolicy& policy() const { return policy_; }

    // Shared state (defaults as at creation; the variant's policy sets the ones that differ).
    float maxDistance = 2;    // reach of the melee hit ray
    Ref<Component> allBombs;  // the scene's throwable pool, found at the first frame
    HumanoidState state = HumanoidState::Chase;
    Vector3 defaultPosition{0, -0.75f, 0};  // state-machine pair: where the avatar model is held
    float animSpeed = 1.5f;                 // state-machine pair: animator speed of a human's avatar
    bool rotateHead = false;                // state-machine pair, scene setting
    Ref<Animation> anim;                    // legacy pair: the avatar's clip player
    Ref<Animator> animator;                 // state-machine pair: the avatar's animator
    Ref<Animation> animWeapon;              // survival: the weapon model's clip player
    Ref<GameManager> gManager;
    std::vector<std::string> animName;       // legacy pair: kAnimName
    std::vector<std::string> animNameOther;  // legacy pair: kAnimNameOther
    std::string weaponName;                  // survival: the weapon model in hand
    Vector3 oldPos{0, 0, 0};
    std::vector<Ref<Thunderbolt>> tesla;      // survival
    std::vector<Ref<Thunderbolt>> lightning;  // survival
    Ref<GameObject> rocketPrefab;
    std::vector<Ref<GameObject>> rocket;
    Ref<Transform> roketTransform;
    bool iAmOtherAndDead = false;
    bool isEnemyInWay = false;
    bool inRotation = false;
    Vector3 destinationPoint{0, 0, 0};
    bool destroyed = false;
    Ref<GameObject> sparcleEffect;  // survival
    Ref<GameObject> bulletSpawn;
    Ref<HealthAndDamage> hDamage;
    Ref<CharacterMotor> charMotor;  // looked up on first use
    Ref<NavMeshAgent> agent;
    RaycastHit hit;
    Ref<Transform> player;  // the target
    bool canShootForTesla = true;
    bool inAnimation = false;
    Ref<Transform> guardingTarget;  // GuardMecanim: the guarded player
    float distancePlayer = 0;
    float lookAtDistance = 25;
    float chaseRange = 8;
    float moveSpeed = 8;
    float damping = 2;
    float attackFromMelee = 2;  // the state-machine pair's attackFromMeleeDistance
    float attackFromRange = 15;
    float meleeAttackRepeatTime = 1;  // the state-machine pair's meleeAttackRepeatTimeMin
    float rangeAttackRepeatTime = 1;
    float rangeElementalAttackRepeatTime = 2.2f;
    float attackToDealDmg = 3;
    float attackTime = 0;
    float v = 0;  // state-machine pair: last inputs of Move
    float h = 0;
    Ref<Transform> targetHeadLooking;  // state-machine pair, scene setting
    Ref<CharConnector> connector;
    bool initialized = false;
    int EggRandomSkinIndex = 0;

    // ---- Set-up, parameters and lifecycle (humanoid_controller.cpp) ----
    // Binds the avatar's clip player or animator and the hub, then runs the set-up.
    void SetAnimsOnAvatar(GameObject* goAvatar, CharConnector* con) override;
    // Marks the controller bound and runs the set-up without binding an avatar.
    void StartFromCharConnector(CharConnector* cCon);
    // The manager's match end (true) and restart (false).
    void StartStopMe(bool StopOrStart);
    // The bot parameters for the hub's gun type and `Constants::DIFICULTY`.
    void SetParams();
    // First target (MecanimController) or guarded player (GuardMecanim).
    void SetMyGuardingTarget();
    Transform* GuardingTarget() const { return guardingTarget.Get(); }
    // Stores the guarded player and links the two hubs both ways.
    void SetGuardingTarget(Transform* target);
    Transform* Player() const { return player.Get(); }
    void SetPlayer(Transform* target) { player = target; }
    Transform* GetPlayer() const { return player.Get(); }
    // The target becomes the local player.
    void SetShooter();
    // The hub's first-person camera is enabled exactly when camBool is true.
    void CameraFPSOnOff(bool camBool);
    // Disables the controller (its per-frame work stops; subscriptions stay).
    void StopMonster();
    // State-machine pair: drives the animator's movement parameters.
    void Move(float hmove, float vmove);
    // State-machine pair: finishes a weapon change.
    void ResetAnim();
    // Starts the routine that runs ResetAnim 0.8 s later.
    void StartResetAnimRoutine();
    Routine ResetAnimCoroutine();
    // A clip event on the controller's own object.
    void AnimationEvent(AnimEnum animEnum);
    void ResetMe();
    void PlayAnimation() {}

    // The hub, when bound; else the hub of the controller's own object.
    CharConnector* Hub() const;
    // This machine drives the character: the local player's own character (the fire gate and the
    // local trigger are only that character's to touch).
    bool IsLocalPlayersCharacter() const;
    // The character's team (1 red, 2 blue, 0 none).
    int Team() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    // The controllers in play (on active objects, not destroyed), in the order their objects were
    // made, as a scene-wide look-up of the type finds them, from the engine's list of the
    // controllers that woke (a death reaches all of them; the scene is not walked).
    static std::vector<HumanoidController*> InPlay(Engine& engine);

    // ---- Firing, reloading and weapon switching (humanoid_firing.cpp) ----
    static void RegisterFiring(ClassBuilder<HumanoidController>& b);
    void Shoot() override;
    void ReloadWeapon() override;
    void EndShoot();
    void ChangeWeaponWhenHit(std::string attackerNetViewID);
    // A human's fire-button release (the manager's `shootEnabled`).
    void ShootOver(bool shootOver);
    // The steps of the shot and the reload (character/firing_steps.h) for this variant's family.
    FiringFamily Family() const;
    GameManager* FiringManager();
    void RunFireStep(FireStep step, CharConnector& hub);
    GameObject* ShownSparkle(CharConnector& hub) const;
    void ScheduleSparkleStop(CharConnector& hub);
    // The pooled launcher grenades (`rocket`, `roketTransform`) and the survival rocket.
    void LaunchGrenade(CharConnector& hub);
    void LaunchRocket(CharConnector& hub);
    // The survival controller's own beams: the first tesla shot only prepares.
    void OwnBeams(CharConnector& hub, bool teslaBeam);
    bool teslaPrepared = false;
    bool lightningPrepared = false;
    void MecanimFire();
    bool CanInteruptAnimationWhenButtonIsReleased();
    Routine ResetHitAnimCoroutine(float time);
    void ResetHitAnim();
    Routine DoAnimation(std::string animationName);
    void AttackSound(bool melee);
    void AnimShootOthers();
    void StopSparcleEffect();
    Routine EndReloadAnimCoroutine();
    void ResetReloadAnim();
    // The variant's weapon change: the hub's, the animator's draw (0.8 s), or the survival
    // controller's own model swap.
    void ChangeWeapon(GunPtr gundef);
    GameObject* CheckHand(const std::string& searchedWeapon);
    GameObject* CheckHandOthers(const std::string& searchedWeapon);
    GameObject* ShowInHand(CharConnector& hub, GameObject& hand, const std::string& searched, bool always);
    void EnsureOwnSparkle(bool named);
    GameObject* MakeOwnModel(CharConnector& hub, GameObject& hand);
    void ChangeWeaponLocal();
    void ChangeWeaponOthers();

    // ---- Hit resolution, death and respawn (humanoid_hits.cpp) ----
    static void RegisterHits(ClassBuilder<HumanoidController>& b);
    void MakeDamageWithDamage();
    void SomeoneDied(std::string netviewId, std::string destroyedPlayer, std::string attacker);
    void MovePlayerToStartingPos();
    // The bot's return 1.5 s after its death (the delayed call "RespawnPlayer"; SurvivalPlayer's
    // own RespawnPlayer for that variant).
    void RespawnBot();
    // A gun's damage on the head: float x 1.3 in single precision, truncated (90 gives 116).
    static int HeadDamage(int damage);
    // Who may hurt whom (team, deathmatch, guard partner), then the victim's damage intake with
    // this character as the attacker; false when the rule stops the hit.
    bool HitRule(HealthAndDamage& victim, int damage, int side, const std::string& attackerId);
    // The variant's damage entry: the hit rule in multiplayer, the single-player intake otherwise.
    void DealHit(HealthAndDamage& victim, int damage, const Transform& victimTransform);
    // The human player's melee swing: a ray from the main camera through the aim point (the
    // attack step calls it for a human holding a melee gun).
    void HitByMelee();
    // A bot's shot ray toward its target; the damage goes to the character the ray met.
    void ShootRay();
    void HitEnemy();
    void HitEnemyHeadShot();
    void ApplyDamage();
    // "<victim> suicide" when the names are the same, else "<attacker> killed <victim>".
    static std::string KillNoticeText(const std::string& destroyedPlayer, const std::string& attacker);
    // Drops a dead target and picks another (never itself nor the dead).
    void Retarget(Transform* dead);
    void Die();
    void IAmOtherAndNotDead();

    // ---- Thrown and elemental shots, grenade throw (humanoid_throws.cpp) ----
    static void RegisterThrows(ClassBuilder<HumanoidController>& b);
    void ParticleShoot();
    void BombShoot();
    // A bot's rest between thunder-sword volleys: `canShootForTesla` stays as it is for waitTimer
    // seconds, is clear for timer seconds, then set.
    Routine ShootControllerForTesla(float timer, float waitTimer);
    // A bot's thunder-sword attack: when it may, one volley, then a rest of 3 to 8 s after a wait
    // of 0.25 to 1 s (drawn in that order); no further volley until the rest is over.
    void ThunderSwordVolley();
    // The scene's throwable pool (`allBombs`, looked up again when missing).
    BombPool* ThrowablePool();

    // ---- Bots (humanoid_bot.cpp) ----
    static void RegisterBots(ClassBuilder<HumanoidController>& b);
    // Starts the attack of the gun in hand when the game clock is past `attackTime`.
    void Attack();
    // The manager's arrival and departure events (subscribed for bots at set-up). An arrival is
    // taken as the target only when it is a fair one (not oneself, the guard partner or a mate).
    void EnemyJoined(Transform* enemy);
    void EnemyLeaved(Transform* enemy);
    // A bot's per-frame step (after `initialized`): the movement step on every machine, the
    // behaviour only on the owning machine.
    void UpdateBot();
    // The steps of the state machine, by state, and the end of the bot step.
    void ChaseStep();
    // Whether the chase step's sight ray can change what the bot does this frame, with the target
    // `d` away: within a reach that acts on sight, beyond the chase range for the legacy pair, or
    // at the destination (where an unseen target makes the bot pick another).
    bool ChaseSightDecides(float d) const;
    void ShootStep();
    // False when the bot step ends here (the guard stands, or its path is not complete).
    bool FollowStep();
    // Whether a complete path leads from the guard to its follow point. While the guard follows
    // without a break the answer is asked again after kFollowPathCheckPeriod once the point has
    // moved, else after kFollowPathStillCheckPeriod; after a break, at once.
    bool FollowPointReachable(NavMeshAgent& a);
    float followPathAskedAt = -1;  // -1: ask at the next follow step
    Vector3 followPathAskedFor{0, 0, 0};
    bool followPathComplete = false;
    int followStepFrame = -2;  // the frame of the last follow step that asked or reused the answer
    void EndOfBotStep();
    // The re-pick once the destination is reached (within 1.2); the third branch heads for the
    // target.
    void ArrivalRepick(bool allThree);
    // Turns the body (yaw only) toward the target (the guarded player while following).
    void LookAt();
    void Chase();
    // The target is visible: the first thing a ray from the bot's body toward the target's body
    // meets is the target itself.
    bool DidIHitEnemy();
    // Every kInFrontPause: the character in front (a ray to its head meets it) becomes the target
    // when it is nearer than the target.
    Routine CheckIfPlayerInMyWay();
    // Whether a character of the match manager's table other than the bot itself is within the
    // in-front angle of `eye` and nearer than the target: only then can the character in front
    // replace the target.
    bool AnyoneNearerInFront(GameManager& gm, GameObject& eye) const;
    void FollowGuardingTarget();
    void SetRandomPositionNearEnemy();
    void SetRandomPositionNearMe();
    // The delayed weapon choices (a draw in [0, 100): above 70 the melee weapon, respectively the
    // bot's own weapon), both ending in `Shoot`.
    void ChangeWeaponToKnifeDelay();
    void ChangeWeaponToDistanceWeaponDelay();
    // One aimed shot: the shot ray, the firing pose and sound, then a rest of rangeAttackRepeatTime.
    void ShootAIAnimation();
    Routine ShootAI();
    // A bot that reached its sniper post (the post's transform): stands and snipes from there.
    void SniperColides(Transform* sniperCollider);
    // Every 1.5 s a visible enemy for the sniper; one aim at a time.
    Routine ChangeSniperTarget();
    Routine AIShootOnEnemy();
    // A bot that takes up the sniper gun heads for a sniper post it can walk to (none: it keeps its
    // target).
    void TakeSniperPost();
    // Starts "ChangeSniperTarget" unless it runs already (one instance per bot).
    void StartSniperRoutine();
    bool SniperRoutineRunning() const { return sniperRoutine_.IsRunning(); }
    // Stops the sniper routines and any aim (death, match end).
    void StopBotRoutines();
    // A target the bot may fight: present, not itself, not its guard partner, not a team-mate in
    // a team game, not hidden or dead.
    bool IsFairTarget(const Transform* target) const;
    // Another target from the match manager (never oneself or a team-mate); while the manager lists
    // nobody, any fair character in play; none when nobody fits.
    Transform* PickEnemy();
    // How far the attack of the gun in hand reaches (its shot ray, or the elemental and egg
    // throws' reach).
    float AttackReach() const;
    // The body point of a character that sight and shot rays go between (its body centre).
    static Vector3 BodyPoint(const Transform& character);
    // The first collider along the ray that is not the bot's own, triggers included (a bot's body
    // is its trigger box); false when nothing is met within `length`.
    bool BotRay(const Vector3& from, const Vector3& to, float length, RaycastHit& out);
    // The first collider along the ray (`direction` from `from`, up to `length`) that is not the
    // bot's own: the nearest hit, and only when that is the bot's own the others in turn.
    bool FirstOtherHit(const Vector3& from, const Vector3& direction, float length, QueryTriggers triggers,
                       RaycastHit& out);
    // Whether the target is too far above or below the horizontal for a yaw-only aim (10 degrees).
    bool OutOfAimCone(const Transform& target) const;
    // The random draws of the behaviour: an integer in [min, max) and a float in [min, max]; unset,
    // the engine's generator.
    std::function<int(int, int)> botRandomRange;
    std::function<float(float, float)> botRandomValue;
    int BotDrawInt(int minInclusive, int maxExclusive);
    float BotDrawFloat(float min, float max);
    // The 2 s re-target of a bot without a target (and the clock it keeps).
    float nextIdleRetarget = 0;
    // When a wait with nothing to wait for (no weapon choice pending, no aim, no post) ends.
    float waitEndsAt = -1;  // -1: not counting
    // The attack whose melee hit was dealt (by its `attackTime`), so a bot's swing hits once.
    float meleeHitFor = -1;
    // The sniper target last dropped for being out of the aim cone (skipped by the next pick).
    Ref<Transform> droppedSniperTarget;
    RoutineHandle sniperRoutine_;
    // Where the bot stood at its previous aimed shot (the firing pose tells moving from standing).
    Vector3 aimedShotPos{0, 0, 0};

    // ---- Movement animation and headset cameras (humanoid_movement.cpp) ----
    static void RegisterMovement(ClassBuilder<HumanoidController>& b);
    // The per-frame step of a human's character (the local player's, or another player's copy).
    void UpdateHuman();
    // The local player's walking or standing clip and footsteps from its motor input.
    void ReturnToRun();
    // A copy's or bot's, from how far it moved since the last step; a bot standing still while it
    // chases picks a new destination instead.
    void ReturnToRunOthers();
    // Whether the last movement step's re-pick near the target, or toward it, gave the agent
    // `destinationPoint` and the agent took it (the chase then need not ask again).
    bool repickHeaded_ = false;
    // The headset mode: the HUD split into the two eyes once the HUD is shown.
    void CreateVRCameraOrWait();
    Routine NewVRCam();
    void CreateVRCamera();
    // The animator parameters the movement step sets every frame, by index in the controller asset
    // they were looked up in (looked up again when the animator has another).
    struct MovementParams {
        std::shared_ptr<const AnimatorController> asset;
        int deltaPos = -1;
        int move = -1;
        int direction = -1;
    };
    const MovementParams& MovementParamsOf(const Animator& a);
    MovementParams movementParams_;
    // The yaw a turn (`LookAt`) last aimed at and the direction it came from: the same direction,
    // bit for bit, gives the same yaw, so it is not worked out again.
    struct LookYaw {
        bool known = false;
        Vector3 direction{0, 0, 0};
        Quaternion yaw{1, 0, 0, 0};
    };
    LookYaw lookYaw_;
    // The last sight ray cast (`DidIHitEnemy`): its frame, target, ends and reach, the number of
    // colliders then, its answer and the hit it wrote.
    struct SightRay {
        int frame = -1;
        Ref<Transform> target;
        Vector3 from{0, 0, 0};
        Vector3 to{0, 0, 0};
        float length = 0;
        int colliders = -1;
        bool seen = false;
        bool wroteHit = false;
        RaycastHit hit;
    };
    SightRay sight_;
    // The last aim ray of a sniper (`AIShootOnEnemy`) that met nothing: its frame, target, eye and
    // head points and the number of colliders then (kept as a sight ray's answer is).
    struct AimMiss {
        int frame = -1;
        Ref<Transform> target;
        Vector3 eye{0, 0, 0};
        Vector3 head{0, 0, 0};
        int colliders = -1;
    };
    AimMiss aimMiss_;

protected:
    explicit HumanoidController(const HumanoidPolicy& policy);

private:
    void SetUp();
    void SetUpBot();
    void ApplyFirstTarget();
    void ApplyParamSet(const BotParamSet& set);

    const HumanoidPolicy& policy_;
};

// The variants: a policy row each, and the operations only they answer by name.
class AnimationController final : public HumanoidController {
    GRELL_COMPONENT(AnimationController)
public:
    AnimationController();
};

class MecanimController final : public HumanoidController {
    GRELL_COMPONENT(MecanimController)
public:
    MecanimController();
};

class GuardMecanim final : public HumanoidController {
    GRELL_COMPONENT(GuardMecanim)
public:
    GuardMecanim();
};

class SurvivalPlayer final : public HumanoidController {
    GRELL_COMPONENT(SurvivalPlayer)
public:
    SurvivalPlayer();
    // HealthAndDamage calls it 1.5 s after a single-player bot died (humanoid_hits.cpp).
    void RespawnPlayer();
};

}  // namespace grell
