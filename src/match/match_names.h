#pragma once
// Names of the match that cross subsystems: scene objects looked up by name, routines and delayed
// calls started by name, settings keys with their types, resources and log texts. Callers, handlers
// and tests use these constants.
#include <string_view>

#include "progression/progression_names.h"
#include "world/world_names.h"

namespace grell::MatchNames {

// Scene objects.
inline constexpr std::string_view kHudCanvas = "DF2Canvas_Game";
inline constexpr std::string_view kSpawnPos = "SpawnPos";
inline constexpr std::string_view kRedSpawns = "red";
inline constexpr std::string_view kBlueSpawns = "blue";
inline constexpr std::string_view kSniperPos = "SniperPos";
inline constexpr std::string_view kQuestPicoka = "QuestPicoka";
inline constexpr std::string_view kPlayerTag = "Player";
// The HUD's game-over panel (survival: open from 1 s after the player's death until a restart).
inline constexpr std::string_view kGameOverPanel = "pnlGameOver";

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
// A spawn point is taken while a character stands on it: closer across than its body's radius and
// a humanoid's (the body of the newcomer), and less than the spawn height and a body's height
// above or below it.
inline constexpr float kSpawnBodyRadius = 0.4f;
inline constexpr float kSpawnBodyHeight = 2.0f;
inline constexpr std::string_view kCreatureTag = WorldNames::kRespawnTag;
inline constexpr int kBulletHoles = 35;

// Log texts.
inline constexpr std::string_view kNoLblHealth = "Ne mogu da pronadjem lblHealth";
inline constexpr std::string_view kNothingBelowSpawn = "Nothing found below this object within 10 m ";

// ---- HUD binding and panels, notifications, quick bar, hit feedback, score panel ----

// Analytics design events sent on the HUD's button presses.
inline constexpr std::string_view kSettingsEvent = "UI:InGame:Settings InGame";
inline constexpr std::string_view kTimePlayedDMEvent = "GamePlay:DeathMatch:Time Played DM Finished";
inline constexpr std::string_view kTimePlayedTDMEvent = "GamePlay:TeamDeathMatch:Time Played TDM Finished";
inline constexpr std::string_view kShopEvent = "UI:InGame:Shop Button InGame";
inline constexpr std::string_view kWeaponsEvent = "UI:InGame:Weapons button Ingame";
inline constexpr std::string_view kScoreEvent = "UI:InGame:Score Button Ingame";

// The map whose footsteps are grass.
inline constexpr int kGrassMapId = 27;
inline constexpr std::string_view kGrassSurface = "trava";

// Resources.
inline constexpr std::string_view kAvatarSkins = "AvatarSkins";
inline constexpr std::string_view kHitedSkin = "AvatarHitedSkin/skinHited";
inline constexpr std::string_view kVisionSkin = "AvatarVisionSkin/VisionSkin";
inline constexpr std::string_view kKillInfoTemplate = "KillInfoPrefab";
inline constexpr std::string_view kDamageTemplate = "txtDamagePrefab";

// Routines and delayed calls by name.
inline constexpr std::string_view kAnimateAchievementDisplay = "AnimateAchievementDisplay";
inline constexpr std::string_view kAnimateHitCross = "AnimateHitCross";
inline constexpr std::string_view kHitIndicatorRoutine = "HitIndicatiorCoroutine";
inline constexpr std::string_view kAnimateMe = "AnimateMe";
inline constexpr std::string_view kFadeKillStat = "FadeKillStat";
inline constexpr std::string_view kResetLayoutAdjustingKillInfo = "ResetLayoutAdjustingKillInfo";
// Called by name on each queued trophy countdown label once the HUD is shown, with the seconds
// waited (float): the label takes them off its start time and starts.
inline constexpr std::string_view kStartAfterWait = "StartAfterWait";

// The network service object's tag.
inline constexpr std::string_view kServerCoreTag = "ServerCore";

// Settings keys: "InventorySave" text (the quick-bar layout, Base64 binary form).
inline constexpr std::string_view kInventorySaveKey = "InventorySave";

// Notification texts.
inline constexpr std::string_view kChooseTeamWarning = "You need to choose a Team!";
inline constexpr std::string_view kWarningTitle = "Warrning";
inline constexpr std::string_view kCongratulationsTitle = "Congratulations";

// Log texts.
inline constexpr std::string_view kNoManagerForShowHit = "GameManager is null";
inline constexpr std::string_view kNoTrackedPlayer = "Tracked player is null, exiting";

// Pools of the HUD.
inline constexpr int kKillInfoRows = 5;
inline constexpr int kDamageNumbers = 5;
inline constexpr int kScoreRows = 10;

// ---- Shooting and weapon handling, target queries ----

// Delayed calls and routines by name of the shot.
inline constexpr std::string_view kShoot = "Shoot";
inline constexpr std::string_view kNowCanShoot = "NowCanShoot";
inline constexpr std::string_view kCanShootAfterReload = "CanShootAfterReload";
inline constexpr std::string_view kShowBullets = "ShowBullets";
inline constexpr std::string_view kChangeAccuracy = "ChangeAccuracy";
inline constexpr float kReloadLabelDelay = 0.5f;
inline constexpr float kSniperReloadDelay = 0.5f;
// Operations of other parts reached by name: the HUD's hit feedback and toast, the players' table
// refresh, the look sensitivity under the scope, monsters and barrels.
inline constexpr std::string_view kShowHitCrossLocally = "ShowHitCrossLocally";
inline constexpr std::string_view kChickNotification = "ChickNotification";
inline constexpr std::string_view kRefreshPlayers = "RefreshPlayers";
inline constexpr std::string_view kSniperSensitivity = "SniperSensitivity";
inline constexpr std::string_view kGetDamaged = "GetDamaged";
inline constexpr std::string_view kCheckForBarrel = "CheckForBarrel";
// The achievement of a kill from beyond kLongRangeKill units: category Others, id 1.
inline constexpr int kLongRangeKillId = 1;
inline constexpr float kLongRangeKill = 15.0f;

// Tags and child names the shot and the target queries rely on.
inline constexpr std::string_view kHeadColliderTag = "TemeColider";
inline constexpr std::string_view kHeadPoint = "Teme";
inline constexpr std::string_view kMonsterTag = "Enemy";
inline constexpr std::string_view kBarrelTag = "Barrel";
inline constexpr std::string_view kTpsCamera = "Camera_TPS";

// Rays: one shot of 100 units, six pellets of 50; the sniper sight 100, the in-front sight 50.
inline constexpr float kShotRange = 100.0f;
inline constexpr float kPelletRange = 50.0f;
inline constexpr int kPellets = 6;
inline constexpr float kPelletSpread = 1.2f;
inline constexpr float kSniperSight = 100.0f;
inline constexpr float kInFrontSight = 50.0f;
inline constexpr float kInFrontAngle = 50.0f;
inline constexpr int kEnemyDraws = 10;
inline constexpr int kSniperDraws = 5;
// The spread: 0.125 a step every 0.01 s, up to 100.
inline constexpr float kSpreadStep = 0.125f;
inline constexpr float kSpreadWait = 0.01f;
inline constexpr float kSpreadMax = 100.0f;
inline constexpr float kBulletHoleLift = 0.01f;

// Texts shown and logged.
inline constexpr std::string_view kOutOfAmmo = "Out of ammo!";
inline constexpr std::string_view kReloading = "RELOADING";
inline constexpr std::string_view kHeadShotNotice = "You hit his head! ";
inline constexpr std::string_view kBarrelLog = "yes";
inline constexpr std::string_view kWeaponUsedEvent = "GamePlay:Weapon used ";
inline constexpr std::string_view kOneRoundSniper = "AWP";

// ---- Survival, local death, vision, radar, rewards, score upload, supplements ----

// Survival and the local death. Delayed calls by name and their delays.
inline constexpr std::string_view kMovePlayerToStartingPos = "MovePlayerToStartingPos";
inline constexpr std::string_view kGameOver = "GameOver";
inline constexpr std::string_view kReincarnate = "Reincarnate";
inline constexpr float kMoveToStartDelay = 1.0f;
inline constexpr float kGameOverDelay = 1.0f;
inline constexpr float kReincarnateDelay = 1.7f;
// Settings key "AvatarSkin" int (a skin number; with MORE_CHARACTERS a character id).
inline constexpr std::string_view kAvatarSkinKey = "AvatarSkin";
// The avatar template folder, its camera child, the field of view, the survival character.
inline constexpr std::string_view kInGameCharacters = "Characters/InGame/";
inline constexpr std::string_view kMainCamera = "Main Camera";
inline constexpr float kMatchFieldOfView = 60.0f;
inline constexpr int kSurvivalCharacterIndex = 4;
inline constexpr std::string_view kClockZero = "00:00:00";
// Operations of the hub reached by name at death and re-entry.
inline constexpr std::string_view kStopDmgByLava = "StopDmgByLava";
// Secret spots: the template, the tag of their places, the finder's fields and name.
inline constexpr std::string_view kSecretSpotTemplate = "prefabs/SecretSpot";
inline constexpr std::string_view kSecretPlaceTag = "SecretPlace";
inline constexpr std::string_view kSecretsFinder = "SecretsFinder";
inline constexpr std::string_view kSecretName = "secret";
// The notice of a found secret spot: the map's name and this.
inline constexpr std::string_view kSecretFound = " secret found";
// The time-played achievement: category Others (8), id 2, and its log line.
inline constexpr int kTimePlayedId = 2;
inline constexpr std::string_view kTimePlayedLog = "TimePlayed in this match ";
inline constexpr std::string_view kTimePlayedLogEnd = "Minutes";

// Supplements: 15 pick-ups per kind under kind name + "Pool"; the holder of ended ones; the
// egg materials folder.
inline constexpr int kSupplementsPerKind = 15;
inline constexpr std::string_view kPoolSuffix = "Pool";
inline constexpr std::string_view kSuplementsHolder = "Suplements";
inline constexpr std::string_view kEggMaterials = "EggMaterials";
inline constexpr std::string_view kCallTurnSupplementOverNetwork = "CallTurnSupplementOverNetwork";

// Rewards: texts, keys and names.
inline constexpr std::string_view kGunWithMostKillsKey = "GunWithMostKills";
inline constexpr std::string_view kBoostActivatedKey = "boostActivated";
inline constexpr std::string_view kAnimateGunXPRewardValues = "AnimateGunXPRewardValues";
inline constexpr std::string_view kAutoRestartAllGunsMaxLevel = "AutoRestartAllGunsMaxLevel";
inline constexpr float kAutoRestartDelay = 5.0f;
inline constexpr float kXpSliderSeconds = 3.0f;
inline constexpr float kXpMin = 50.0f;
inline constexpr float kXpMax = 100.0f;
inline constexpr float kBoostFactor = 1.5f;
inline constexpr int kVideoCoins = 5;
inline constexpr std::string_view kRestartDMGame = "RestartDMGame";
inline constexpr std::string_view kBestGunXpLog = "best gun xp";
inline constexpr std::string_view kAnimateGunXpLog = "animate gun xp";
inline constexpr std::string_view kVideoWatched = "Watching the video successfully, you have got 5 coins!";
inline constexpr std::string_view kVideoNotWatched = "Video wasn't fully watched!";
inline constexpr std::string_view kBoostRefunded = "No server time, the boost was not started. Coins returned.";
inline constexpr std::string_view kBoostNotStarted = "No server time, the boost was not started.";
inline constexpr std::string_view kXpPrefix = "XP:+";
// The experience step list of the content asset (entry 6) and its built-in default.
inline constexpr int kGunXpStepList = 6;

// Score upload and server time: settings keys "timeAndDateNow" and "lastPlayedDateTime" (date-time
// text), "userEmail" text.
inline constexpr std::string_view kTimeAndDateNowKey = "timeAndDateNow";
inline constexpr std::string_view kLastPlayedDateTimeKey = "lastPlayedDateTime";
inline constexpr std::string_view kUserEmailKey = "userEmail";
inline constexpr std::string_view kSendScore = "SendScore";
inline constexpr std::string_view kGetTimeDate = "GetTimeDate";
inline constexpr std::string_view kScoreNotSent = "Nisam uspeo da posaljem skor";
inline constexpr std::string_view kScoreLogName = "score upload";
inline constexpr std::string_view kTimeLogName = "server time";
// The in-match gun shop's refresh of its boost countdowns (by name, with the time text).
inline constexpr std::string_view kSetBoosterDataAftherGetTimeResponce = "SetBoosterDataAftherGetTimeResponce";
inline constexpr std::string_view kScrollerGuns = "scrollerGuns";

// Radar: settings key "Radar" int (1 bought), its price, texts and the analytics event.
inline constexpr std::string_view kRadarKey = "Radar";
inline constexpr std::string_view kDotContainer = "dotContainer";
inline constexpr std::string_view kRadarBought = "You have purchased  Radar";
inline constexpr std::string_view kRadarEvent = "Weapons:Buy:Radar";
inline constexpr std::string_view kNoRadar = "No radar found";
inline constexpr int kRadarDots = 10;

// Vision modes: settings keys "ThermalVision" and "NightVision" (int, 1 = bought; 0 written when
// absent), the purchase buttons under the shop panel, the shop's buying operations and the log
// text of a mode button.
inline constexpr std::string_view kThermalVisionKey = "ThermalVision";
inline constexpr std::string_view kNightVisionKey = "NightVision";
inline constexpr std::string_view kBtnThermalZuiPath =
    "scrlPnlFunctionalityContainer/scrlPnlFunctionality/btnThermalZui";
inline constexpr std::string_view kBtnNightVisionZuiPath =
    "scrlPnlFunctionalityContainer/scrlPnlFunctionality/btnNightVisionZui";
inline constexpr std::string_view kShopClass = ProgressionNames::kShopClass;
inline constexpr std::string_view kCoinsControlClass = ProgressionNames::kCoinsControlClass;
// The coin balance label of the shop panel.
inline constexpr std::string_view kCoinsLabel = "lblCoins";
inline constexpr std::string_view kBuyThermalVision = "BuyThermalVision";
inline constexpr std::string_view kBuyNightVision = "BuyNightVision";
inline constexpr std::string_view kSetVisonSkin = "SetVisonSkin";
inline constexpr std::string_view kVisionClick = "Click na ";

// ---- Multiplayer join and teams, match clock, end and restart, legacy windows and chat ----

// Delayed calls and routines by name: the end of a hosted match 240 s after the host's admission
// (and after each restart), the joins 0.5 s after admission; the clock routine is kStartTDMTimer.
inline constexpr std::string_view kStopGame = "StopGame";
inline constexpr std::string_view kJoinGame = "JoinGame";
inline constexpr std::string_view kJoinDMGame = "JoinDMGame";
inline constexpr float kJoinDelay = 0.5f;
inline constexpr float kClockStep = 1.0f;

// Settings keys: "AvatarSkin" int (a skin number, or a character id with more characters), "Chat"
// int (1 shown, 0 hidden).
inline constexpr std::string_view kChatKey = "Chat";

// Resources and objects of the avatar.
inline constexpr std::string_view kCharactersInGame = "Characters/InGame/";
inline constexpr int kAvatarGroup = 1;
inline constexpr int kFifthCharacter = 4;
inline constexpr float kAvatarFieldOfView = 60.0f;
inline constexpr std::string_view kManagerTag = "manager";

// Operations of other parts of the match reached by name (the message goes to the manager's
// object, so they are silent while their part is missing): rewards, score upload, time played,
// map achievements, loot and the radar.
inline constexpr std::string_view kAnimateBestGunXP = "AnimateBestGunXP";
inline constexpr std::string_view kSendScoreNow = "SendScoreNow";
inline constexpr std::string_view kTrackTimePlayedAchievement = "TrackTimePlayedAchievement";
inline constexpr std::string_view kMapAchivementsPlayed = "MapAchivementsPlayed";
inline constexpr std::string_view kMapAchivementsWon = "MapAchivementsWon";
inline constexpr std::string_view kClearAllTrophyIfIHave = "ClearAllTrophyIfIHave";
inline constexpr std::string_view kRadarClass = "RadarZui";
inline constexpr std::string_view kRefreshAllTrackers = "RefreshAllTrackers";
inline constexpr std::string_view kRadarMarkerClass = "RadarMarker";
inline constexpr std::string_view kSpinAroundClass = "SpinAround";
inline constexpr std::string_view kTempMonsterKills = "TempMonsterKills";

// Log and notification texts.
inline constexpr std::string_view kCouldNotConnect = "Could not connect to server: ";
inline constexpr std::string_view kMapPlayedLog = "Map played";
inline constexpr std::string_view kMapWonLog = "Map won";
inline constexpr std::string_view kAutobalancing = "Autobalancing Teams!";

// Analytics design events of the end of a match (clients) and of the chat.
inline constexpr std::string_view kKillNrEvent = "GamePlay:DeathMatch:Kill nr. DM";
inline constexpr std::string_view kDeathNrEvent = "GamePlay:DeathMatch:Death Nr. DM";
inline constexpr std::string_view kMapPlayedEventPrefix = "GamePlay:Map: Map ";
inline constexpr std::string_view kMapPlayedEventSuffix = " Played";
inline constexpr std::string_view kBotKillsEvent = "GamePlay:Kills:Bots";
inline constexpr std::string_view kPlayerKillsEvent = "GamePlay:Kills:Players";
inline constexpr std::string_view kChatButtonEvent = "UI:InGame:Chat Button Ingame";
inline constexpr std::string_view kChatOffEvent = "UI:InGame:Chat Button InGame off";
inline constexpr std::string_view kChatOnEvent = "UI:InGame:Chat Button InGame on";

}  // namespace grell::MatchNames
