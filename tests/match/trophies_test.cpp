// The hunter's stored trophies and the HUD's countdown labels on one machine: the stored counts
// ({} -> {7:1} -> {7:2} -> {7:2, 3:1}, an empty text as none, an unreadable one kept aside) and a
// label counting a carry's whole seconds down to 01, from the default, from a start of its own and
// from one taken down by the time the HUD waited.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/binary_records.h"
#include "match/trophies.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/ui/ui_graphics.h"
#include "world/raid_loot.h"
#include "world/world_names.h"

namespace grell {
namespace {

using ::testing::ElementsAre;
using Counts = std::vector<std::pair<int, int>>;
namespace W = WorldNames;

class TrophyTest : public ::testing::Test {
protected:
    RaidLoot& Loot() {
        GameObject* o = engine.scene().CreateObject("Loot");
        return *o->AddComponent<RaidLoot>();
    }
    static Counts Stored() {
        const std::string text = Prefs::GetString(W::kHunterTrophyKey, "");
        Counts out;
        if (text.empty()) return out;
        auto read = DeserializeBinaryDataFromString<TrophyCounts>(text);
        EXPECT_TRUE(read) << text;
        if (read)
            for (const auto& [id, n] : read.value()) out.emplace_back(id, n);
        return out;
    }

    Engine engine;
    Engine::Scope scope{engine};
    LogRecorder log;
};

TEST_F(TrophyTest, EachTakenTrophyCountsOneMoreForItsCreatureInTheStoredForm) {
    RaidLoot& loot = Loot();
    EXPECT_TRUE(Stored().empty());
    struct Step {
        int creature;
        Counts after;
    };
    for (const Step& s : {Step{7, {{7, 1}}}, Step{7, {{7, 2}}}, Step{3, {{7, 2}, {3, 1}}}}) {
        loot.SaveTrophyToPlayerPrefs(s.creature);
        EXPECT_EQ(Stored(), s.after) << s.creature;
    }
    // Another creature's loot goes on from what is stored.
    Loot().SaveTrophyToPlayerPrefs(3);
    EXPECT_EQ(Stored(), (Counts{{7, 2}, {3, 2}}));
    // An empty text is no trophies.
    Prefs::SetString(W::kHunterTrophyKey, "");
    Loot().SaveTrophyToPlayerPrefs(5);
    EXPECT_EQ(Stored(), (Counts{{5, 1}}));
    // An unreadable one is reported and kept aside; the count starts again.
    Prefs::SetString(W::kHunterTrophyKey, "not a record");
    Loot().SaveTrophyToPlayerPrefs(5);
    EXPECT_EQ(Stored(), (Counts{{5, 1}}));
    EXPECT_EQ(Prefs::GetString(W::kUnreadableTrophyKey, ""), "not a record");
    EXPECT_TRUE(log.Contains("cannot be read"));
}

TEST(CountdownTextTest, WholeSecondsInTwoDigitsRounded) {
    EXPECT_EQ(RemainingTimer::SecondsText(10), "10");
    EXPECT_EQ(RemainingTimer::SecondsText(7), "07");
    EXPECT_EQ(RemainingTimer::SecondsText(4.6f), "05");
    EXPECT_EQ(RemainingTimer::SecondsText(2.5f), "03");
    EXPECT_EQ(RemainingTimer::SecondsText(0.6f), "01");
}

class CountdownTest : public ::testing::Test {
protected:
    CountdownTest() {
        GameObject* o = engine.scene().CreateObject("timerlbl");
        text = o->AddComponent<UiText>();
        timer = o->AddComponent<RemainingTimer>();
    }
    // The label's texts, one per second, until it goes out of use.
    std::vector<std::string> Count() {
        std::vector<std::string> shown;
        std::string last;
        for (int frame = 0; frame < 20 * 50 && timer->gameObject().activeSelf(); ++frame) {
            if (text->text != last) shown.push_back(last = text->text);
            engine.Step(0.02f);
        }
        return shown;
    }

    Engine engine;
    Engine::Scope scope{engine};
    UiText* text = nullptr;
    RemainingTimer* timer = nullptr;
};

TEST_F(CountdownTest, ALabelCountsTenSecondsDownToOneAndIsFreeOnTheNextFrame) {
    timer->StartTime();
    EXPECT_TRUE(timer->inUse);
    EXPECT_THAT(Count(), ElementsAre("10", "09", "08", "07", "06", "05", "04", "03", "02", "01"));
    EXPECT_FALSE(timer->gameObject().activeSelf());
    EXPECT_FALSE(timer->inUse);
}

TEST_F(CountdownTest, ALabelThatWaitedForTheHudStartsLessTheWaitAndOneWithoutAStartFromTen) {
    timer->SetCustomStartTime(7);
    timer->StartAfterWait(2.4f);
    EXPECT_THAT(Count(), ElementsAre("05", "04", "03", "02", "01"));
    // Released, it counts from the default again; a label without a start keeps none.
    EXPECT_EQ(timer->customStartTime, RemainingTimer::kDefaultStart);
    timer->gameObject().SetActive(true);
    timer->StartAfterWait(2.4f);
    EXPECT_EQ(text->text, "10");
}

}  // namespace
}  // namespace grell
