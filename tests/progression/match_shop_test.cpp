// A survival match on the committed HUD and content, played through the HUD: the player picks up a
// coin that dropped in the match, which pays into the stored balance, then opens the shop from the
// weapon list and buys a gun with the coins.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "combat/weapon_list.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "match/match_names.h"
#include "match/match_rewards.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/services/analytics.h"
#include "progression/guns_module.h"
#include "progression/progression_names.h"
#include "progression/shop_gun.h"
#include "support/ui_driver.h"

namespace grell {
namespace {

namespace Names = ProgressionNames;
using testing::Hud;

// The price, the shop card and the player's own copy of the gun are all looked up by this id.
constexpr int kGlock = 2;

// Plays a survival match through the HUD's own buttons, with coins kept in the settings and
// purchases reported to a recording analytics backend. A test sets the balance before loading the
// scene, runs some frames so that the match is up, then clicks and reads labels, settings and
// events.
class MatchShopTest : public ::testing::Test {
protected:
    MatchShopTest() {
        // Reset comes before the two flags, which it would otherwise overwrite, and all of it
        // before a scene is loaded.
        Constants::Reset();
        Constants::HUNTER = false;
        Constants::IS_SINGLE_PLAYER = true;
    }
    ~MatchShopTest() override {
        // The balance, shooter, content and gun definitions are static and would carry over, a
        // bought gun included, into the next test.
        CoinBalance::Current() = {};
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    testing::UiDriver ui{engine};
    // The initialiser uses the engine, so this member must stay declared after it.
    RecordingAnalytics& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
};

TEST_F(MatchShopTest, ACoinPickedUpInTheMatchPaysForAGunBoughtInTheMatchShop) {
    const int price = GunDefinition::FindByID(kGlock)->Cost;
    ASSERT_GT(price, 0);
    // One coin short is the closest refusal. The check above keeps this from going below zero: a
    // price of 1 gives a balance of 0.
    Prefs::SetInt(Names::kCoinsKey, price - 1);
    engine.LoadSceneFromData(testing::FloorMatchScene({{"Start", 0, 2, 0}}, {}), 1);
    auto* gm = engine.scene().FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    engine.StepFrames(40, 0.02f);  // the pick-up pools are made
    GameObject* avatar = Helpers::GetShooter();
    ASSERT_NE(avatar, nullptr);

    // One coin short: the shop refuses.
    ASSERT_TRUE(ui.Click(Hud("pnlHud/btnWeapons")));
    ASSERT_TRUE(ui.Click(Hud("pnlHud/pnlWeapons/btnShop")));
    EXPECT_EQ(ui.Text(Hud("pnlShop/lblCoins")), std::to_string(price - 1));
    auto* list = gm->HudWidget<SetGunsModule>("scrollerGuns");
    ASSERT_NE(list, nullptr);
    Gun* card = list->FindGunByID(kGlock);
    ASSERT_NE(card, nullptr);
    // The card's object name is part of the button's path, so it is read from the card and not
    // written out here. The same path is used again after the shop is reopened.
    const std::string buy = Hud("pnlShop/ScrollerGunsContainer/ScrollerGuns/" + card->gameObject().name() + "/btnBuy");
    EXPECT_EQ(ui.Text(buy), "Buy");
    ASSERT_TRUE(ui.Click(buy));
    EXPECT_EQ(ui.Text(Hud("pnlGNotification/lblGNotificationText1")), Constants::NOT_MONEY);
    EXPECT_FALSE(GunDefinition::FindMyByID(kGlock)->Unlocked);
    // The shop has to be closed before the match can go on and the weapon list can be reached
    // again.
    ASSERT_TRUE(ui.Click(Hud("pnlShop/btnBackToHud")));

    // A coin drops beside the player, who walks onto it.
    GameObject* coin = gm->GetAvailableSupplement("Coin");
    ASSERT_NE(coin, nullptr);
    // The coin comes from a pool, so it is detached from its parent there, placed in the world and
    // only then switched on.
    coin->transform().SetParent(nullptr);
    // Two units away is out of reach, which the unchanged balance below confirms. The coin
    // therefore pays because the avatar moves onto it, not because it appeared.
    coin->transform().SetPosition(avatar->transform().position() + Vector3{2, 0, 0});
    coin->SetActive(true);
    engine.StepFrames(5, 0.02f);
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), price - 1) << "not yet reached";
    avatar->transform().SetPosition(coin->transform().position());
    engine.StepFrames(5, 0.02f);
    // The coin is switched off rather than destroyed, so the pointer can still be read here.
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), price);

    // Now the shop sells it.
    analytics.Clear();
    EXPECT_TRUE(ui.Visible(Hud("pnlHud/pnlWeapons"))) << "the weapon list stayed open";
    ASSERT_TRUE(ui.Click(Hud("pnlHud/pnlWeapons/btnShop")));
    EXPECT_EQ(ui.Text(Hud("pnlShop/lblCoins")), std::to_string(price));
    ASSERT_TRUE(ui.Click(buy));
    GunPtr glock = GunDefinition::FindMyByID(kGlock);
    EXPECT_TRUE(glock->Unlocked);
    EXPECT_EQ(glock->GunLevel, 0);
    // The balance was exactly the price, so paying it once leaves 0.
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), 0);
    EXPECT_EQ(ui.Text(Hud("pnlShop/lblCoins")), "0");
    EXPECT_EQ(ui.Text(Hud("pnlGNotification/lblGNotificationText1")), "You have purchased Glock");
    bool reported = false;
    // Searches all events, since the purchase need not be the only one or the last one reported.
    for (const ResourceEvent& e : analytics.resourceEvents())
        reported = reported || (e.flow == ResourceFlow::Sink && e.itemType == "Gun Buy" && e.itemId == "Glock");
    EXPECT_TRUE(reported);
    // The gun is the player's in this match too, where the HUD has the match's weapon list.
    if (ActiveGuns* weapons = gm->GetActiveGuns()) {
        // The weapon list can hold empty slots, so each pointer is tested before its id is read.
        EXPECT_TRUE(std::any_of(weapons->glist.begin(), weapons->glist.end(),
                                [](const GunPtr& gun) { return gun && gun->ID == kGlock; }));
    }
}

TEST_F(MatchShopTest, TheHudsHealthButtonRefillsTheAvatarForACoin) {
    // Two coins tell the outcomes apart: the refusal must leave 2 and the purchase 1.
    Prefs::SetInt(Names::kCoinsKey, 2);
    engine.LoadSceneFromData(testing::FloorMatchScene({{"Start", 0, 2, 0}}, {}), 1);
    auto* gm = engine.scene().FindObjectOfType<GameManager>();
    engine.StepFrames(5, 0.02f);
    CharConnector* hub = gm->character.Get();
    ASSERT_TRUE(hub && hub->hDamage);
    HealthAndDamage& health = *hub->hDamage;
    // Health is still full here, so the button only shows a message and takes no coin.
    ASSERT_TRUE(ui.Click(Hud("pnlHud/btnHealthMax")));
    EXPECT_EQ(ui.Text(Hud("pnlHud/QuestPicoka/Text")), "You already have full health!");
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), 2);
    // The 30 points are taken off directly, so no fight is needed to make the refill worth buying.
    health.SetHealth(health.Health() - 30);
    analytics.Clear();
    ASSERT_TRUE(ui.Click(Hud("pnlHud/btnHealthMax")));
    EXPECT_EQ(health.Health(), health.MaxHealth());
    EXPECT_EQ(ui.Text(Hud("pnlHud/QuestPicoka/Text")), "You have purchased  full health!");
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), 1);
    // Calling back() on an empty list is undefined, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(analytics.resourceEvents().empty());
    EXPECT_EQ(analytics.resourceEvents().back().itemType, "Buy Max Health");
}

}  // namespace
}  // namespace grell
