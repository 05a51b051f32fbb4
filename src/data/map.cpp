#include "data/map.h"

#include <array>
#include <string_view>

#include "data/json_fields.h"

namespace grell {

namespace {

template <std::size_t N>
std::string NameOrNumber(const std::array<std::string_view, N>& names, int first, int value) {
    const int index = value - first;
    if (index >= 0 && index < static_cast<int>(N)) return std::string(names[index]);
    return std::to_string(value);
}

}  // namespace

std::string MapSizeName(mapSize size) {
    static constexpr std::array<std::string_view, 4> kNames = {"Small", "Medium", "Large", "ExtraLarge"};
    return NameOrNumber(kNames, 1, static_cast<int>(size));
}

std::string MapEnvironmentName(mapEnvironment environment) {
    static constexpr std::array<std::string_view, 10> kNames = {"Urban",           "Rural",   "Traditional", "Dungeon",
                                                                "Fantasy",         "Nature",  "Snow",        "Scifi",
                                                                "Postapocalyptic", "Medieval"};
    return NameOrNumber(kNames, 0, static_cast<int>(environment));
}

Map::Map(int mapID, int mapPrice, std::string nameOfMap, std::string mapTexture, std::string iconPlay,
         std::string iconPlayLocked, std::string iconRevealed, std::string iconRevealedLocked, std::string iconSecret,
         std::string iconSecretLocked, std::string iconWin, std::string iconWinLocked, int tsecretSpots,
         std::string taudioPath, mapSize tmapSize, mapEnvironment tmapEnvironment)
    : id(mapID),
      price(mapPrice),
      unlocked(true),
      mapName(std::move(nameOfMap)),
      texturePath(std::move(mapTexture)),
      secretSpots(tsecretSpots),
      pathToIconPlayAchivment(std::move(iconPlay)),
      pathToIconPlayAchivmentLocked(std::move(iconPlayLocked)),
      pathToIconRevealedAchivment(std::move(iconRevealed)),
      pathToIconRevealedAchivmentLocked(std::move(iconRevealedLocked)),
      pathToIconSecretAchivment(std::move(iconSecret)),
      pathToIconSecretAchivmentLocked(std::move(iconSecretLocked)),
      pathToIconWinAchivment(std::move(iconWin)),
      pathToIconWinAchivmentLocked(std::move(iconWinLocked)),
      size(tmapSize),
      environment(tmapEnvironment),
      audioPath(std::move(taudioPath)) {}

void Maps::FindAndReplace(int editedMapID, const Map& newMapData) {
    for (Map& map : mapsForGame) {
        if (map.id != editedMapID) continue;
        map.mapName = newMapData.mapName;
        map.texturePath = newMapData.texturePath;
        return;
    }
}

// --- JSON ------------------------------------------------------------------------------------------

Json ToJson(const Map& m) {
    return Json{{"id", m.id},
                {"price", m.price},
                {"unlocked", m.unlocked},
                {"mapName", m.mapName},
                {"texturePath", m.texturePath},
                {"secretSpots", m.secretSpots},
                {"pathToIconPlayAchivment", m.pathToIconPlayAchivment},
                {"pathToIconPlayAchivmentLocked", m.pathToIconPlayAchivmentLocked},
                {"pathToIconRevealedAchivment", m.pathToIconRevealedAchivment},
                {"pathToIconRevealedAchivmentLocked", m.pathToIconRevealedAchivmentLocked},
                {"pathToIconSecretAchivment", m.pathToIconSecretAchivment},
                {"pathToIconSecretAchivmentLocked", m.pathToIconSecretAchivmentLocked},
                {"pathToIconWinAchivment", m.pathToIconWinAchivment},
                {"pathToIconWinAchivmentLocked", m.pathToIconWinAchivmentLocked},
                {"size", static_cast<int>(m.size)},
                {"environment", static_cast<int>(m.environment)},
                {"audioPath", m.audioPath}};
}

Status FromJson(const Json& json, Map& m) {
    JsonFieldReader r(json, "Map");
    r.Int("id", m.id);
    r.Int("price", m.price);
    r.Bool("unlocked", m.unlocked);
    r.Text("mapName", m.mapName);
    r.Text("texturePath", m.texturePath);
    r.Int("secretSpots", m.secretSpots);
    r.Text("pathToIconPlayAchivment", m.pathToIconPlayAchivment);
    r.Text("pathToIconPlayAchivmentLocked", m.pathToIconPlayAchivmentLocked);
    r.Text("pathToIconRevealedAchivment", m.pathToIconRevealedAchivment);
    r.Text("pathToIconRevealedAchivmentLocked", m.pathToIconRevealedAchivmentLocked);
    r.Text("pathToIconSecretAchivment", m.pathToIconSecretAchivment);
    r.Text("pathToIconSecretAchivmentLocked", m.pathToIconSecretAchivmentLocked);
    r.Text("pathToIconWinAchivment", m.pathToIconWinAchivment);
    r.Text("pathToIconWinAchivmentLocked", m.pathToIconWinAchivmentLocked);
    int size = static_cast<int>(m.size);
    r.Int("size", size);
    m.size = static_cast<mapSize>(size);
    int environment = static_cast<int>(m.environment);
    r.Int("environment", environment);
    m.environment = static_cast<mapEnvironment>(environment);
    r.Text("audioPath", m.audioPath);
    return r.status();
}

Json ToJson(const Maps& maps) {
    Json list = Json::array();
    for (const Map& map : maps.mapsForGame) list.push_back(ToJson(map));
    return Json{{"id", maps.ID()}, {"mapsForGame", std::move(list)}};
}

Status FromJson(const Json& json, Maps& maps) {
    JsonFieldReader r(json, "Maps");
    int id = maps.ID();
    r.Int("id", id);
    maps.SetID(id);
    r.List("mapsForGame", maps.mapsForGame, [](const Json& element, Map& map) { return FromJson(element, map); });
    return r.status();
}

}  // namespace grell
