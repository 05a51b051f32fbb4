#pragma once
// Makes the game's two content assets: "dataContainer" (the built-in catalogue plus the choices of
// this game: its maps in menu order, its guns and its switches) and "charactersData" (the built-in
// characters and creatures with their controllers). `grell content` writes them under
// content/resources/; content/README.md explains the choices.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/character.h"
#include "data/data_container.h"
#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

struct MapChoice {
    int id;
    bool unlocked;
};

// The maps of this game in menu order: the map at position n is played in scene n + 1.
inline constexpr std::array<MapChoice, 8> kMapsOfThisGame = {{
    {2, true},    // Subway: medium, urban
    {5, true},    // Mansion: small, urban
    {1, true},    // Western: medium, rural
    {4, false},   // Abandoned Town: large, urban
    {20, false},  // Mars: large, sci-fi
    {27, true},   // Dino World Two Rivers: extra large, dinosaurs
    {54, true},   // Dino World Valley: extra large, dinosaurs
    {57, false},  // Dino Lake: extra large, dinosaurs
}};

// The guns of this game, by id: every gun type, some of them locked until bought in the shop (the
// catalogue's own flags decide which).
inline constexpr std::array<int, 22> kGunsOfThisGame = {
    0,  1,  5,   // melee: Fist, Knife, Katana
    35, 2,  10,  // pistols: Colt 45; Glock and Desert Eagle locked
    13, 34,      // shotguns, both locked
    37, 38, 8,   // automatics: Thompson, Uzi; AK47 locked
    32, 14,      // snipers: SniperX; AWP locked
    36, 11,      // machine guns: MiniGun; Machine Gun locked
    7,  91, 97,  // thrown: Shuriken, TNT, Egg
    33, 15,      // beams: Tesla, Force Lightning
    82, 86,      // elemental swords: Fire, Ice
};

struct CreatureBite {
    std::string_view name;
    int baseAttack;  // health taken by one bite (a player starts with 100)
};

// What each creature's bite takes: the big dinosaurs most, the deer least.
inline constexpr std::array<CreatureBite, 6> kCreatureBites = {{
    {"Trex", 35},
    {"Raptor", 15},
    {"Triceratops", 25},
    {"Deer", 5},
    {"Guard", 20},
    {"Bear", 20},
}};

inline constexpr std::string_view kDataContainerAssetFile = "dataContainer.asset.json";
inline constexpr std::string_view kCharactersAssetFile = "charactersData.asset.json";

// The built-in catalogue with the choices of this game applied.
void MakeContentAsset(DataContainer& asset);
// The built-in characters and creatures, their weapons taken from `content`'s catalogue and each
// with its controllers.
void MakeCharactersAsset(const DataContainer& content, Characters& asset);

Json MakeContentAssetJson();
Json MakeCharactersAssetJson();
// The text of an asset file as committed.
std::string AssetText(const Json& asset);
// Writes both asset files into `resourcesDir`.
Status WriteContentAssets(const std::filesystem::path& resourcesDir);

// Writes one generated content file whole, making its folder when needed.
Status WriteContentFile(const std::filesystem::path& file, std::string_view text);

}  // namespace grell
