#pragma once
// The achievement tracker `Achivements`: one per engine (made and loaded on first use, the menu's
// start-up being the first; it outlives the scenes), holding every achievement record of the
// player by category and id.
//
// Loading: the stored progress "NewAchievements" is read and then merged with the definitions
// resource "AchievementsSettings" (categories and ids the definitions dropped are removed, new ids
// are added; a new category comes empty and gets its records at the start after). On a first start
// the definitions are the progress, the counters of the older progress "TreasureChest" are carried
// over, and the result is stored. A stored text that cannot be read is kept under kBackupKey and
// the definitions stand in, as on a first start.
//
// Reports come from the match, combat, world and menu code by (category, id) (see the table in
// docs/architecture.md); none stores anything. Progress is stored at the first start, after a merge
// that changed something, at the end of every multiplayer match, and by the match manager when a
// match is left, at pause and quit and at single-player game over.
//
// Every step and completion of any record is relayed through onAchievementGranted, which has one
// display listener at a time: the manager of the scene in use calls ResetAllGUIEventListeners and
// then adds its own (bound to its owner, so it is dropped with the scene even when nobody resets it).
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/achievement_record.h"
#include "data/binary_records.h"
#include "platform/base/event.h"
#include "platform/base/json.h"

namespace grell {

class Engine;

class Achivements {
public:
    explicit Achivements(Engine& engine) : engine_(engine) {}
    Achivements(const Achivements&) = delete;
    Achivements& operator=(const Achivements&) = delete;

    // (name, description, picture path, the record's whole points)
    using AchievementGranted = Event<std::string, std::string, std::string, int>;

    static constexpr std::string_view kStoreKey = "NewAchievements";
    static constexpr std::string_view kDefinitionsResource = "AchievementsSettings";
    static constexpr std::string_view kPointsKey = "AchivementPoints";
    // Where an unreadable "NewAchievements" text is kept when the definitions take its place.
    static constexpr std::string_view kBackupKey = "NewAchievementsUnreadable";
    // The older progress, read once at the first start and then deleted.
    static constexpr std::string_view kLegacyAchievementsKey = "Achivements";
    static constexpr std::string_view kLegacyTreasureChestKey = "TreasureChest";

    // The tracker of the engine in use, or of `engine`; made and loaded on first use.
    static Achivements& singleton();
    static Achivements& Of(Engine& engine);
    // The engine's tracker when it has been made, else none (nothing is made or loaded).
    static Achivements* IfMade(Engine& engine);

    // The parsed "TreasureChest" while its counters are carried over; not stored.
    Json treasureChest;
    AchievementGranted onAchievementGranted;
    AchievementMap globalAchivements;
    // The last "AchivementPoints" read or written.
    int achivementPoints = 0;

    // --- loading and storing ---
    // Runs the loading again.
    void CheckAchivements() { SetOrConvertAllAvailableAchivements(); }
    void SetOrConvertAllAvailableAchivements();
    // The merge of the loaded progress with the definitions; stores when it changed something.
    void CheckForAchievementDataChanges();
    // The conversion of the older progress, on the first start before the first save.
    void CheckForMerge();
    void MergeAchTypeAchievements();
    void MergeTreasureTypeAchievements();
    void SaveAchievements();

    // --- the relay ---
    // Every record's announcements come here and go out through onAchievementGranted.
    void OnAchievementGranted(const std::string& name, const std::string& description, const std::string& imagePath,
                              int points);
    // Drops every listener of onAchievementGranted.
    void ResetAllGUIEventListeners() { onAchievementGranted.Clear(); }

    // --- progress reports; a missing category or id is logged and changes nothing ---
    void UpdateAchievementProgress(AchievementType type, int id, int trackerValue);
    // Counts idCollected once (the secret spots of a map).
    void UpdateAchievementProgress(AchievementType type, int id, int trackerValue, int idCollected);
    // Completes the record (the way an unstepped achievement is unlocked); the flag is not read.
    void UpdateAchievementProgress(AchievementType type, int id, bool completed);

    // The report of the shop's gun card: a buy or upgrade that takes a gun to `newLevel` advances
    // its WeaponUpgrade achievement when that level is above 0 (a purchase ends at level 0).
    void GunLevelReached(int gunID, int newLevel);

    // --- queries ---
    // The tracking value, or -1 when the record is missing.
    int GetAchivementTracker(AchievementType type, int id);
    bool CheckIfHasUnique(AchievementType type, int id, int uniqueID);
    // The points of every record: the rank. A record whose steps are inconsistent counts 0, with
    // an error logged once per load.
    int GetTotalAchivementPoints();
    // The records themselves of each category in turn, in stored order; a missing category is
    // logged and skipped.
    std::vector<Achievement*> GetAchievementCollection(std::span<const AchievementType> allTypes);
    // The older achievement list this looked in is never filled: always none.
    static const Achivements* FindByName(std::string_view name);

    // The stored "AchivementPoints" (the multiplayer kills uploaded as the score, not the sum of
    // achievement points), 0 when absent; both forms keep it in achivementPoints.
    int AchivementPoints();
    void SetAchivementPoints(int value);

private:
    Achievement* Find(AchievementType type, int id);
    // The definitions, or none (logged) when the resource is missing or unreadable.
    std::optional<AchievementMap> ReadDefinitions();
    void SubscribeToRecords();
    // Runs a report on one record; an inconsistent record is logged instead of stopping the game.
    template <class Report>
    void Safely(AchievementType type, int id, Report report);
    void NoteInconsistent(AchievementType type, int id, const std::exception& error);

    Engine& engine_;
    bool loaded_ = false;
    std::set<std::pair<AchievementType, int>> inconsistentNoted_;
};

}  // namespace grell
