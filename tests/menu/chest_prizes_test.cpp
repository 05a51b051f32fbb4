// The chests' prize sequence on the menu: the card kinds by chest and slot, the cards shown through
// the panel's next button, a sequence cut short, and the early opening's confirmation.
#include <gtest/gtest.h>

#include <regex>

#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "platform/base/date_time.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/ui/ui.h"
#include "progression/chest_item.h"
#include "progression/prize_card.h"
#include "progression/progression_names.h"
#include "progression/shop.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
namespace N = MenuNames;
namespace Names = ProgressionNames;
using Gift = DfManager::ChestGift;

// These paths are initialised from top to bottom, so kPrizes must stay above kNext and kCard,
// which are built from its value.
const std::string kSilver = Menu("pnlMainMenu/pnlChest/btnLeftChest");
const std::string kGold = Menu("pnlMainMenu/pnlChest/btnRightChest");
const std::string kPrizes = Menu("pnlMainMenu/pnlChest/pnlChestPrize");
const std::string kNext = kPrizes + "/btnNext";
const std::string kCard = kPrizes + "/GunCard";

// Pins the roll-to-gift table without a menu. An upper bound is inclusive: with two cards, slot 0
// gives Experience for a roll of exactly 90 and Boost just above it. Floats near 90 lie about
// 0.0000076 apart, so 90.0001f really is a different roll and not 90 again.
TEST(ChestGiftTable, EachBoundBelongsToTheBandBelowIt) {
    struct Row {
        int gifts, slot;
        float r;
        Gift gift;
    };
    // Slots count from 0, so a slot equal to the number of cards is past the end and gives None,
    // as in {2, 2} and {3, 3}. The last slot of three has no bands: rolls 0 and 100 both give
    // HighCoins.
    const Row rows[] = {
        {2, 0, 0, Gift::Experience},
        {2, 0, 90, Gift::Experience},
        {2, 0, 90.0001f, Gift::Boost},
        {2, 0, 100, Gift::Boost},
        {2, 1, 0, Gift::LowCoins},
        {2, 1, 70, Gift::LowCoins},
        {2, 1, 70.0001f, Gift::HighCoins},
        {2, 1, 100, Gift::HighCoins},
        {2, 2, 50, Gift::None},
        {3, 0, 75, Gift::Experience},
        {3, 0, 75.0001f, Gift::Boost},
        {3, 1, 60, Gift::Experience},
        {3, 1, 60.0001f, Gift::Boost},
        {3, 1, 98, Gift::Boost},
        {3, 1, 98.0001f, Gift::HighCoins},
        {3, 1, 100, Gift::HighCoins},
        {3, 2, 0, Gift::HighCoins},
        {3, 2, 100, Gift::HighCoins},
        {3, 3, 10, Gift::None},
    };
    for (const Row& row : rows) {
        // EXPECT_EQ lets the loop run on after a mismatch, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(::testing::Message() << row.gifts << " cards, slot " << row.slot << ", r " << row.r);
        EXPECT_EQ(DfManager::ChestGiftFor(row.gifts, row.slot, row.r), row.gift);
    }
}

class ChestPrizeTest : public MenuTest {
protected:
    // No web service: each server-time request is refused as soon as it is made.
    ChestPrizeTest() : http(Http::Of(engine).UseBackend<RecordingHttpBackend>()) {}

    // The menu with both chests' countdowns over: each is the player's to open.
    DfManager* Open() {
        // An hour in the past means the countdown has ended. Both keys are stored before the menu
        // is entered, in the same pattern the chests' keys use elsewhere in these tests.
        const std::string over = FormatDateTime(DateTime::Now().AddHours(-1), Names::kChestTimePattern);
        Prefs::SetString(Names::kGoldChestKey, over);
        Prefs::SetString(Names::kSilverChestKey, over);
        return Enter();
    }
    // The qualified call is needed: a plain Enter() in here would call itself. Tests that want
    // other countdowns than Open() stores set the keys first and then call this directly.
    DfManager* Enter() {
        menu_ = MenuTest::Enter();
        // An ASSERT cannot be used in a function that returns a value, so a missing menu is
        // reported here and the code goes on.
        EXPECT_NE(menu_, nullptr);
        // The chests take their state from the first server-time answer (the machine's time here).
        for (int i = 0; i < 200 && ui.Get<ChestItem>(kSilver)->chestState == ChestItem::ChestState::start; ++i) {
            // Drains the waiting requests before the frame is stepped, so the chest can act on the
            // refusal in that frame. The outer loop gives up after 200 frames, which keeps a chest
            // stuck in its start state from hanging the test; it watches the silver chest, and the
            // tests check the state they depend on.
            while (http.Fail(HttpFailure::Connection, "no connection")) {
            }
            ui.Frames(1);
        }
        return menu_;
    }
    GunCard* Card() { return ui.Get<GunCard>(kCard); }
    // Reads through menu_, so Enter() or Open() must have run first.
    int Coins() { return menu_->GetShop()->Coins(); }
    RecordingHttpBackend& http;
    DfManager* menu_ = nullptr;
};

// The cards are drawn by chance, so the sequence is repeated eight times, with both countdowns
// stored as over again before each round. The checks must hold for whichever gift comes up.
TEST_F(ChestPrizeTest, TheSilverChestGivesTwoCardsTheSecondAlwaysCoins) {
    // Installed once before the loop, so the count at the end covers all eight rounds.
    auto& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        DfManager* menu = Open();
        ASSERT_EQ(ui.Get<ChestItem>(kSilver)->chestState, ChestItem::ChestState::unlocked);
        ASSERT_TRUE(ui.Click(kSilver));
        ASSERT_TRUE(ui.Visible(kPrizes));
        EXPECT_FALSE(ui.Text(kCard + "/lblCardName").empty()) << "the first card is drawn at once";
        // Taken after the first card is drawn, so the difference holds what the second card pays
        // and nothing from before it.
        const int before = Coins();
        ASSERT_TRUE(ui.Click(kNext));
        EXPECT_EQ(Card()->myState, GunCard::MyEnum::coin);
        // Slot 1 of two gives low or high coins depending on the roll, and both show the coin
        // card. The range therefore has to span both amounts, 2 to 24.
        EXPECT_GE(Coins() - before, 2);
        EXPECT_LT(Coins() - before, 25);
        EXPECT_TRUE(ui.Visible(kPrizes));
        ASSERT_TRUE(ui.Click(kNext));
        EXPECT_FALSE(ui.Visible(kPrizes)) << "two cards, then the panel closes";
        // The index is back at 0 once the panel closes, ready for the next chest.
        EXPECT_EQ(menu->nowGift, 0);
    }
    EXPECT_EQ(analytics.CountOf(N::kOpenSmallChest), 8);
}

// The prize card and its labels open on the screen, on the window's 16:9 and 4:3 screens (1080
// units high) as on a small one.
TEST_F(ChestPrizeTest, ThePrizeCardOpensOnTheScreen) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1440, 1080}, std::pair{1280, 720}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        // The display and the UI each hold a screen size. Both are set before the menu is entered,
        // so the layout is measured at the size under test.
        Display::Of(engine).SetSize(w, h);
        ui.ui().SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        Open();
        ASSERT_TRUE(ui.Click(kSilver));
        ASSERT_TRUE(ui.Visible(kPrizes));
        // The empty part stands for the card itself; the others are its children, whose boxes
        // could leave the screen even when the card's does not.
        for (std::string_view part : {"", "/lblCardName", "/sprCardImage", "/lblRandomXP"}) {
            const UiBox box = ui.Find(kCard + std::string(part))->GetComponent<UiRect>()->screenRect();
            EXPECT_GE(box.x, 0) << "card" << part;
            EXPECT_GE(box.y, 0) << "card" << part;
            EXPECT_LE(box.xMax(), static_cast<float>(w)) << "card" << part;
            EXPECT_LE(box.yMax(), static_cast<float>(h)) << "card" << part;
        }
        const UiBox next = ui.Find(kNext)->GetComponent<UiRect>()->screenRect();
        EXPECT_GE(next.y, 0);
        EXPECT_LE(next.xMax(), static_cast<float>(w));
    }
}

TEST_F(ChestPrizeTest, TheGoldChestGivesThreeCardsTheThirdTwelveToTwentyFourCoins) {
    auto& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        Open();
        ASSERT_TRUE(ui.Click(kGold));
        ASSERT_TRUE(ui.Visible(kPrizes));
        ASSERT_TRUE(ui.Click(kNext));
        EXPECT_TRUE(ui.Visible(kPrizes));
        // Read after the second card, because slot 1 of three can itself pay high coins for a roll
        // above 98. A total taken earlier would sometimes include that payment and break the 12 to
        // 24 range.
        const int before = Coins();
        ASSERT_TRUE(ui.Click(kNext));
        EXPECT_EQ(Card()->myState, GunCard::MyEnum::coin);
        EXPECT_GE(Coins() - before, 12);
        EXPECT_LE(Coins() - before, 24);
        EXPECT_TRUE(ui.Visible(kPrizes));
        ASSERT_TRUE(ui.Click(kNext));
        EXPECT_FALSE(ui.Visible(kPrizes));
    }
    EXPECT_EQ(analytics.CountOf(N::kOpenBigChest), 8);
}

// A gold chest's cards closed after the second (its card pressed): the next chest still starts
// at its first card and gives its full count.
TEST_F(ChestPrizeTest, ASequenceCutShortLeavesTheNextChestItsFirstSlot) {
    DfManager* menu = Open();
    ASSERT_TRUE(ui.Click(kGold));
    ASSERT_TRUE(ui.Click(kNext));
    // The index counts from 0, so 1 means the second of the three gold cards is showing.
    ASSERT_EQ(menu->nowGift, 1);
    ASSERT_TRUE(ui.Click(kCard));
    ASSERT_FALSE(ui.Visible(kPrizes)) << "the card closes the panel";
    ASSERT_TRUE(ui.Click(kSilver));
    // Opening must set both the index and the count. Had the index stayed at 1, the silver chest
    // would begin at its second slot, and the next press would reach slot 2, for which the table
    // has no gift.
    EXPECT_EQ(menu->nowGift, 0);
    EXPECT_EQ(menu->maxGifts, 2);
    EXPECT_TRUE(ui.Visible(kPrizes));
    ASSERT_TRUE(ui.Click(kNext));
    EXPECT_EQ(Card()->myState, GunCard::MyEnum::coin) << "the silver chest's second card";
    EXPECT_TRUE(ui.Visible(kPrizes));
    ASSERT_TRUE(ui.Click(kNext));
    EXPECT_FALSE(ui.Visible(kPrizes));
}

// Both chests still counting down: the confirmation asked for twice opens only the chest that
// asked last, at that chest's price.
TEST_F(ChestPrizeTest, TheEarlyOpeningOpensOnlyTheChestThatAskedLast) {
    // Nine hours ahead keeps both chests locked. Enter() is used below instead of Open(), which
    // would overwrite these keys with ended countdowns.
    const std::string until = FormatDateTime(DateTime::Now().AddHours(9), Names::kChestTimePattern);
    Prefs::SetString(Names::kGoldChestKey, until);
    Prefs::SetString(Names::kSilverChestKey, until);
    Prefs::SetInt(Names::kCoinsKey, 500);
    Enter();
    const std::string confirm = Menu("pnlMainMenu/pnlOpenChestBeforeTimer");
    ASSERT_EQ(ui.Get<ChestItem>(kGold)->chestState, ChestItem::ChestState::locked);
    ASSERT_TRUE(ui.Click(kGold));
    EXPECT_EQ(ui.Text(confirm + "/txtOpenBeforeTime"),
              "Are you sure you want to open this chest before time runs out for 90 coins?");
    // Declining has to drop the gold chest's request; if it lingered, the later yes could open
    // both.
    ASSERT_TRUE(ui.Click(confirm + "/btnNoOpenBeforeTime"));
    EXPECT_FALSE(ui.Visible(confirm));
    ASSERT_TRUE(ui.Click(kSilver));
    // Compared with its colour tags, so the red price and the yellow word are fixed here as well
    // as the wording.
    EXPECT_EQ(ui.Markup(confirm + "/txtOpenBeforeTime"),
              "Are you sure you want to open this chest before time runs out for <color=red>60</color> "
              "<color=yellow>coins</color>?");
    ASSERT_TRUE(ui.Click(confirm + "/btnYesOpenBeforeTime"));
    // 500 less the silver price of 60 leaves 440. Charging the gold price would leave 410, and
    // charging for both chests 350.
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), 440);
    EXPECT_FALSE(Prefs::HasKey(Names::kSilverChestKey));
    EXPECT_TRUE(Prefs::HasKey(Names::kGoldChestKey));
    EXPECT_EQ(ui.Get<ChestItem>(kGold)->chestState, ChestItem::ChestState::locked);
}

}  // namespace
}  // namespace grell
