// The menu's rewards: the rewarded video's callbacks through the ads stand-in, the double-reward
// offer of the last match, boosts from the server's time (across New Year), the consecutive
// playing days and the daily prize.
#include <gtest/gtest.h>

#include "match/match_names.h"
#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "platform/base/date_time.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "platform/services/ads.h"
#include "progression/shop.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
namespace N = MenuNames;

const std::string kOffer = Menu("pnlMainMenu/pnlDoublePrice");
// The offer nests a second panel of the same name. Visibility is checked on the outer one, while
// the labels and buttons are reached through the inner one.
const std::string kOfferParts = kOffer + "/pnlDoublePrice";
const std::string kMessage = Menu("pnlGNotification/lblGNotificationText");

// Holds every HTTP request until a test answers it, so each test decides when the menu learns the
// time and what time it is.
class RewardsTest : public MenuTest {
protected:
    // The recording backend goes in before any test enters the menu, so requests sent on entry are
    // already caught.
    RewardsTest() : http(Http::Of(engine).UseBackend<RecordingHttpBackend>()) {}
    // Must come before Coins() and any use of `menu`. A test may call it again to see a fresh
    // entry with the stored values left by the earlier one.
    DfManager* Open() {
        menu = Enter();
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    // Every pending request answered with the server's time in its own form.
    void ServerTime(const std::string& time) {
        // The frame before the loop lets a request that is due become pending; the two after it
        // give the menu time to act on the replies.
        ui.Frames(1);
        while (http.pending() > 0) http.Reply(200, "<string>" + time + "</string>");
        ui.Frames(2);
    }
    int Coins() { return menu->GetShop()->Coins(); }
    // The first activatable gun, looked up again by id through FindMyByID. It is null when there
    // is none, so callers assert on it first.
    GunPtr OwnedGun() {
        auto guns = GunDefinition::AllActivateGuns();
        EXPECT_FALSE(guns.empty());
        return guns.empty() ? nullptr : GunDefinition::FindMyByID(guns.front()->ID);
    }

    RecordingHttpBackend& http;
    DfManager* menu = nullptr;
};

TEST_F(RewardsTest, TheExperienceOfferShowsTheGunAndItsVideoPaysFiveCoins) {
    Content().videoRewardType = videoReward::Exp;
    auto& video = RewardedVideo::Of(engine).UseBackend<FakeRewardedVideo>();
    const GunPtr gun = GunDefinition::FindMyByID(GunDefinition::AllActivateGuns().front()->ID);
    ASSERT_NE(gun, nullptr);
    // Stored as "id;exp": the part after the semicolon, 75, comes back in the label as "(75) x2".
    Prefs::SetString(N::kGunWithMostKillsKey, std::to_string(gun->ID) + ";75");
    // Coins are stored as well, to show that the reward type picks the offer and that closing it
    // leaves the other offer's data alone.
    Prefs::SetInt(N::kCollectedCoinsKey, 7);
    Open();
    ASSERT_TRUE(ui.Visible(kOffer));
    EXPECT_EQ(ui.Text(kOfferParts + "/lblGunName"), "Watch video and make double your " + gun->Name + " expirience!");
    EXPECT_EQ(ui.Text(kOfferParts + "/lblExp"), "(75) x2");
    EXPECT_FALSE(ui.Visible(kOfferParts + "/imgCoin"));

    const int before = Coins();
    ASSERT_TRUE(ui.Click(kOfferParts + "/btnWatch"));
    ASSERT_EQ(video.shown().size(), 1u);
    // The test reports the video's end itself: first as broken off, which must pay nothing, then
    // as finished, which pays.
    RewardedVideo::Of(engine).ReportFinished(false);
    EXPECT_EQ(ui.Text(kMessage), MatchNames::kVideoNotWatched);
    EXPECT_EQ(ui.ColorOf(kMessage).g, 0) << "not watched to the end is bad news";
    EXPECT_EQ(Coins(), before);
    RewardedVideo::Of(engine).ReportFinished(true);
    EXPECT_EQ(ui.Text(kMessage), MatchNames::kVideoWatched);
    // The payment is a flat five coins, not a doubling of the 7 coins or 75 experience stored
    // above.
    EXPECT_EQ(Coins(), before + 5);

    // Closing drops the experience offer's data only.
    ASSERT_TRUE(ui.Click(kOfferParts + "/btnClose"));
    EXPECT_FALSE(ui.Visible(kOffer));
    EXPECT_FALSE(Prefs::HasKey(N::kGunWithMostKillsKey));
    EXPECT_TRUE(Prefs::HasKey(N::kCollectedCoinsKey));
}

TEST_F(RewardsTest, TheCoinsOfferShowsTheCollectedCoinsAndNoOfferWithoutThem) {
    Content().videoRewardType = videoReward::Coins;
    Prefs::SetInt(N::kCollectedCoinsKey, 7);
    Open();
    ASSERT_TRUE(ui.Visible(kOffer));
    EXPECT_EQ(ui.Text(kOfferParts + "/lblGunName"), "Make double of collected coins!");
    EXPECT_EQ(ui.Text(kOfferParts + "/lblExp"), "( 7 ) x2");
    EXPECT_FALSE(ui.Visible(kOfferParts + "/imgGun"));
    ASSERT_TRUE(ui.Click(kOfferParts + "/btnClose"));
    EXPECT_FALSE(Prefs::HasKey(N::kCollectedCoinsKey));
    Open();
    EXPECT_FALSE(ui.Visible(kOffer)) << "the offer comes once";
    // A stored gun text that is no "id;exp" fills nothing.
    Prefs::SetString(N::kGunWithMostKillsKey, "twelve");
    // Called directly because no offer is visible now. "twelve" has no semicolon, so the label
    // ends up empty.
    menu->PopulateDoublePriceGunInfo();
    EXPECT_EQ(ui.Text(kOfferParts + "/lblExp"), "");
}

// Boosts on a server clock: none before the server's time is known, three days from it after;
// deactivating ends the boost; an unknown gun changes nothing.
TEST_F(RewardsTest, ABoostRunsThreeDaysFromTheServersTimeAcrossNewYear) {
    Open();
    GunPtr gun = OwnedGun();
    ASSERT_NE(gun, nullptr);
    // Any boost left on the gun is cleared first, so the checks below see only what the activation
    // sets.
    gun->BoostActive = false;
    gun->boostEndTime.clear();
    ServerTime("12/30/2024 10:00:00 PM");
    ASSERT_TRUE(menu->hadResponse);
    menu->SetBoosterActivated(gun->ID, true);
    EXPECT_TRUE(gun->BoostActive);
    // December 30, 22:00 plus three days is January 2, 22:00, which crosses both the month and the
    // year.
    EXPECT_EQ(gun->boostEndTime, DateTime::FromParts(2025, 1, 2, 22, 0, 0)->ToString());
    EXPECT_EQ(Prefs::GetString(MatchNames::kBoostActivatedKey), DateTime::FromParts(2024, 12, 30, 22)->ToString());
    ServerTime("12/31/2024 10:00:00 AM");
    menu->SetBoosterActivated(gun->ID, false);
    EXPECT_FALSE(gun->BoostActive) << "deactivating never starts a boost again";
    EXPECT_TRUE(gun->boostEndTime.empty());
    // The whole stored text is compared, so a change to any gun in it would show.
    const std::string stored = Prefs::GetString("GunData");
    menu->SetBoosterActivated(987654, true);
    EXPECT_EQ(Prefs::GetString("GunData"), stored) << "an unknown gun is left alone";

    // The catalogue gun's check by name: still on before the last day, off on it in the new year.
    GunPtr catalogue = GunDefinition::FindByName(gun->Name);
    ASSERT_NE(catalogue, nullptr);
    catalogue->BoostActive = true;
    ServerTime("12/30/2024 10:00:00 PM");
    menu->CheckDaysActivated(gun->Name, true);
    EXPECT_TRUE(catalogue->BoostActive);
    ServerTime("1/1/2025 11:00:00 PM");
    menu->CheckDaysActivated(gun->Name, false);
    EXPECT_TRUE(catalogue->BoostActive);
    // Only two days and ten hours after the start, yet the boost is off: this check goes by
    // calendar dates, not by the 72 hours that boostEndTime reflects.
    ServerTime("1/2/2025 8:00:00 AM");
    menu->CheckDaysActivated(gun->Name, false);
    EXPECT_FALSE(catalogue->BoostActive);
    // Nothing to compare here; an unknown name only has to come back without a crash.
    menu->CheckDaysActivated("no such gun", true);
}

TEST_F(RewardsTest, ConsecutiveDaysCountOnWholeDates) {
    struct Row {
        std::string last, now;
        int stored;  // -1: none stored
        int expectedDays;
        bool ads;
    };
    // From 8 PM to 9 AM is 13 hours but counts as a new day. A count of 1 becomes 2, a missing one
    // becomes 1, and 3 stays 3 and turns the ads flag on. A gap of three days resets to 0, and so
    // does the next date exactly one month later.
    const Row rows[] = {
        {"4/9/2024 8:00:00 PM", "4/10/2024 9:00:00 AM", 1, 2, false},
        {"4/9/2024 8:00:00 PM", "4/10/2024 9:00:00 AM", -1, 1, false},
        {"4/9/2024 8:00:00 PM", "4/10/2024 9:00:00 AM", 3, 3, true},
        {"12/31/2024 8:00:00 PM", "1/1/2025 9:00:00 AM", 2, 3, false},
        {"4/9/2024 8:00:00 PM", "4/12/2024 9:00:00 AM", 2, 0, false},
        {"3/10/2024 8:00:00 PM", "4/10/2024 9:00:00 AM", 2, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.last + " -> " + r.now);
        Prefs::DeleteAll();
        Open();
        ServerTime(r.now);
        // Written after the server's reply, so nothing the menu does on entry can replace it. The
        // row's text must parse, since the result is dereferenced unchecked.
        Prefs::SetString(N::kFirstTimePlayingKey, DateTime(*ParseServerDateTime(r.last)).ToString());
        if (r.stored >= 0) Prefs::SetInt(N::kDaysPlayedKey, r.stored);
        // The results are read with no frame in between, so the routine has to finish this work
        // within the call itself.
        menu->StartRoutine(N::kCheckDaysPlayed);
        EXPECT_EQ(Prefs::GetInt(N::kDaysPlayedKey, -1), r.expectedDays);
        EXPECT_EQ(Prefs::GetInt(N::kNowPlayAdsKey, 0), r.ads ? 1 : 0);
        // The last played date moves up to the server's time in every row, including those that
        // reset the count.
        EXPECT_EQ(Prefs::GetString(N::kFirstTimePlayingKey), Prefs::GetString(MatchNames::kTimeAndDateNowKey));
    }
    // The same day changes no count; at menu start (no server time yet) nothing happens at all.
    Prefs::DeleteAll();
    Open();
    EXPECT_FALSE(Prefs::HasKey(N::kFirstTimePlayingKey));
}

TEST_F(RewardsTest, TheDailyPrizePaysByPositionAndClosesThePanel) {
    Open();
    const std::string panel = Menu("pnlMainMenu/pnlReward");
    for (auto [position, coins] : {std::pair{0, 12}, std::pair{6, 45}, std::pair{7, 0}}) {
        SCOPED_TRACE(position);
        // Each claim closes the panel, so every round has to show it again.
        ui.Find(panel)->SetActive(true);
        menu->SetRewardsSelectedIndex(position);
        // Read anew each round because the coins add up; only the difference is the prize.
        // Position 7 pays nothing but still closes the panel.
        const int before = Coins();
        ASSERT_TRUE(ui.Click(panel + "/btnClaim"));
        EXPECT_EQ(Coins() - before, coins);
        EXPECT_FALSE(ui.Visible(panel));
    }
}

}  // namespace
}  // namespace grell
