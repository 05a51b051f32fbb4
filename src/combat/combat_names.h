#pragma once
// Names of combat that cross subsystems: operations and messages called by name, remote calls,
// delayed calls and routines started by name, resources and log texts. Callers, handlers and
// tests use these constants.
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

// ---- Health and damage, kills, deaths and assists, death marker, drops, nameplates ----

// ---- Throwables, projectiles, charges, bolt, explosions and beams ----

}  // namespace grell::CombatNames
