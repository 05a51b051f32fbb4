// End-of-match rewards (weapon kills, the best gun's experience, boosts, the rewarded video), the
// score upload and the server time against a recording HTTP stand-in.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "match/match_names.h"
#include "match/match_rewards.h"
#include "platform/base/date_time.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/services/ads.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"

namespace grell {
namespace {

namespace Names = MatchNames;

// Checks what a match pays out and what it exchanges with the server. The fixture replaces the
// coin balance with an integer, and the tests set a gun's level, experience and boost by hand
// before they run the award and read back the gun, the HUD and the stored preferences. The web
// tests build on the same fixture and add a recording HTTP backend, where a request waits until
// the test answers or fails it. Frames must be stepped after a call and after a reply for either
// to take effect.
class RewardsTest : public testing::HudTest {
protected:
    RewardsTest() {
        // The lambdas refer to this fixture, and the balance accessor is shared static state, so
        // the destructor clears it.
        coins.get = [this] { return balance; };
        coins.set = [this](int value) { balance = value; };
    }
    ~RewardsTest() override {
        CoinBalance::Current() = {};
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }
    // The first owned gun with a level table, selected.
    GunPtr Owned() {
        // A table of 11 entries means levels 0 to 10. The gun is also made the selected one, so an
        // award without any kills goes to it. The result is null when no owned gun fits, which
        // callers have to check.
        for (const GunPtr& gun : *GunDefinition::allMyGuns)
            if (gun->gunLevels.size() == 11) {
                gm->gunSelected = gun;
                return gun;
            }
        return nullptr;
    }
    std::string Text(std::string_view field) {
        auto* label = gm->HudWidget<UiText>(field);
        // A missing widget gives a visible "(none)", so a comparison fails with a readable message
        // instead of dereferencing null.
        return label ? label->text : "(none)";
    }

    int balance = 0;
    CoinBalance& coins = CoinBalance::Current();
};

TEST_F(RewardsTest, TheBestGunIsTheMostKillsWithTiesToTheLaterFirstKill) {
    Start();
    // Without any kill there is no best gun, and -1 says so.
    EXPECT_EQ(gm->GetWeaponWithMostKills(), -1);
    // Guns 5 and 7 both end with two kills. Gun 7 made its first kill later and wins the tie,
    // until the next kill gives gun 5 three against two.
    for (int gun : {5, 7, 7, 5, 9}) gm->AddThisMatchWeaponKill(gun);
    EXPECT_EQ(gm->GetWeaponWithMostKills(), 7);
    gm->AddThisMatchWeaponKill(5);
    EXPECT_EQ(gm->GetWeaponWithMostKills(), 5);
}

TEST_F(RewardsTest, TheAwardIsShownBeforeTheBoostAndPaidAfterItUpToTheCap) {
    struct Row {
        float drawn;
        bool boost;
        int experience;
        int shown;
        int stored;  // experience afterwards
        int paid;    // in "GunWithMostKills"
    };
    // A boost adds half: 80 becomes 120, so 100 rises to 220 while the label still says 80. From
    // 75 comes 112.5, stored as 112. At 9000 the experience no longer grows, yet the key still
    // records the 90 that was drawn.
    const Row rows[] = {
        {80, false, 100, 80, 180, 80},   {80, true, 100, 80, 220, 120},
        {75, true, 0, 75, 112, 112},     {50.5f, false, 0, 50, 50, 50},  // halves to even
        {90, false, 9000, 90, 9000, 90},
    };
    Start();
    GunPtr gun = Owned();
    ASSERT_NE(gun, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.drawn << (row.boost ? " boosted" : ""));
        // The same gun serves each row, so its level, boost and experience are set again before
        // every award.
        gun->GunLevel = 0;
        gun->BoostActive = row.boost;
        gun->Experience = row.experience;
        // Replaces the random draw with the row's value and checks that the range asked for is 50
        // to 100.
        gm->randomReward = [&](float lo, float hi) {
            EXPECT_EQ(lo, 50);
            EXPECT_EQ(hi, 100);
            return row.drawn;
        };
        gm->AnimateBestGunXP();
        EXPECT_TRUE(gm->HudObject("pnlGunXPReward")->activeSelf());
        EXPECT_EQ(Text("xpGunRandomAmmount"), "XP:+" + std::to_string(row.shown));
        EXPECT_EQ(gun->Experience, row.stored);
        // The stored text is the gun's ID and the paid amount joined by a semicolon, with the
        // boost included, unlike the label.
        EXPECT_EQ(Prefs::GetString(Names::kGunWithMostKillsKey),
                  std::to_string(gun->ID) + ";" + std::to_string(row.paid));
        auto* slider = gm->HudWidget<UiSlider>("xpGunSlider");
        ASSERT_NE(slider, nullptr);
        // With the last step reached there is no next one, and the slider falls back to the first
        // range, 0 to 300.
        if (row.experience == 9000) {
            EXPECT_EQ(slider->minValue(), 0);
            EXPECT_EQ(slider->maxValue(), 300);
        }
    }
}

TEST_F(RewardsTest, AFreshPlayerHoldsAnActivatedGunTwoSecondsInAndItEarnsTheMatchExperience) {
    LogRecorder log;
    Start();
    // Measured from here because Start may already have advanced the clock. The two loops stop
    // just before and just after the two-second mark.
    const float start = Time::time();
    while (Time::time() - start < 1.9f) engine.Step(0.02f);
    EXPECT_EQ(gm->GunSelected(), nullptr) << "the quick bar's first slot hands a gun out after 2 s";
    while (Time::time() - start < 2.1f) engine.Step(0.02f);
    GunPtr gun = gm->GunSelected();
    ASSERT_NE(gun, nullptr);
    const std::vector<GunPtr> activated = GunDefinition::AllActivateGuns();
    EXPECT_NE(std::find(activated.begin(), activated.end(), gun), activated.end()) << gun->Name;
    EXPECT_EQ(Text("lblItemName"), std::to_string(gun->BulletsNow) + "/" + std::to_string(gun->BulletsMax));
    // Without a kill the match's experience goes to the gun in hand.
    const int before = gun->Experience;
    gm->randomReward = [](float, float) { return 60.0f; };
    gm->AnimateBestGunXP();
    EXPECT_FALSE(log.Contains("Neither the best nor the selected gun is owned"));
    // A gun already at its last level earns nothing, so the gain of 60 is only expected below
    // that.
    if (gun->GunLevel < static_cast<int>(gun->gunLevels.size()) - 1) {
        EXPECT_EQ(gun->Experience, before + 60);
    }
}

TEST_F(RewardsTest, AGunAtItsTopLevelGetsNothingAndTheKeyGoes) {
    Start();
    GunPtr gun = Owned();
    ASSERT_NE(gun, nullptr);
    // Level 10 is the last index of the 11-entry table that Owned looks for.
    gun->GunLevel = 10;
    gun->Experience = 500;
    // An older value is stored on purpose, so that its removal by the award can be seen.
    Prefs::SetString(Names::kGunWithMostKillsKey, "3;70");
    gm->AnimateBestGunXP();
    EXPECT_EQ(gun->Experience, 500);
    EXPECT_FALSE(Prefs::HasKey(Names::kGunWithMostKillsKey));
    // The restart is still scheduled on this path, so a gun without an award does not hold up the
    // match.
    EXPECT_TRUE(gm->IsInvoking(Names::kAutoRestartAllGunsMaxLevel));
}

TEST_F(RewardsTest, TheStepBoundsOfAGunFollowItsExperience) {
    struct Row {
        int experience;
        int level;
        std::array<float, 3> bounds;
    };
    // 300 stands before 0, so the list is out of order at first. The check after the loop shows
    // that the call sorted the caller's own vector.
    std::vector<int> steps = {300, 0, 700, 1000, 2000, 3000, 4000, 5000, 7000, 8000, 9000};  // sorted in place
    // The first two bounds are the steps around the experience, with the lower one inclusive: 299
    // lies in 0 to 300, but 300 lies in 300 to 700. The third follows the level: level 1 gives
    // 700, the sorted entry at index 2, and level 10 stays at the last entry, 9000. At 9000
    // experience the first range returns.
    for (const Row& row : {Row{0, 0, {0, 300, 300}}, Row{299, 1, {0, 300, 700}}, Row{300, 0, {300, 700, 300}},
                           Row{8999, 9, {8000, 9000, 9000}}, Row{9000, 10, {0, 300, 9000}}}) {
        GunClass gun;
        gun.Experience = row.experience;
        gun.GunLevel = row.level;
        EXPECT_EQ(GameManager::GetStepForGun(gun, steps), row.bounds) << row.experience;
    }
    EXPECT_EQ(steps.front(), 0);
}

TEST_F(RewardsTest, TheRewardedVideoPaysFiveCoinsOnlyWhenWatchedAndSaysSoInGreenOrRed) {
    Start();
    RewardedVideo::Of(engine).UseBackend<FakeRewardedVideo>();
    RewardedVideo::Of(engine).ReportFinished(true);  // the module's answer reaches the manager by name
    EXPECT_EQ(balance, 5);
    auto* label = gm->HudWidget<UiText>("lblGNotificationText");
    ASSERT_NE(label, nullptr);
    // Both outcomes write to the same label, so the colour of the first has to be copied before
    // the second call changes it.
    const Color green = label->color;
    gm->onMediaFinished(false);
    EXPECT_EQ(balance, 5);
    EXPECT_EQ(label->text, "Video wasn't fully watched!");
    EXPECT_NE(label->color, green);
}

// --- score upload and server time ---------------------------------------------------------------

class WebTest : public RewardsTest {
protected:
    // The backend is in place before a test calls Start, so requests made from then on are
    // recorded and none reaches a network.
    WebTest() : http(Http::Of(engine).UseBackend<RecordingHttpBackend>()) {}
    void Frames(int n = 3) {
        for (int i = 0; i < n; ++i) engine.Step(0.02f);
    }
    RecordingHttpBackend& http;
};

TEST_F(WebTest, TheScoreRecordKeepsItsMemberOrderAndIsEscapedForTheQuery) {
    // The name's two non-ASCII letters are escaped as their UTF-8 bytes, C4 90 and C4 91. The plus
    // sign has to become %2B, since a bare plus in a query is often read as a space. The score
    // stays a number without quotes.
    EXPECT_EQ(
        GameManager::ScoreUrl("https://s.example/Service/UserService/SetScore?ht=", "Đorđe Zec", "a+b@x.rs", 7, "dev1"),
        "https://s.example/Service/UserService/SetScore?ht="
        "%7B%22nickname%22%3A%22%C4%90or%C4%91e%20Zec%22%2C%22email%22%3A%22a%2Bb%40x.rs%22%2C"
        "%22score%22%3A7%2C%22appid%22%3A4043%2C%22UDID%22%3A%22dev1%22%7D");
}

TEST_F(WebTest, TheMatchKillsAreAddedToTheScoreWhichIsSentOnlyWhenLoggedInAndAboveZero) {
    struct Row {
        bool loggedIn;
        int points;
        bool sent;
    };
    Start();
    // The first two rows each miss one condition, the login or a score above zero. Only the third
    // meets both.
    for (Row row : {Row{false, 5, false}, Row{true, 0, false}, Row{true, 5, true}}) {
        SCOPED_TRACE(::testing::Message() << row.loggedIn << " " << row.points);
        Prefs::SetInt(Names::kLoggedInKey, row.loggedIn ? 1 : 0);
        Achivements::Of(engine).SetAchivementPoints(row.points);
        // The list of URLs keeps growing over the rows, so each row compares with its own starting
        // size.
        const std::size_t before = http.urls().size();
        gm->SendScoreNow();
        Frames();
        // No kill was made in this match, so the sum equals the points set above.
        EXPECT_EQ(Achivements::Of(engine).AchivementPoints(), row.points);
        EXPECT_EQ(http.urls().size(), before + (row.sent ? 1 : 0));
    }
    ASSERT_FALSE(http.urls().empty());
    EXPECT_TRUE(http.urls().back().starts_with(Constants::URL_SCORE));
    // An empty payload only writes the log line.
    LogRecorder log;
    // Answers the request left waiting by the last row, the only one that was sent.
    ASSERT_TRUE(http.Reply(200, "<string></string>"));
    Frames();
    EXPECT_TRUE(log.Contains("Nisam uspeo da posaljem skor"));
}

TEST_F(WebTest, OnlyAReadableServerTimeIsStoredAndStartsAWaitingBoost) {
    struct Row {
        const char* what;
        bool fail;
        std::string body;
        bool known;
    };
    // The row with a usable time must stay last. The raised counter is never reset between rows,
    // and once a time is known a boost starts without a new request. The date in year 1 is well
    // formed but still counts as no answer.
    const Row rows[] = {
        {"no connection", true, "", false},
        {"empty string element", false, "<string></string>", false},
        {"not XML", false, "Service Unavailable", false},
        {"the server's empty date", false, "<string>1/1/0001 12:00:00 AM</string>", false},
        {"a time", false, "<string xmlns=\"http://tempuri.org/\">12/01/2020 1:00:00 PM</string>", true},
    };
    Start();
    GunPtr gun = Owned();
    ASSERT_NE(gun, nullptr);
    gun->BoostCost = 20;
    int raised = 0;
    gm->onTimeReceived.Add([&](std::string) { ++raised; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        gun->BoostActive = false;
        // Starts at zero because the price is already paid, so a refund shows up as exactly the
        // BoostCost of 20.
        balance = 0;
        gm->SetBoosterActivated(gun->ID, true);  // the shop took the coins already
        Frames(1);
        // Exactly one request may be waiting, which also shows that the previous row's request was
        // finished.
        ASSERT_EQ(http.pending(), 1u);
        EXPECT_EQ(http.urls().back(), Constants::URL_GET_TIME_DATE);
        if (row.fail)
            http.Fail(HttpFailure::TimedOut, "timed out");
        else
            http.Reply(200, row.body);
        Frames();
        EXPECT_EQ(gm->hadResponse, row.known);
        EXPECT_EQ(Prefs::HasKey(Names::kTimeAndDateNowKey), row.known);
        EXPECT_EQ(gun->BoostActive, row.known);
        EXPECT_EQ(balance, row.known ? 0 : 20) << "refunded when no time came";
        EXPECT_EQ(raised, row.known ? 1 : 0);
    }
    // The time is written back in the program's own form: the reply's "12/01/2020" loses its
    // leading zero.
    EXPECT_EQ(Prefs::GetString(Names::kTimeAndDateNowKey), "12/1/2020 1:00:00 PM");
    EXPECT_EQ(Prefs::GetString(Names::kBoostActivatedKey), "12/1/2020 1:00:00 PM");
    // The boost runs for three days from the received time, from December 1 to December 4 at the
    // same hour.
    EXPECT_EQ(gun->boostEndTime, "12/4/2020 1:00:00 PM");
    // With the time known, the next boost starts at once.
    gun->BoostActive = false;
    // No frame is stepped and no reply is given after this call, so the boost has to start inside
    // it.
    gm->SetBoosterActivated(gun->ID, false);
    EXPECT_TRUE(gun->BoostActive);
}

}  // namespace
}  // namespace grell
