// The menu's panels through its buttons, the message panel, the options, the vision purchases and
// the sliders' arrows.
#include <gtest/gtest.h>

#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "platform/core/settings.h"
#include "platform/services/device.h"
#include "platform/ui/ui_graphics.h"
#include "progression/guns_module.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "progression/shop_gun.h"
#include "toolkit/orv_tween.h"
#include "toolkit/scroll_list.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
namespace N = MenuNames;

// The steps share one loaded menu, so each click starts from the panel the previous one left open.
// Clicks are asserted because the visibility checks after a failed click would describe the wrong
// panel.
TEST_F(MenuTest, OptionsAndShopOpenFromTheMainPanelAndLeadBack) {
    Enter();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnOptions")));
    EXPECT_TRUE(ui.Visible(Menu("pnlOptions")));
    EXPECT_FALSE(ui.Visible(Menu("pnlMainMenu")));
    EXPECT_FALSE(ui.Visible(Menu("ImgGameName")));
    EXPECT_TRUE(ui.Visible(Menu("pnlOptions/sldMusic")));
    // The ads panel is left open when Back is clicked, which is what gives the later check on
    // reopening the options something to prove.
    ASSERT_TRUE(ui.Click(Menu("pnlOptions/btnAds")));
    EXPECT_TRUE(ui.Visible(Menu("pnlOptions/pnlAds")));
    ASSERT_TRUE(ui.Click(Menu("pnlOptions/btnBack")));
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
    EXPECT_TRUE(ui.Visible(Menu("ImgGameName")));
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu/pnlChest"))) << "the chests follow the main panel";
    // The ads panel is closed whenever the options open.
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnOptions")));
    EXPECT_FALSE(ui.Visible(Menu("pnlOptions/pnlAds")));
    ASSERT_TRUE(ui.Click(Menu("pnlOptions/btnBack")));

    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnShop")));
    EXPECT_TRUE(ui.Visible(Menu("pnlShop")));
    EXPECT_FALSE(ui.Visible(Menu("pnlMainMenu/pnlChest")));
    // This test stores no coin count, so 50 is the balance shown for an untouched store.
    EXPECT_EQ(ui.Text(Menu("pnlShop/lblCoins")), "50");
    ASSERT_TRUE(ui.Click(Menu("pnlShop/btnBack")));
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
    EXPECT_FALSE(ui.Visible(Menu("BackgroundFront"))) << "the game variant has no front background";
}

// The shop panel's gun list: one card per gun of the player, and a locked gun bought with the
// card's button, once short of a coin and once with its price.
TEST_F(MenuTest, TheShopListsThePlayersGunsAndSellsALockedOne) {
    constexpr int kGlock = 2;  // locked at start
    // The price comes from the gun's definition, so the test follows the content. It must be above
    // zero for price - 1 to be a real balance: a price of 100 would start the player with 99.
    const int price = GunDefinition::FindByID(kGlock)->Cost;
    ASSERT_GT(price, 0);
    // Stored before Enter so that the menu comes up with this balance already in place.
    Prefs::SetInt(ProgressionNames::kCoinsKey, price - 1);
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnShop")));
    SetGunsModule* list = menu->scrollerGuns.Get();
    ASSERT_NE(list, nullptr) << "the start step finds the shop's gun list";
    EXPECT_EQ(list->gunChildren.size(), GunDefinition::allMyGuns->size());
    ASSERT_FALSE(list->gunChildren.empty());
    Gun* card = list->FindGunByID(kGlock);
    ASSERT_NE(card, nullptr);
    // The path uses the card's own object name, so the test does not depend on how the list names
    // or orders its cards.
    const std::string path = Menu("pnlShop/ScrollerGunsContainer/ScrollerGuns/" + card->gameObject().name());
    EXPECT_TRUE(ui.Visible(path));
    EXPECT_EQ(ui.Text(path + "/lblName"), GunDefinition::FindByID(kGlock)->Name);
    EXPECT_EQ(ui.Text(path + "/btnBuy"), "Buy");

    // The click itself succeeds even though the purchase is refused. The refusal shows in three
    // places: the gun stays locked, the message appears and the stored balance is unchanged.
    ASSERT_TRUE(ui.Click(path + "/btnBuy"));
    EXPECT_FALSE(GunDefinition::FindMyByID(kGlock)->Unlocked);
    EXPECT_EQ(ui.Text(Menu("pnlGNotification/lblGNotificationText")), Constants::NOT_MONEY);
    EXPECT_EQ(Prefs::GetInt(ProgressionNames::kCoinsKey, -1), price - 1);

    // The missing coin goes in through the shop and not straight into Prefs, because the label is
    // expected to follow at once, with no frames run in between.
    Shop::OfScene(engine)->AddCoins(1);
    EXPECT_EQ(ui.Text(Menu("pnlShop/lblCoins")), std::to_string(price));
    ASSERT_TRUE(ui.Click(path + "/btnBuy"));
    EXPECT_TRUE(GunDefinition::FindMyByID(kGlock)->Unlocked);
    // The -1 default keeps a missing key apart from a balance that was really spent down to 0.
    EXPECT_EQ(Prefs::GetInt(ProgressionNames::kCoinsKey, -1), 0);
    EXPECT_EQ(ui.Text(Menu("pnlShop/lblCoins")), "0");
    EXPECT_EQ(ui.Text(Menu("pnlMainMenu/lblCoins")), "0");
    EXPECT_EQ(ui.Text(Menu("pnlGNotification/lblGNotificationText")),
              "You have purchased " + GunDefinition::FindByID(kGlock)->Name);
}

TEST_F(MenuTest, TheMessagePanelShowsEachMessageInItsColourAndFadesItIn) {
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    struct Message {
        std::string text;
        bool good;
        Color colour;
    };
    // One tween serves all three messages below, so each message has to set its start and end
    // colours again; leftovers from the previous message would fail the colour checks.
    auto* fade = ui.Find(Menu("pnlGNotification/lblGNotificationText"))->GetComponent<OrvTween>();
    ASSERT_NE(fade, nullptr);
    // Good messages are green and bad ones red. The last case has empty text and still has to open
    // the panel.
    for (const Message& m :
         {Message{"Map Unlocked", true, {0, 1, 0, 1}}, Message{"You need to unlock this map", false, {1, 0, 0, 1}},
          Message{"", true, {0, 1, 0, 1}}}) {
        SCOPED_TRACE(m.text);
        // Sent by name, as the shop's cards send it to whichever manager is there.
        menu->Call(N::kGlobalNotification, {m.text, m.good});
        // The final colour is compared exactly, so the fade needs enough frames to finish first.
        ui.Frames(40);
        EXPECT_TRUE(ui.Visible(Menu("pnlGNotification")));
        EXPECT_EQ(ui.Text(Menu("pnlGNotification/lblGNotificationText")), m.text);
        // The fade changes alpha alone: the red message runs from {1, 0, 0, 0} to {1, 0, 0, 1}.
        EXPECT_EQ(fade->colorValueStart, (Color{m.colour.r, m.colour.g, m.colour.b, 0}));
        EXPECT_EQ(fade->colorValueEnd, m.colour);
        EXPECT_EQ(ui.ColorOf(Menu("pnlGNotification/lblGNotificationText")), m.colour) << "faded in";
    }
    ASSERT_TRUE(ui.Click(Menu("pnlGNotification/btnClose")));
    EXPECT_FALSE(ui.Visible(Menu("pnlGNotification")));
}

// The vision purchases by content switch and stored key.
TEST_F(MenuTest, VisionButtonsFollowTheirSwitchAndWhatWasBought) {
    // keyAfter and valueAfter describe the store once the menu has loaded, before any click;
    // visible and buys describe the button in the shop.
    struct Case {
        bool on;
        int stored;  // -1: absent
        bool keyAfter;
        int valueAfter;
        bool visible, buys;
    };
    const std::string thermal = Menu("pnlShop/scrlPnlFunctionalityContainer/scrlPnlFunctionality/btnThermalZui");
    // With the switch on, an absent key becomes 0, and 1 counts as bought and hides the button. A
    // stored 5 is kept but does not count as bought, so the button still sells. With the switch
    // off, no key is created and the visible button takes no coins.
    for (const Case& c :
         {Case{true, -1, true, 0, true, true}, Case{true, 0, true, 0, true, true}, Case{true, 1, true, 1, false, false},
          Case{true, 5, true, 5, true, true}, Case{false, -1, false, 0, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "switch " << c.on << " stored " << c.stored);
        (void)Prefs::DeleteAll();
        // Set before Enter, since the key is expected to exist or not as soon as the menu has
        // loaded.
        Content().useThermal = c.on;
        if (c.stored >= 0) (void)Prefs::SetInt(N::kThermalVisionKey, c.stored);
        (void)Prefs::SetInt("Coins", 100);
        Enter();
        EXPECT_EQ(Prefs::HasKey(N::kThermalVisionKey), c.keyAfter);
        if (c.keyAfter) {
            EXPECT_EQ(Prefs::GetInt(N::kThermalVisionKey, -1), c.valueAfter);
        }
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnShop")));
        EXPECT_EQ(ui.Visible(thermal), c.visible);
        if (c.visible) {
            ASSERT_TRUE(ui.Click(thermal));
            // In the switched-off case the key is absent, so the read gives -1, the comparison is
            // false and it matches buys.
            EXPECT_EQ(Prefs::GetInt(N::kThermalVisionKey, -1) == 1, c.buys);
            EXPECT_EQ(ui.Text(Menu("pnlShop/lblCoins")), c.buys ? std::to_string(100 - Shop::kVisionPrice) : "100");
        }
    }
}

// The first press of a slider's arrow arms it; a press half a second later slides.
TEST_F(MenuTest, TheFirstArrowPressArmsTheSliderAndALaterOneSlides) {
    Named();
    DfManager* menu = Enter();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnPlay")));
    ASSERT_TRUE(ui.Visible(Menu("pnlSurvival")));
    auto* snap = ui.Find(Menu("pnlSurvival/TablesContainer/TablesSmallContainer"))->GetComponent<ScrollRectSnap>();
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->currentSelectedIndex, 0);
    ASSERT_TRUE(ui.Click(Menu(std::string(kSurvivalRight))));
    // These frames put the time between the two presses and would also let a wrong slide show up
    // in the index.
    ui.Frames(40);
    EXPECT_EQ(snap->currentSelectedIndex, 0) << "the first press only arms";
    EXPECT_TRUE(menu->canMoveMapsSP);
    ASSERT_TRUE(ui.Click(Menu(std::string(kSurvivalRight))));
    ui.Frames(40);
    EXPECT_EQ(snap->currentSelectedIndex, 1);
    // The slider is still armed from the first press, so the opposite arrow moves from 1 back to 0
    // at once.
    ASSERT_TRUE(ui.Click(Menu(std::string(kSurvivalLeft))));
    ui.Frames(40);
    EXPECT_EQ(snap->currentSelectedIndex, 0);
}

TEST_F(MenuTest, TheEnemyCountStaysWithinTwoAndTenAndTheBoxFollows) {
    Named();
    Enter();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnPlay")));
    EXPECT_EQ(ui.Text(Menu("pnlSurvival/pnlMaxEnemies/tbMaxEnemies")), "7");
    // The caption stands above the number, not over it.
    const UiBox box = ui.Find(Menu("pnlSurvival/pnlMaxEnemies/tbMaxEnemies"))->GetComponent<UiRect>()->screenRect();
    const UiBox caption = ui.Find(Menu("pnlSurvival/pnlMaxEnemies/lblEnemies"))->GetComponent<UiRect>()->screenRect();
    // Passes when the two boxes share no vertical span, whichever is higher; touching edges are
    // allowed.
    EXPECT_TRUE(caption.y >= box.yMax() || caption.yMax() <= box.y) << "the caption covers the enemy count";
    // Five presses from 7 would reach 12, so the count has to stop at 10. The twelve minus presses
    // below would then reach -2 and have to stop at 2.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ui.Click(Menu(std::string(kSurvivalPlus))));
    EXPECT_EQ(ui.Text(Menu("pnlSurvival/pnlMaxEnemies/tbMaxEnemies")), "10");
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(ui.Click(Menu(std::string(kSurvivalMinus))));
    EXPECT_EQ(ui.Text(Menu("pnlSurvival/pnlMaxEnemies/tbMaxEnemies")), "2");
    // The limit must hold for the setting itself as well as for the text in the box.
    EXPECT_EQ(Constants::NUMBER_OF_ENEMIES, 2);
}

TEST_F(MenuTest, TheRateLinkOpensTheStorePageAndRemembersIt) {
    DfManager* menu = Enter();
    menu->storeLink = "https://store.example/grell";
    // The backend has to be in place before the link is opened, because the test reads the opened
    // addresses from it.
    auto& device = Device::Of(engine).UseBackend<HeadlessDevice>();
    menu->OpenRateLink();
    // Here -1 is the stored mark, so the default is 0; a default of -1 would pass even if nothing
    // had been written.
    EXPECT_EQ(Prefs::GetInt(N::kRateUsKey, 0), -1);
    ASSERT_EQ(device.openedUrls().size(), 1u);
    EXPECT_EQ(device.openedUrls()[0], "https://store.example/grell");
}

TEST_F(MenuTest, RectanglesChangeSizeAndPlaceAndKeepTheirAnchors) {
    Enter();
    auto* rect = ui.Find(Menu("pnlMainMenu/btnShop"))->GetComponent<UiRect>();
    // Copies taken before the resize, so the later comparison is against the original anchors.
    const Vector2 min = rect->anchorMin(), max = rect->anchorMax();
    DfManager::ChangeRectSize(rect, 200, -1);
    EXPECT_EQ(rect->anchorMin(), min);
    EXPECT_EQ(rect->anchorMax(), max);
    DfManager::ChangeRectPosition(rect, -1, 30);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 30);
    // A null rectangle must be tolerated. There is no result to compare, so returning normally is
    // the whole check.
    DfManager::ChangeRectPosition(nullptr, 1, 1);
}

}  // namespace
}  // namespace grell
