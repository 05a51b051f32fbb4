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

// Remote calls of the weapon on the character's own view (until the message set lands).
inline constexpr std::string_view kChangeWeaponOnRoomLevel = "ChangeWeaponOnRoomLevel";
inline constexpr std::string_view kYourWeaponIs = "YourWeaponIs";
inline constexpr std::string_view kNetworkShoot = "NetworkShoot";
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

// ---- Throwables, projectiles, charges, bolt, explosions and beams ----

}  // namespace grell::CombatNames
