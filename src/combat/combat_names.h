#pragma once
// Names of combat that cross subsystems: operations and messages called by name, remote calls,
// delayed calls and routines started by name, resources and log texts. Callers, handlers and
// tests use these constants.
#include <cstddef>
#include <string_view>

namespace grell::CombatNames {

// ---- Set-up, controller selection and roles; forwarding and clip relays ----

// Scene objects, tags and children the hub looks up.
inline constexpr std::string_view kServerCore = "ServerCore";  // the roster's object
inline constexpr std::string_view kMainCamera = "Main Camera";
inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kRespawnTag = "Respawn";

// Delayed calls and routines by name on the hub.
inline constexpr std::string_view kFirstFrameSetUp = "FirstFrameSetUp";  // again after kRosterRetry
inline constexpr float kRosterRetry = 1.0f;
inline constexpr std::string_view kDestroyDelay = "DestroyDelay";  // after kDieDinosaurDelay
inline constexpr float kDieDinosaurDelay = 2.0f;
// The hub's kill notice after SomeoneDied (the nameplate work's method, called by name).
inline constexpr std::string_view kKillNotice = "KillNotice";

// Remote calls the set-up sends.
inline constexpr std::string_view kAskForMyWeapon = "AskForMyWeapon";  // (NetworkViewId) to the host

// Resources.
inline constexpr std::string_view kCharactersData = "charactersData";
inline constexpr std::string_view kDeathSoundsFolder = "Audio/CharacterSounds/Death/";  // + audioClipsPath + i
inline constexpr int kDeathSoundCount = 5;

// Log texts, word for word.
inline constexpr std::string_view kLogWaitingForRoster = "Error zakrpa ------ne valja";
inline constexpr std::string_view kLogNoRecord = "gasim objekat   ";  // + the object's name
inline constexpr std::string_view kLogDataReceived = "data received";
inline constexpr std::string_view kLogEnemyJoinedArrival = "charconnector-> EnemyJoined ";  // + arriving name
inline constexpr std::string_view kLogEnemyJoined = "EnemyJoined ";                         // + own name

// ---- Weapon in hand and its replication ----

// The delayed sparkle stop, also scheduled by the controllers.
inline constexpr std::string_view kStopSparcleEffect = "StopSparcleEffect";
inline constexpr float kSparkleTime = 0.15f;
// Resources, names and layers of the weapon model.
inline constexpr std::string_view kSparkleTemplate = "Weapons/sparcleEffect";
inline constexpr std::string_view kSparkleName = "sparcleEffect";
inline constexpr std::string_view kEmptyWeaponSound = "Audio/muzika/EmptyWeapon";
inline constexpr std::size_t kCopySuffixLength = 7;
inline constexpr int kThirdPersonLayer = 0;
inline constexpr int kFirstPersonLayer = 4;
// Log texts.
inline constexpr std::string_view kNoGunSelected = "basa gresku";
inline constexpr std::string_view kUnknownGunFromPeer = "Unknown gun id from the network, the previous gun stays: ";
// The in-match weapon list.
inline constexpr std::string_view kGunNotFoundPrefix = "Ime za gun '";
inline constexpr std::string_view kGunNotFoundSuffix = "' nije pronadjeno";
inline constexpr std::string_view kCurrentGunNotOnBar = "Nisam nasao trenutni gun u barovima";
inline constexpr std::string_view kNoNextGunOnBar =
    "Ne moze da nadje sledece oruzije, verovatno na baru ne postoji ni jedno";
inline constexpr std::string_view kFallBackToList = "Nisam nasao oruzije na baru, dajem sledece slobodno iz liste";
inline constexpr std::string_view kItemIcon = "textureSprite";

// ---- Health and damage, kills, deaths and assists, death marker, drops, nameplates ----

// Remote calls of the health component (on the character's own network view; all unbuffered).
inline constexpr std::string_view kGiveMeMyHealthForJoinServer = "GiveMeMyHealthForJoinServer";  // (player)
inline constexpr std::string_view kGiveMeMyHealthForJoin = "GiveMeMyHealthForJoin";              // (player, int, int)
// (attacker, health, effect, attacker view id, victim name, victim view id, definition id, creature)
inline constexpr std::string_view kUpdateMyCurrentAttackerEverywhere = "UpdateMyCurrentAttackerEverywhere";
inline constexpr std::string_view kUpdateAssists = "UpdateAssists";                                    // (text, text)
inline constexpr std::string_view kUpdateMyHealthRecordEverywhere = "UpdateMyHealthRecordEverywhere";  // (int)
inline constexpr std::string_view kUpdateMyTeamEverywhere = "UpdateMyTeamEverywhere";                  // (int)
inline constexpr std::string_view kSpawnSupplementNetwork = "SpawnSupplementNetwork";  // (text, int, float, float)

// Delayed calls and routines of the health component by name.
inline constexpr std::string_view kDelay = "Delay";
inline constexpr float kDelaySeconds = 2.0f;
inline constexpr std::string_view kEndHit = "EndHit";
inline constexpr float kEndHitSeconds = 0.2f;
inline constexpr std::string_view kLavaDmg = "LavaDmg";
inline constexpr std::string_view kTurnOffRip = "TurnOffRip";
inline constexpr float kTurnOffRipSeconds = 1.0f;
inline constexpr std::string_view kRespawnAIPlayer = "RespawnAIPlayer";
inline constexpr float kRespawnAIPlayerSeconds = 1.5f;
inline constexpr std::string_view kTurnOffSpawnedSupplement = "TurnOffSpawnedSupplement";
inline constexpr float kTurnOffSpawnedSupplementSeconds = 0.1f;
inline constexpr std::string_view kTurnOffActiveSupplement = "TurnOffActiveSupplement";
inline constexpr std::string_view kPlayDeathSoundCoroutine = "PlayDeathSoundCoroutine";

// Operations of the hub reached by name from the health component (the hub's forwarding).
inline constexpr std::string_view kMovePlayerToStartingPos = "MovePlayerToStartingPos";
inline constexpr std::string_view kChangeWeaponWhenHit = "ChangeWeaponWhenHit";  // (attacker view id)
inline constexpr std::string_view kStopMonsterCharacter = "StopMonsterCharacter";
inline constexpr std::string_view kExecuteDeffend = "ExecuteDeffend";                    // (attacker view id)
inline constexpr std::string_view kSetSkinOfSpecificAvatar = "SetSkinOfSpecificAvatar";  // (int, -1 = hit skin)
inline constexpr std::string_view kAwakeFromAbove = "AwakeFromAbove";
// The controller's reaction to a death, called by name through the hub (victim view id, victim
// name, attacker name).
inline constexpr std::string_view kSomeoneDied = "SomeoneDied";

// Operations of the match manager reached by name.
inline constexpr std::string_view kIamDead = "IamDead";
inline constexpr std::string_view kShowHitedEffect = "ShowHitedEffect";  // (int side)
inline constexpr std::string_view kShowHitIndicator = "ShowHitIndicator";
inline constexpr std::string_view kIncreaseWeaponKills = "IncreaseWeaponKills";
// The kill-feed row: (attacker name, the attacker gun's icon path, victim name).
inline constexpr std::string_view kSetNewKillInfo = "SetNewKillInfo";
inline constexpr std::string_view kGlobalNotification = "GlobalNotification";  // (text, bool good)
inline constexpr std::string_view kGetAvailableCollectableSuplements = "GetAvailableCollectableSuplements";

// Scene objects, tags, resources and settings keys.
inline constexpr std::string_view kManagerTag = "manager";
inline constexpr std::string_view kLootTag = "Loot";
inline constexpr std::string_view kRipTemplate = "prefabs/RIP";
inline constexpr std::string_view kBtnFullHP = "btnFullHP";
inline constexpr std::string_view kPlayerNameKey = "playerName";            // text
inline constexpr std::string_view kAvatarSkinKey = "AvatarSkin";            // int
inline constexpr std::string_view kAllEnemiesKillsKey = "allEnemiesKills";  // int
inline constexpr std::string_view kSoundEffectsKey = "SoundEffects";        // float, 0.8 when absent
inline constexpr std::string_view kDiffuseShader = "Diffuse";
inline constexpr std::string_view kRankSprites = "Rank/";

// Nameplate parts under the character object.
inline constexpr std::string_view kNameplateCanvas = "pCanvas";
inline constexpr std::string_view kNameplateRank = "pCanvas/pRank";
inline constexpr std::string_view kNameplateRankImage = "pCanvas/pRankImage";
inline constexpr std::string_view kNameplateHealth = "pCanvas/pHealth";
inline constexpr std::string_view kNameplateHealthFill = "Fill Area/Fill";
inline constexpr std::string_view kNameplateName = "pCanvas/pName";

// Damage rules.
inline constexpr int kEnvironmentKillDamage = 300;
inline constexpr int kEnvironmentKillEffectMultiplayer = 6;
inline constexpr int kEnvironmentKillEffectSinglePlayer = 0;
inline constexpr int kLowHealthWarning = 50;
inline constexpr float kDropHeight = 0.5f;

// Texts shown to the player.
inline constexpr std::string_view kSuicide = " suicide";
inline constexpr std::string_view kKilled = " killed ";

// Log texts.
inline constexpr std::string_view kStartedLava = "Startovao sam corutinu";
inline constexpr std::string_view kStoppedLava = "Zaustavio sam corutinu";
inline constexpr std::string_view kGivingAssist = "Dajem assist ";
inline constexpr std::string_view kAddedAssist = "Dodat assist za ";
inline constexpr std::string_view kWrongPrefabId = "Wrong prefabID, it can't be -1";
inline constexpr std::string_view kChangingTeam = "JA SAM ";
inline constexpr std::string_view kChangingTeamTo = " MENJAM TEAM NA ";
inline constexpr std::string_view kNoNameplateCanvas = "Ne mogu da nadjem nameplates canvas";
inline constexpr std::string_view kNoRankParts = "...";
inline constexpr std::string_view kLateSetUp = "SetDataForJoin ";
inline constexpr std::string_view kLogTag = "health";

// ---- Throwables, projectiles, charges, bolt, explosions and beams ----

// The networking component that carries the bomb record, on the scene object kServerCore.
inline constexpr std::string_view kServerControlClass = "ServerControl";
inline constexpr std::string_view kCallSetBombOn = "CallSetBombOn";  // (string bombData, string netId)

// Template folders of the pooled projectiles, followed by the gun's NameStatic.
inline constexpr std::string_view kThrowablePrefabs = "Weapons/TrowablePrefabs/";
inline constexpr std::string_view kElementalSwords = "Weapons/El_Swords/";
// Explosion effects shown on the other machines.
inline constexpr std::string_view kExplosionEffect = "Weapons/Bombs/eksplozija";
inline constexpr std::string_view kSmokeEffect = "Weapons/Bombs/SmokeBomb";

// Tags.
inline constexpr std::string_view kTagPlayer = "Player";
inline constexpr std::string_view kTagHead = "TemeColider";
inline constexpr std::string_view kTagEnemy = "Enemy";
inline constexpr std::string_view kTagElementalBullet = "Elemental Bullet";
inline constexpr std::string_view kTagUntagged = "Untagged";

// Exploding objects whose name sets the blast radius or the remote effect.
inline constexpr std::string_view kRocketBmfg = "rocket_BMFG";
inline constexpr std::string_view kGrenadeAmo = "Grenade_AMO";
inline constexpr std::string_view kFragGrenade = "Frag_Grenade";
inline constexpr std::string_view kFlashbang = "Flashbang";
inline constexpr std::string_view kSmokeGrenade = "SmokeGrenade";

// Children found by name.
inline constexpr std::string_view kChildEgg = "Egg";
inline constexpr std::string_view kChildExplosion = "Explosion";
inline constexpr std::string_view kChildBlast = "blast";
inline constexpr std::string_view kChildSmoke = "dim";
inline constexpr std::string_view kChildDebris = "trunje";
inline constexpr std::string_view kChildRocketTrail = "dim rakete";
inline constexpr std::string_view kChildEmitter = "Emitter";
inline constexpr std::string_view kChildTarget = "Target";
inline constexpr std::string_view kModelParent = "modelParent";

// Operations of the health component reached by name, and the monsters' send-message.
inline constexpr std::string_view kJustHited = "JustHited";                          // (int, int, string)
inline constexpr std::string_view kJustHitedSinglePlayer = "JustHitedSinglePlayer";  // (int, int)
inline constexpr std::string_view kGetDamaged = "GetDamaged";                        // (int)
// Match manager operations reached by name.
inline constexpr std::string_view kShowHitCrossLocally = "ShowHitCrossLocally";  // (Transform, int)
inline constexpr std::string_view kBombFlashbang = "BombFlashbang";
inline constexpr std::string_view kAutomaticShootFromCharacter = "AutomaticShootFromCharacter";
inline constexpr std::string_view kCallCanShootFromCharacter = "CallCanShootFromCharacter";
inline constexpr std::string_view kShowBullets = "ShowBullets";
inline constexpr std::string_view kShootOverNetwork = "ShootOverNetwork";

// Delayed calls and routines by name.
inline constexpr std::string_view kTurnOff = "TurnOff";
inline constexpr std::string_view kStartStoppingParticles = "StartStoppingParticles";
inline constexpr std::string_view kExitSecureWeb = "ExitSecureWeb";
inline constexpr std::string_view kStopUpdate = "StopUpdate";
inline constexpr std::string_view kStartTimerCoroutine = "StartTimerCoroutine";
inline constexpr std::string_view kDisableObject = "DisableObject";
inline constexpr std::string_view kDetonate = "Detonate";
inline constexpr std::string_view kThrow = "Throw";
inline constexpr std::string_view kHideMe = "HideMe";
inline constexpr std::string_view kShootControllerForTesla = "ShootControllerForTesla";

// Log texts.
inline constexpr std::string_view kLogCollision = "Collision occured ";
inline constexpr std::string_view kLogAddToBombList = "Dodajem u bomb listu: ";
inline constexpr std::string_view kLogRemoveFromBombList = "Brisem iz bomb liste: ";
inline constexpr std::string_view kLogNoRigidbody = "rigidbody je null";
inline constexpr std::string_view kLogSticking = "ima rigidbody, kacim se na: ";
inline constexpr std::string_view kLogDetonating = "Detoniram";
inline constexpr std::string_view kLogThrowing = "Bacam bombu :D";
inline constexpr std::string_view kLogElemental = "elemental";

}  // namespace grell::CombatNames
