#pragma once
// Names of the match that cross subsystems: scene objects looked up by name, routines and delayed
// calls started by name, settings keys with their types, resources and log texts. Callers, handlers
// and tests use these constants.
#include <string_view>

namespace grell::MatchNames {

// Scene objects.
inline constexpr std::string_view kHudCanvas = "DF2Canvas_Game";
inline constexpr std::string_view kSpawnPos = "SpawnPos";
inline constexpr std::string_view kRedSpawns = "red";
inline constexpr std::string_view kBlueSpawns = "blue";
inline constexpr std::string_view kSniperPos = "SniperPos";
inline constexpr std::string_view kQuestPicoka = "QuestPicoka";
inline constexpr std::string_view kPlayerTag = "Player";

// Routines and delayed calls by name.
inline constexpr std::string_view kCountTimePlayed = "CountTimePlayed";
inline constexpr std::string_view kWaitForPnlHud = "WaitForPnlHud";
inline constexpr std::string_view kStartTDMTimer = "StartTDMTimer";
inline constexpr std::string_view kGetAvailableCollectableSuplements = "GetAvailableCollectableSuplements";
inline constexpr float kSupplementsDelay = 0.5f;

// Settings keys: "myHollenScore" float (seconds ever played), "TimesDied" int, "LoggedIn" int
// (1 = logged in), "playerName" text.
inline constexpr std::string_view kTimePlayedKey = "myHollenScore";
inline constexpr std::string_view kTimesDiedKey = "TimesDied";
inline constexpr std::string_view kLoggedInKey = "LoggedIn";
inline constexpr std::string_view kPlayerNameKey = "playerName";

// Resources.
inline constexpr std::string_view kCharactersData = "charactersData";
inline constexpr std::string_view kScoreRowTemplate = "ZuiPrefabs/dmScoreZui";
inline constexpr std::string_view kBulletHoleTemplate = "Weapons/BulletHole";
inline constexpr std::string_view kTrophyTimerTemplate = "Trophies/Prefabs/timerlbl";

// Spawn points.
inline constexpr float kSpawnRayLength = 100.0f;
inline constexpr float kSpawnHeight = 2.0f;
inline constexpr int kBulletHoles = 35;

// Log texts.
inline constexpr std::string_view kNoLblHealth = "Ne mogu da pronadjem lblHealth";
inline constexpr std::string_view kNothingBelowSpawn = "Nothing found below this object within 10 m ";

// ---- HUD binding and panels, notifications, quick bar, hit feedback, score panel ----

// ---- Shooting and weapon handling, target queries ----

// ---- Survival, local death, vision, radar, rewards, score upload, supplements ----

// Vision modes: settings keys "ThermalVision" and "NightVision" (int, 1 = bought; 0 written when
// absent), the purchase buttons under the shop panel, the shop's buying operations and the log
// text of a mode button.
inline constexpr std::string_view kThermalVisionKey = "ThermalVision";
inline constexpr std::string_view kNightVisionKey = "NightVision";
inline constexpr std::string_view kBtnThermalZuiPath =
    "scrlPnlFunctionalityContainer/scrlPnlFunctionality/btnThermalZui";
inline constexpr std::string_view kBtnNightVisionZuiPath =
    "scrlPnlFunctionalityContainer/scrlPnlFunctionality/btnNightVisionZui";
inline constexpr std::string_view kShopClass = "Shop";
inline constexpr std::string_view kBuyThermalVision = "BuyThermalVision";
inline constexpr std::string_view kBuyNightVision = "BuyNightVision";
inline constexpr std::string_view kSetVisonSkin = "SetVisonSkin";
inline constexpr std::string_view kVisionClick = "Click na ";

// ---- Multiplayer join and teams, match clock, end and restart, legacy windows and chat ----

}  // namespace grell::MatchNames
