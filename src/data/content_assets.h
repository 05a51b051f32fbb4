#pragma once
// Loading the two content assets from resources: "dataContainer" (the maps, guns and switches of
// this game) and "charactersData" (characters and creatures). Each is read once per resources
// service and then shared by every loader.
#include <memory>
#include <string_view>

#include "data/character.h"
#include "data/data_container.h"

namespace grell {

class Resources;

inline constexpr std::string_view kDataContainerAssetName = "dataContainer";

// The parsed content asset; none when the resource is missing or is not a JSON object. Members of
// the wrong kind are logged and keep their defaults.
std::shared_ptr<DataContainer> LoadDataContainerAsset(Resources& resources);
// The character asset by either of its names; none when it is missing or is not a JSON object.
std::shared_ptr<Characters> LoadCharactersAsset(Resources& resources, std::string_view name = Characters::kAssetName);
// The same on the engine in use; none without an engine.
std::shared_ptr<Characters> LoadCharactersAsset(std::string_view name = Characters::kAssetName);

// Starts reading both content assets on threads of their own (Resources::Prefetch), so that the
// game's start finds them parsed (the content asset from its binary copy, which `grell content`
// writes beside it); call it right after making the engine.
void PrefetchContentAssets(Resources& resources);

// The game's start with the menu scene open: loads the character asset (a missing one is logged)
// and restores the stored map and gun progress into the content asset and the owned-gun list.
void RestoreProgressAtStartUp();

}  // namespace grell
