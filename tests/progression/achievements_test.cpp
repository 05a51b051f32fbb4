// The achievement tracker on a store of its own: the first start (the definitions, the older
// progress carried over), the merge of stored progress with changed definitions, the stored form
// read back whole, the relay of steps and completions, reports and queries, and what it does with
// an unreadable store or an inconsistent record; and the committed definitions of this game.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/achievement_definitions.h"
#include "data/content_generator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/resources.h"
#include "platform/core/settings.h"
#include "progression/achievements.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using T = AchievementType;

// A memory store that counts the writes of the stored progress.
class CountingStore final : public SettingsStore {
public:
    // Reads and deletions pass straight through to the inner store. Only writes made with
    // SetString are looked at on the way.
    int GetInt(std::string_view key, int d) const override { return inner.GetInt(key, d); }
    float GetFloat(std::string_view key, float d) const override { return inner.GetFloat(key, d); }
    std::string GetString(std::string_view key, std::string_view d) const override { return inner.GetString(key, d); }
    bool HasKey(std::string_view key) const override { return inner.HasKey(key); }
    Status SetInt(std::string_view key, int v) override { return inner.SetInt(key, v); }
    Status SetFloat(std::string_view key, float v) override { return inner.SetFloat(key, v); }
    // Counts only writes under kStoreKey, whether or not the inner store accepts them. Settings
    // such as the points or the backup text leave the counter alone, so a count of 1 means the
    // whole progress was written once.
    Status SetString(std::string_view key, std::string_view v) override {
        if (key == Achivements::kStoreKey) ++progressWrites;
        return inner.SetString(key, v);
    }
    Status DeleteKey(std::string_view key) override { return inner.DeleteKey(key); }
    Status DeleteAll() override { return inner.DeleteAll(); }
    // Nothing to flush for a store in memory, so saving always succeeds.
    Status Save() override { return {}; }

    // Public so that a test can put stored progress in place without raising progressWrites.
    MemorySettingsStore inner;
    int progressWrites = 0;
};

// Builds a record with steps. The list holds thresholds starting at 0, and the points build up
// with the index of the step reached: with the defaults a count of 12 has reached 10, at index 2,
// and is worth 2 * 10 = 20 points. The type inside is Others whatever category a test files the
// record under, so the category names expected in the logs are those of the map's keys.
Achievement Record(int id, std::vector<int> steps = {0, 5, 10, 20}, int points = 10) {
    return Achievement{id,
                       "Record " + std::to_string(id),
                       "Reach _step_",
                       T::Others,
                       points,
                       false,
                       "Ach/" + std::to_string(id),
                       "",
                       true,
                       std::move(steps),
                       false};
}

// The arguments of one onAchievementGranted call. The defaulted comparison lets a test check a
// whole sequence of announcements at once, their order and number included.
struct Granted {
    std::string name, description, picture;
    int points;
    bool operator==(const Granted&) const = default;
};

class AchievementsTest : public ::testing::Test {
protected:
    // The store has to be in place before a test first asks for the tracker, because loading reads
    // the progress from the engine's settings.
    AchievementsTest() { engine.SetSettings(&store); }
    ~AchievementsTest() override { engine.SetSettings(nullptr); }

    // The tracker of the engine, not loaded yet, listened to.
    Achivements& Unloaded() {
        // Goes through EngineLocal because Achivements::Of(engine) hands out a tracker that has
        // already loaded. This way a test can fill the store and the definitions first, and
        // announcements made during the load would reach the listener too. Call it once per test,
        // since each call adds another listener.
        Achivements& t = EngineLocal<Achivements>::Of(engine);
        t.onAchievementGranted.Add([this](std::string name, std::string description, std::string picture, int points) {
            granted.push_back({name, description, picture, points});
        });
        return t;
    }
    // Puts a test's own definitions under the resource the tracker loads, in place of the
    // committed ones. Call it before the load.
    void Define(const AchievementMap& definitions) {
        engine.resources().Add(Achivements::kDefinitionsResource,
                               TextAsset::FromText(SerializeBinaryDataToString(definitions)));
    }
    void Store(const AchievementMap& progress) {
        // Writes to the inner store directly, so that preparing a test does not count as a write
        // by the tracker.
        store.inner.SetString(Achivements::kStoreKey, SerializeBinaryDataToString(progress));
    }
    AchievementMap Stored() const {
        // Unreadable progress fails the test here and gives an empty map, so the caller's
        // comparison still runs.
        auto read = DeserializeBinaryDataFromString<AchievementMap>(store.GetString(Achivements::kStoreKey, ""));
        EXPECT_TRUE(read) << read.error();
        return read ? read.value() : AchievementMap{};
    }
    // Error messages only, in the order they were logged. The tracker also reports the ordinary
    // course of a merge as errors, so an expected list can contain lines that stand for no
    // failure.
    std::vector<std::string> Errors() const {
        std::vector<std::string> lines;
        for (const LogRecord& r : log.Records())
            if (r.type == LogType::Error) lines.push_back(r.message);
        return lines;
    }

    // Declared before the engine and so destroyed after it: the engine never outlives the settings
    // it points to.
    CountingStore store;
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    std::vector<Granted> granted;
    // Not tied to one engine: it also records what a second engine's tracker logs in the same
    // test.
    LogRecorder log;
};

TEST_F(AchievementsTest, AFirstStartTakesTheDefinitionsAndCarriesTheOlderCountersOverSilently) {
    // This text is no readable record. That no error is logged below shows the key is deleted
    // without being parsed.
    store.SetString(Achivements::kLegacyAchievementsKey, "older records, never read");
    store.SetString(Achivements::kLegacyTreasureChestKey,
                    R"({"AK47Kills": 12, "allPlayerKills": 3, "allMonsterKills": 9, "playedSubway": "2",
                        "winSubway": 1.5, "distanceKills": "x", "FistKills": true})");
    Achivements& t = Unloaded();
    t.SetOrConvertAllAvailableAchivements();

    // Reads the same definitions independently of the tracker. The expected map is these plus the
    // three counters carried over, so the comparison also shows that no other record was touched.
    auto definitions = DeserializeBinaryDataFromString<AchievementMap>(
        engine.resources().Load<TextAsset>(Achivements::kDefinitionsResource)->text());
    ASSERT_TRUE(definitions);
    AchievementMap expected = definitions.value();
    // AK47 (gun 8) and Subway (map 2) are of this game; "allPlayerKills" goes to the profile's
    // count (KillsPlayers 4). The monster counter, 1.5, "x" and true carry nothing.
    expected[T::WeaponKill][8].SetTrackingValue(12);
    expected[T::KillsPlayers][4].SetTrackingValue(3);
    // The older record holds this count as the string "2"; a string that is a whole number is
    // accepted, while "x" is not.
    expected[T::MapPlay][2].SetTrackingValue(2);
    EXPECT_EQ(t.globalAchivements, expected);
    EXPECT_EQ(t.GetAchivementTracker(T::WeaponKill, 8), 12);
    // CurrentStep is the index of the last threshold reached, not of the next one to reach.
    EXPECT_EQ(t.globalAchivements[T::WeaponKill][8].CurrentStep, 2) << "12 kills lie between 5 and 50";
    EXPECT_FALSE(t.globalAchivements[T::WeaponKill][8].Completed);
    EXPECT_TRUE(granted.empty()) << "carried-over steps are not announced";

    // Both older keys go once the counters are carried over; otherwise a later start could find
    // them again.
    EXPECT_FALSE(store.HasKey(Achivements::kLegacyTreasureChestKey));
    EXPECT_FALSE(store.HasKey(Achivements::kLegacyAchievementsKey));
    // One write covers both the definitions and the carried-over counters.
    EXPECT_EQ(store.progressWrites, 1);
    EXPECT_EQ(Stored(), expected);
    // Errors().front() is evaluated only when the expectation fails, that is when there is a first
    // line to show.
    EXPECT_TRUE(Errors().empty()) << Errors().front();

    // The next start reads what was stored; the definitions are unchanged.
    t.SetOrConvertAllAvailableAchivements();
    EXPECT_EQ(t.globalAchivements, expected);
    EXPECT_EQ(Errors(), std::vector<std::string>{"No Modifications. Skipping achievement merging."});
    EXPECT_EQ(store.progressWrites, 1);
}

TEST_F(AchievementsTest, AnOlderRecordThatIsNotAnObjectOfCountersIsDroppedWithAnError) {
    // The text breaks off, so it cannot be parsed at all. The key is deleted all the same, and the
    // error that names it appears once instead of at every start.
    store.SetString(Achivements::kLegacyTreasureChestKey, "[1, 2");
    Achivements& t = Unloaded();
    t.SetOrConvertAllAvailableAchivements();
    EXPECT_FALSE(store.HasKey(Achivements::kLegacyTreasureChestKey));
    EXPECT_EQ(t.GetAchivementTracker(T::KillsPlayers, 4), 0);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("TreasureChest"), std::string::npos);
}

TEST_F(AchievementsTest, TheMergeTakesTheDefinitionsChangesAndKeepsWhatThePlayerHas) {
    AchievementMap defined;
    defined[T::MapPlay][1] = Record(1);
    defined[T::Others][1] = Record(1);
    defined[T::Others][2] = Record(2);

    // One load of the merge. change edits the stored progress and the definitions before the load,
    // and expect turns a copy of that stored progress into the map the tracker should end up with.
    // stored says whether the load writes the result back.
    struct Row {
        const char* what;
        std::function<void(AchievementMap& stored, AchievementMap& definitions)> change;
        std::vector<std::string> errors;                     // the whole error log of the load
        std::function<void(AchievementMap& loaded)> expect;  // from the stored progress
        bool stored;
    };
    // Once there is something to merge, all four section headings are logged, even for sections
    // with nothing to do. Without a difference there is only the single "No Modifications" line.
    const Row rows[] = {
        {"unchanged",
         [](AchievementMap&, AchievementMap&) {},
         {"No Modifications. Skipping achievement merging."},
         [](AchievementMap&) {},
         false},
        {"an id the definitions dropped and a category they dropped",
         [](AchievementMap& s, AchievementMap&) {
             // Stored but not defined: id 9 is missing from a category that remains, while Secret
             // is missing as a whole. The removed category gets one line, with none for the record
             // inside it.
             s[T::Others][9] = Record(9);
             s[T::Secret][3] = Record(3);
         },
         {"Starting Merge of new achievements", "==============REMOVING CATEGORIES", "Removed Category: Secret",
          "===========ADDING CATEGORIES", "==========REMOVING MISSING ACHIEVEMENTS",
          "Removed Achievement: [Others] ID: 9", "=========ADDING NEW ACHIEVEMENTS"},
         [](AchievementMap& loaded) {
             loaded.Erase(T::Secret);
             loaded[T::Others].Erase(9);
         },
         true},
        {"a new id",
         [](AchievementMap& s, AchievementMap&) { s[T::Others].Erase(2); },
         {"Starting Merge of new achievements", "==============REMOVING CATEGORIES", "===========ADDING CATEGORIES",
          "==========REMOVING MISSING ACHIEVEMENTS", "=========ADDING NEW ACHIEVEMENTS",
          "Added Achievement: [Others] ID: 2"},
         [](AchievementMap& loaded) { loaded[T::Others][2] = Record(2); },
         true},
        {"changed thresholds and points of a record the player has",
         [](AchievementMap&, AchievementMap& d) {
             // Categories and ids decide whether there is something to merge, not the contents of
             // a record. The player therefore keeps the old thresholds, points and name, and
             // nothing is written.
             d[T::Others][1].StepList = std::vector<int>{0, 1, 2};
             d[T::Others][1].BasePoints = 50;
             d[T::Others][1].Name = "Renamed";
         },
         {"No Modifications. Skipping achievement merging."},
         [](AchievementMap&) {},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AchievementMap stored = defined;
        // Progress that must survive each of the merges: 7 has passed the threshold 5 and not yet
        // 10.
        stored[T::Others][1].UpdateTrackingValue(7);  // the player's progress
        AchievementMap definitions = defined;
        row.change(stored, definitions);
        Define(definitions);
        Store(stored);
        // The tracker, the store and the log are shared by all rows, so the counter and the log
        // start afresh before each load.
        store.progressWrites = 0;
        log.Clear();

        // The same tracker each time; a load has to replace the map left by the row before, not
        // add to it.
        Achivements& t = EngineLocal<Achivements>::Of(engine);
        t.SetOrConvertAllAvailableAchivements();
        AchievementMap expected = stored;
        row.expect(expected);
        EXPECT_EQ(t.globalAchivements, expected);
        EXPECT_EQ(t.GetAchivementTracker(T::Others, 1), 7);
        EXPECT_EQ(Errors(), row.errors);
        // A load that changes nothing must not write the progress again.
        EXPECT_EQ(store.progressWrites, row.stored ? 1 : 0);
        if (row.stored) {
            EXPECT_EQ(Stored(), expected);
        }
    }
}

TEST_F(AchievementsTest, ANewCategoryComesEmptyAndGetsItsRecordsAtTheStartAfter) {
    AchievementMap stored;
    stored[T::Others][1] = Record(1);
    AchievementMap definitions = stored;
    // Two records in a category the player's progress lacks. The first load adds only the
    // category; the next one finds it on both sides and sees that its ids are missing.
    definitions[T::KillsMonsters][30] = Record(30);
    definitions[T::KillsMonsters][31] = Record(31);
    Define(definitions);
    Store(stored);

    Achivements& t = Achivements::Of(engine);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Starting Merge of new achievements", "==============REMOVING CATEGORIES",
                            "===========ADDING CATEGORIES", "Added Category: KillsMonsters",
                            "==========REMOVING MISSING ACHIEVEMENTS", "=========ADDING NEW ACHIEVEMENTS"}));
    // Has to come before the indexing below, which would itself create a missing category and hide
    // the failure.
    ASSERT_TRUE(t.globalAchivements.contains(T::KillsMonsters));
    EXPECT_TRUE(t.globalAchivements[T::KillsMonsters].empty());
    EXPECT_TRUE(Stored().contains(T::KillsMonsters));

    log.Clear();
    t.SetOrConvertAllAvailableAchivements();
    EXPECT_EQ(t.globalAchivements, definitions);
    // Counts the two lines instead of comparing the whole log, so the order in which the ids are
    // added is left open.
    const std::vector<std::string> errors = Errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Added Achievement: [KillsMonsters] ID: 30"), 1);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Added Achievement: [KillsMonsters] ID: 31"), 1);
}

TEST_F(AchievementsTest, TheWholeStoredProgressReadsBackInItsOrder) {
    Achivements& first = Achivements::Of(engine);
    // Runs on the committed definitions, to take many categories and kinds of record through the
    // stored form.
    ASSERT_GE(first.globalAchivements.size(), 9u);
    first.UpdateAchievementProgress(T::WeaponKill, 8, 60);
    // The fourth argument is the id of the unique thing found. Collecting 1 before 0 makes the
    // kept order {1, 0} differ from a sorted one.
    first.UpdateAchievementProgress(T::Secret, 2, 1, 1);
    first.UpdateAchievementProgress(T::Secret, 2, 1, 0);
    first.UpdateAchievementProgress(T::Others, 2, 45);
    // The second engine shares only the store with the first, so the progress has to be written
    // before it loads.
    first.SaveAchievements();

    // A second engine over the same store: another launch.
    Engine next{EngineOptions{GRELL_CONTENT_DIR}};
    next.SetSettings(&store);
    Achivements& second = Achivements::Of(next);
    EXPECT_EQ(second.globalAchivements, first.globalAchivements);
    // Lists the categories and their ids in iteration order, so the check on order does not rest
    // on what the map's equality compares.
    std::vector<std::pair<T, std::vector<int>>> firstOrder, secondOrder;
    for (const auto* map : {&first.globalAchivements, &second.globalAchivements}) {
        auto& order = map == &first.globalAchivements ? firstOrder : secondOrder;
        for (const auto& [type, records] : *map) {
            order.push_back({type, {}});
            for (const auto& [id, record] : records) order.back().second.push_back(id);
        }
    }
    EXPECT_EQ(secondOrder, firstOrder);
    EXPECT_EQ(second.globalAchivements[T::Secret][2].uniqueIDsCollected, (std::vector<int>{1, 0}));
    EXPECT_TRUE(second.CheckIfHasUnique(T::Secret, 2, 0));
    EXPECT_EQ(second.GetTotalAchivementPoints(), first.GetTotalAchivementPoints());
    // Detached as in the fixture's destructor, before this engine goes out of scope.
    next.SetSettings(nullptr);
}

TEST_F(AchievementsTest, EveryStepAndCompletionOfAnyRecordIsRelayedWithTheRecordsValues) {
    AchievementMap definitions;
    definitions[T::KillsMonsters][3] = Record(3);
    // A record without a step list: it has no thresholds to reach and is completed by reporting
    // true.
    definitions[T::Others][1] =
        Achievement{1, "First blood", "", T::Others, 15, false, "Ach/Blood", "", false, std::nullopt, false};
    Define(definitions);
    Achivements& t = Unloaded();
    t.SetOrConvertAllAvailableAchivements();

    // Reports add up: 4 stays below the first threshold of 5, and the 8 that follows makes 12.
    t.UpdateAchievementProgress(T::KillsMonsters, 3, 4);
    EXPECT_TRUE(granted.empty());
    t.UpdateAchievementProgress(T::KillsMonsters, 3, 8);  // 12: over 5, onto 10
    // One announcement although two thresholds were passed, with the values of the higher one:
    // _step_ becomes 10 and the points are 2 * 10.
    EXPECT_EQ(granted, (std::vector<Granted>{{"Record 3", "Reach 10", "Ach/3", 20}}));
    granted.clear();
    // 12 + 8 = 20 reaches the end of the list. The step and the completion are each relayed, with
    // the same values: index 3, so 3 * 10 points.
    t.UpdateAchievementProgress(T::KillsMonsters, 3, 8);  // the last step: announced twice
    EXPECT_EQ(granted, (std::vector<Granted>(2, {"Record 3", "Reach 20", "Ach/3", 30})));
    granted.clear();
    t.UpdateAchievementProgress(T::Others, 1, true);
    EXPECT_EQ(granted, (std::vector<Granted>{{"First blood", "", "Ach/Blood", 15}}));
    // 30 points for the last step of the first record and 15 for the completed one.
    EXPECT_EQ(t.GetTotalAchivementPoints(), 45);

    // One display listener at a time: the scene's manager resets and adds its own.
    t.ResetAllGUIEventListeners();
    int shown = 0;
    t.onAchievementGranted.Add([&](std::string, std::string, std::string, int) { ++shown; });
    // Called on the record itself, not through the tracker's report, and still relayed. The record
    // was complete already, which does not keep it quiet.
    t.globalAchivements[T::KillsMonsters][3].SetToCompleted();
    EXPECT_EQ(shown, 1);
    // Only the "First blood" entry from before the reset: the fixture's listener no longer hears
    // anything.
    EXPECT_EQ(granted.size(), 1u);
}

TEST_F(AchievementsTest, MissingRecordsAndInconsistentOnesAreLoggedAndNothingStops) {
    AchievementMap definitions;
    definitions[T::Secret][3] = Record(3);
    definitions[T::Secret][3].hasUniques = true;
    definitions[T::Others][1] = Record(1);
    definitions[T::Others][2] = Record(2, {0, 1}, 5);
    Define(definitions);
    Achivements& t = Achivements::Of(engine);
    // Drops whatever the load logged, so that the checks below see only their own errors.
    log.Clear();

    struct Row {
        std::function<void()> call;
        std::string error;
    };
    // Each call must log exactly the one line beside it and return normally. A missing record
    // reads as -1 from GetAchivementTracker, which sets it apart from a count of 0, and as false
    // from CheckIfHasUnique.
    const Row rows[] = {
        {[&] { t.UpdateAchievementProgress(T::WeaponKill, 35, 1); }, "Type WeaponKill doesn't exist."},
        {[&] { t.UpdateAchievementProgress(T::Secret, 99, 1, 4); }, "id 99 doesn't exist"},
        {[&] { t.UpdateAchievementProgress(T::Secret, 99, true); }, "id 99 doesn't exist"},
        {[&] { EXPECT_EQ(t.GetAchivementTracker(T::Secret, 99), -1); }, "id 99 doesn't exist"},
        {[&] { EXPECT_FALSE(t.CheckIfHasUnique(T::MapWin, 1, 0)); }, "Type MapWin doesn't exist."},
        {[&] { EXPECT_FALSE(t.CheckIfHasUnique(T::Secret, 99, 0)); }, "ID 99 doesn't exist."},
        {[&] {
             // The records come in the order of the categories asked for. MapPlay has none here,
             // so it is logged and passed over while Secret after it is still listed.
             const T pages[] = {T::Others, T::MapPlay, T::Secret};
             std::vector<Achievement*> listed = t.GetAchievementCollection(pages);
             ASSERT_EQ(listed.size(), 3u);
             // The pointers lead into the tracker's own map, so a change made through one changes
             // the progress.
             EXPECT_EQ(listed[0], &t.globalAchivements[T::Others][1]) << "the records themselves";
             EXPECT_EQ(listed[1]->ID, 2);
             EXPECT_EQ(listed[2]->ID, 3);
         },
         "Key [MapPlay] doesn't exist!"},
    };
    for (const Row& row : rows) {
        log.Clear();
        row.call();
        EXPECT_EQ(Errors(), std::vector<std::string>{row.error});
    }
    EXPECT_EQ(t.FindByName("MaybeTheyAreBlind"), nullptr);

    // A record whose step lies outside its list counts 0 points, once logged, and its reports go on.
    t.UpdateAchievementProgress(T::Others, 2, 1);  // 5 points
    Achievement& broken = t.globalAchivements[T::Others][1];
    // The list has four entries, so index 9 has no threshold and no points can be worked out from
    // it.
    broken.CurrentStep = 9;
    broken.PreviousStep = 9;
    log.Clear();
    EXPECT_EQ(t.GetTotalAchivementPoints(), 5);
    // Asked a second time because the total may be queried often: the fault must be logged once,
    // not on each query.
    EXPECT_EQ(t.GetTotalAchivementPoints(), 5);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("[Others] ID: 1"), std::string::npos);
    EXPECT_NE(Errors()[0].find(UnexpectedExecutionException::kLogicMessage), std::string::npos);
    EXPECT_NO_THROW(t.UpdateAchievementProgress(T::Others, 1, true));
    EXPECT_TRUE(broken.Completed);
    // The step is worked out anew from the count: 12 has reached 10, at index 2. The record then
    // gives 20 points again, and with the 5 of the other record the total is 25.
    t.UpdateAchievementProgress(T::Others, 1, 12);  // a report puts the step back in its list
    EXPECT_EQ(broken.CurrentStep, 2);
    EXPECT_EQ(t.GetTotalAchivementPoints(), 25);

    // The stored points are their own number, kept apart from the achievements' points.
    t.SetAchivementPoints(12);
    EXPECT_EQ(store.GetInt(Achivements::kPointsKey, 0), 12);
    // Changes the stored number behind the tracker's back. AchivementPoints() reads the store
    // again and brings the achivementPoints field up to date with it.
    store.SetInt(Achivements::kPointsKey, 30);
    EXPECT_EQ(t.AchivementPoints(), 30);
    EXPECT_EQ(t.achivementPoints, 30);
}

TEST_F(AchievementsTest, AnUnreadableStoreIsKeptAsideAndTheDefinitionsTakeItsPlace) {
    // Present but unreadable, which is handled differently from a first start: the text is copied
    // to the backup key before the definitions are stored over it.
    store.SetString(Achivements::kStoreKey, "not a stored form");
    Achivements& t = Achivements::Of(engine);
    ASSERT_FALSE(t.globalAchivements.empty());
    EXPECT_EQ(store.GetString(Achivements::kBackupKey, ""), "not a stored form");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(std::string(Achivements::kBackupKey)), std::string::npos);
    // The fresh progress is written back at once, so a later start does not meet the unreadable
    // text again.
    EXPECT_EQ(Stored(), t.globalAchivements) << "the store is readable again";

    // Unreadable definitions on a first start: nothing is stored or converted, and the game goes on.
    Engine other{EngineOptions{GRELL_CONTENT_DIR}};
    // A store of its own, because the fixture's now holds readable progress and would not give a
    // first start.
    MemorySettingsStore otherStore;
    other.SetSettings(&otherStore);
    otherStore.SetString(Achivements::kLegacyTreasureChestKey, R"({"allPlayerKills": 3})");
    other.resources().Add(Achivements::kDefinitionsResource, TextAsset::FromText("garbage"));
    log.Clear();
    Achivements& empty = Achivements::Of(other);
    EXPECT_TRUE(empty.globalAchivements.empty());
    // With no progress stored and the older counters left in place, a later start with readable
    // definitions can still carry them over.
    EXPECT_FALSE(otherStore.HasKey(Achivements::kStoreKey));
    EXPECT_TRUE(otherStore.HasKey(Achivements::kLegacyTreasureChestKey));
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(empty.GetTotalAchivementPoints(), 0);
    // Needed here: otherStore is declared after the engine and so destroyed first, which would
    // leave the engine pointing at a store that is gone.
    other.SetSettings(nullptr);
}

TEST_F(AchievementsTest, TheShopsUpgradesCountFromLevelOne) {
    Achivements& t = Achivements::Of(engine);
    const int before = t.GetAchivementTracker(T::WeaponUpgrade, 8);
    // A missing record would read as -1; this makes sure gun 8 has an upgrade record before its
    // count is compared.
    ASSERT_GE(before, 0);
    // Level 0 is the purchase itself and adds nothing; levels 1 and 2 add one each.
    t.GunLevelReached(8, 0);  // bought: level 0
    EXPECT_EQ(t.GetAchivementTracker(T::WeaponUpgrade, 8), before);
    t.GunLevelReached(8, 1);
    t.GunLevelReached(8, 2);
    EXPECT_EQ(t.GetAchivementTracker(T::WeaponUpgrade, 8), before + 2);
}

TEST(AchievementDefinitionsTest, TheCommittedDefinitionsAreTheContentsAndCoverEverythingReported) {
    DataContainer content;
    // The characters are made from the content, so the content has to be filled first.
    MakeContentAsset(content);
    ASSERT_TRUE(content.availableGlobalAchivements);
    Characters characters;
    MakeCharactersAsset(content, characters);
    // Each fault is added as its own failure, so one run lists them all.
    for (const std::string& fault :
         CheckAchievementDefinitions(*content.availableGlobalAchivements, content, characters))
        ADD_FAILURE() << fault;

    testing::TempDir dir;
    // Exports the content's definitions afresh and compares the two files whole, so the committed
    // one must match in its stored form and not only in the values it holds.
    ASSERT_TRUE(content.ExportAchievementsData(dir.path() / kAchievementsSettingsFile));
    const auto committed = std::filesystem::path(GRELL_CONTENT_DIR) / "resources" / kAchievementsSettingsFile;
    // After a change to the content: grell content
    EXPECT_EQ(testing::ReadFile(committed), testing::ReadFile(dir.path() / kAchievementsSettingsFile))
        << committed << " is out of date";
    auto read = DeserializeBinaryDataFromString<AchievementMap>(testing::ReadFile(committed));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value(), *content.availableGlobalAchivements);

    // The check finds a secret that counts a spot twice and steps that do not start at 0.
    AchievementMap broken = *content.availableGlobalAchivements;
    broken[AchievementType::Secret].begin()->second.hasUniques = false;
    broken[AchievementType::Others][2].StepList = std::vector<int>{1, 5};
    // With the two changes above this makes three faults, one for each. The third is a record the
    // check requires, now gone from its category.
    broken[AchievementType::Others].Erase(1);
    EXPECT_EQ(CheckAchievementDefinitions(broken, content, characters).size(), 3u);
}

}  // namespace
}  // namespace grell
