/*
 * Gives map enumerations their display names, builds and edits maps, and converts them to and from
 * JSON. One member list drives both writing and reading of a map, so the two directions use the
 * same keys. The map collection is handled by hand around it: its list reader calls the single-map
 * reader for each element and passes errors up to the collection's status.
 */
#include "data/map.h"

#include <array>
#include <string_view>

#include "data/json_fields.h"

namespace grell {

namespace {

// `first` is the number of the first name. With first 1, value 3 gives index 2, "Large", while
// value 0 gives index -1 and comes back as "0".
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
    // Positions must match the enumerator numbers, since the value itself is the index: 9 gives
    // "Medieval", 10 gives "10".
    static constexpr std::array<std::string_view, 10> kNames = {"Urban",           "Rural",   "Traditional", "Dungeon",
                                                                "Fantasy",         "Nature",  "Snow",        "Scifi",
                                                                "Postapocalyptic", "Medieval"};
    return NameOrNumber(kNames, 0, static_cast<int>(environment));
}

// The icon paths are adjacent strings, so swapped arguments still compile; each open icon is
// followed by its locked twin.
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
        // The id inside the new data is ignored, and the stored map keeps its price, unlocked flag
        // and icons.
        map.mapName = newMapData.mapName;
        map.texturePath = newMapData.texturePath;
        return;
    }
}

// --- JSON ------------------------------------------------------------------------------------------

namespace {

// Generic over both arguments, so it accepts the writer with a const map and the reader with a
// mutable one. The keys are the stored format: after renaming one, older data would silently leave
// that member at its default.
constexpr auto kMapFields = [](auto& io, auto& m) {
    io.Int("id", m.id);
    io.Int("price", m.price);
    io.Bool("unlocked", m.unlocked);
    io.Text("mapName", m.mapName);
    io.Text("texturePath", m.texturePath);
    io.Int("secretSpots", m.secretSpots);
    io.Text("pathToIconPlayAchivment", m.pathToIconPlayAchivment);
    io.Text("pathToIconPlayAchivmentLocked", m.pathToIconPlayAchivmentLocked);
    io.Text("pathToIconRevealedAchivment", m.pathToIconRevealedAchivment);
    io.Text("pathToIconRevealedAchivmentLocked", m.pathToIconRevealedAchivmentLocked);
    io.Text("pathToIconSecretAchivment", m.pathToIconSecretAchivment);
    io.Text("pathToIconSecretAchivmentLocked", m.pathToIconSecretAchivmentLocked);
    io.Text("pathToIconWinAchivment", m.pathToIconWinAchivment);
    io.Text("pathToIconWinAchivmentLocked", m.pathToIconWinAchivmentLocked);
    // Numbers are cast without a range check, so a stored size of 12 is kept and later shown as
    // "12".
    io.Enum("size", m.size);
    io.Enum("environment", m.environment);
    io.Text("audioPath", m.audioPath);
};

}  // namespace

Json ToJson(const Map& m) {
    return WriteFields(m, kMapFields);
}

// On an error the map still holds every member that could be read.
Status FromJson(const Json& json, Map& m) {
    return ReadFields(json, "Map", m, kMapFields);
}

Json ToJson(const Maps& maps) {
    Json list = Json::array();
    for (const Map& map : maps.mapsForGame) list.push_back(ToJson(map));
    return Json{{"id", maps.ID()}, {"mapsForGame", std::move(list)}};
}

Status FromJson(const Json& json, Maps& maps) {
    JsonFieldReader r(json, "Maps");
    // Seeded with the current id, so a missing or unusable member writes the same value back.
    int id = maps.ID();
    r.Int("id", id);
    maps.SetID(id);
    // An array replaces the whole list; without one the old maps stay. A map with a bad member
    // remains in the list, although the status reports the error.
    r.List("mapsForGame", maps.mapsForGame);
    return r.status();
}

}  // namespace grell
