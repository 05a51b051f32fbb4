// The coin balance of a match scene: the shop on the HUD's shop panel pays the match's rewards into
// the stored "Coins", reports each change, refreshes the coin label, copes with an unreadable stored
// value, and hands the match's coin hook over from scene to scene.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "data/constants.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "match/match_names.h"
#include "match/match_rewards.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/ui/ui_graphics.h"
#include "progression/progression_names.h"
#include "progression/shop.h"

namespace grell {
namespace {

namespace Names = ProgressionNames;

class ShopTest : public testing::HudTest {
protected:
    // The hook outlives the scene of a test, so it is emptied for the next one.
    ~ShopTest() override { CoinBalance::Current() = {}; }

    // Looked up at every call, since each Start builds a new scene with another shop.
    Shop* TheShop() {
        GameObject* panel = gm->HudObject("pnlShop");
        return panel ? panel->GetComponent<Shop>() : nullptr;
    }
    std::string Label() {
        Transform* found = gm->HudObject("pnlShop")->transform().Find(MatchNames::kCoinsLabel);
        auto* text = found ? found->gameObject().GetComponent<UiText>() : nullptr;
        return text ? text->text : "(none)";
    }
    // An empty result means that nothing is stored, which a plain number could not tell from a
    // real balance.
    std::optional<int> Stored() {
        if (!Prefs::HasKey(Names::kCoinsKey)) return std::nullopt;
        return Prefs::GetInt(Names::kCoinsKey, -1);
    }
};

TEST_F(ShopTest, AFreshStoreGetsFiftyAndTheMatchRewardReachesTheStoredBalance) {
    // Without a stored balance the shop must put in the 50 itself; a leftover value would hide
    // that.
    ASSERT_FALSE(Stored());
    Start();
    ASSERT_NE(TheShop(), nullptr);
    EXPECT_EQ(Stored(), Shop::kInitialCoins);
    EXPECT_EQ(Label(), "50");
    ASSERT_TRUE(CoinBalance::Current().Present());

    gm->RewardKills();
    const int paid = Shop::kInitialCoins + Constants::REWARD_FOR_KILLS.Of(engine);
    EXPECT_EQ(Stored(), paid);
    EXPECT_EQ(Label(), std::to_string(paid));
    // The analytics were not cleared after Start, so a count of one also shows that the initial 50
    // is stored without an event.
    ASSERT_EQ(analytics.resourceEvents().size(), 1u);
    const ResourceEvent& event = analytics.resourceEvents().back();
    EXPECT_EQ(event.flow, ResourceFlow::Source);
    EXPECT_EQ(event.currency, "Coins");
    EXPECT_EQ(event.amount, static_cast<float>(paid));  // the new balance, not the reward
    EXPECT_EQ(event.itemType, "Coin");
    EXPECT_EQ(event.itemId, " Dobio Varnel Coin");
}

TEST_F(ShopTest, EachChangeIsReportedWithTheNewBalanceAndStoredAtOnce) {
    Prefs::SetInt(Names::kCoinsKey, 120);
    Start();
    struct Row {
        int set;
        std::optional<ResourceFlow> reported;
        const char* item;
    };
    // Each row starts from the balance the row before it left: 120, 85, 85, 90, -5. The order
    // matters, because the flow follows from the comparison: 120 to 85 is a Sink, 85 to 90 a
    // Source, and 85 to 85 sends nothing.
    const Row rows[] = {
        {85, ResourceFlow::Sink, "Potrosio Varnel Coin"},
        {85, std::nullopt, ""},
        {90, ResourceFlow::Source, " Dobio Varnel Coin"},
        {-5, ResourceFlow::Sink, "Potrosio Varnel Coin"},  // no clamp
    };
    Shop* shop = TheShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->Coins(), 120);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.set);
        analytics.Clear();
        shop->SetCoins(row.set);
        EXPECT_EQ(Stored(), row.set);
        EXPECT_EQ(Label(), std::to_string(row.set));
        if (!row.reported) {
            EXPECT_TRUE(analytics.resourceEvents().empty());
            continue;
        }
        ASSERT_EQ(analytics.resourceEvents().size(), 1u);
        EXPECT_EQ(analytics.resourceEvents()[0].flow, *row.reported);
        EXPECT_EQ(analytics.resourceEvents()[0].amount, static_cast<float>(row.set));
        EXPECT_EQ(analytics.resourceEvents()[0].itemId, row.item);
    }
    // Adding works from a negative balance too: -5 + 12 = 7.
    shop->AddCoins(12);
    EXPECT_EQ(Stored(), 7);
}

TEST_F(ShopTest, PaymentsStopAtTheEndsOfTheBalanceInsteadOfWrappingRound) {
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    Prefs::SetInt(Names::kCoinsKey, kMost - 3);
    Start();
    Shop* shop = TheShop();
    ASSERT_NE(shop, nullptr);
    // The sum would be 7 above the largest int, so the balance stops there.
    shop->AddCoins(10);
    EXPECT_EQ(Stored(), kMost);
    gm->RewardKills();  // paid through the match's hook
    EXPECT_EQ(Stored(), kMost);
    // One above the smallest int, so taking 5 would pass the end by 4 and must stop at it.
    shop->SetCoins(kLeast + 1);
    shop->AddCoins(-5);
    EXPECT_EQ(Stored(), kLeast);
    // The smallest int plus the largest is -1, which fits, so nothing is cut off here.
    shop->AddCoins(kMost);
    EXPECT_EQ(Stored(), -1);
}

TEST_F(ShopTest, AnUnreadableStoredBalanceIsReportedOnceAndReadsAsTheInitialBalance) {
    // The plus signs turn the two lambdas into plain function pointers; without them the list
    // would hold two different types and the loop would not compile.
    for (auto store :
         {+[] { Prefs::SetString(Names::kCoinsKey, "lots"); }, +[] { Prefs::SetFloat(Names::kCoinsKey, 12.5f); }}) {
        store();
        // Must exist before Start, because the single error is logged during it.
        LogRecorder log;
        Start();
        EXPECT_EQ(log.Count(LogType::Error), 1u);
        EXPECT_TRUE(log.Contains("\"Coins\" is not a whole number", LogType::Error));
        EXPECT_EQ(CoinBalance::Current().get(), Shop::kInitialCoins);
        // The second read must give 50 again without logging a second error.
        EXPECT_EQ(CoinBalance::Current().get(), Shop::kInitialCoins);
        EXPECT_EQ(log.Count(LogType::Error), 1u);
        // The next change replaces it with a whole number.
        gm->RewardKills();
        EXPECT_EQ(Stored(), Shop::kInitialCoins + Constants::REWARD_FOR_KILLS.Of(engine));
        Prefs::DeleteKey(Names::kCoinsKey);
    }
}

TEST_F(ShopTest, TheHookFollowsTheShopOfTheSceneAndLeavesAStandInAlone) {
    Start();
    Shop* first = TheShop();
    ASSERT_EQ(CoinBalance::Current().owner, first->Id());
    Start();  // the next match scene
    EXPECT_NE(TheShop(), first);
    EXPECT_EQ(CoinBalance::Current().owner, TheShop()->Id());
    engine.LoadSceneFromData(Json{{"name", "Empty"}, {"objects", Json::array()}}, 1);
    engine.StepFrames(1, 0.02f);
    // The shop went with its scene, so its hook must be gone as well.
    EXPECT_FALSE(CoinBalance::Current().Present());

    int standIn = 7;
    // No shop owns this hook. The shop of the next Start finds it present and must not replace it,
    // so the reward goes to standIn and the stored balance stays at the 50 of the first start.
    CoinBalance::Current().get = [&standIn] { return standIn; };
    CoinBalance::Current().set = [&standIn](int value) { standIn = value; };
    Start();
    gm->RewardKills();
    EXPECT_EQ(standIn, 7 + Constants::REWARD_FOR_KILLS.Of(engine));
    EXPECT_EQ(Stored(), Shop::kInitialCoins);
}

TEST_F(ShopTest, VisionIsBoughtForThirtyFiveCoinsAndRefusedBelow) {
    struct Row {
        int balance;
        bool bought;
    };
    for (const Row row : {Row{34, false}, Row{35, true}}) {
        SCOPED_TRACE(row.balance);
        Prefs::SetInt(Names::kCoinsKey, row.balance);
        // Removed so that the 0 expected after a refusal must come from this start, not from an
        // earlier pass.
        Prefs::DeleteKey(MatchNames::kThermalVisionKey);
        Start();
        // Cleared after the start, so the count covers the purchase alone.
        analytics.Clear();
        TheShop()->BuyThermalVision();
        EXPECT_EQ(Stored(), row.bought ? 0 : row.balance);
        EXPECT_EQ(Prefs::GetInt(MatchNames::kThermalVisionKey, -1), row.bought ? 1 : 0);  // 0: offered, not bought
        EXPECT_EQ(analytics.CountOf(MatchNames::kRadarEvent), row.bought ? 1 : 0);
        auto* message = gm->HudWidget<UiText>("lblGNotificationText");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text, row.bought ? "You have purchased  Thermal Vision" : Constants::NOT_MONEY);
    }
}

}  // namespace
}  // namespace grell
