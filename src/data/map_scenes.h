#pragma once
// The match scenes of this game's maps as scene data we make ourselves: ground (a box floor or a
// terrain mesh), boundary walls, buildings, rocks and trees, water volumes, and the named objects
// the match looks for: "SpawnPos" with children "red" and "blue" (each holding its spawn points 2 m
// above the ground), "SniperPos" with raised posts tagged "sniper", spots tagged "SecretPlace" (at
// least as many as the map's secret spots), the trigger volumes ("Water", "RespawnCollider" below
// the map) on layer 2, the map's default footstep surface, the HUD canvas "DF2Canvas_Game" and the
// match manager (tagged "manager"). Each map is sized by its size class
// (small about 60 m across, medium 120, large 200, extra large 300).
//
// `grell content` writes them to content/scenes/<Scene>.scene.json; a test keeps the committed
// files equal to what this makes.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

struct MapSceneInfo {
    int mapId;
    std::string_view sceneName;  // the scene file's name, as in content/scenes.json
};

// In menu order, as kMapsOfThisGame.
inline constexpr std::array<MapSceneInfo, 8> kMapScenes = {{
    {2, "Subway"},
    {5, "Mansion"},
    {1, "Western"},
    {4, "AbandonedTown"},
    {20, "Mars"},
    {27, "DinoWorldTwoRivers"},
    {54, "DinoWorldValley"},
    {57, "DinoLake"},
}};

// Width of a map of this size class in metres.
float MapWidth(int sizeClass);

Json MakeMapScene(const MapSceneInfo& map);
// The scene file's text: objects indented, lists of numbers on one line.
std::string SceneText(const Json& scene);
Status WriteMapScenes(const std::filesystem::path& scenesDir);

}  // namespace grell
