#pragma once
// The content of the survival monsters as data: the monster template (tagged "Enemy": agent,
// collider, legacy clips with the "Attack" clip's events, audio, weapon holder with the ranged and
// melee poses, muzzle flash, skinned body "zombi001", `EnemyAI` and `EnemyHp`), its clip set and
// the health-bar quad. `grell content` writes them under content/resources/Monsters/; a test keeps
// the committed files equal to what this makes. The match scenes' spawner, spawn spots and the
// pools "Monsters" and "ProgressBars" are added by the map scenes (map_scenes.cpp). The same files
// hold the rain that follows a character ("Effects/Rain") and the hunter HUD's trophy parts
// (match/trophy_content.h); the world objects of the maps are map_objects.h.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

inline constexpr std::string_view kMonsterClipSet = "Monsters/ZombieClips";
inline constexpr std::string_view kRainTemplate = "Effects/Rain";
inline constexpr float kMonsterAttackClip = 1.0f;
inline constexpr float kMonsterDeathClip = 1.5f;
// Monsters a match's pool holds at most.
inline constexpr int kMonstersInPool = 5;

std::vector<std::pair<std::string, Json>> MakeWorldContent();
Status WriteWorldContent(const std::filesystem::path& resourcesDir);
// The scene objects of the survival monsters: the pools and the spawner with its spots at the
// given points (each a trigger volume on layer 2).
Json MonsterPoolsObject();
Json EnemyGeneratorObject(const std::vector<std::array<float, 3>>& spots);

}  // namespace grell
