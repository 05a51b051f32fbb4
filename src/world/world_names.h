#pragma once
// Names of the creatures, monsters and spawning that cross subsystems: controller operations called
// by name, remote calls, routines and delayed calls started by name, tags, pools, resources and
// log texts. Callers, handlers, start-up checks and tests use these constants.
#include <string_view>

namespace grell::WorldNames {

// Creature controller operations the hub calls by name.
inline constexpr std::string_view kDeffend = "Deffend";
inline constexpr std::string_view kAttack = "Attack";
inline constexpr std::string_view kSomeoneDied = "SomeoneDied";
inline constexpr std::string_view kStopMonster = "StopMonster";
inline constexpr std::string_view kStartStopMe = "StartStopMe";
inline constexpr std::string_view kSetShooter = "SetShooter";

// Remote calls on a creature's network view (the message set, net/message_set.h, declares them
// with their senders): the state message (others, not buffered; the bear's has its own name).
inline constexpr std::string_view kSetStateOverTheNetwork = "SetStateOverTheNetwork";
inline constexpr std::string_view kSetStateOverNetwork = "SetStateOverNetwork";

// Routines started by name.
inline constexpr std::string_view kChangeTargetPosition = "ChangeTargetPosition";
inline constexpr std::string_view kSeekForTarget = "SeekForTarget";
inline constexpr std::string_view kSpawnMonsters = "SpawnMonsters";
inline constexpr std::string_view kISeeYou = "ISeeYou";
inline constexpr std::string_view kMonsterDieing = "MonsterDieing";
inline constexpr std::string_view kLavaDmg = "LavaDmg";

// Delayed calls by name.
inline constexpr std::string_view kSpawnMonster = "SpawnMonster";
inline constexpr std::string_view kSpawning = "Spawning";
inline constexpr std::string_view kStopSparcleEffect = "StopSparcleEffect";
inline constexpr float kRespawnDelay = 3.0f;
inline constexpr float kSparcleTime = 0.15f;

// Messages by name, no receiver required.
inline constexpr std::string_view kGetDamaged = "GetDamaged";
inline constexpr std::string_view kHitEnemy = "HitEnemy";
inline constexpr std::string_view kAttackSound = "AttackSound";

// Operations reached by name: on the match manager's object (the selected gun's kill), on a creature's camera (its
// sound hub) and on the radar.
inline constexpr std::string_view kIncreaseWeaponKills = "IncreaseWeaponKills";
inline constexpr std::string_view kStartSound = "StartSound";
inline constexpr std::string_view kAddMonster = "AddMonster";

// Tags, object names, layers and areas.
inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kEnemyTag = "Enemy";
inline constexpr std::string_view kWallLeftTag = "WallLeft";
inline constexpr std::string_view kWallRightTag = "WallRight";
inline constexpr std::string_view kServerCoreTag = "ServerCore";
inline constexpr std::string_view kWater = "Water";
inline constexpr std::string_view kWalkableArea = "Walkable";
inline constexpr std::string_view kWalkingArea = "Walking";
inline constexpr std::string_view kStateParameter = "State";
inline constexpr std::string_view kAvatar = "Avatar";
inline constexpr std::string_view kMainCamera = "Main Camera";
inline constexpr std::string_view kMonsterSkinChild = "zombi001";

// Pools.
inline constexpr std::string_view kMonstersPool = "Monsters";
inline constexpr std::string_view kProgressBarsPool = "ProgressBars";

// Legacy clips of a monster.
inline constexpr std::string_view kClipWalk = "Walk";
inline constexpr std::string_view kClipAttack = "Attack";
inline constexpr std::string_view kClipDeath = "Death";

// Resources.
inline constexpr std::string_view kCharactersInGame = "Characters/InGame/";
inline constexpr std::string_view kSkinMaterial = "avatar i teksture/Materials/skin";
inline constexpr std::string_view kZombieSound = "Audio/Kripovi/Zombie";
inline constexpr std::string_view kGlockSound = "Audio/muzika/Glock";
inline constexpr std::string_view kMonsterTemplate = "Monsters/Zombie";
inline constexpr std::string_view kHealthBarTemplate = "Monsters/HealthBar";

// Texts and log lines.
inline constexpr std::string_view kSuicide = " suicide";
inline constexpr std::string_view kKilled = " killed ";
inline constexpr std::string_view kNoCharacters = "chars.allCharactersAvailable is EMPTY!!!!";
inline constexpr std::string_view kLavaStarted = "Startovao sam corutinu";
inline constexpr std::string_view kLavaStopped = "Zaustavio sam corutinu";
inline constexpr std::string_view kNoSuchMob = "Nema monstera sa takvim imenom";

// ---- hunting loot (RaidLoot) ----
inline constexpr std::string_view kLootTag = "Loot";
inline constexpr std::string_view kLootChild = "Loot";
inline constexpr std::string_view kRespawnTag = "Respawn";
inline constexpr std::string_view kLootMark = "LootMark";
inline constexpr std::string_view kTrophyMark = "TrophyMark";
inline constexpr std::string_view kPickedUp = "PickedUp";
// Seconds from a pick-up to the trophy; the marker of a carried loot floats this high above it.
inline constexpr float kCarrySeconds = 10.5f;
inline constexpr float kTrophyMarkHeight = 3.0f;
// A carried loot rides this high above its carrier's feet.
inline constexpr float kCarriedHeight = 2.2f;
// Settings key "HunterTrophy": the stored trophy counts (creature id -> count, the binary form);
// an unreadable stored text is kept under the second key before a new count is written.
inline constexpr std::string_view kHunterTrophyKey = "HunterTrophy";
inline constexpr std::string_view kUnreadableTrophyKey = "HunterTrophy.unreadable";
inline constexpr std::string_view kYouPickedUp = "You picked up ";
inline constexpr std::string_view kLootSuffix = "'s loot!";
inline constexpr std::string_view kCongratulation = "Congratulation! Now you have ";
inline constexpr std::string_view kTrophySuffix = "'s trophy!";

// ---- hazards ----
inline constexpr std::string_view kStartParticle = "StartParticle";
inline constexpr float kTrapMinDelay = 15.0f;
inline constexpr float kTrapMaxDelay = 25.0f;
inline constexpr std::string_view kLavaPitLog = "start";
inline constexpr std::string_view kDeathColliderLog = "usao u death collider";

// ---- fuel barrels ----
inline constexpr std::string_view kBarrelTag = "Barrel";
inline constexpr std::string_view kFuelBarrelKillName = "Fuel Barrel";
inline constexpr std::string_view kSetInactive = "SetInactive";
inline constexpr float kBarrelHideDelay = 0.3f;
inline constexpr float kBarrelReturnDelay = 59.0f;
inline constexpr float kBotFlightSeconds = 1.5f;
// The knock-back of a target nearer than this is that of this distance, straight up.
inline constexpr float kBlastNearest = 0.1f;

// ---- geysers ----
inline constexpr std::string_view kSwitchIndex = "SwitchIndex";
inline constexpr std::string_view kResetAll = "ResetAll";
inline constexpr float kGeyserFirstStep = 0.1f;
inline constexpr int kGeyserLoopStep = 999;

// ---- elevators, doors, teleports ----
inline constexpr std::string_view kResetInMove = "ResetInMove";
inline constexpr std::string_view kTurnOffParticles = "TurnOffParticles";
inline constexpr std::string_view kClipOpen = "Open";
inline constexpr std::string_view kClipClose = "Close";
inline constexpr std::string_view kTeleportSound = "teleport";
inline constexpr float kElevatorRest = 3.0f;
inline constexpr float kExitEffectsSeconds = 0.6f;
inline constexpr float kTeleportCooldown = 5.0f;

// ---- trigger volumes ----
inline constexpr std::string_view kHeadColliderTag = "TemeColider";
inline constexpr std::string_view kRainName = "kisa";
inline constexpr std::string_view kSecretFound = " secret found";
inline constexpr std::string_view kMaybeTheyAreBlind = "MaybeTheyAreBlind";
inline constexpr std::string_view kSeekerHint = "Hide very close to the seekers spawn point.";

// Scene view ids of the map objects that talk over the network (the same on every machine; the
// network service object "ServerCore" has 1). Elevators take kElevatorViews + their number.
inline constexpr int kBarrelsView = 10;
inline constexpr int kGeysersView = 11;
inline constexpr int kElevatorViews = 20;

}  // namespace grell::WorldNames
