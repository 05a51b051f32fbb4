// The player's gun and map progress in the settings store ("GunData", "CheckedGunIds", "MapData").
#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "data/data_container.h"
#include "data/gun_definition.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/storage/settings_store.h"

namespace grell {
namespace {

// --- reading stored members through their text ------------------------------------------------------

std::optional<int> IntFromText(const Json& value) {
    if (value.is_number_integer()) return AsInt(value);
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    int number = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return number;
}

std::optional<bool> BoolFromText(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (!value.is_string()) return std::nullopt;
    std::string text = value.get<std::string>();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

std::string TextOf(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return WriteJson(value);
}

// Reads one member of a stored entry. The gun document gives the default only to a missing member;
// the map document also to a null or empty one. A value of the wrong form is logged and defaulted.
class EntryReader {
public:
    EntryReader(const Json& entry, std::string_view key, std::string_view position, bool emptyIsMissing)
        : entry_(entry), key_(key), position_(position), emptyIsMissing_(emptyIsMissing) {}

    // True when the member is there and read.
    bool Int(std::string_view member, int& out) {
        const Json* value = Present(member);
        if (!value) return false;
        if (auto number = IntFromText(*value)) {
            out = *number;
            return true;
        }
        Bad(member, "a whole number");
        return false;
    }
    void Bool(std::string_view member, bool& out) {
        const Json* value = Present(member);
        if (!value) return;
        if (auto flag = BoolFromText(*value)) {
            out = *flag;
        } else {
            Bad(member, "true or false");
        }
    }
    void Text(std::string_view member, std::string& out) {
        if (const Json* value = Find(entry_, member)) out = TextOf(*value);
    }

private:
    const Json* Present(std::string_view member) const {
        const Json* value = Find(entry_, member);
        if (!value) return nullptr;
        if (emptyIsMissing_ &&
            (value->is_null() || (value->is_string() && value->get_ref<const std::string&>().empty())))
            return nullptr;
        return value;
    }
    void Bad(std::string_view member, std::string_view expected) const {
        Log::Error("Stored \"" + std::string(key_) + "\" entry " + std::string(position_) + ": \"" +
                   std::string(member) + "\" is not " + std::string(expected) + "; the default is used.");
    }

    const Json& entry_;
    std::string_view key_;
    std::string_view position_;
    bool emptyIsMissing_;
};

// The stored document under `key`: none when the key is missing, or when the text is not a JSON
// object whose `member` (when present) is an object. A corrupt document is logged and left in the
// store as it is, to be replaced by the next save.
std::optional<Json> ReadStoredDocument(std::string_view key, std::string_view member) {
    if (!Prefs::HasKey(key)) return std::nullopt;
    auto corrupt = [&](const std::string& why) {
        Log::Error("The stored \"" + std::string(key) + "\" is unreadable (" + why +
                   "); it is not used and stays as it is until the next save.");
        return std::nullopt;
    };
    Result<Json> parsed = ParseJson(Prefs::GetString(key));
    if (!parsed) return corrupt(parsed.error());
    if (!parsed.value().is_object()) return corrupt("not a JSON object");
    const Json* entries = Find(parsed.value(), member);
    if (entries && !entries->is_object()) return corrupt("\"" + std::string(member) + "\" is not an object");
    return std::move(parsed).value();
}

// --- guns ------------------------------------------------------------------------------------------

struct StoredGun {
    int ID = 0;
    bool hasID = false;  // an entry without a readable "ID" names no gun
    std::string Name;
    std::string NameStatic;
    bool Unlocked = false;
    bool isAvailableInThisGame = false;
    int GunLevel = 0;
    int Experience = 0;
    bool BoostActive = false;
    std::string boostEndTime;
};

StoredGun ReadStoredGun(const Json& entry, const std::string& position) {
    EntryReader read(entry, DataContainer::kGunDataKey, position, false);
    StoredGun gun;
    gun.hasID = read.Int("ID", gun.ID);
    if (!gun.hasID)
        Log::Error("Stored \"" + std::string(DataContainer::kGunDataKey) + "\" entry " + position +
                   " has no readable \"ID\"; it is skipped.");
    read.Text("Name", gun.Name);
    read.Text("NameStatic", gun.NameStatic);
    read.Bool("Unlocked", gun.Unlocked);
    read.Bool("isAvailableInThisGame", gun.isAvailableInThisGame);
    read.Int("GunLevel", gun.GunLevel);
    read.Int("Experience", gun.Experience);
    read.Bool("BoostActive", gun.BoostActive);
    read.Text("boostEndTime", gun.boostEndTime);
    return gun;
}

// Calls `each(position, entry)` for every object entry of the document's `member`, in stored order.
template <typename Each>
void ForEachEntry(const Json& document, std::string_view key, std::string_view member, Each each) {
    const Json* entries = Find(document, member);
    if (!entries) return;
    for (const auto& [position, entry] : entries->items()) {
        if (!entry.is_object()) {
            Log::Error("Stored \"" + std::string(key) + "\" entry " + position + " is not an object; it is skipped.");
            continue;
        }
        each(position, entry);
    }
}

Json GunEntry(const GunClass& gun, Json boostEndTime) {
    return Json{{"ID", gun.ID},
                {"Name", gun.Name},
                {"NameStatic", gun.NameStatic},
                {"Unlocked", gun.Unlocked},
                {"isAvailableInThisGame", gun.isAvailableInThisGame},
                {"GunLevel", gun.GunLevel},
                {"Experience", gun.Experience},
                {"BoostActive", gun.BoostActive},
                {"boostEndTime", std::move(boostEndTime)}};
}

// {"guns": {"0": ..., "1": ...}}, or {} without guns.
template <typename MakeEntry>
Json PositionDocument(std::string_view member, std::size_t count, MakeEntry makeEntry) {
    Json document = Json::object();
    if (count == 0) return document;
    Json entries = Json::object();
    for (std::size_t k = 0; k < count; ++k) entries[std::to_string(k)] = makeEntry(k);
    document[std::string(member)] = std::move(entries);
    return document;
}

void ClampToTable(GunClass& gun, int& level) {
    const int rows = static_cast<int>(gun.gunLevels.size());
    if (rows == 0 || (level >= 0 && level < rows)) return;
    const int clamped = std::clamp(level, 0, rows - 1);
    Log::Error("Stored \"GunData\": gun " + std::to_string(gun.ID) + " is at level " + std::to_string(level) +
               ", outside its table of " + std::to_string(rows) + " levels; level " + std::to_string(clamped) +
               " is used.");
    level = clamped;
}

std::set<int> IdsOf(const std::vector<GunPtr>& guns) {
    std::set<int> ids;
    for (const GunPtr& gun : guns) {
        if (gun) ids.insert(gun->ID);
    }
    return ids;
}

}  // namespace

void DataContainer::SaveGunDataToPlayerPrefs() const {
    const auto& owned = GunDefinition::allMyGuns;
    Json document = PositionDocument("guns", owned.size(), [&](std::size_t k) {
        const GunClass& gun = *owned[k];
        return GunEntry(gun, gun.boostEndTime.empty() ? Json() : Json(gun.boostEndTime));
    });
    Prefs::SetString(kGunDataKey, WriteJson(document));
    Prefs::SetInt(kCheckedGunIdsKey, 0);
}

bool DataContainer::LoadGunData() {
    return LoadGunDataMerging(nullptr);
}

bool DataContainer::LoadGunData(const JsonPlayerWeaponsData& playerWeaponsData) {
    return LoadGunDataMerging(&playerWeaponsData);
}

// True when the stored gun document names at least one gun of the catalogue by a readable id.
bool DataContainer::HasUsableGunData() const {
    std::optional<Json> document = ReadStoredDocument(kGunDataKey, "guns");
    if (!document) return false;
    bool known = false;
    if (Find(*document, "guns")) {
        const std::set<int> available = IdsOf(allGunsAvailable);
        ForEachEntry(*document, kGunDataKey, "guns", [&](const std::string& position, const Json& entry) {
            StoredGun stored = ReadStoredGun(entry, position);
            if (stored.hasID && available.contains(stored.ID)) known = true;
        });
    }
    if (!known)
        Log::Warning("The stored \"" + std::string(kGunDataKey) +
                     "\" names no gun of this game; it is not used and stays as it is until the next save.");
    return known;
}

bool DataContainer::LoadGunDataMerging(const JsonPlayerWeaponsData* web) {
    if (!Prefs::HasKey(kGunDataKey)) return false;
    // A document that gives no gun counts as missing: nothing is rewritten and the owned guns are
    // made as for a new player.
    if (!HasUsableGunData()) return false;
    if (!Prefs::HasKey(kCheckedGunIdsKey)) CompareGunIdWithDataContainer();
    std::optional<Json> document = ReadStoredDocument(kGunDataKey, "guns");
    if (!document || !Find(*document, "guns")) return false;

    const bool mergeWeb = web && Prefs::HasKey(kPlayerIdKey);
    std::vector<GunPtr> result;
    std::set<int> seen;
    ForEachEntry(*document, kGunDataKey, "guns", [&](const std::string& position, const Json& entry) {
        StoredGun stored = ReadStoredGun(entry, position);
        if (!stored.hasID) return;
        GunPtr catalogueGun = GetGunDataForIDPlayerPrefs(stored.ID);
        if (!catalogueGun) {
            Log::Error("Stored \"" + std::string(kGunDataKey) + "\" entry " + position + ": gun " +
                       std::to_string(stored.ID) + " is not in the catalogue; it is left out.");
            return;
        }
        if (!seen.insert(stored.ID).second) {
            Log::Warning("Stored \"GunData\": gun " + std::to_string(stored.ID) +
                         " is stored more than once; the first entry is kept.");
            return;
        }
        auto gun = std::make_shared<GunClass>(GunClass::CopyFrom(*catalogueGun));
        int level = stored.GunLevel;
        gun->Experience = stored.Experience;
        gun->Unlocked = stored.Unlocked;
        gun->isAvailableInThisGame = stored.isAvailableInThisGame;
        gun->BoostActive = stored.BoostActive;
        gun->boostEndTime = stored.boostEndTime;
        if (mergeWeb) {
            auto record = std::find_if(web->weapons.begin(), web->weapons.end(),
                                       [&](const JsonWeapon& w) { return w.id_weapon == gun->ID; });
            if (record != web->weapons.end()) {
                level = std::max(level, record->gun_level);
                gun->Experience = std::max(gun->Experience, record->experience);
                gun->BoostActive = record->boost_active;
                gun->boostEndTime = record->boost_end_time;
                gun->Unlocked = record->unlocked;
            }
        }
        ClampToTable(*gun, level);
        gun->GunLevel = level;
        gun->SetGunLevel(level);
        result.push_back(std::move(gun));
    });

    // The owned guns follow the guns of this game: compared as sets of ids, so a list as long as the
    // available one but with other guns is reconciled too.
    const std::set<int> available = IdsOf(allGunsAvailable);
    if (IdsOf(result) != available) {
        const std::set<int> owned = IdsOf(result);
        for (const GunPtr& gun : allGunsAvailable) {
            if (gun && !owned.contains(gun->ID)) result.push_back(std::make_shared<GunClass>(GunClass::CopyFrom(*gun)));
        }
        std::erase_if(result, [&](const GunPtr& gun) { return !available.contains(gun->ID); });
    }
    if (result.empty()) return false;
    GunDefinition::SetGunsFromPrefs(std::move(result));
    // The document goes back as read; a store that already holds that very text is not written,
    // which spares every start of the game a write.
    const std::string text = WriteJson(*document);
    if (Prefs::GetString(kGunDataKey) != text) Prefs::SetString(kGunDataKey, text);
    return true;
}

std::optional<std::vector<GunPtr>> DataContainer::GetGunsListFromPlayerPreffs() const {
    std::optional<Json> document = ReadStoredDocument(kGunDataKey, "guns");
    if (!document || !Find(*document, "guns")) return std::nullopt;
    std::vector<GunPtr> guns;
    ForEachEntry(*document, kGunDataKey, "guns", [&](const std::string& position, const Json& entry) {
        StoredGun stored = ReadStoredGun(entry, position);
        if (!stored.hasID) return;
        auto gun = std::make_shared<GunClass>();
        gun->ID = stored.ID;
        gun->Name = stored.Name;
        gun->NameStatic = stored.NameStatic;
        gun->Unlocked = stored.Unlocked;
        gun->isAvailableInThisGame = stored.isAvailableInThisGame;
        gun->GunLevel = stored.GunLevel;
        gun->Experience = stored.Experience;
        gun->BoostActive = stored.BoostActive;
        gun->boostEndTime = stored.boostEndTime;
        guns.push_back(std::move(gun));
    });
    return guns;
}

void DataContainer::CompareGunIdWithDataContainer() const {
    std::optional<std::vector<GunPtr>> stored = GetGunsListFromPlayerPreffs();
    if (!stored) return;
    // The id renumbering applies only to guns stored by other builds of the game, none of which
    // share this game's application id: the step is the rewrite alone, and "CheckedGunIds" is left
    // for the next full save to write.
    const std::vector<GunPtr>& guns = *stored;
    Json document = PositionDocument("guns", guns.size(),
                                     [&](std::size_t k) { return GunEntry(*guns[k], Json(guns[k]->boostEndTime)); });
    Prefs::SetString(kGunDataKey, WriteJson(document));
}

// --- maps ------------------------------------------------------------------------------------------

void DataContainer::SaveMapDataToPlayerPrefs(std::string_view mapNameUnlocked) const {
    const auto& maps = allMapsForGame.mapsForGame;
    Json document = PositionDocument("maps", maps.size(), [&](std::size_t k) {
        const Map& map = maps[k];
        return Json{{"MapName", map.mapName},
                    {"MapID", map.id},
                    {"Unlocked", map.unlocked},
                    {"ChangedToUnlocked", map.mapName == mapNameUnlocked}};
    });
    Prefs::SetString(kMapDataKey, WriteJson(document));
}

void DataContainer::LoadMapData() {
    std::optional<Json> document = ReadStoredDocument(kMapDataKey, "maps");
    if (!document) return;

    std::vector<int> collected;
    std::vector<int> newlyUnlocked;
    ForEachEntry(*document, kMapDataKey, "maps", [&](const std::string& position, const Json& entry) {
        EntryReader read(entry, kMapDataKey, position, true);
        std::string name;
        int id = -1;
        bool unlocked = false;
        bool changedToUnlocked = false;
        read.Text("MapName", name);
        read.Int("MapID", id);
        read.Bool("Unlocked", unlocked);
        read.Bool("ChangedToUnlocked", changedToUnlocked);
        if (name.empty()) return;
        // The catalogue keeps its own map names: a stored name only finds a map stored without id.
        Map* map = GetMapFromName(id);
        if (!map) map = GetMapFromName(name);
        if (!map) {
            Log::Info("map is NULL");
            return;
        }
        map->unlocked = unlocked;
        if (std::find(collected.begin(), collected.end(), map->id) != collected.end()) return;
        collected.push_back(map->id);
        if (changedToUnlocked) newlyUnlocked.push_back(map->id);
    });

    // The content decides which maps this game has and in which order (a map's position gives its
    // scene number); the store gives their unlock flags. A stored map the content no longer lists
    // changes only its catalogue record.
    for (Map& map : allMapsForGame.mapsForGame) {
        if (std::find(collected.begin(), collected.end(), map.id) == collected.end()) continue;
        if (const Map* record = GetMapFromName(map.id)) map.unlocked = record->unlocked;
    }

    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    for (std::string_view containerName : {"TablesG", "Tables"}) {
        GameObject* container = engine->scene().Find(containerName);
        if (!container) continue;
        for (int id : newlyUnlocked) {
            const Map* map = GetMapFromName(id);
            if (!map || !map->unlocked) continue;
            Transform* card = container->transform().Find(map->mapName);
            Transform* panel = card ? card->Find("pnlLocked") : nullptr;
            if (!panel) continue;
            const Vector3 position = panel->position();
            panel->SetPosition(Vector3(position.x, position.y, 0.0f));
            panel->gameObject().SetActive(false);
        }
    }
}

}  // namespace grell
