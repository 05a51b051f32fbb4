// The shared utilities: server date texts, grenade counts, the daily visit, random numbers, list
// pools of interface items, the settings-store forms of the binary records and the local-player
// registry.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/storage/settings_store.h"

namespace grell {
namespace {

// The result of FromParts is unwrapped without a check, so the parts must name a real date. The
// calls here pass literals or rely on the zero defaults, which makes At(2020, 1, 12, 13) mean
// 13:00:00.
DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DateTime::FromParts(year, month, day, hour, minute, second).value();
}

class UtilitiesTest : public ::testing::Test {
protected:
    // The registry setters are static, so what one test registers would still be there for the
    // next. TearDown runs before the members are destroyed, so the pointers are dropped while the
    // engine still exists.
    void TearDown() override {
        Helpers::SetShooter(nullptr);
        Helpers::SetMainCameraGO(nullptr);
        Helpers::SetMainCamera(nullptr);
        Helpers::SetNetViewID("");
    }

    Engine engine;
    // The time every "now" in these tests resolves to: the daily visit test expects it back as
    // "3/15/2021 10:30:00 AM". It must be declared before useClock, which is built from it and has
    // to be destroyed first.
    FixedWallClock clock{At(2021, 3, 15, 10, 30, 0)};
    ScopedWallClock useClock{clock};
};

// --- server date texts ---------------------------------------------------------------------------

TEST_F(UtilitiesTest, ServerTimesAreReadWithThePatternsInOrder) {
    struct Case {
        std::string text;
        std::optional<DateTime> read;  // none: unreadable, the plain form gives now
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"12/01/2020 13:00:00", At(2020, 1, 12, 13), ""},                         // day first
        {"01/13/2020 13:00:00", At(2020, 1, 13, 13), ""},                         // no month 13: month first
        {"12/01/2020 1:00:00 PM", At(2020, 12, 1, 13), ""},                       // designator: month first
        {"3/7/2021 9:05:01 AM", At(2021, 3, 7, 9, 5, 1), ""},                     // last pattern
        {At(2024, 11, 30, 23, 5, 9).ToString(), At(2024, 11, 30, 23, 5, 9), ""},  // the form the game writes
        {"1/1/0001 12:00:00 AM", std::nullopt, "pogresno vreme"},                 // the server's empty date
        {"nije datum", std::nullopt, "ne radi   ."},
        {"", std::nullopt, "ne radi   ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogRecorder log;
        // Comparing the fallback with clock.Now() is exact because the clock stands still. With a
        // running clock the two readings could differ.
        EXPECT_EQ(Helpers::GetTimeFromString(c.text), c.read.value_or(clock.Now()));
        if (c.logged.empty()) {
            EXPECT_EQ(log.Count(LogType::Error), 0u);
        } else {
            EXPECT_TRUE(log.Contains(c.logged, LogType::Error));
            EXPECT_EQ(log.Count(LogType::Error), 1u);
        }
        // Emptying the recorder makes the last count cover the Try form alone, which has to stay
        // silent even for texts the plain form has just logged.
        log.Clear();
        EXPECT_EQ(Helpers::TryGetTimeFromString(c.text), c.read);
        EXPECT_EQ(log.Count(LogType::Error), 0u);
    }
}

// --- grenade counts ------------------------------------------------------------------------------

TEST_F(UtilitiesTest, GrenadeCountsFollowTheStoredRules) {
    struct Kind {
        const char* key;
        void (*set)(int);
        int (*get)();
    };
    const Kind kinds[] = {{"Flashbang", Helpers::SetFlashbang, Helpers::GetFlashbang},
                          {"SmokeGrenade", Helpers::SetSmokeGrenade, Helpers::GetSmokeGrenade},
                          {"FragGrenade", Helpers::SetFragGrenade, Helpers::GetFragGrenade}};
    struct Case {
        const char* what;
        std::optional<int> set;     // through the setter
        std::optional<int> stored;  // written raw
        int expected;
    };
    // Setting 0 gives 0, yet a raw 0 gives 3, so the setter cannot write zero as it is. A raw -1
    // is the value that reads as 0, while -4 comes back unchanged, so negative numbers are not
    // clamped in general.
    const Case cases[] = {
        {"set 0", 0, {}, 0},      {"set 5", 5, {}, 5},       {"missing", {}, {}, 3},
        {"stored -1", {}, -1, 0}, {"stored -4", {}, -4, -4}, {"stored 0", {}, 0, 3},
    };
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.key) + ": " + c.what);
            // Each row starts without the key. Otherwise "missing" would read the 5 left by the
            // row before it instead of the starting stock of 3.
            Prefs::DeleteKey(kind.key);
            if (c.set) kind.set(*c.set);
            if (c.stored) Prefs::SetInt(kind.key, *c.stored);
            EXPECT_EQ(kind.get(), c.expected);
        }
    }

    // SetBomb stores as it is: 0 reads back as the starting stock; unknown names store nothing.
    Helpers::SetBomb("Frag_Grenade", 0);
    // The default of 99 tells a stored 0 apart from a missing key, which GetFragGrenade cannot do
    // because it answers 3 for both.
    EXPECT_EQ(Prefs::GetInt("FragGrenade", 99), 0);
    EXPECT_EQ(Helpers::GetFragGrenade(), 3);
    // "FragGrenade" is the storage key, not a name SetBomb accepts; that one is "Frag_Grenade".
    // The 7 is dropped and the 0 from before stays.
    Helpers::SetBomb("FragGrenade", 7);
    EXPECT_EQ(Prefs::GetInt("FragGrenade", 99), 0);
}

// --- daily visit ---------------------------------------------------------------------------------

TEST_F(UtilitiesTest, DailyPrizeOnlyOnAnotherDayOfTheMonth) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        int prize;
        bool errorLogged;
    };
    // The days of the month are compared, not the time that has passed. 15 February against 15
    // March gives nothing although a month lies between, while 14 March 11:00 gives 3 after only
    // 23.5 hours.
    const Case cases[] = {
        {"missing", std::nullopt, 0, false},
        {"empty", std::string(), 0, false},
        {"same day of a later month", At(2021, 2, 15, 23).ToString(), 0, false},
        {"the day before", At(2021, 3, 14, 11).ToString(), 3, false},
        {"unreadable", std::string("juce"), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::DeleteKey("lastPlayedDateTime");
        if (c.stored) Prefs::SetString("lastPlayedDateTime", *c.stored);
        LogRecorder log;
        EXPECT_EQ(Helpers::CheckDateTime(), c.prize);
        EXPECT_EQ(log.Contains("\"lastPlayedDateTime\"", LogType::Error), c.errorLogged);
        // The visit is stamped with the current time in every row, with or without a prize. An
        // unreadable text is therefore overwritten and logs its error on one visit only.
        EXPECT_EQ(Prefs::GetString("lastPlayedDateTime"), "3/15/2021 10:30:00 AM");
    }
}

// --- random numbers ------------------------------------------------------------------------------

TEST_F(UtilitiesTest, RandomNumbersComeFromTheSeededGenerator) {
    auto draws = [] {
        std::vector<int> out;
        for (int i = 0; i < 32; ++i) out.push_back(Helpers::RandomNumber(10, 20));
        return out;
    };
    // Seeding with the same number before each series has to bring back the same 32 draws, which
    // shows that RandomNumber keeps no other source of chance.
    Random::Seed(99);
    const std::vector<int> first = draws();
    Random::Seed(99);
    EXPECT_EQ(draws(), first);
    // Calls in a row do not repeat one number, and the upper bound is excluded.
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 1u);
    // With the upper bound left out, the allowed results are 10 to 19.
    for (int n : first) EXPECT_TRUE(n >= 10 && n < 20) << n;

    // The float form truncates both bounds toward zero and draws the same as the int form.
    Random::Seed(5);
    const int asInt = Helpers::RandomNumber(-2, 7);
    Random::Seed(5);
    // Truncation turns -2.9 into -2 and 7.9 into 7, the bounds of the int call. Rounding down
    // would give -3 and a different range. Both calls follow a fresh seed of 5, so each takes the
    // first draw.
    EXPECT_EQ(Helpers::RandomNumber(-2.9f, 7.9f), static_cast<float>(asInt));
}

// --- list pools ----------------------------------------------------------------------------------

class ListPoolTest : public UtilitiesTest {
protected:
    // The member initialisers below run before this body, so prefab already exists. Its zero x
    // scale and inactive flag are chosen so that a copy with scale (1, 1, 1), or an active one,
    // can only come from the pool functions and not from the prefab.
    ListPoolTest() {
        prefab->transform().SetLocalScale(Vector3{0, 1, 1});
        prefab->SetActive(false);
    }
    GameObject* prefab = engine.scene().CreateObject("KillLine");
    GameObject* parent = engine.scene().CreateObject("KillFeed");
};

TEST_F(ListPoolTest, PoolReplacesTheListWithInactiveCopies) {
    Helpers::PoolList list;
    Helpers::Pool(*prefab, &parent->transform(), list, 2);
    // Copies the references, not the objects, so the first two items can still be asked about
    // after the list has been refilled.
    const Helpers::PoolList old = list;
    Helpers::Pool(*prefab, &parent->transform(), list, 3);
    ASSERT_EQ(list.size(), 3u);
    for (const Ref<GameObject>& item : list) {
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->activeSelf());
        EXPECT_EQ(item->transform().parent(), &parent->transform());
        EXPECT_EQ(item->transform().localScale(), (Vector3{1, 1, 1}));
    }

    Helpers::Pool(*prefab, &parent->transform(), list, 0);
    EXPECT_TRUE(list.empty());
    // The objects are checked after a frame step, so the test does not demand that they vanish
    // inside Pool itself. The child count then covers all five copies made, the two old ones and
    // the three that replaced them.
    engine.StepFrames(1, 0.02f);
    EXPECT_EQ(parent->transform().childCount(), 0);
    for (const Ref<GameObject>& item : old) EXPECT_TRUE(item.IsNone());
}

TEST_F(ListPoolTest, GetFromPoolReusesTheFirstInactiveAndGrowsByOne) {
    // Under an inactive parent: only each object's own flag counts.
    parent->SetActive(false);
    Helpers::PoolList list;
    Helpers::Pool(*prefab, &parent->transform(), list, 2);

    // The first call must also activate the item it returns. If list[0] stayed inactive, the
    // second call would find it again instead of list[1].
    EXPECT_EQ(Helpers::GetFromPool(*prefab, &parent->transform(), list), list[0].Get());
    EXPECT_EQ(Helpers::GetFromPool(*prefab, &parent->transform(), list), list[1].Get());
    EXPECT_EQ(list.size(), 2u);

    // Growing happens in its own statement because the order in which a comparison's arguments are
    // evaluated is not fixed. list[2] might otherwise be read before it exists.
    GameObject* grown = Helpers::GetFromPool(*prefab, &parent->transform(), list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(grown, list[2].Get());
    EXPECT_TRUE(grown->activeSelf());
    EXPECT_EQ(grown->transform().localScale(), (Vector3{1, 1, 1}));

    // Clearing switches the items off but keeps them in the list, so the next request gets list[0]
    // again and the size stays at 3.
    Helpers::ClearPool(list);
    for (const Ref<GameObject>& item : list) EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(Helpers::GetFromPool(*prefab, &parent->transform(), list), list[0].Get());
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(ListPoolTest, TemplatesPoolToo) {
    const Template row(Json{{"name", "Row"}});
    Helpers::PoolList list;
    Helpers::Pool(row, &parent->transform(), list, 1);
    GameObject* first = Helpers::GetFromPool(row, &parent->transform(), list);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, list[0].Get());
    // The single pooled item is already active, so this request has to build a second one from the
    // template.
    EXPECT_NE(Helpers::GetFromPool(row, &parent->transform(), list), first);
    EXPECT_EQ(list.size(), 2u);
}

// --- binary records in the settings store --------------------------------------------------------

TEST_F(UtilitiesTest, StoredRecordsRoundTrip) {
    const TrophyCounts trophies{{7, 1}, {3, 2}};
    ASSERT_TRUE(Helpers::SerializeBinaryDataToPrefs(trophies, "HunterTrophy"));
    EXPECT_EQ(Prefs::GetString("HunterTrophy"), Helpers::SerializeBinaryDataToString(trophies));

    TrophyCounts read;
    // The record read into starts out empty, so equality shows that the contents came from the
    // store.
    EXPECT_TRUE(Helpers::DeserializeBinaryDataFromPrefs(read, "HunterTrophy"));
    EXPECT_EQ(read, trophies);
    EXPECT_EQ(Helpers::CloneObject(trophies).value(), trophies);

    // A missing key leaves the record as it is, quietly.
    LogRecorder log;
    EXPECT_FALSE(Helpers::DeserializeBinaryData(read, "NoSuchKey"));
    EXPECT_EQ(read, trophies);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(UtilitiesTest, AnUndecodableStoredRecordIsMissingAndKept) {
    // This text is a complete record, but of another type. It has to be refused as a TrophyCounts,
    // so being decodable is not enough.
    const std::string otherRecord = Helpers::SerializeBinaryDataToString(InventorySlots{});
    const std::string truncated = Helpers::SerializeBinaryDataToString(TrophyCounts{{1, 1}}).substr(0, 40);
    for (const std::string& bad : {std::string("nije base64!"), std::string("AAAA"), truncated, otherRecord}) {
        SCOPED_TRACE(bad);
        Prefs::SetString("HunterTrophy", bad);
        EXPECT_FALSE(Helpers::DeserializeBinaryDataFromString<TrophyCounts>(bad));

        // The record holds something before the read, so a failed decode that cleared it or filled
        // it halfway would show.
        TrophyCounts held{{5, 9}};
        LogRecorder log;
        EXPECT_FALSE(Helpers::DeserializeBinaryDataFromPrefs(held, "HunterTrophy"));
        EXPECT_EQ(held, (TrophyCounts{{5, 9}}));
        EXPECT_TRUE(log.Contains("\"HunterTrophy\"", LogType::Error));
        EXPECT_EQ(Prefs::GetString("HunterTrophy"), bad);
    }
}

// --- local-player registry -----------------------------------------------------------------------

TEST_F(UtilitiesTest, RegistryReadsNoneOnceTheObjectIsGone) {
    GameObject* avatar = engine.scene().CreateObject("Player");
    Helpers::SetShooter(avatar);
    Helpers::SetNetViewID("12");
    EXPECT_EQ(Helpers::GetShooter(), avatar);
    Destroy(avatar);
    // After this step avatar may point to a destroyed object and must not be used. The registry
    // has to answer nullptr by itself, while the view ID, a plain text, is not tied to the object.
    engine.StepFrames(1, 0.02f);
    EXPECT_EQ(Helpers::GetShooter(), nullptr);
    EXPECT_EQ(Helpers::NetViewID(), "12");
}

}  // namespace
}  // namespace grell
