// Fuzzes the player's stored gun and map progress ("GunData", "MapData"): the input, up to its
// first zero byte, is the stored gun document and the rest the map document, read into a small
// catalogue as at start-up. Whatever the store holds, loading must leave the player with guns of
// this game, keep the maps of this game in their order, and write back only a document it read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/data_container.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/storage/settings_store.h"

namespace grell {
namespace {

GunPtr Gun(int id, const std::string& name, int type, bool unlocked) {
    auto gun = std::make_shared<GunClass>(id, name, name, 10, unlocked, 0, type, 5, 20, 5, 20, 0.3f, 10, 0, "",
                                          "Weapons/" + name, "Guns/" + name, "Achivements/" + name,
                                          "Achivements/" + name + "Locked", "Audio/muzika/" + name, false, 20);
    for (int n = 1; n < 11; ++n) gun->AddGunLevel(n, 10 + n, 10 + n, 5 + n, 20 + 2 * n);
    gun->isAvailableInThisGame = id != 9;
    return gun;
}

Map MakeMap(int id, const std::string& name, bool unlocked) {
    Map map(id, 20, name, "Table/" + name, "", "", "", "", "", "", "", "", 2, "Audio/a", mapSize::Small,
            mapEnvironment::Nature);
    map.unlocked = unlocked;
    return map;
}

}  // namespace
}  // namespace grell

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace grell;
    Log::SetStderrLevel(LogType::Error, true);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string gunText(input.substr(0, split));
    const std::string mapText(split == std::string_view::npos ? std::string_view{} : input.substr(split + 1));

    Engine engine;
    auto content = std::make_shared<DataContainer>();
    content->allGuns = {Gun(1, "Knife", 10, true), Gun(2, "Glock", 1, true), Gun(3, "AK47", 3, false),
                        Gun(9, "Old", 3, true)};
    content->allMapsEver = {MakeMap(10, "Alpha", true), MakeMap(11, "Beta", true), MakeMap(12, "Gamma", true)};
    content->allMapsForGame.mapsForGame = {content->allMapsEver[0], content->allMapsEver[1]};
    content->SetAchivments();
    Helpers::SetDataCont(content);
    GunDefinition::Reset();

    Prefs::SetString(DataContainer::kGunDataKey, gunText);
    Prefs::SetString(DataContainer::kMapDataKey, mapText);
    const bool restored = content->LoadGunData();
    if (!restored && Prefs::GetString(DataContainer::kGunDataKey) != gunText) __builtin_trap();
    if (GunDefinition::AllActivateGuns().empty() && GunDefinition::allMyGuns.empty()) __builtin_trap();
    for (const GunPtr& gun : GunDefinition::allMyGuns) {
        if (!gun || gun->ID < 1 || gun->ID > 3) __builtin_trap();  // a gun of this game
        if (gun->GunLevel < 0 || gun->GunLevel >= static_cast<int>(gun->gunLevels.size())) __builtin_trap();
    }
    content->LoadMapData();
    const auto& maps = content->allMapsForGame.mapsForGame;
    if (maps.size() != 2 || maps[0].id != 10 || maps[1].id != 11) __builtin_trap();
    content->SaveGunDataToPlayerPrefs();
    content->SaveMapDataToPlayerPrefs("Alpha");

    Helpers::SetDataCont(nullptr);
    GunDefinition::Reset();
    return 0;
}
