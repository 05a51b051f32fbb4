// The chest's prize card in the menu, on the committed chest strip with the menu shop's gun list:
// each draw (from the engine's seeded source) grants its prize at once, once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/match_rewards.h"
#include "menu/df_manager.h"
#include "platform/base/date_time.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/services/analytics.h"
#include "progression/guns_module.h"
#include "progression/prize_card.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "progression/shop_gun.h"
#include "support/scene_data.h"
#include "support/ui_driver.h"

namespace grell {
namespace {

namespace Names = ProgressionNames;
using testing::Comp;
using testing::Obj;

// Drives a chest's prize card inside a small menu scene and checks what a draw pays, what the card
// shows and what a click does. A draw changes the coin balance in Prefs or a gun held by
// GunDefinition straight away, so the tests read those right after the call. Random amounts are
// predicted by copying the engine's generator before the draw and asking the copy for the same
// ranges in the same order. Guns, data container, constants and coin balance are static state
// shared between tests, so the fixture resets them when it is destroyed.
const std::string kCard = "DF2Canvas/pnlChest/pnlChestPrize/GunCard";

class PrizeCardTest : public ::testing::Test {
protected:
    // The recording backend is installed before the scene loads, so requests made during loading
    // wait in it until a test answers them.
    PrizeCardTest() : http(Http::Of(engine).UseBackend<RecordingHttpBackend>()) {
        Constants::Reset();
        // Starting from zero lets the tests compare the balance directly with the sum of the coins
        // drawn.
        Prefs::SetInt(Names::kCoinsKey, 0);
        // The gun list lies under the chest strip, as the menu's shop is closed while the chests show.
        Json canvas = Obj("DF2Canvas", Json::array({Comp("UiRect"), Comp("UiCanvas", {{"size", {1920, 1080}}})}),
                          Json::array({Obj("ScrollerGuns", Json::array({Comp("UiRect"), Comp("SetGunsModule")})),
                                       Json{{"template", std::string(Names::kChestStripTemplate)}}}));
        Json manager = Obj("Menu", Json::array({Comp("DfManager"), Comp("Shop")}));
        engine.LoadSceneFromData(Json{{"name", "Menu"}, {"objects", Json::array({canvas, manager})}}, 0);
        Frames(2);
        card = ui.Get<GunCard>(kCard);
        module = engine.scene().FindObjectOfType<SetGunsModule>();
        menu = engine.scene().FindObjectOfType<DfManager>();
        // Drops the events recorded while the scene started, so a later count covers the test's
        // own calls.
        analytics.Clear();
    }
    ~PrizeCardTest() override {
        CoinBalance::Current() = {};
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.02f);
    }
    // What the card shows: title and prize line.
    std::vector<std::string> Shown() { return {ui.Text(kCard + "/lblCardName"), ui.Text(kCard + "/lblRandomXP")}; }
    int Coins() { return Prefs::GetInt(Names::kCoinsKey); }

    // Declared first because the members below are initialised from it; C++ builds members in
    // declaration order and destroys them in reverse.
    Engine engine{EngineOptions{GRELL_CONTENT_DIR, 42}};
    testing::UiDriver ui{engine};
    RecordingAnalytics& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    RecordingHttpBackend& http;
    GunCard* card = nullptr;
    SetGunsModule* module = nullptr;
    DfManager* menu = nullptr;
};

TEST_F(PrizeCardTest, AnExperiencePrizeGoesOnceToAGunBelowItsCapElseCoinsComeInstead) {
    ASSERT_TRUE(card && module && menu);
    const std::vector<GunPtr> unlocked = GunDefinition::AllActivateGuns();
    ASSERT_GE(unlocked.size(), 2u);
    // Every unlocked gun but one is at the cap; that one is boosted.
    for (const GunPtr& gun : unlocked) gun->Experience = 9000;
    GunPtr chosen = unlocked[1];
    chosen->Experience = 10;
    chosen->BoostActive = true;
    // The copy must be taken before the draw, since the draw advances the engine's own generator.
    Rng expected = engine.random();
    card->GetRandomGunExpCard();
    // The index is replayed even with one candidate because the card draws it before the amount;
    // the order must match.
    EXPECT_EQ(expected.Range(0, 1), 0);  // the one candidate
    const int xp = expected.Range(100, 150);
    EXPECT_EQ(card->currentRandomizedXP, xp);
    // The boost adds half again and the fraction is cut: a draw of 101 gives 151, so the gun ends
    // at 161. The card shows the unboosted 101.
    EXPECT_EQ(chosen->Experience, 10 + static_cast<int>(xp * 1.5));
    EXPECT_EQ(Shown(), (std::vector<std::string>{chosen->Name, "+ " + std::to_string(xp) + "XP!"}));
    EXPECT_TRUE(ui.Visible("DF2Canvas/pnlChest/pnlChestPrize"));
    ASSERT_TRUE(ui.Click(kCard));
    EXPECT_FALSE(ui.Visible("DF2Canvas/pnlChest/pnlChestPrize"));
    EXPECT_EQ(chosen->Experience, 10 + static_cast<int>(xp * 1.5)) << "the click adds nothing";

    // Every gun capped: a few coins instead, paid as the card is drawn.
    chosen->Experience = 9000;
    LogRecorder log;
    expected = engine.random();
    card->GetRandomGunExpCard();
    // With no gun below the cap no index is drawn, so the coin amount is the first value to
    // replay.
    const int coins = expected.Range(2, 15);
    EXPECT_TRUE(log.Contains("vec je maximalan level, dajem coine", LogType::Error));
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"coins", "+ " + std::to_string(coins) + " coins!"}));
}

TEST_F(PrizeCardTest, CoinPrizesArePaidWhenDrawnInTheirRanges) {
    struct Row {
        bool low;
        int min, max;
        const char* item;
    };
    // The balance is not reset between draws or rows, so the expected value is a running sum:
    // draws of 5 and then 9 must leave 14.
    int total = 0;
    for (const Row row : {Row{true, 2, 15, "Small Chest"}, Row{false, 12, 25, "Big Chest"}}) {
        SCOPED_TRACE(row.item);
        for (int draw = 0; draw < 20; ++draw) {
            // Cleared per draw so that the first event checked below belongs to this draw.
            analytics.Clear();
            Rng expected = engine.random();
            // A recorder per draw keeps an earlier message with the same amount from satisfying
            // the check.
            LogRecorder log;
            card->GetRandomCoinCard(row.low);
            const int amount = expected.Range(row.min, row.max);
            total += amount;
            EXPECT_EQ(Coins(), total);
            EXPECT_EQ(Shown(), (std::vector<std::string>{"coins", "+ " + std::to_string(amount) + " coins!"}));
            EXPECT_TRUE(
                log.Contains("Random Coins: " + std::to_string(amount) + " [ low=" + (row.low ? "True" : "False") + "]",
                             LogType::Error));
            const auto& events = analytics.resourceEvents();
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.front().flow, ResourceFlow::Source);
            EXPECT_EQ(events.front().itemType, "Chest Reward");
            EXPECT_EQ(events.front().itemId, row.item);
            EXPECT_EQ(events.front().amount, static_cast<float>(amount));
        }
    }
}

TEST_F(PrizeCardTest, ABoostPrizeAlwaysGetsAnEnd) {
    const DateTime machineNow = *DateTime::FromParts(2021, 3, 4, 10, 0, 0);
    // The fixed clock is declared before the scope that uses it, so it is destroyed after it.
    FixedWallClock machine{machineNow};
    ScopedWallClock clock{machine};
    GunPtr colt = GunDefinition::FindMyByID(35);
    ASSERT_NE(colt, nullptr);

    // No server time yet: the machine's clock gives the end.
    card->GetRandomGunBoostCard(GunDefinition::FindByID(35));
    // The call is given the gun from FindByID, but the boost must land on the player's own entry
    // from FindMyByID.
    EXPECT_TRUE(colt->BoostActive);
    EXPECT_EQ(colt->boostEndTime, machineNow.AddDays(3).ToString());
    EXPECT_EQ(analytics.CountOf(Names::kBoostedByChestEvent), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Booster Colt 45", "experience boost for Colt 45"}));
    EXPECT_EQ(Coins(), 0);

    // The server's time known: the end is three days after it.
    const DateTime serverNow = machineNow.AddHours(5);
    while (http.pending() > 0) http.Reply(200, "<string>" + serverNow.ToString() + "</string>");
    Frames(2);
    // Without this the second draw could fall back to the machine's clock and the check below
    // would fail for the wrong reason.
    ASSERT_TRUE(menu->HasServerTime());
    // Switched off again so that the second draw has to turn it on itself.
    colt->BoostActive = false;
    card->GetRandomGunBoostCard(GunDefinition::FindByID(35));
    EXPECT_TRUE(colt->BoostActive);
    // Server time is 15:00 against the machine's 10:00, so an end on 7 March at 15:00 shows which
    // clock was used.
    EXPECT_EQ(colt->boostEndTime, serverNow.AddDays(3).ToString());
    // Clicking the card closes it; the gun's own card takes the boost as already on.
    ASSERT_TRUE(ui.Click(kCard));
    EXPECT_FALSE(ui.Visible("DF2Canvas/pnlChest/pnlChestPrize"));
    EXPECT_EQ(Coins(), 0) << "nothing is charged for a prize";
}

TEST_F(PrizeCardTest, UnlockCardsOnlyShowTheirPrize) {
    card->GetUnlockGun();
    const std::vector<std::string> shown = Shown();
    EXPECT_EQ(shown[0], "Unlock Gun");
    // Stays null if no name matches. The card exposes the drawn gun just as text, so it is found
    // by comparing names.
    GunPtr offered;
    for (const GunPtr& gun : *GunDefinition::allMyGuns)
        if (gun->Name + "!" == shown[1]) offered = gun;
    ASSERT_NE(offered, nullptr);
    // The gun is still locked after the draw, which shows that the card announced it without
    // granting it.
    EXPECT_FALSE(offered->Unlocked);
    const Map& map = Helpers::DataCont()->allMapsForGame.MapsForGame()[3];
    card->GetUnlockMap(map);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Unlock Map", map.Name() + "!"}));
}

}  // namespace
}  // namespace grell
