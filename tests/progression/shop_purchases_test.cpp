// What the coins buy: the match shop's purchases, the guns and their boosts, and the menu's ads
// control, each at and under its price, with its message, the keys it stores and its analytics.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "match/match_names.h"
#include "match/match_rewards.h"
#include "menu/df_manager.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "support/scene_data.h"

namespace grell {
namespace {

namespace Names = ProgressionNames;
using testing::Hud;

constexpr int kColt = 35;  // unlocked at start
constexpr int kGlock = 2;  // locked at start
constexpr int kAbsent = 999;

// The match tests share these steps: StartWith stores a balance and builds the scene, a purchase
// runs, and the readers below give back the stored coins, the labels and the analytics for
// comparison.
class ShopPurchasesTest : public testing::HudTest {
protected:
    // The coin hook, the data container and the gun lists outlive a test, so they are emptied
    // here; otherwise the next test would begin with this one's guns.
    ~ShopPurchasesTest() override {
        CoinBalance::Current() = {};
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }
    // The balance is stored before Start, so that the shop comes up with it. The analytics are
    // cleared last, which leaves only what the purchase under test sends. The function returns
    // void because ASSERT_NE needs that.
    void StartWith(int coins) {
        Prefs::SetInt(Names::kCoinsKey, coins);
        Start();
        shop = Shop::OfScene(engine);
        ASSERT_NE(shop, nullptr);
        analytics.Clear();
    }
    // The fallback is a number no row expects, so a missing key cannot pass for a real balance
    // such as 0 or -3.
    int Stored() { return Prefs::GetInt(Names::kCoinsKey, -12345); }
    // The item types of the purchase events (the balance's own events left out).
    std::vector<std::string> Items() {
        std::vector<std::string> items;
        // A payment also reports the balance change as a coin event. Skipping that type leaves one
        // entry for a bought clip, "Buy Full Ammo/Buy Full Ammo".
        for (const ResourceEvent& e : analytics.resourceEvents())
            if (e.itemType != Names::kCoinItemType) items.push_back(e.itemType + "/" + e.itemId);
        return items;
    }
    std::string Toast() { return ui.Text(Hud("pnlHud/QuestPicoka/Text")); }
    // A different label from Toast: ammunition and health answer there; gun purchases, upgrades
    // and boosts answer here.
    std::string Message() { return ui.Text(Hud("pnlGNotification/lblGNotificationText1")); }
    // Empties the texts before a purchase, so that a row expecting "" shows the purchase wrote
    // nothing. A label that is not found is skipped.
    void ClearMessages() {
        if (auto* toast = gm->HudWidget<UiText>("lblGNotificationText")) toast->text.clear();
        if (Transform* t = gm->HudParent->Find("pnlHud/QuestPicoka/Text"))
            t->gameObject().GetComponent<UiText>()->text.clear();
    }

    // Belongs to the scene of the latest StartWith, so it is fetched again after each start.
    Shop* shop = nullptr;
};

TEST_F(ShopPurchasesTest, TheMatchPurchasesAtAndUnderTheirPrice) {
    struct Row {
        const char* what;
        int balance;
        std::function<void(GameManager&, GunClass&)> before;
        std::function<void(Shop&)> buy;
        int after;
        std::string toast;
        std::vector<std::string> items;
    };
    auto drained = [](GameManager&, GunClass& gun) {
        gun.BulletsNow = 0;
        gun.BulletsMax = 0;
    };
    auto full = [](GameManager&, GunClass& gun) {
        gun.BulletsNow = gun.BulletsInClip;
        gun.BulletsMax = gun.BulletsMaxDefault;
    };
    // One clip costs a coin: 1 goes to 0, while a full gun is refused and all 5 coins stay. The
    // purchase for every gun takes the coin even with the gun full, and sends no item event. At a
    // balance of 0 the health row expects NOT_MONEY although health is full, so the coins are
    // tested before the health. The double spaces are part of the expected texts.
    const std::vector<Row> rows = {
        {"one clip",
         1,
         drained,
         [](Shop& s) { s.FullAmmoForWeapon(); },
         0,
         "You have purchased  clip of ammunition!",
         {"Buy Full Ammo/Buy Full Ammo"}},
        {"one clip, no coins", 0, drained, [](Shop& s) { s.FullAmmoForWeapon(); }, 0, Constants::NOT_MONEY, {}},
        {"one clip, already full",
         5,
         full,
         [](Shop& s) { s.FullAmmoForWeapon(); },
         5,
         "You already have full ammo for this weapon!",
         {}},
        {"every gun, all full",
         1,
         full,
         [](Shop& s) { s.FullAmmoForAllWeapons(); },
         0,
         "You have purchased  full ammo!",
         {}},
        {"every gun, in debt", -3, drained, [](Shop& s) { s.FullAmmoForAllWeapons(); }, -3, Constants::NOT_MONEY, {}},
        {"health, already full", 5, full, [](Shop& s) { s.BuyMaxHealth(); }, 5, "You already have full health!", {}},
        {"health, no coins", 0, full, [](Shop& s) { s.BuyMaxHealth(); }, 0, Constants::NOT_MONEY, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartWith(row.balance);
        GunPtr gun = GunDefinition::FindMyByID(kColt);
        ASSERT_NE(gun, nullptr);
        gm->gunSelected = gun;
        row.before(*gm, *gun);
        ClearMessages();
        row.buy(*shop);
        EXPECT_EQ(Stored(), row.after);
        EXPECT_EQ(Toast(), row.toast);
        EXPECT_EQ(Items(), row.items);
        // Only a paid row ends with a lower balance, and then clip and spare must both be at their
        // full counts.
        if (row.after < row.balance) {
            EXPECT_EQ(gun->BulletsNow, gun->BulletsInClip);
            EXPECT_EQ(gun->BulletsMax, gun->BulletsMaxDefault);
        }
    }
}

TEST_F(ShopPurchasesTest, TheHudButtonsBuyThroughTheShop) {
    StartWith(3);
    GunPtr gun = GunDefinition::FindMyByID(kColt);
    gm->gunSelected = gun;
    // Emptying the clip alone is enough for the purchase to go through; a full gun would be
    // refused and the 3 coins kept.
    gun->BulletsNow = 0;
    EXPECT_TRUE(ui.Click(Hud("pnlHud/btnFulAmmo")));
    EXPECT_EQ(Stored(), 2);
    EXPECT_EQ(gun->BulletsNow, gun->BulletsInClip);
    EXPECT_EQ(Toast(), "You have purchased  clip of ammunition!");
    EXPECT_EQ(ui.Text(Hud("pnlShop/lblCoins")), "2");
}

TEST_F(ShopPurchasesTest, GunsAreBoughtAndUpgradedAtTheirPriceAndNeverPastTheLastLevel) {
    struct Row {
        const char* what;
        int gunId;
        std::function<int(GunClass&)> price;  // sets the gun up; the price of its next purchase
        int extra;                            // coins beyond the price
        bool bought;
        int levelAfter;
        std::string message;
        std::string item;
    };
    auto locked = [](GunClass& gun) { return gun.Cost; };
    // The price of an upgrade sits in the row of the level it leads to: from level 0 to 1 that is
    // gunLevels[1].
    auto levelZero = [](GunClass& gun) {
        gun.GunLevel = 0;
        return gun.gunLevels[1].cost;
    };
    // Levels count from 0, so the last is size - 1, here 10. With a price of 0 the extra 100 is
    // the whole balance, which shows that the level, not a lack of coins, causes the refusal.
    auto lastLevel = [](GunClass& gun) {
        GunDefinition::UpgradeById(gun.ID, static_cast<int>(gun.gunLevels.size()) - 1);
        return 0;
    };
    const std::vector<Row> rows = {
        {"a locked gun at its price", kGlock, locked, 0, true, 0, "You have purchased Glock", "Gun Buy/Glock"},
        {"a locked gun one coin short", kGlock, locked, -1, false, 0, Constants::NOT_MONEY, ""},
        {"an upgrade at its price", kColt, levelZero, 0, true, 1, "You have updated Colt 45 to level 1 ",
         "Gun Upgrade/Colt 45"},
        {"the last level", kColt, lastLevel, 100, false, 10, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A first start's guns: every gun of the game, the locked ones included.
        GunDefinition::Reset();
        GunDefinition::SetMyGunsFirstTime();
        GunPtr gun = GunDefinition::FindMyByID(row.gunId);
        ASSERT_NE(gun, nullptr);
        // Read before the start because it decides the balance that StartWith stores, Cost - 1 for
        // the short row. The checks below read the same gun object, so the start must keep the
        // lists made here.
        const int price = row.price(*gun);
        const int balance = price + row.extra;
        StartWith(balance);
        ClearMessages();
        shop->ActivatedGun(row.gunId);
        EXPECT_EQ(Stored(), row.bought ? 0 : balance);
        EXPECT_EQ(gun->GunLevel, row.levelAfter);
        EXPECT_EQ(gun->Unlocked, row.bought || row.gunId == kColt);
        EXPECT_EQ(Message(), row.message);
        EXPECT_EQ(Items(), row.item.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.item});
        if (row.bought) {
            // Saved at once.
            GunDefinition::Reset();
            // The lists were just emptied, so the gun found next can only come from what the
            // purchase stored. The old pointer would prove nothing here.
            ASSERT_TRUE(Helpers::DataCont()->LoadGunData());
            GunPtr stored = GunDefinition::FindMyByID(row.gunId);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->GunLevel, row.levelAfter);
            EXPECT_TRUE(stored->Unlocked);
        }
    }
    // A gun the player does not own is refused with a logged error, never thrown.
    LogRecorder log;
    shop->ActivatedGun(kAbsent);
    EXPECT_TRUE(log.Contains("owns no gun 999", LogType::Error));
}

TEST_F(ShopPurchasesTest, ABoostIsPaidOnlyForAnUnlockedGunWithoutOne) {
    struct Row {
        const char* what;
        int gunId;
        int balance;
        bool active;
        bool paid;
        std::string message;
    };
    // The boost costs 20 below, so 19 and 20 lie on either side of the limit. The other refusals
    // have 100 coins, which rules out money as their cause. A locked gun and one not owned are
    // refused without a message.
    const Row rows[] = {
        {"a locked gun", kGlock, 100, false, false, ""},
        {"too few coins", kColt, 19, false, false, Constants::NOT_MONEY},
        {"already boosted", kColt, 100, true, false, Constants::BOOST_ACTIVE},
        {"paid", kColt, 20, false, true, ""},
        {"not owned", kAbsent, 100, false, false, ""},
    };
    GunDefinition::SetMyGunsFirstTime();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartWith(row.balance);
        GunPtr gun = GunDefinition::FindMyByID(row.gunId);
        if (gun) {
            // The gun lists are made once for all rows, so both fields are set anew each time;
            // otherwise the "paid" row would inherit the boost of the row before it.
            gun->BoostCost = 20;
            gun->BoostActive = row.active;
        }
        ClearMessages();
        EXPECT_EQ(shop->BoostActivatedGun(row.gunId), row.paid);
        EXPECT_EQ(Stored(), row.paid ? row.balance - 20 : row.balance);
        EXPECT_EQ(Message(), row.message);
        EXPECT_EQ(Items(), row.paid ? std::vector<std::string>{"Buy Boost/Colt 45"} : std::vector<std::string>{});
        if (gun) {
            EXPECT_EQ(gun->BoostActive, row.active) << "the shop only takes the coins";
        }
    }
}

TEST_F(ShopPurchasesTest, TheMenuSellsTheAdsControlForTwoHundred) {
    Json label = testing::Obj("lblMessage", Json::array({testing::Comp("UiText")}));
    Json toggle = testing::Obj("cbxAds", Json::array({testing::Comp("UiToggle")}));
    Json button = testing::Obj("btnBuyAdsControl", Json::array({testing::Comp("UiButton")}));
    // The refs are paths from the root, so they must match the names of Menu and its children.
    Json manager = testing::Obj(
        "Menu",
        Json::array({testing::Comp("DfManager", {{"lblGNotificationText", {{"ref", "Menu/lblMessage"}}},
                                                 {"cbxAds", {{"ref", "Menu/cbxAds"}}},
                                                 {"btnBuyAdsControl", {{"ref", "Menu/btnBuyAdsControl"}}}}),
                     testing::Comp("Shop")}),
        Json::array({label, toggle, button}));
    for (int balance : {199, 200}) {
        SCOPED_TRACE(balance);
        // Settings last from one pass to the next, so the key is removed to begin each balance
        // with nothing bought.
        Prefs::DeleteKey(Names::kAdsControlKey);
        Prefs::SetInt(Names::kCoinsKey, balance);
        engine.LoadSceneFromData(Json{{"name", "Menu"}, {"objects", Json::array({manager})}}, 0);
        Shop* menuShop = engine.scene().FindObjectOfType<Shop>();
        auto* menu = engine.scene().FindObjectOfType<DfManager>();
        ASSERT_TRUE(menuShop && menu);
        EXPECT_TRUE(menuShop->inMain);
        menuShop->BuyAdsControl();
        const bool bought = balance >= 200;
        EXPECT_EQ(Stored(), bought ? 0 : balance);
        EXPECT_EQ(Prefs::HasKey(Names::kAdsControlKey), bought);
        EXPECT_EQ(menu->lblGNotificationText->text, bought ? "You have purchased  Ads Control" : Constants::NOT_MONEY);
        EXPECT_EQ(menu->cbxAds->isOn(), bought);
        // A refusal must leave the button usable for a later try; a purchase switches it off.
        EXPECT_EQ(menu->btnBuyAdsControl->interactable, !bought);
    }
}

}  // namespace
}  // namespace grell
