#pragma once
// The game's built-in catalogue: the game variant, every map and gun the content knows, the kinds of
// pick-up supplements and the panel-effect records. The content asset is made from it together with
// the choices of this game (which maps and guns it uses, its switches).
#include <string_view>
#include <vector>

#include "data/catalogue_records.h"
#include "data/gui_animation_helper.h"
#include "data/gun.h"
#include "data/map.h"

namespace grell {

struct BuiltInCatalogue {
    GameTypes gameType;
    std::vector<Map> allMapsEver;   // catalogue order, which is not quite id order (see the maps table)
    std::vector<GunClass> allGuns;  // id order; no gun is marked available in this game
    std::vector<CollectableSuplements> collectableSuplemetsList;
    std::vector<GUIAnimationHelper> guiAnimations;  // the three sweeping textures
    std::vector<GUIAnimationHelper> guiParticles;   // the seven chest particle effects
};

// Builds a fresh catalogue; every call gives the same content.
BuiltInCatalogue MakeBuiltInCatalogue();

// Resource of the picture behind the loading panels (the game variant's back background).
inline constexpr std::string_view kBackgroundBackResource = "pozadinskaSlikaNezamagljena";
// The game's own application identifier, recorded in the game variant.
inline constexpr std::string_view kGameBundleId = "org.grell.game";

}  // namespace grell
