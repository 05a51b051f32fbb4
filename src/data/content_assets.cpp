/*
 * Reads the two content resources into shared records and, when the game starts, brings stored
 * progress into them. Both loaders give the Resources service a callback built on the same
 * template, which checks the JSON's shape and fills a new record. Prefetching names the same two
 * assets, so it only saves time when it comes before the loads.
 */
#include "data/content_assets.h"

#include "data/gun_definition.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"

namespace grell {
namespace {

template <typename Asset>
std::shared_ptr<Asset> ReadAsset(const Json& json, std::string_view name) {
    if (!json.is_object()) {
        Log::Error("The content asset \"" + std::string(name) + "\" is not a JSON object.");
        return nullptr;
    }
    auto asset = std::make_shared<Asset>();
    if (Status read = FromJson(json, *asset); !read) {
        Log::Error("The content asset \"" + std::string(name) + "\" has a bad member: " + read.error());
    }
    // Returned even after a bad member was logged, so one wrong value does not cost the game the
    // whole asset.
    return asset;
}

}  // namespace

std::shared_ptr<DataContainer> LoadDataContainerAsset(Resources& resources) {
    return resources.LoadRecord<DataContainer>(kDataContainerAssetName, [](const Json& json) {
        return ReadAsset<DataContainer>(json, kDataContainerAssetName);
    });
}

std::shared_ptr<Characters> LoadCharactersAsset(Resources& resources, std::string_view name) {
    return resources.LoadRecord<Characters>(name,
                                            [name](const Json& json) { return ReadAsset<Characters>(json, name); });
}

std::shared_ptr<Characters> LoadCharactersAsset(std::string_view name) {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? LoadCharactersAsset(engine->resources(), name) : nullptr;
}

void PrefetchContentAssets(Resources& resources) {
    // Only this asset asks for a binary copy: WriteContentAssets makes one for it and none for the
    // characters.
    resources.Prefetch(kDataContainerAssetName, BinaryCopy::Expected);
    resources.Prefetch(Characters::kAssetName);
}

void RestoreProgressAtStartUp() {
    // The returned pointer is dropped, and a missing asset does not stop the map and gun steps
    // below.
    if (!LoadCharactersAsset()) Log::Error("The character asset \"charactersData\" is missing.");
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    if (!content) return;
    content->LoadMapData();
    GunDefinition::AllActivateGuns();
}

}  // namespace grell
