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

}  // namespace grell::WorldNames
