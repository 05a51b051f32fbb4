#pragma once
// Names of character control that cross subsystems: controller operations called by name, clip
// events, animation states, delayed calls and routines by name, settings keys with their types and
// log texts. Callers, handlers and tests use these constants.
#include <array>
#include <string_view>

namespace grell::CharacterNames {

// ---- Controller contract, humanoid set-up, named animation states ----

// Operations the hub calls on its character's controller by name, with their arguments in order.
// A controller without the operation ignores the call (the caller goes on).
inline constexpr std::string_view kSetAnimsOnAvatar = "SetAnimsOnAvatar";  // (GameObject* goAvatar, CharConnector* con)
inline constexpr std::string_view kShoot = "Shoot";                        // ()
inline constexpr std::string_view kParticleShoot = "ParticleShoot";        // ()
inline constexpr std::string_view kReloadWeapon = "ReloadWeapon";          // ()
inline constexpr std::string_view kEndShoot = "EndShoot";                  // ()
inline constexpr std::string_view kBombShoot = "BombShoot";                // ()
inline constexpr std::string_view kAttack = "Attack";                      // ()
inline constexpr std::string_view kMakeDamageWithDamage = "MakeDamageWithDamage";        // ()
inline constexpr std::string_view kResetAnim = "ResetAnim";                              // ()
inline constexpr std::string_view kMove = "Move";                                        // (float hmove, float vmove)
inline constexpr std::string_view kCameraFPSOnOff = "CameraFPSOnOff";                    // (bool camBool)
inline constexpr std::string_view kSetShooter = "SetShooter";                            // ()
inline constexpr std::string_view kChangeWeaponWhenHit = "ChangeWeaponWhenHit";          // (string attackerNetViewID)
inline constexpr std::string_view kMovePlayerToStartingPos = "MovePlayerToStartingPos";  // ()
// (string netviewId, string destroyedPlayer, string attacker)
inline constexpr std::string_view kSomeoneDied = "SomeoneDied";
inline constexpr std::string_view kDeffend = "Deffend";          // (string attackerViewId)
inline constexpr std::string_view kStopMonster = "StopMonster";  // ()
// Entry points of every controller that the hub or the match reach directly.
inline constexpr std::string_view kStartFromCharConnector = "StartFromCharConnector";  // (CharConnector* cCon)
inline constexpr std::string_view kStartStopMe = "StartStopMe";                        // (bool StopOrStart)
inline constexpr std::string_view kAnimationEvent = "AnimationEvent";                  // (AnimEnum animEnum)

// The argument kinds of an operation above, as the contract table lists them.
enum class OperationArg { Object, Hub, Text, Float, Bool };
// Which humanoid controllers answer an operation.
enum class HumanoidsAnswer { All, StateMachinePair, None };
struct ControllerOperation {
    std::string_view name;
    int argCount = 0;
    std::array<OperationArg, 3> args{};
    HumanoidsAnswer humanoids = HumanoidsAnswer::All;
    bool creatures = false;  // the creature controllers answer it (Shoot and ReloadWeapon report a fault)
};
// The whole by-name table, in the order of the contract.
inline constexpr ControllerOperation kControllerOperations[] = {
    {kSetAnimsOnAvatar, 2, {OperationArg::Object, OperationArg::Hub}, HumanoidsAnswer::All, true},
    {kShoot, 0, {}, HumanoidsAnswer::All, true},
    {kParticleShoot, 0, {}, HumanoidsAnswer::All, false},
    {kReloadWeapon, 0, {}, HumanoidsAnswer::All, true},
    {kEndShoot, 0, {}, HumanoidsAnswer::All, false},
    {kBombShoot, 0, {}, HumanoidsAnswer::All, false},
    {kAttack, 0, {}, HumanoidsAnswer::All, true},
    {kMakeDamageWithDamage, 0, {}, HumanoidsAnswer::All, false},
    {kResetAnim, 0, {}, HumanoidsAnswer::StateMachinePair, false},
    {kMove, 2, {OperationArg::Float, OperationArg::Float}, HumanoidsAnswer::StateMachinePair, false},
    {kCameraFPSOnOff, 1, {OperationArg::Bool}, HumanoidsAnswer::All, false},
    {kSetShooter, 0, {}, HumanoidsAnswer::All, false},
    {kChangeWeaponWhenHit, 1, {OperationArg::Text}, HumanoidsAnswer::All, false},
    {kMovePlayerToStartingPos, 0, {}, HumanoidsAnswer::All, false},
    {kSomeoneDied, 3, {OperationArg::Text, OperationArg::Text, OperationArg::Text}, HumanoidsAnswer::All, true},
    {kDeffend, 1, {OperationArg::Text}, HumanoidsAnswer::None, true},
    {kStopMonster, 0, {}, HumanoidsAnswer::All, true},
};

// Clip events of the avatar's clips, relayed to the hub (AnimationHelper, AvatarAI).
inline constexpr std::string_view kClipEndReload = "EndReload";
inline constexpr std::string_view kClipEndShoot = "EndShoot";
inline constexpr std::string_view kClipBombShoot = "BombShoot";
inline constexpr std::string_view kClipParticleShoot = "ParticleShoot";
inline constexpr std::string_view kClipHitByMelee = "HitByMelee";
inline constexpr std::string_view kClipSwordWoosh = "SwordWoosh";
inline constexpr std::string_view kClipNowUnlockWeaponChange = "NowUnlockWeaponChange";
inline constexpr std::string_view kClipDrawFinishedForMecanim = "DrawFinishedForMecanim";
inline constexpr std::string_view kClipDieDinosaur = "DieDinosaur";
inline constexpr std::string_view kClipKnifeHit = "KnifeHit";
inline constexpr std::string_view kClipKnifeHitWithParticles = "KnifeHitWithParticles";

// Delayed calls and routines a humanoid controller schedules on itself by name.
inline constexpr std::string_view kStopSparcleEffect = "StopSparcleEffect";  // 0.15 s
inline constexpr std::string_view kChangeWeaponToKnifeDelay = "ChangeWeaponToKnifeDelay";
inline constexpr std::string_view kChangeWeaponToDistanceWeaponDelay = "ChangeWeaponToDistanceWeaponDelay";
inline constexpr std::string_view kChangeSniperTarget = "ChangeSniperTarget";  // routine
inline constexpr std::string_view kIAmOtherAndNotDead = "IAmOtherAndNotDead";  // 3.5 s
inline constexpr std::string_view kRespawnPlayer = "RespawnPlayer";            // 1.5 s
inline constexpr std::string_view kNewVRCam = "NewVRCam";                      // routine

// Animator parameters of the state-machine pair, and its upper-body layer.
inline constexpr std::string_view kParamSpeed = "Speed";
inline constexpr std::string_view kParamDirection = "Direction";
inline constexpr std::string_view kParamMove = "move";
inline constexpr std::string_view kParamDeltaPos = "deltaPos";
inline constexpr std::string_view kParamFire = "fire";
inline constexpr std::string_view kParamRelaxState = "relaxState";
inline constexpr std::string_view kParamLayerSpecial = "layerSpecial";
inline constexpr std::string_view kParamChangeWeapon = "ChangeWeapon";
inline constexpr std::string_view kParamWeaponType = "weaponType";
inline constexpr std::string_view kParamReload = "reload";
inline constexpr std::string_view kParamDeath = "Death";
inline constexpr int kUpperBodyLayer = 1;

// The clip played by the legacy pair's reload clip event.
inline constexpr std::string_view kClipReload = "Reload";

// Log texts.
inline constexpr std::string_view kLogNotForHumans = "NE SME DA UDJE OVDE!!!!";
inline constexpr std::string_view kLogNoSuchAnimation = "greska unesite ime postojece animacije";
inline constexpr std::string_view kLogNotImplemented = "creatures do not implement ";

// The shader of the cut-out skin of AnimHelper.
inline constexpr std::string_view kCutoutShader = "Unlit/Transparent Cutout";

// ---- Movement input, movement animation, look, cameras, vision effects ----

// Delayed calls and routines by name.
inline constexpr std::string_view kResetTeleport = "ResetTeleport";
inline constexpr float kTeleportCooldown = 5.0f;

// Scene objects found by name.
inline constexpr std::string_view kLeftThumbstick = "Left Thumbstick";
inline constexpr std::string_view kMainCamera = "Main Camera";
inline constexpr std::string_view kCameraTps = "Camera_TPS";
inline constexpr std::string_view kSecondCamera = "SecondCamera";
inline constexpr std::string_view kUiCamera = "UI Camera";

// Ladders: climbing speed (units per second at full deflection) and the gravity and fall speed
// given back on leaving (the motor's own defaults).
inline constexpr float kLadderClimbSpeed = 3.0f;
inline constexpr float kLadderExitGravity = 20.0f;

// Movement animation: what counts as moving in one frame (legacy clip pair, animator pair) and the
// damping of the animator's "Direction"; the bots' destination re-picks the movement step calls.
inline constexpr float kLegacyMoveThreshold = 0.03f;
inline constexpr float kAnimatorMoveThreshold = 0.001f;
inline constexpr float kDirectionDampTime = 0.25f;
inline constexpr std::string_view kSetRandomPositionNearMe = "SetRandomPositionNearMe";
inline constexpr std::string_view kSetRandomPositionNearEnemy = "SetRandomPositionNearEnemy";

// Look sensitivity: settings key "Sensitivity" (float, slider x 0.25 + 0.05), the slider's range
// and first-use value, the sniper scope's sensitivity and the analytics event of the options.
inline constexpr std::string_view kSensitivityKey = "Sensitivity";
inline constexpr float kSliderMin = 0.1f;
inline constexpr float kSliderMax = 1.2f;
inline constexpr float kSliderDefault = 0.7f;
inline constexpr float kSniperSensitivity = 0.05f;
inline constexpr std::string_view kSensitivityEvent = "UI:InGame:Sensitivity Setting";

// Image programs of the vision effects, by vision type.
inline constexpr std::string_view kNightVisionShader = "ImageEffects/NightVisionV2";
inline constexpr std::string_view kThermalVisionShader = "ImageEffects/ThermalVisionV2";
inline constexpr std::string_view kSecurityCameraShader = "ImageEffects/SecurityCamera";
inline constexpr std::string_view kWiggleShader = "ImageEffects/Wiggle";
inline constexpr std::string_view kPixelatedShader = "ImageEffects/Pixelated";
inline constexpr std::string_view kLensCircleShader = "ImageEffects/LensCircle";
inline constexpr std::string_view kDreamBlurShader = "ImageEffects/DreamBlurColor";

// ---- Firing, reloading and weapon switching ----

// The launcher grenades and the survival rocket.
inline constexpr std::string_view kLauncherGrenade = "Weapons/Grenade_AMO";
inline constexpr std::string_view kLauncherGrenadeName = "Grenade_AMO";
inline constexpr std::string_view kLauncherModel = "Grenade_Launcher";
inline constexpr int kLauncherPool = 10;
inline constexpr float kLauncherPush = 1000.0f;
inline constexpr std::string_view kRocket = "Weapons/rocket_BMFG";
inline constexpr std::string_view kRocketName = "rocket_BMFG";
inline constexpr std::string_view kRocketLauncherModel = "Rocket_Launcher_BMFG";
inline constexpr float kRocketPush = 900.0f;
// Binds a projectile to the hub that fired it (on the projectile's behaviour).
inline constexpr std::string_view kSetAnimController = "SetAnimController";
// Clips of the shot and reload (body and weapon model).
inline constexpr std::string_view kClipShoot = "Shoot";
inline constexpr std::string_view kClipShootGun = "ShootGun";
inline constexpr std::string_view kClipHitKnife = "HitKnife";
inline constexpr std::string_view kClipHitElemental = "HitElemental";
inline constexpr std::string_view kClipWalk = "Walk";
inline constexpr std::string_view kClipRunTwohanded = "Run Twohanded";
inline constexpr std::string_view kClipIdleTwohanded = "Idle Twohanded";
// Animator parameters and the upper-body layer.
// Routines and delayed calls by name, and their times.
inline constexpr std::string_view kResetHitAnimCoroutine = "ResetHitAnimCoroutine";
inline constexpr std::string_view kEndReloadAnimCoroutine = "EndReloadAnimCoroutine";
inline constexpr std::string_view kChangeWeaponCoroutine = "ChangeWeaponCoroutine";
inline constexpr float kMeleeReset = 1.0f;
inline constexpr float kAnimatorReload = 2.12f;
inline constexpr float kAnimatorWeaponChange = 0.8f;
// The one-round rifles and the grenade kinds counted in the store.
inline constexpr std::string_view kAwp = "AWP";
inline constexpr std::string_view kSniperX = "SniperX";
inline constexpr std::string_view kFragGrenade = "Frag_Grenade";
inline constexpr std::string_view kSmokeGrenade = "SmokeGrenade";
inline constexpr std::string_view kFlashbang = "Flashbang";
// The melee attack sounds.
inline constexpr std::string_view kMeleeSounds[] = {"Audio/Kripovi/Zombie1", "Audio/Kripovi/Zombie2",
                                                    "Audio/Kripovi/Zombie3", "Audio/Kripovi/Zombie4"};
// The hub's beam weapons, reached by name.
inline constexpr std::string_view kShootTesla = "ShootTesla";
inline constexpr std::string_view kShootLightning = "ShootLightning";
inline constexpr std::string_view kShootThunderSword = "ShootThunderSword";
// The muzzle sparkle: 0.15 s after a shot; the survival controller's own, made from its template.
inline constexpr float kSparkleTime = 0.15f;
inline constexpr std::string_view kSparkleName = "sparcleEffect";
inline constexpr std::string_view kOwnSparkleTemplate = "Weapons/SparcleEffect";
// Log texts.
inline constexpr std::string_view kLogBlaster = "Pucam iz blastera";
inline constexpr std::string_view kLogSaka = "Pucam iz sake";
inline constexpr std::string_view kLogLightsaber = "Pucam iz Lightsabera";
inline constexpr std::string_view kLogEndShoot = "EndShoot";
inline constexpr std::string_view kLogReload = "reload";
inline constexpr std::string_view kLogResetReloadAnim = "ResetReloadAnim";
inline constexpr std::string_view kLogNoGunSelected = "basa gresku";

// ---- Hit resolution, death and respawn ----
inline constexpr float kRespawnDelay = 1.5f;       // "RespawnPlayer" after a bot's death
inline constexpr int kRespawnConnectionLimit = 6;  // more open connections: the bot does not return
inline constexpr float kDeathPoseSeconds = 3.5f;   // "IAmOtherAndNotDead" after the death pose
inline constexpr float kMeleeClipReachOffset = 1.5f;
inline constexpr std::string_view kHeadShot = " accomplished head shot";
inline constexpr std::string_view kGreska = "greska";

// ---- Thrown and elemental shots, grenades, beams ----

// ---- Bots ----

// Operations of the bots' behaviour reached by name (the repositioning pair is above, with the
// movement step that calls it), and the routines started by name.
inline constexpr std::string_view kEnemyJoined = "EnemyJoined";                    // (Transform* enemy)
inline constexpr std::string_view kEnemyLeaved = "EnemyLeaved";                    // (Transform* enemy)
inline constexpr std::string_view kSniperColides = "SniperColides";                // (Transform* sniperCollider)
inline constexpr std::string_view kShootAI = "ShootAI";                            // routine
inline constexpr std::string_view kAIShootOnEnemy = "AIShootOnEnemy";              // routine
inline constexpr std::string_view kCheckIfPlayerInMyWay = "CheckIfPlayerInMyWay";  // routine

// Tags the behaviour reads: a hidden, stopped character; a sniper post.
inline constexpr std::string_view kRespawnTag = "Respawn";
inline constexpr std::string_view kSniperTag = "sniper";

// Distances and times of the state machine.
inline constexpr float kChaseRangeEachStep = 100.0f;  // chase range written by every chase step
inline constexpr float kReachedDistance = 1.2f;       // a destination this near counts as reached
inline constexpr float kNearEnemyRadius = 2.0f;       // the repositioning sphere around the target
inline constexpr float kMeleeGiveUpMargin = 1.0f;     // beyond melee distance + this, a melee bot chases
inline constexpr float kRangeGiveUpMargin = 3.0f;     // beyond chase range + this, a gunner chases
inline constexpr float kLegacySightLength = 50.0f;    // the legacy controller's visibility ray
inline constexpr float kKnifeDelayMin = 0.4f;         // "ChangeWeaponToKnifeDelay" after 0.4 .. 1 s
inline constexpr float kMeleeOutDelayMin = 0.1f;      // "ChangeWeaponToDistanceWeaponDelay", melee gun
inline constexpr float kRangeOutDelayMin = 0.3f;      // the same, a gun out of range
inline constexpr float kDelayMax = 1.0f;
inline constexpr float kInFrontPause = 0.2f;     // the in-front check
inline constexpr float kElementalReach = 40.0f;  // gun type 17
inline constexpr float kEggReach = 15.0f;        // gun type 21
inline constexpr float kTeslaTimerMin = 3.0f;    // the thunder sword's rest
inline constexpr float kTeslaTimerMax = 8.0f;
inline constexpr float kTeslaWaitMin = 0.25f;
inline constexpr float kTeslaWaitMax = 1.0f;
inline constexpr float kFollowStopDistance = 4.0f;  // a guard this near its player stands
inline constexpr float kFollowOffset = 0.5f;        // ahead of and to the left of the guarded player
// A following guard asks whether its follow point can be walked to 0.2 s after it last asked when
// the point has moved by more than 0.25 since, else 1 s after (not every frame: a player cannot
// tell a guard that stops 0.2 s after its player went out of reach). On a navigation mesh that
// does not change, the answer for a point that stays put changes only when the guard leaves the
// path it walks.
inline constexpr float kFollowPathCheckPeriod = 0.2f;
inline constexpr float kFollowPathStillCheckPeriod = 1.0f;
inline constexpr float kFollowPointMoved = 0.25f;
inline constexpr float kIdleRetargetPeriod = 2.0f;    // a bot without a target looks again
inline constexpr float kBodyPointHeight = 1.0f;       // sight and shot rays run between body centres
inline constexpr float kSightRayBeyondTarget = 2.0f;  // a sight ray ends this far past the target's centre
// A sight ray toward the same target, with no collider come or gone since it was cast, gives its
// answer again for this many frames after the one it was cast in while each of its two body points
// has moved less than kSightKeptMove: only a collider moving into or out of the line could change
// it, and the bot reacts to that within kSightKeptFrames + 1 frames (a player cannot tell).
inline constexpr int kSightKeptFrames = 2;
inline constexpr float kSightKeptMove = 0.25f;
// Every collider of a character (its body, head and controller, the gun in its hand) lies within
// this distance of its position: a character farther than this beyond a ray's reach cannot be hit.
inline constexpr float kCharacterReach = 5.0f;

// The weapon choices: a draw in [0, 100) above this takes the melee weapon, respectively the
// bot's own weapon (else the pistol).
inline constexpr int kWeaponDrawRange = 100;
inline constexpr int kWeaponDrawThreshold = 70;

// The sniper: a pick every 1.5 s, a shot once the body faces the target within 10 degrees, the
// sparkle for 0.15 s; the firing pose counts a move above 0.1 between two aimed shots.
inline constexpr float kSniperPeriod = 1.5f;
inline constexpr float kAimCone = 10.0f;
inline constexpr float kAimedShotMoved = 0.1f;
inline constexpr int kSniperPickTries = 3;  // picks asked for one that is not out of the cone

}  // namespace grell::CharacterNames
