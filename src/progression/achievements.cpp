/*
 * Keeps one engine's achievement records in globalAchivements, a map from category to records by
 * id. Of() fills it on first access, from the stored progress merged with the definitions or from
 * the definitions plus older counters, and then hooks the records to the relay. A report reaches
 * its record through Find and Safely, and the record's announcements come back through
 * OnAchievementGranted to the display listener. The hooks sit on the records themselves, so
 * subscribing has to follow whatever replaces the map. Reports change memory only;
 * SaveAchievements writes the whole map.
 */
#include "progression/achievements.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "data/catalogue_records.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/resources.h"
#include "platform/core/settings.h"

namespace grell {

namespace {

constexpr std::string_view kTag = "achievements";

void LogError(std::string_view message) {
    Log::Error(message, kTag);
}

std::string Named(AchievementType type) {
    return AchievementTypeName(type);
}

// A legacy counter as text read as a decimal integer: 12 and "12" count, 12.5, "x" and true do not.
std::optional<int> CounterValue(const Json& value) {
    if (value.is_string()) return TryParseInt(value.get<std::string>());
    if (value.is_number_integer()) return AsInt(value);
    return std::nullopt;
}

}  // namespace

Achivements& Achivements::singleton() {
    return Of(Engine::Current());
}

// loaded_ makes the load run on the first call only, so later calls cost no store access.
// CheckAchivements is the way to load again.
Achivements& Achivements::Of(Engine& engine) {
    Achivements& tracker = EngineLocal<Achivements>::Of(engine);
    if (!tracker.loaded_) tracker.SetOrConvertAllAvailableAchivements();
    return tracker;
}

// Tests loaded_ as well as existence, so a tracker that was made but has not begun its load also
// comes back as null.
Achivements* Achivements::IfMade(Engine& engine) {
    Achivements* tracker = engine.FindState<Achivements>();
    return tracker && tracker->loaded_ ? tracker : nullptr;
}

// --- loading ------------------------------------------------------------------------------------

std::optional<AchievementMap> Achivements::ReadDefinitions() {
    auto definitions = engine_.resources().Load<TextAsset>(kDefinitionsResource);
    if (!definitions) {
        LogError(fmt::format("No achievement definitions \"{}\"", kDefinitionsResource));
        return std::nullopt;
    }
    // The reason for a failed read goes to the log; the caller just gets none and cannot tell a
    // missing resource from a malformed one.
    auto read = DeserializeBinaryDataFromString<AchievementMap>(definitions->text());
    if (!read) {
        LogError(
            fmt::format("The achievement definitions \"{}\" cannot be read: {}", kDefinitionsResource, read.error()));
        return std::nullopt;
    }
    return std::move(read).value();
}

void Achivements::SetOrConvertAllAvailableAchivements() {
    Engine::Scope scope(engine_);  // this engine's store and content, whichever engine is in use
    // Set before any work, so a call to Of() made during the load gets this tracker instead of
    // starting the load again. It also stays set when the definitions are missing, so the load is
    // not retried on each access.
    loaded_ = true;
    // A reload replaces the records, so pointers obtained earlier from GetAchievementCollection
    // must not be used after it.
    globalAchivements.clear();
    inconsistentNoted_.clear();
    // A missing key and an empty text are treated alike, as a first start.
    const std::string storedText = Prefs::HasKey(kStoreKey) ? Prefs::GetString(kStoreKey) : std::string();
    if (!storedText.empty()) {
        auto stored = DeserializeBinaryDataFromString<AchievementMap>(storedText);
        if (stored) {
            // The merge may put a changed copy in place of the whole map, which is why the records
            // are subscribed after it and not before.
            globalAchivements = std::move(stored).value();
            CheckForAchievementDataChanges();
            SubscribeToRecords();
            return;
        }
        // The progress cannot be read back: it is kept aside, and the definitions take its place so
        // that the game starts and goes on storing.
        LogError(
            fmt::format("Stored \"{}\" cannot be read ({}); it is kept under \"{}\" and the achievements start "
                        "from their definitions",
                        kStoreKey, stored.error(), kBackupKey));
        // The copy has to be made before SaveAchievements below writes over kStoreKey, or the old
        // text would be lost. If the definitions cannot be read either, kStoreKey keeps the text
        // and the next start tries it again.
        Prefs::SetString(kBackupKey, storedText);
    }
    std::optional<AchievementMap> definitions = ReadDefinitions();
    if (!definitions) {
        // Nothing to start from: nothing is stored or converted, so a start with readable
        // definitions still finds the older progress.
        SubscribeToRecords();
        return;
    }
    // The order matters: older counters go into the fresh definitions, then the result is stored,
    // then the relay is hooked up. Carrying counters over therefore reaches no display listener.
    globalAchivements = std::move(*definitions);
    CheckForMerge();
    SaveAchievements();
    SubscribeToRecords();
}

// Leaves each record with exactly one hook: clearing first keeps a repeated call from announcing a
// step twice. The lambda captures this, which relies on the tracker owning the records and not
// being copyable.
void Achivements::SubscribeToRecords() {
    for (auto& [type, records] : globalAchivements)
        for (auto& [id, record] : records) {
            record.onAchievementUpdate.Clear();
            record.onAchievementUpdate.Add(
                [this](std::string name, std::string description, std::string imagePath, int points) {
                    OnAchievementGranted(name, description, imagePath, points);
                });
        }
}

// Compares categories and ids only; a record present on both sides keeps its stored form in full.
// Example: stored A{1,2} against definitions A{2,3}, B{5} drops A1, adds A3 and adds B empty; the
// next start then finds B5 as a new id.
void Achivements::CheckForAchievementDataChanges() {
    std::optional<AchievementMap> read = ReadDefinitions();
    if (!read) {
        LogError("The achievement definitions cannot be read; the stored achievements are kept as they are");
        return;
    }
    const AchievementMap& definitions = *read;
    // The merge edits this copy, and the differences are collected in lists first, so no map is
    // changed while it is being walked.
    AchievementMap stored = globalAchivements;

    std::vector<AchievementType> removedCategories;
    std::vector<std::pair<AchievementType, int>> removedIds;
    std::vector<AchievementType> newCategories;
    std::vector<std::pair<AchievementType, int>> newIds;
    for (const auto& [type, records] : stored) {
        auto defined = definitions.find(type);
        if (defined == definitions.end()) {
            removedCategories.push_back(type);
            // The ids of a dropped category are not listed one by one. removedIds thus names only
            // categories that stay, and stored[type] further down finds an existing entry instead
            // of creating one.
            continue;
        }
        for (const auto& [id, record] : records)
            if (!defined->second.contains(id)) removedIds.emplace_back(type, id);
    }
    for (const auto& [type, records] : definitions) {
        auto have = stored.find(type);
        if (have == stored.end()) {
            newCategories.push_back(type);
            continue;
        }
        for (const auto& [id, record] : records)
            if (!have->second.contains(id)) newIds.emplace_back(type, id);
    }
    // Without a difference the function leaves here, so an unchanged start writes nothing to the
    // store.
    if (removedCategories.empty() && removedIds.empty() && newCategories.empty() && newIds.empty()) {
        LogError("No Modifications. Skipping achievement merging.");
        return;
    }

    LogError("Starting Merge of new achievements");
    LogError("==============REMOVING CATEGORIES");
    for (AchievementType type : removedCategories) {
        stored.Erase(type);
        LogError("Removed Category: " + Named(type));
    }
    LogError("===========ADDING CATEGORIES");
    // The new category's records come with the merge of the next start, as new ids.
    for (AchievementType type : newCategories) {
        stored.Insert(type, {});
        LogError("Added Category: " + Named(type));
    }
    LogError("==========REMOVING MISSING ACHIEVEMENTS");
    for (const auto& [type, id] : removedIds) {
        stored[type].Erase(id);
        LogError(fmt::format("Removed Achievement: [{}] ID: {}", Named(type), id));
    }
    LogError("=========ADDING NEW ACHIEVEMENTS");
    for (const auto& [type, id] : newIds) {
        // Neither lookup is checked against end(), because newIds was filled by walking these same
        // definitions.
        const Achievement& record = definitions.find(type)->second.find(id)->second;
        // The record is filed under its own ID field, so the merge relies on definitions whose
        // keys equal the IDs of their records.
        stored[type].InsertOrAssign(record.ID, record);
        LogError(fmt::format("Added Achievement: [{}] ID: {}", Named(type), id));
    }
    globalAchivements = std::move(stored);
    SaveAchievements();
}

// Each conversion deletes its key, so a later run finds nothing left to do.
void Achivements::CheckForMerge() {
    if (Prefs::HasKey(kLegacyAchievementsKey)) MergeAchTypeAchievements();
    if (Prefs::HasKey(kLegacyTreasureChestKey)) MergeTreasureTypeAchievements();
}

void Achivements::MergeAchTypeAchievements() {
    Prefs::DeleteKey(kLegacyAchievementsKey);
}

// Builds a list of old counter names with the category and id each belongs to, then looks every
// name up in the parsed object. The key is deleted at the end even when the text cannot be parsed,
// so the conversion is attempted once.
void Achivements::MergeTreasureTypeAchievements() {
    auto parsed = ParseJson(Prefs::GetString(kLegacyTreasureChestKey));
    if (!parsed || !parsed.value().is_object()) {
        LogError(fmt::format("The older progress \"{}\" is not a record of counters; nothing of it is carried over",
                             kLegacyTreasureChestKey));
    } else {
        treasureChest = std::move(parsed).value();
        struct Target {
            std::string key;
            AchievementType type;
            int id;
        };
        std::vector<Target> targets;
        // Gun and map counters are named after the content, so without a content container just
        // the four fixed counters below are tried.
        if (std::shared_ptr<DataContainer> content = Helpers::DataCont()) {
            content->SetAchivments();
            // A gun named Pistol with ID 7 maps the counter "PistolKills" to WeaponKill record 7.
            // The name must match the old counter exactly; null guns are skipped.
            for (const GunPtr& gun : content->allGunsAvailable)
                if (gun) targets.push_back({gun->Name + "Kills", AchievementType::WeaponKill, gun->ID});
            // A map named Arena with ID 2 gives "playedArena" for MapPlay 2 and "winArena" for
            // MapWin 2; the category keeps the equal ids apart.
            for (const Map& map : content->allMapsForGame.MapsForGame()) {
                targets.push_back({"played" + map.Name(), AchievementType::MapPlay, map.ID()});
                targets.push_back({"win" + map.Name(), AchievementType::MapWin, map.ID()});
            }
        }
        // "allMonsterKills" has no counterpart and is not carried over.
        targets.push_back({"allPlayerKills", AchievementType::KillsPlayers, 4});
        // The ids of the fixed counters are written out here and must stay in step with the
        // definitions.
        targets.push_back({"distanceKills", AchievementType::Others, 1});
        targets.push_back({"bulletsCollected", AchievementType::Supplements, 0});
        targets.push_back({"playerPlayTime", AchievementType::Others, 2});
        for (const Target& target : targets) {
            // Qualified because the member Find would otherwise hide the free function that looks
            // up a key in the Json object.
            const Json* counter = grell::Find(treasureChest, target.key);
            if (!counter) continue;
            // Looked up directly and not through the member Find, which would log an error for
            // each counter whose record the definitions lack.
            auto category = globalAchivements.find(target.type);
            if (category == globalAchivements.end()) continue;
            auto record = category->second.find(target.id);
            if (record == category->second.end()) continue;
            // A counter that is not an integer leaves the record with the value it has from the
            // definitions.
            if (std::optional<int> value = CounterValue(*counter)) record->second.SetTrackingValue(*value);
        }
        // counter points into treasureChest, so the parsed text can be released only after the
        // loop.
        treasureChest = Json();
    }
    Prefs::DeleteKey(kLegacyTreasureChestKey);
}

void Achivements::SaveAchievements() {
    // Selects this tracker's engine for Prefs even when another one is in use; during the load it
    // nests inside the scope already open there.
    Engine::Scope scope(engine_);
    Prefs::SetString(kStoreKey, SerializeBinaryDataToString(globalAchivements));
}

// --- the relay ----------------------------------------------------------------------------------

void Achivements::OnAchievementGranted(const std::string& name, const std::string& description,
                                       const std::string& imagePath, int points) {
    onAchievementGranted.Raise(name, description, imagePath, points);
}

// --- reports ------------------------------------------------------------------------------------

Achievement* Achivements::Find(AchievementType type, int id) {
    // The log tells which half of the key was missing. The result points into globalAchivements
    // and is meant for immediate use, since a reload or a merge replaces the records.
    auto category = globalAchivements.find(type);
    if (category == globalAchivements.end()) {
        LogError(fmt::format("Type {} doesn't exist.", Named(type)));
        return nullptr;
    }
    auto record = category->second.find(id);
    if (record == category->second.end()) {
        LogError(fmt::format("id {} doesn't exist", id));
        return nullptr;
    }
    return &record->second;
}

void Achivements::NoteInconsistent(AchievementType type, int id, const std::exception& error) {
    // insert gives false in second when the pair is already present, so a record that fails in
    // every report of a match still writes a single line.
    if (!inconsistentNoted_.insert({type, id}).second) return;
    LogError(fmt::format("Achievement [{}] ID: {} counts 0 points: {}", Named(type), id, error.what()));
}

// Only UnexpectedExecutionException becomes a log line; other exceptions pass on to the caller.
// Nothing is rolled back, so whatever the record changed before throwing stays changed.
template <class Report>
void Achivements::Safely(AchievementType type, int id, Report report) {
    Achievement* record = Find(type, id);
    if (!record) return;
    try {
        report(*record);
    } catch (const UnexpectedExecutionException& error) {
        NoteInconsistent(type, id, error);
    }
}

void Achivements::UpdateAchievementProgress(AchievementType type, int id, int trackerValue) {
    Safely(type, id, [&](Achievement& a) { a.UpdateTrackingValue(trackerValue); });
}

void Achivements::UpdateAchievementProgress(AchievementType type, int id, int trackerValue, int idCollected) {
    Safely(type, id, [&](Achievement& a) { a.UpdateUniqueTrackingValue(trackerValue, idCollected); });
}

// The argument's type selects this overload: passing true completes the record, while passing 1
// goes to the int overload as a tracker value.
void Achivements::UpdateAchievementProgress(AchievementType type, int id, bool /*completed*/) {
    Safely(type, id, [](Achievement& a) { a.SetToCompleted(); });
}

void Achivements::GunLevelReached(int gunID, int newLevel) {
    // Reports 1 and not the level itself: reaching level 1 and reaching level 3 each send the same
    // value, and level 0 sends nothing.
    if (newLevel > 0) UpdateAchievementProgress(AchievementType::WeaponUpgrade, gunID, 1);
}

// --- queries ------------------------------------------------------------------------------------

int Achivements::GetAchivementTracker(AchievementType type, int id) {
    Achievement* a = Find(type, id);
    return a ? a->GetTrackingValue() : -1;
}

// False can mean no such category, no such id, or a uniqueID not collected; the first two also
// leave an error in the log.
bool Achivements::CheckIfHasUnique(AchievementType type, int id, int uniqueID) {
    auto category = globalAchivements.find(type);
    if (category == globalAchivements.end()) {
        LogError(fmt::format("Type {} doesn't exist.", Named(type)));
        return false;
    }
    auto record = category->second.find(id);
    if (record == category->second.end()) {
        LogError(fmt::format("ID {} doesn't exist.", id));
        return false;
    }
    return record->second.ContainsUniqueCollectedID(uniqueID);
}

int Achivements::GetTotalAchivementPoints() {
    // Summed in a wider type because int overflow is undefined. Points of 2,147,483,000 and 1,000
    // add up to 2,147,484,000, which the clamp below returns as 2,147,483,647.
    long long total = 0;
    for (const auto& [type, records] : globalAchivements)
        for (const auto& [id, a] : records) {
            try {
                // When GetPoints throws, the addition does not happen, so the record counts 0 and
                // the loop goes on with the next one.
                total += a.GetPoints();
            } catch (const UnexpectedExecutionException& error) {
                NoteInconsistent(type, id, error);
            }
        }
    return static_cast<int>(
        std::clamp<long long>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The pointers lead into globalAchivements, so changes made through them are changes to the
// progress. A type listed twice yields its records twice.
std::vector<Achievement*> Achivements::GetAchievementCollection(std::span<const AchievementType> allTypes) {
    std::vector<Achievement*> out;
    for (AchievementType type : allTypes) {
        auto category = globalAchivements.find(type);
        if (category == globalAchivements.end()) {
            LogError(fmt::format("Key [{}] doesn't exist!", Named(type)));
            continue;
        }
        for (auto& [id, record] : category->second) out.push_back(&record);
    }
    return out;
}

const Achivements* Achivements::FindByName(std::string_view /*name*/) {
    return nullptr;
}

// Reads the store on each call, so the result follows the stored key, while the field only shows
// the last read or write.
int Achivements::AchivementPoints() {
    Engine::Scope scope(engine_);
    achivementPoints = Prefs::GetInt(kPointsKey, 0);
    return achivementPoints;
}

// Writes the field and the key together so that they agree; SaveAchievements takes no part in
// storing this number.
void Achivements::SetAchivementPoints(int value) {
    Engine::Scope scope(engine_);
    achivementPoints = value;
    Prefs::SetInt(kPointsKey, value);
}

}  // namespace grell
