#pragma once
// A map of the catalogue and the list of the maps of this game.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

// Size class of a map. There is no member for 0, but 0 is what a size lookup gives for a scene
// without a map.
enum class mapSize : int { Small = 1, Medium = 2, Large = 3, ExtraLarge = 4 };

enum class mapEnvironment : int {
    Urban = 0,
    Rural = 1,
    Traditional = 2,
    Dungeon = 3,
    Fantasy = 4,
    Nature = 5,
    Snow = 6,
    Scifi = 7,
    Postapocalyptic = 8,
    Medieval = 9,
};

// The member's name as the map cards show it ("ExtraLarge"), or the number for a value with no member.
std::string MapSizeName(mapSize size);
std::string MapEnvironmentName(mapEnvironment environment);

class Map {
public:
    int id = 0;
    int price = 0;  // the catalogue's price; unlocking from the menu charges Constants::MAP_COST
    bool unlocked = false;
    std::string mapName;  // display name, menu card object name, start of the secret-spot message
    std::string texturePath;
    int secretSpots = 0;
    std::string pathToIconPlayAchivment;
    std::string pathToIconPlayAchivmentLocked;
    std::string pathToIconRevealedAchivment;
    std::string pathToIconRevealedAchivmentLocked;
    std::string pathToIconSecretAchivment;
    std::string pathToIconSecretAchivmentLocked;
    std::string pathToIconWinAchivment;
    std::string pathToIconWinAchivmentLocked;
    mapSize size = static_cast<mapSize>(0);
    mapEnvironment environment = mapEnvironment::Urban;
    std::string audioPath;

    Map() = default;
    // Stores every value; a constructed map is always unlocked (stored progress locks it afterwards).
    Map(int mapID, int mapPrice, std::string nameOfMap, std::string mapTexture, std::string iconPlay,
        std::string iconPlayLocked, std::string iconRevealed, std::string iconRevealedLocked, std::string iconSecret,
        std::string iconSecretLocked, std::string iconWin, std::string iconWinLocked, int tsecretSpots,
        std::string taudioPath, mapSize tmapSize, mapEnvironment tmapEnvironment);

    int ID() const { return id; }
    void SetID(int value) { id = value; }
    int Price() const { return price; }
    void SetPrice(int value) { price = value; }
    bool Unlocked() const { return unlocked; }
    void SetUnlocked(bool value) { unlocked = value; }
    const std::string& Name() const { return mapName; }
    void SetName(std::string value) { mapName = std::move(value); }
    const std::string& TexturePath() const { return texturePath; }
    void SetTexturePath(std::string value) { texturePath = std::move(value); }
    int SecretSpots() const { return secretSpots; }
    void SetSecretSpots(int value) { secretSpots = value; }
    const std::string& PathToIconPlayAchivment() const { return pathToIconPlayAchivment; }
    void SetPathToIconPlayAchivment(std::string value) { pathToIconPlayAchivment = std::move(value); }
    const std::string& PathToIconPlayAchivmentLocked() const { return pathToIconPlayAchivmentLocked; }
    void SetPathToIconPlayAchivmentLocked(std::string value) { pathToIconPlayAchivmentLocked = std::move(value); }
    const std::string& PathToIconRevealedAchivment() const { return pathToIconRevealedAchivment; }
    void SetPathToIconRevealedAchivment(std::string value) { pathToIconRevealedAchivment = std::move(value); }
    const std::string& PathToIconRevealedAchivmentLocked() const { return pathToIconRevealedAchivmentLocked; }
    void SetPathToIconRevealedAchivmentLocked(std::string value) {
        pathToIconRevealedAchivmentLocked = std::move(value);
    }
    const std::string& PathToIconSecretAchivment() const { return pathToIconSecretAchivment; }
    void SetPathToIconSecretAchivment(std::string value) { pathToIconSecretAchivment = std::move(value); }
    const std::string& PathToIconSecretAchivmentLocked() const { return pathToIconSecretAchivmentLocked; }
    void SetPathToIconSecretAchivmentLocked(std::string value) { pathToIconSecretAchivmentLocked = std::move(value); }
    const std::string& PathToIconWinAchivment() const { return pathToIconWinAchivment; }
    void SetPathToIconWinAchivment(std::string value) { pathToIconWinAchivment = std::move(value); }
    const std::string& PathToIconWinAchivmentLocked() const { return pathToIconWinAchivmentLocked; }
    void SetPathToIconWinAchivmentLocked(std::string value) { pathToIconWinAchivmentLocked = std::move(value); }
    mapSize Size() const { return size; }
    void SetSize(mapSize value) { size = value; }
    mapEnvironment Environment() const { return environment; }
    void SetEnvironment(mapEnvironment value) { environment = value; }
    const std::string& PathToAudio() const { return audioPath; }
    void SetPathToAudio(std::string value) { audioPath = std::move(value); }

    bool operator==(const Map&) const = default;
};

// The maps of this game in menu order: the match scene of the map at position n is scene n + 1.
class Maps {
public:
    std::vector<Map> mapsForGame;

    int ID() const { return id_; }
    void SetID(int value) { id_ = value; }
    std::vector<Map>& MapsForGame() { return mapsForGame; }
    const std::vector<Map>& MapsForGame() const { return mapsForGame; }
    void SetMapsForGame(std::vector<Map> value) { mapsForGame = std::move(value); }

    // The first map with that id takes the name and texture path of `newMapData`; nothing happens
    // when no map has that id.
    void FindAndReplace(int editedMapID, const Map& newMapData);

    bool operator==(const Maps&) const = default;

private:
    int id_ = 0;
};

// JSON forms: fields by name in declaration order, the enumerations as their numbers. Reading takes
// an object; missing or null members keep their default, a member of another type is an error (the
// other members are still read).
Json ToJson(const Map& map);
Json ToJson(const Maps& maps);
Status FromJson(const Json& json, Map& out);
Status FromJson(const Json& json, Maps& out);

}  // namespace grell
