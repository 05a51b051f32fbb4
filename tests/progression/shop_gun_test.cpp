// The shop's gun cards in the match shop: the upgrade rule and the experience bar, experience from
// prizes, buying and upgrading through the card's button, and the boost with its countdown against
// the server's time.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "match/match_names.h"
#include "match/match_rewards.h"
#include "platform/base/date_time.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "progression/guns_module.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "progression/shop_gun.h"

namespace grell {
namespace {

namespace Names = ProgressionNames;
using testing::Hud;

// Checks how a shop gun card turns experience and coins into levels, and how it starts, counts
// down and ends a boost. The rule tests call static functions on guns built in memory; the card
// tests open the shop in a real match and act through its buttons or the card's methods. A card
// and GunDefinition share the same gun object, so a test changes the gun and reads the result from
// the card, or the reverse. Server time arrives through a recording HTTP backend, where requests
// wait until the test replies or fails them.
constexpr int kColt = 35;
constexpr int kGlock = 2;
// Indexed by level: a gun at level n looks at entry n + 1, so level 1 must pass 700. The order
// must be ascending, as the sorting check compares against it.
const std::vector<int> kSteps = {0, 300, 700, 1000, 2000, 3000, 4000, 5000, 7000, 8000, 9000};

// The number of gunLevels entries sets the top level: 11 entries make level 10 the last. Their
// contents stay default.
GunClass GunAt(int level, int experience, int levels = 11) {
    GunClass gun;
    gun.gunLevels.resize(static_cast<std::size_t>(levels));
    gun.GunLevel = level;
    gun.Experience = experience;
    return gun;
}

TEST(GunRulesTest, TheUpgradeRuleAndTheExperienceBarFollowTheSteps) {
    struct Row {
        int level, experience;
        bool canUpgrade;
        std::array<int, 3> bar;  // minimum, maximum, next level's requirement
    };
    // The bar's first two values follow experience and the third follows level. At level 4 with
    // 7500 the bar spans 7000 to 8000, while the requirement is still entry 5, which is 3000.
    const Row rows[] = {
        {0, 0, false, {0, 300, 300}},
        {0, 300, false, {300, 700, 300}},  // not more than step 1
        {0, 301, true, {300, 700, 300}},
        {1, 700, false, {700, 1000, 700}},
        {1, 701, true, {700, 1000, 700}},
        {4, 7500, true, {7000, 8000, 3000}},
        {9, 9000, true, {0, 300, 9000}},  // the last step lets a gun climb to the
                                          // top
        {10, 9000, false, {0, 0, 9000}},  // the top level
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.level << "/" << row.experience);
        const GunClass gun = GunAt(row.level, row.experience);
        EXPECT_EQ(Gun::CheckIfCanUpgradeGun(gun, kSteps, true), row.canUpgrade);
        // A fresh copy, because GetStepForGun takes the vector by non-const reference and sorts
        // it.
        std::vector<int> steps = kSteps;
        EXPECT_EQ(Gun::GetStepForGun(gun, steps), row.bar);
    }
    // Without chests experience does not count: every level but the top one may be bought.
    EXPECT_TRUE(Gun::CheckIfCanUpgradeGun(GunAt(3, 0), kSteps, false));
    EXPECT_FALSE(Gun::CheckIfCanUpgradeGun(GunAt(10, 0), kSteps, false));
    // The bar reads the steps sorted, and leaves them so.
    std::vector<int> shuffled = {300, 0, 700, 1000, 2000, 3000, 4000, 5000, 7000, 8000, 9000};
    EXPECT_EQ(Gun::GetStepForGun(GunAt(0, 301), shuffled), (std::array<int, 3>{300, 700, 300}));
    EXPECT_EQ(shuffled, kSteps);
    // The fraction of a second is dropped, not rounded: 58.7 prints as 58.
    EXPECT_EQ(Gun::CountdownText(2 * 86400 + 23 * 3600 + 59 * 60 + 58.7f), "2d:23h:59m:58s");
}

class GunCardTest : public testing::HudTest {
protected:
    // Installed before a match starts, so that the shop's time requests reach the recorder.
    GunCardTest() : http(Http::Of(engine).UseBackend<RecordingHttpBackend>()) {}
    ~GunCardTest() override {
        CoinBalance::Current() = {};
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }
    // A match whose shop shows a first start's guns, with `coins`, the shop open.
    void OpenShop(int coins) {
        // Coins and guns are set before Start because the shop reads them while it is built. A
        // second call in one test replaces the guns, so earlier GunPtr values no longer belong to
        // the current list.
        Prefs::SetInt(Names::kCoinsKey, coins);
        GunDefinition::Reset();
        GunDefinition::SetMyGunsFirstTime();
        Start();
        // The shop button sits inside the weapons panel, so that panel has to be opened first.
        ASSERT_TRUE(ui.Click(Hud("pnlHud/btnWeapons")));
        ASSERT_TRUE(ui.Click(Hud("pnlHud/pnlWeapons/btnShop")));
        analytics.Clear();
    }
    // Returns null when the list is missing. Look the card up again after each OpenShop, since the
    // new match has its own cards.
    Gun* Card(int id) {
        auto* list = gm->HudWidget<SetGunsModule>("scrollerGuns");
        return list ? list->FindGunByID(id) : nullptr;
    }
    // Needs an existing card, because the result of Card is dereferenced without a check.
    std::string CardPath(int id, std::string_view child) {
        return Hud("pnlShop/ScrollerGunsContainer/ScrollerGuns/" + Card(id)->gameObject().name() + "/" +
                   std::string(child));
    }
    std::string Message() { return ui.Text(Hud("pnlGNotification/lblGNotificationText1")); }
    void Frames(int n = 3) {
        for (int i = 0; i < n; ++i) engine.Step(0.02f);
    }
    // A server-time reply to the request waiting.
    void ServerTime(const std::string& time) {
        // A failed assertion here leaves just this helper; the calling test carries on.
        ASSERT_GE(http.pending(), 1u);
        http.Reply(200, "<string>" + time + "</string>");
        Frames();
    }

    RecordingHttpBackend& http;
};

TEST_F(GunCardTest, ExperienceFromPrizesFillsTheBarUntilTheUpgradeButtonShows) {
    OpenShop(0);
    GunPtr colt = GunDefinition::FindMyByID(kColt);
    // One below the first step: adding 1 gives 300, which is not enough, and adding 1 more gives
    // 301, which brings up the button.
    colt->Experience = 299;
    Gun* card = Card(kColt);
    ASSERT_NE(card, nullptr);
    card->AddExpirience(1);
    EXPECT_FALSE(ui.Visible(CardPath(kColt, Names::kBtnBuy)));
    EXPECT_FALSE(ui.Visible(CardPath(kColt, Names::kSlExperienceMax)));
    EXPECT_EQ(ui.Text(CardPath(kColt, Names::kLblExperience)), "XP: 300 / 300");
    card->AddExpirience(1);
    EXPECT_TRUE(ui.Visible(CardPath(kColt, Names::kBtnBuy)));
    EXPECT_TRUE(ui.Visible(CardPath(kColt, Names::kSlExperienceMax)));

    struct Row {
        int before;
        bool boosted;
        int gain;
        int after;
    };
    // A boosted 117 becomes 175.5 and is cut to 175, and a boosted 1 stays 1. The total is held
    // between 0 and 9000: 8990 plus 175 stops at 9000, and 20 minus 50 stops at 0.
    for (const Row row : {Row{0, true, 117, 175}, Row{0, true, 1, 1}, Row{0, false, 117, 117},
                          Row{8990, true, 117, 9000}, Row{20, false, -50, 0}}) {
        SCOPED_TRACE(::testing::Message() << row.before << " +" << row.gain);
        colt->Experience = row.before;
        colt->BoostActive = row.boosted;
        card->AddExpirience(row.gain);
        EXPECT_EQ(colt->Experience, row.after);
        GunDefinition::Reset();  // read back what was saved
        ASSERT_TRUE(Helpers::DataCont()->LoadGunData());
        EXPECT_EQ(GunDefinition::FindMyByID(kColt)->Experience, row.after);
        // Loading made new gun objects, but the card still holds its old one. That one goes back
        // to the front of the list, ahead of the loaded copy, so the next pass works on the gun
        // the card uses.
        colt = card->myGunClass;
        GunDefinition::allMyGuns->insert(GunDefinition::allMyGuns->begin(), colt);
    }
}

TEST_F(GunCardTest, TheCardBuysLockedGunsAndUpgradesToTheTopLevel) {
    const int glockPrice = GunDefinition::FindByID(kGlock)->Cost;
    // Exactly the price on top of 100000, so the balance after the purchase is a round 100000.
    OpenShop(glockPrice + 100000);
    Achivements& achievements = Achivements::Of(engine);
    // Kept as a baseline: buying the gun must leave the tracker alone, and the ten upgrades must
    // add ten.
    const int upgradesBefore = achievements.GetAchivementTracker(AchievementType::WeaponUpgrade, kGlock);
    ASSERT_TRUE(ui.Click(CardPath(kGlock, Names::kBtnBuy)));
    GunPtr glock = GunDefinition::FindMyByID(kGlock);
    EXPECT_TRUE(glock->Unlocked);
    EXPECT_EQ(glock->GunLevel, 0);
    EXPECT_EQ(Message(), "You have purchased Glock");
    EXPECT_EQ(ui.Text(CardPath(kGlock, Names::kLblLevel)), "Level:  0");
    EXPECT_EQ(achievements.GetAchivementTracker(AchievementType::WeaponUpgrade, kGlock), upgradesBefore);
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), 100000);

    // Too little experience: the button is hidden; the card's own click says why.
    EXPECT_FALSE(ui.Visible(CardPath(kGlock, Names::kBtnBuy)));
    Card(kGlock)->OnClick();
    EXPECT_EQ(Message(), "Not enough experience on Glock");

    // Enough for the whole climb: it is above the steps up to 8000, and the last step accepts
    // exactly 9000.
    glock->Experience = 9000;
    // Experience was written straight to the gun, so the card has to be told to redraw before its
    // button appears.
    Card(kGlock)->UpdateExpBar();
    for (int level = 1; level <= 10; ++level) {
        ASSERT_TRUE(ui.Click(CardPath(kGlock, Names::kBtnBuy))) << level;
        EXPECT_EQ(glock->GunLevel, level);
        EXPECT_EQ(Message(), fmt::format("You have updated Glock to level {} ", level));
    }
    EXPECT_EQ(achievements.GetAchivementTracker(AchievementType::WeaponUpgrade, kGlock), upgradesBefore + 10);
    EXPECT_EQ(ui.Text(CardPath(kGlock, Names::kBtnBuy)), "Max!");
    EXPECT_FALSE(ui.Get<UiButton>(CardPath(kGlock, Names::kBtnBuy))->interactable);
    const int left = Prefs::GetInt(Names::kCoinsKey);
    // Called directly because the button no longer takes clicks; the method itself must refuse
    // too.
    Card(kGlock)->clickGun();
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), left) << "nothing past the top level";
    // A card set up at the top level.
    Card(kGlock)->RefreshMyValues();
    // Setting up the card writes "Max", while the upgrade that reaches the top writes "Max!".
    EXPECT_EQ(ui.Text(CardPath(kGlock, Names::kBtnBuy)), "Max");
    // Set up again, the card still answers a purchase once.
    GunPtr colt = GunDefinition::FindMyByID(kColt);
    Card(kColt)->RefreshMyValues();
    Card(kColt)->RefreshMyValues();
    // Enough for several upgrades, so a purchase handled more than once would show as a level
    // above 1.
    colt->Experience = 9000;
    Card(kColt)->clickGun();
    EXPECT_EQ(colt->GunLevel, 1);
}

TEST_F(GunCardTest, ABoostBoughtBeforeAnyServerTimeStartsWithTheReplyOrIsRefunded) {
    const DateTime serverNow = *DateTime::FromParts(2021, 3, 4, 10, 0, 0);
    // The failing case runs first, and OpenShop then gives the second case new guns and a new
    // balance.
    for (bool replied : {false, true}) {
        SCOPED_TRACE(replied ? "the time comes" : "no time");
        OpenShop(50);
        GunPtr colt = GunDefinition::FindMyByID(kColt);
        // A fixed price makes the sums plain: 50 less 20 leaves 30, and a refund brings back 50.
        colt->BoostCost = 20;
        ASSERT_TRUE(ui.Click(CardPath(kColt, Names::kBtnBoost)));
        EXPECT_EQ(ui.Text(CardPath(kColt, "pnlBoost/lblDescription")),
                  "Do you want to activate 50% experience boost for Colt 45 that would last 3 days? \n Price: 20 ");
        ASSERT_TRUE(ui.Click(CardPath(kColt, "pnlBoost/btnYes")));
        EXPECT_EQ(analytics.CountOf(Names::kBoostYesEvent), 1);
        // The price is taken at the click, before it is known whether the boost can start.
        EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), 30);
        EXPECT_FALSE(colt->BoostActive) << "not on before the server's time";
        EXPECT_FALSE(ui.Visible(CardPath(kColt, Names::kPnlBoost)));
        if (!replied) {
            http.Fail(HttpFailure::TimedOut, "timed out");
            Frames();
            EXPECT_FALSE(colt->BoostActive);
            EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), 50) << "refunded";
            continue;
        }
        ServerTime(serverNow.ToString());
        EXPECT_TRUE(colt->BoostActive);
        EXPECT_EQ(colt->boostEndTime, serverNow.AddDays(3).ToString());
        EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), 30);
        // The same reply reached the card: its countdown runs, its boost button is away.
        EXPECT_TRUE(Card(kColt)->timerRunning);
        // Three days are 259200 seconds, and the few frames run since the reply take well under
        // one, so the countdown reads one second short of three days.
        EXPECT_GT(Card(kColt)->LevelTimer(), 3 * 86400 - 1);
        EXPECT_EQ(ui.Text(CardPath(kColt, Names::kTxtBoostTime)), "2d:23h:59m:59s");
        EXPECT_FALSE(ui.Visible(CardPath(kColt, Names::kBtnBoost)));
    }
}

TEST_F(GunCardTest, TheBoostEndsAtTheServerTimeOrWhenTheCountdownRunsOut) {
    OpenShop(0);
    GunPtr colt = GunDefinition::FindMyByID(kColt);
    Gun* card = Card(kColt);
    const DateTime now = *DateTime::FromParts(2021, 3, 4, 10, 0, 0);
    colt->BoostActive = true;
    colt->boostEndTime = now.AddSeconds(-1).ToString();
    // True means the end time could be read, not that the boost is still running: here it has just
    // expired.
    EXPECT_TRUE(card->GunIsInBooster(now));
    EXPECT_FALSE(colt->BoostActive);
    EXPECT_TRUE(ui.Visible(CardPath(kColt, Names::kBtnBoost)));
    GunDefinition::Reset();
    ASSERT_TRUE(Helpers::DataCont()->LoadGunData());
    EXPECT_FALSE(GunDefinition::FindMyByID(kColt)->BoostActive) << "saved";

    // After the reload the card still holds its earlier gun, so the test goes back to that object.
    colt = card->myGunClass;
    colt->BoostActive = true;
    colt->boostEndTime = now.AddSeconds(1).ToString();
    EXPECT_TRUE(card->GunIsInBooster(now));
    EXPECT_EQ(ui.Text(CardPath(kColt, Names::kTxtBoostTime)), "0d:00h:00m:01s");
    // 40 frames of 0.02 are 0.8 seconds, inside the one second left; the next 20 bring it to 1.2
    // and end the boost.
    Frames(40);
    EXPECT_TRUE(colt->BoostActive);
    Frames(20);
    EXPECT_FALSE(colt->BoostActive);
    EXPECT_FALSE(ui.Visible(CardPath(kColt, Names::kTxtBoostTime)));

    // An end time that cannot be read leaves the card alone.
    colt->BoostActive = true;
    colt->boostEndTime = "soon";
    // Created just before the call, so the message found must come from this unreadable end time.
    LogRecorder log;
    EXPECT_FALSE(card->GunIsInBooster(now));
    EXPECT_TRUE(colt->BoostActive);
    EXPECT_TRUE(log.Contains("myGunClass Colt 45 myGunClass.boostEndTime soon"));
}

}  // namespace
}  // namespace grell
