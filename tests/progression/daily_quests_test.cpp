// Daily quests over this game's content: the catalogue of offers, the top-up of the active quests
// to three kinds, progress and completion with what is stored.
#include <gtest/gtest.h>

#include <set>

#include "data/content_assets.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "progression/daily_quests.h"

namespace grell {
namespace {

using Q = DailyQuestType;

// Drives the quest manager through its normal order: CreateAllQuests() builds the catalogue,
// SetupQuests() takes the stored quests and draws from the catalogue until three kinds are active,
// and progress or completion of an active quest then writes the set back. Stored() decodes what
// was written, so a test can compare it with the active set. Each test has its own engine and with
// it its own manager.
class DailyQuestsTest : public ::testing::Test {
protected:
    DailyQuestsTest() {
        // DataCont() takes no engine argument, so the scope names the current one while the
        // content is fetched. The manager needs the characters before it can build offers for
        // creatures and players.
        Engine::Scope scope(engine);
        content = Helpers::DataCont();
        manager().Initialize(LoadCharactersAsset(engine.resources()));
    }
    DailyQuestsManager& manager() { return DailyQuestsManager::Of(engine); }
    DailyQuestMap Stored() {
        auto read = DeserializeBinaryDataFromString<DailyQuestMap>(
            engine.settings().GetString(DailyQuestsManager::kStoreKey, ""));
        // The error text is only evaluated when the check fails. A failed read then gives an empty
        // map, so the test reports the failure without touching a missing value.
        EXPECT_TRUE(read) << read.error();
        return read ? read.value() : DailyQuestMap{};
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR, 5}};
    std::shared_ptr<DataContainer> content;
};

TEST_F(DailyQuestsTest, TheCatalogueOffersEveryKindForTheGunsMapsCreaturesAndCharactersOfTheGame) {
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->hasMonsters);
    DailyQuestsManager& m = manager();
    m.CreateAllQuests();
    const std::size_t guns = content->allGunsAvailable.size();
    const std::size_t maps = content->allMapsForGame.MapsForGame().size();
    const std::size_t creatures = m.cData->allMonstersAvailable.size();
    const std::size_t characters = m.cData->allCharactersAvailable.size();
    // The product is zero if any one list is empty, so this single check keeps the size
    // comparisons below from passing on nothing.
    ASSERT_GT(guns * maps * creatures * characters, 0u);
    std::vector<Q> kinds;
    for (const auto& [type, offers] : m.allDailyQuests) kinds.push_back(type);
    // Comparing with a vector checks the order of the kinds as well as their presence, since the
    // catalogue is walked in its own order.
    EXPECT_EQ(kinds, (std::vector<Q>{Q::xKillsWithWeapon, Q::xKillsWithWeaponOnXMap, Q::xKillsWithWeaponInOneGame,
                                     Q::xKillsWithWeaponOnXMapInOneGame, Q::killXMonsters, Q::killXPlayers,
                                     Q::PlayXMapXTimes, Q::WinXMapXTimes}));
    // One offer per gun and map: keyed by both, none lost to another map of the same gun.
    EXPECT_EQ(m.allDailyQuests[Q::xKillsWithWeapon].size(), guns);
    EXPECT_EQ(m.allDailyQuests[Q::xKillsWithWeaponOnXMap].size(), guns * maps);
    EXPECT_EQ(m.allDailyQuests[Q::xKillsWithWeaponOnXMapInOneGame].size(), guns * maps);
    EXPECT_EQ(m.allDailyQuests[Q::killXMonsters].size(), creatures);
    EXPECT_EQ(m.allDailyQuests[Q::killXPlayers].size(), characters);
    EXPECT_EQ(m.allDailyQuests[Q::WinXMapXTimes].size(), maps);

    const GunClass& gun = *content->allGunsAvailable.front();
    const Map& map = content->allMapsForGame.MapsForGame().back();
    // Gun and map share one key: the gun's id times the span, plus the map's id. Keys stay
    // distinct as long as map ids are below the span. The same formula is needed wherever such an
    // offer is looked up or stored.
    const DailyQuest& onMap =
        m.allDailyQuests[Q::xKillsWithWeaponOnXMap].find(gun.ID * DailyQuestsManager::kMapKeySpan + map.ID())->second;
    // A map-bound offer carries the gun's id first and the map's id last. The offers for playing a
    // map, below, use the map's id as their own and leave the last field at 0.
    EXPECT_EQ(onMap, DailyQuest(gun.ID, "Get 10 kills with " + gun.Name + " on " + map.Name() + " map.", 10, 200,
                                Q::xKillsWithWeaponOnXMap, true, map.ID()));
    EXPECT_EQ(m.allDailyQuests[Q::xKillsWithWeapon].find(gun.ID)->second.description, "Get 30 kills with " + gun.Name);
    EXPECT_EQ(m.allDailyQuests[Q::PlayXMapXTimes].find(map.ID())->second,
              DailyQuest(map.ID(), "Play " + map.Name() + " 5 times.", 5, 50, Q::PlayXMapXTimes, false, 0));
    const auto& creature = *m.cData->allMonstersAvailable.front();
    EXPECT_EQ(m.allDailyQuests[Q::killXMonsters].find(creature.id)->second.description,
              "Kill " + creature.characterName + " 10 times.");

    // A game without creatures offers no creature quests, so none is ever drawn.
    content->hasMonsters = false;
    // The catalogue has to be rebuilt for the changed flag to count, since the draws take their
    // offers from it.
    m.CreateAllQuests();
    EXPECT_FALSE(m.allDailyQuests.contains(Q::killXMonsters));
    // Draws are random, so one without creatures proves little; twenty are made, each with the
    // stored set deleted so that all three kinds are drawn anew.
    for (int launch = 0; launch < 20; ++launch) {
        engine.settings().DeleteKey(DailyQuestsManager::kStoreKey);
        m.SetupQuests();
        EXPECT_FALSE(m.activeDailyQuests->contains(Q::killXMonsters));
    }
}

TEST_F(DailyQuestsTest, TheActiveQuestsAreToppedUpToThreeKindsAndTheDrawIsStoredWithProgress) {
    DailyQuestsManager& m = manager();
    LogRecorder log;
    // Asked before any set-up, the manager logs an error and returns null, which differs from an
    // active set that is merely empty.
    EXPECT_EQ(m.GetRandomDailyQuests(), nullptr) << "no active quests yet";
    EXPECT_TRUE(log.Contains("Tracked daily quests cant be null, but can be count = 0", LogType::Error));
    m.CreateAllQuests();

    // From nothing stored, over several launches: three kinds, one quest each.
    for (int launch = 0; launch < 10; ++launch) {
        // Without this a stored set would be taken up again and fewer than three kinds would be
        // drawn.
        engine.settings().DeleteKey(DailyQuestsManager::kStoreKey);
        m.SetupQuests();
        ASSERT_TRUE(m.activeDailyQuests);
        ASSERT_EQ(m.activeDailyQuests->size(), 3u);
        std::set<Q> kinds;
        for (const auto& [type, quests] : *m.activeDailyQuests) {
            kinds.insert(type);
            ASSERT_EQ(quests.size(), 1u);
            EXPECT_EQ(quests.begin()->second.myType, type);
        }
        EXPECT_EQ(kinds.size(), 3u);
    }
    EXPECT_FALSE(engine.settings().HasKey(DailyQuestsManager::kStoreKey)) << "a draw alone stores nothing";

    // Two kinds stored: exactly one quest of a third kind joins them, and they stay as stored.
    DailyQuestMap two;
    // The stored quest has progress 4 of 5, to show that set-up keeps progress and does not
    // replace the quest with a fresh offer.
    DailyQuest played(2, "Play Subway 5 times.", 5, 50, Q::PlayXMapXTimes, false, 0);
    played.trackingValue = 4;
    two[Q::PlayXMapXTimes].Insert(2, played);
    two[Q::xKillsWithWeapon].Insert(8, DailyQuest(8, "Get 30 kills with AK47", 30, 100, Q::xKillsWithWeapon, false, 0));
    engine.settings().SetString(DailyQuestsManager::kStoreKey, SerializeBinaryDataToString(two));
    m.SetupQuests();
    ASSERT_EQ(m.activeDailyQuests->size(), 3u);
    // The map keeps insertion order: the stored kinds come first, in the order they were stored,
    // which differs from the catalogue's, and the drawn kind is appended third.
    auto entry = m.activeDailyQuests->begin();
    EXPECT_EQ(entry->second, two[Q::PlayXMapXTimes]);
    ++entry;
    EXPECT_EQ(entry->second, two[Q::xKillsWithWeapon]);
    ++entry;
    EXPECT_NE(entry->first, Q::PlayXMapXTimes);
    EXPECT_NE(entry->first, Q::xKillsWithWeapon);
    EXPECT_EQ(entry->second.size(), 1u);

    // Progress is relayed and stores the three, the drawn one included; the target completes nothing.
    std::vector<std::pair<int, int>> progress;
    m.onQuestTrackingUpdated.Add([&](int id, int value) { progress.emplace_back(id, value); });
    DailyQuest& quest = (*m.activeDailyQuests)[Q::PlayXMapXTimes].find(2)->second;
    // The value is added to the progress, not set: 4 + 3 = 7. That passes the target of 5, yet the
    // quest stays open until SetToCompleted() is called.
    quest.UpdateTrackingValue(3);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{2, 7}}));
    EXPECT_FALSE(quest.IsCompleted());
    // This is the first write since the draw, so the drawn quest must now be in the stored set
    // too.
    EXPECT_EQ(Stored(), *m.activeDailyQuests);
}

TEST_F(DailyQuestsTest, ACompletedQuestFreesItsKindAndTheSetIsStoredWithoutIt) {
    DailyQuestsManager& m = manager();
    m.CreateAllQuests();
    const GunClass& gun = *content->allGunsAvailable.front();
    const Map& map = content->allMapsForGame.MapsForGame().back();
    DailyQuestMap stored;
    stored[Q::xKillsWithWeaponOnXMap].Insert(
        gun.ID * DailyQuestsManager::kMapKeySpan + map.ID(),
        m.allDailyQuests[Q::xKillsWithWeaponOnXMap].find(gun.ID * DailyQuestsManager::kMapKeySpan + map.ID())->second);
    stored[Q::WinXMapXTimes].Insert(map.ID(), m.allDailyQuests[Q::WinXMapXTimes].find(map.ID())->second);
    // Id 999 stands for a character outside the catalogue, so completion cannot depend on finding
    // a matching offer.
    stored[Q::killXPlayers].Insert(999, DailyQuest(999, "Kill Nobody 10 times.", 10, 20, Q::killXPlayers, false, 0));
    engine.settings().SetString(DailyQuestsManager::kStoreKey, SerializeBinaryDataToString(stored));
    m.SetupQuests();
    // Three kinds are stored already, so set-up has nothing to draw and the active set equals the
    // stored one.
    ASSERT_EQ(*m.activeDailyQuests, stored);

    std::vector<DailyQuest> completed;
    m.onQuestCompleted.Add([&](const DailyQuest& q) { completed.push_back(q); });
    // The map-bound quest names its own gun and map offer.
    (*m.activeDailyQuests)[Q::xKillsWithWeaponOnXMap].begin()->second.SetToCompleted();
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].ID, gun.ID);
    EXPECT_EQ(completed[0].uniqueID, map.ID());
    // Completing removes the whole kind from the active set. Any reference or iterator to the
    // completed quest must not be used after this.
    EXPECT_FALSE(m.activeDailyQuests->contains(Q::xKillsWithWeaponOnXMap));
    DailyQuestMap left = stored;
    // The expected set is derived from the original by erasing one kind at a time, so the check
    // also proves that the other quests were stored unchanged.
    left.Erase(Q::xKillsWithWeaponOnXMap);
    EXPECT_EQ(Stored(), left);

    // A quest the catalogue does not offer (a character not in this game) completes as it is.
    (*m.activeDailyQuests)[Q::killXPlayers].begin()->second.SetToCompleted();
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_EQ(completed[1].description, "Kill Nobody 10 times.");
    left.Erase(Q::killXPlayers);
    EXPECT_EQ(Stored(), left);

    // The freed kinds are drawn again at the next set-up.
    m.SetupQuests();
    // One kind was left, for winning on a map, so set-up drew two more to reach three.
    EXPECT_EQ(m.activeDailyQuests->size(), 3u);
}

}  // namespace
}  // namespace grell
