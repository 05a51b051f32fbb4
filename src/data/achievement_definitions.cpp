/*
 * Builds the achievement definitions from the game's content, converts them to and from JSON, and
 * checks a set against that content. Records are grouped by type and then keyed by the ID of the
 * map, gun, character or supplement they belong to, with fixed IDs for the general ones. The
 * builder passes most step lists through FromZero, so that they meet the step rules the checker
 * applies. Loading tests only the form of the data and that no ID repeats within a type; whether
 * the set fits the content is left to CheckAchievementDefinitions.
 */
#include "data/achievement_definitions.h"

#include <fmt/format.h>

#include <algorithm>

namespace grell {

namespace {

// Keeps a step only if it is larger than the last one kept, starting from 0: 5, 5, 3, 10 becomes
// 0, 5, 10. Zero, negative, repeated and falling values drop out. If nothing is left, 1 is added,
// so the result has at least two steps.
std::vector<int> FromZero(const std::vector<int>& steps) {
    std::vector<int> out{0};
    for (int s : steps)
        if (s > out.back()) out.push_back(s);
    if (out.size() < 2) out.push_back(1);
    return out;
}

// Leaves the progress members at their defaults, since a definition describes a goal and not how
// far a player has come.
Achievement Stepped(int id, AchievementType type, std::string name, std::string description, int points,
                    std::string picture, std::vector<int> steps, bool uniques = false) {
    Achievement a;
    a.ID = id;
    a.Name = std::move(name);
    a.Description = std::move(description);
    a.Type = type;
    a.BasePoints = points;
    a.PictureComplete = picture;
    // The name is copied above, not moved, because it is needed again here: "Achievements/X" gives
    // "Achievements/X_locked".
    a.PictureIncomplete = picture + "_locked";
    a.HasSteps = true;
    a.StepList = std::move(steps);
    a.hasUniques = uniques;
    return a;
}

// Without a picture of its own, a record falls back to one shared by its whole type, named after
// that type.
std::string Picture(std::string_view path, AchievementType type) {
    return path.empty() ? fmt::format("Achievements/{}", AchievementTypeName(type)) : std::string(path);
}

}  // namespace

// The "_step_" in the descriptions stays in the text as a placeholder. Records are assigned by
// key, so of two maps or guns with the same ID the later one replaces the earlier. Types without
// content get no category, apart from KillsPlayers and Others.
AchievementMap MakeAchievementDefinitions(const DataContainer& content, const Characters& characters) {
    using T = AchievementType;
    AchievementMap out;
    const auto& maps = content.allMapsForGame.MapsForGame();
    for (const Map& map : maps)
        out[T::MapPlay][map.ID()] =
            Stepped(map.ID(), T::MapPlay, "Regular of " + map.mapName, "Play _step_ matches on " + map.mapName, 5,
                    Picture(map.pathToIconPlayAchivment, T::MapPlay), FromZero(content.tgamePlayedSteps));
    for (const Map& map : maps)
        out[T::MapWin][map.ID()] =
            Stepped(map.ID(), T::MapWin, "Master of " + map.mapName, "Win _step_ matches on " + map.mapName, 10,
                    Picture(map.pathToIconWinAchivment, T::MapWin), FromZero(content.tgameWinSteps));
    for (const GunPtr& gun : content.allGunsAvailable)
        if (gun)
            out[T::WeaponKill][gun->ID] =
                Stepped(gun->ID, T::WeaponKill, gun->Name + " hunter", "Make _step_ kills with the " + gun->Name, 2,
                        Picture(gun->PathToIcon, T::WeaponKill), FromZero(content.tweaponSteps));
    for (const GunPtr& gun : content.allGunsAvailable)
        if (gun)
            out[T::WeaponUpgrade][gun->ID] = Stepped(
                gun->ID, T::WeaponUpgrade, gun->Name + " expert", "Upgrade the " + gun->Name + " to level _step_", 5,
                Picture(gun->PathToIcon, T::WeaponUpgrade), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    for (const Map& map : maps) {
        // A map with 3 secret spots gets the steps 0, 1, 2, 3. One with none, or a negative count,
        // is treated as having one and gets 0, 1, so the list keeps its two steps. The final true
        // marks the record as counting distinct spots.
        std::vector<int> spots{0};
        for (int s = 1; s <= std::max(1, map.secretSpots); ++s) spots.push_back(s);
        out[T::Secret][map.ID()] =
            Stepped(map.ID(), T::Secret, "Secrets of " + map.mapName, "Find _step_ secret spots on " + map.mapName, 10,
                    Picture(map.pathToIconSecretAchivment, T::Secret), spots, true);
    }
    // Taking the reference creates the category even when there are no characters, and the
    // fallback record below is written through it.
    auto& players = out[T::KillsPlayers];
    for (const CharacterPtr& character : characters.allCharacters)
        if (character)
            players[character->id] = Stepped(character->id, T::KillsPlayers, character->characterName + " down",
                                             "Defeat _step_ players playing " + character->characterName, 3,
                                             Picture({}, T::KillsPlayers), FromZero(content.tkillPlayedSteps));
    // The profile shows the players killed from id 4.
    if (!players.contains(4))
        players[4] = Stepped(4, T::KillsPlayers, "Player hunter", "Defeat _step_ players", 3,
                             Picture({}, T::KillsPlayers), FromZero(content.tkillPlayedSteps));
    for (const CharacterPtr& creature : characters.allMonsters)
        if (creature)
            out[T::KillsMonsters][creature->id] =
                Stepped(creature->id, T::KillsMonsters, creature->characterName + " hunter",
                        "Hunt down _step_ " + creature->characterName, 3, Picture({}, T::KillsMonsters),
                        FromZero(content.tkillPlayedSteps));
    for (const CollectableSuplements& kind : content.collectableSuplemetsList)
        out[T::Supplements][kind.id] =
            Stepped(kind.id, T::Supplements, kind.name + " collector", "Pick up _step_ " + kind.name, 2,
                    Picture(kind.iconPathUnlocked, T::Supplements), FromZero(content.tbulletsSteps));
    out[T::Others][1] = Stepped(1, T::Others, "Sharpshooter", "Make _step_ kills from afar", 5, Picture({}, T::Others),
                                FromZero(content.tkillPlayedSteps));
    out[T::Others][2] = Stepped(2, T::Others, "Veteran", "Play for _step_ minutes", 5, Picture({}, T::Others),
                                FromZero(content.tplayedMinutesSteps));
    return out;
}

namespace {
// The member names must stay the same as those RecordFromJson reads, as it requires each of them.
Json RecordJson(const Achievement& a) {
    Json j = Json::object();
    j["ID"] = a.ID;
    j["Name"] = a.Name;
    j["Description"] = a.Description;
    j["Type"] = static_cast<int>(a.Type);
    j["BasePoints"] = a.BasePoints;
    j["Completed"] = a.Completed;
    j["PictureComplete"] = a.PictureComplete;
    j["PictureIncomplete"] = a.PictureIncomplete;
    j["HasSteps"] = a.HasSteps;
    j["CurrentStep"] = a.CurrentStep;
    j["PreviousStep"] = a.PreviousStep;
    // Null stands for a list that is not set, which keeps it apart from an empty one when the
    // record is read back.
    j["StepList"] = a.StepList ? Json(*a.StepList) : Json(nullptr);
    j["TrackingValue"] = a.TrackingValue;
    j["hasUniques"] = a.hasUniques;
    j["uniqueIDsCollected"] = a.uniqueIDsCollected ? Json(*a.uniqueIDsCollected) : Json(nullptr);
    return j;
}

// A missing member or one of an unfit type, such as text for a number, throws and is turned into
// false here. The record may be partly filled by then, so it must not be used after a failure.
bool RecordFromJson(const Json& j, Achievement& a) {
    if (!j.is_object()) return false;
    try {
        a.ID = j.at("ID").get<int>();
        a.Name = j.at("Name").get<std::string>();
        a.Description = j.at("Description").get<std::string>();
        // The number is cast without a range test, so an unknown type value passes through as it
        // is.
        a.Type = static_cast<AchievementType>(j.at("Type").get<int>());
        a.BasePoints = j.at("BasePoints").get<int>();
        a.Completed = j.at("Completed").get<bool>();
        a.PictureComplete = j.at("PictureComplete").get<std::string>();
        a.PictureIncomplete = j.at("PictureIncomplete").get<std::string>();
        a.HasSteps = j.at("HasSteps").get<bool>();
        a.CurrentStep = j.at("CurrentStep").get<int>();
        a.PreviousStep = j.at("PreviousStep").get<int>();
        if (j.at("StepList").is_null())
            a.StepList.reset();
        else
            a.StepList = j.at("StepList").get<std::vector<int>>();
        a.TrackingValue = j.at("TrackingValue").get<int>();
        a.hasUniques = j.at("hasUniques").get<bool>();
        if (j.at("uniqueIDsCollected").is_null())
            a.uniqueIDsCollected.reset();
        else
            a.uniqueIDsCollected = j.at("uniqueIDsCollected").get<std::vector<int>>();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

// Writes an array of categories, not an object keyed by type. The inner map's keys are not
// written; the loader takes them from each record's ID, so key and ID must agree for a set to
// survive the round trip.
Json AchievementMapToJson(const AchievementMap& map) {
    Json out = Json::array();
    for (const auto& [type, records] : map) {
        Json list = Json::array();
        for (const auto& [id, a] : records) list.push_back(RecordJson(a));
        out.push_back(Json{{"type", static_cast<int>(type)}, {"achievements", std::move(list)}});
    }
    return out;
}

Status AchievementMapFromJson(const Json& json, AchievementMap& out) {
    // The old content is dropped before anything is tested. After an error the map is empty or
    // holds what was read up to that point, so callers must look at the status first.
    out.clear();
    if (!json.is_array()) return Error{"the achievement definitions are not a list"};
    for (const Json& category : json) {
        // The order matters: each member is known to exist before its kind is tested, and a
        // category that fails never reaches the reads below.
        if (!category.is_object() || !category.contains("type") || !category["type"].is_number_integer() ||
            !category.contains("achievements") || !category["achievements"].is_array())
            return Error{"an achievement category needs \"type\" and \"achievements\""};
        // Two categories with the same type share one set of records, so an ID repeated across
        // them is also caught as a duplicate.
        auto& records = out[static_cast<AchievementType>(category["type"].get<int>())];
        for (const Json& record : category["achievements"]) {
            Achievement a;
            if (!RecordFromJson(record, a)) return Error{"an achievement record has a missing or wrong member"};
            if (records.contains(a.ID)) return Error{fmt::format("achievement id {} appears twice", a.ID)};
            records[a.ID] = std::move(a);
        }
    }
    return {};
}

// Gathers all faults instead of stopping at the first; an empty result means the set passed. The
// first half looks for records the content requires, the second examines each record present,
// including ones the content does not ask for.
std::vector<std::string> CheckAchievementDefinitions(const AchievementMap& map, const DataContainer& content,
                                                     const Characters& characters) {
    using T = AchievementType;
    std::vector<std::string> faults;
    // A missing category and a missing ID inside it are reported alike, and find avoids creating
    // the category while looking.
    auto need = [&](T type, int id) {
        auto category = map.find(type);
        if (category == map.end() || !category->second.contains(id))
            faults.push_back(fmt::format("no {} achievement with id {}", AchievementTypeName(type), id));
    };
    for (const Map& m : content.allMapsForGame.MapsForGame())
        for (T type : {T::MapPlay, T::MapWin, T::Secret}) need(type, m.ID());
    for (const GunPtr& gun : content.allGunsAvailable)
        if (gun)
            for (T type : {T::WeaponKill, T::WeaponUpgrade}) need(type, gun->ID);
    // Of the player kills only ID 4 is required, whatever characters exist; this is the record the
    // builder adds when no character has that ID.
    need(T::KillsPlayers, 4);
    for (const CharacterPtr& c : characters.allMonsters)
        if (c) need(T::KillsMonsters, c->id);
    for (const CollectableSuplements& kind : content.collectableSuplemetsList) need(T::Supplements, kind.id);
    need(T::Others, 1);
    need(T::Others, 2);
    for (const auto& [type, records] : map)
        for (const auto& [id, a] : records) {
            const std::string which = fmt::format("{} {}", AchievementTypeName(type), id);
            // A mismatch can arise in a map filled by hand, but not in one from the loader, which
            // uses the ID as the key.
            if (a.ID != id) faults.push_back(which + ": the record's ID differs from its key");
            if (type == T::Secret && !a.hasUniques) faults.push_back(which + ": a secret must count each spot once");
            if (a.TrackingValue != 0 || a.CurrentStep != 0 || a.PreviousStep != 0 || a.Completed)
                faults.push_back(which + ": progress is not at its start");
            if (!a.HasSteps) continue;
            // The null and size tests come first so that front is never called on a missing or
            // empty list. Sorting alone allows equal neighbours: 0, 5, 5 passes is_sorted and is
            // caught by adjacent_find.
            if (!a.StepList || a.StepList->size() < 2 || a.StepList->front() != 0 ||
                !std::is_sorted(a.StepList->begin(), a.StepList->end()) ||
                std::adjacent_find(a.StepList->begin(), a.StepList->end()) != a.StepList->end())
                faults.push_back(which + ": steps must ascend from 0 with at least 2 of them");
        }
    return faults;
}

}  // namespace grell
