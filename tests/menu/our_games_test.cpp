// The cross-promotion page through its buttons: the grid of the makers' other games, the preview
// of a tapped game and its link button, which opens the game's page in this build's store.
#include <gtest/gtest.h>

#include <optional>

#include "menu/menu_canvas.h"
#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "menu/varnel_game.h"
#include "platform/base/log.h"
#include "platform/services/device.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "toolkit/grid_children_scaler.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
namespace N = MenuNames;
using Store = DataContainer::RatingPlatform;

const std::string kGrid = Menu("pnlOurGames/GamesScrollerContainer/GamesScroller");

std::string Item(std::string_view object) {
    return kGrid + "/" + std::string(object);
}

const PromotedGame& Game(std::string_view object) {
    for (const PromotedGame& game : PromotedGames())
        if (game.object == object) return game;
    ADD_FAILURE() << "no promoted game " << object;
    return PromotedGames().front();
}

// The grid's JSON in the menu scene.
Json& GridData(Json& scene) {
    for (Json& object : scene["objects"])
        if (object["name"] == N::kCanvas)
            for (Json& panel : object["children"])
                if (panel["name"] == "pnlOurGames")
                    for (Json& container : panel["children"])
                        if (container["name"] == "GamesScrollerContainer") return container["children"][0];
    ADD_FAILURE() << "the menu scene has no GamesScroller";
    static Json none;
    return none;
}

class OurGamesTest : public MenuTest {
protected:
    OurGamesTest() { device.SetUrlsOpen(true); }

    // A build for `store` on a device of `platform`, in the main menu.
    void EnterOn(Store store, RuntimePlatform platform, const Json* scene = nullptr) {
        Content().ratingPlatform = store;
        device.SetPlatform(platform);
        Enter(scene);
    }
    // Taps the game on the page (opening the page first when it is not open) and the link button;
    // returns the label the link button showed and what the tap opened.
    std::pair<std::string, std::optional<std::string>> TapGameAndLink(std::string_view object) {
        if (!ui.Visible(kGrid)) {
            EXPECT_TRUE(ui.Click(Menu("pnlMainMenu/btnOurGames")));
        }
        EXPECT_TRUE(ui.Click(Item(object)));
        EXPECT_TRUE(ui.Visible(Menu("pnlGamePreview")));
        EXPECT_FALSE(ui.Visible(Menu("pnlOurGames")));
        const std::string label = ui.Text(Menu("pnlGamePreview/btnGoToLink"));
        const std::size_t before = device.openedUrls().size();
        EXPECT_TRUE(ui.Click(Menu("pnlGamePreview/btnGoToLink")));
        EXPECT_LE(device.openedUrls().size(), before + 1) << "one tap opens one page at most";
        if (device.openedUrls().size() == before) return {label, std::nullopt};
        return {label, device.openedUrls().back()};
    }

    HeadlessDevice& device = Device::Of(engine).UseBackend<HeadlessDevice>();
};

// Items are square cells of a fifth of the grid less 5, touching, five to a row from the top left;
// each picture covers its item.
TEST_F(OurGamesTest, TheGridLaysItsItemsOutFiveToARowFromTheTopLeft) {
    struct Case {
        float width;
        int items;  // 0: the committed games
        float cell;
    };
    for (const Case& c : {Case{500, 7, 95}, Case{1000, 0, 195}}) {
        SCOPED_TRACE(::testing::Message() << "grid " << c.width << " wide");
        Json scene = MakeMenuScene();
        Json& grid = GridData(scene);
        if (c.items > 0) {
            const Json item = grid["children"][0];
            grid["children"] = Json::array();
            for (int i = 0; i < c.items; ++i) {
                Json copy = item;
                copy["name"] = "Game" + std::to_string(i + 1);
                grid["children"].push_back(copy);
            }
        }
        for (Json& component : grid["components"])
            if (component["class"] == "UiRect") component["fields"]["sizeDelta"] = {c.width, 300};
        Enter(&scene);
        Transform& items = ui.Find(kGrid)->transform();
        ASSERT_EQ(items.childCount(), c.items > 0 ? c.items : static_cast<int>(PromotedGames().size()));
        for (int i = 0; i < items.childCount(); ++i) {
            SCOPED_TRACE(::testing::Message() << "item " << i + 1);
            auto* rect = items.GetChild(i)->gameObject().GetComponent<UiRect>();
            const float column = static_cast<float>(i % 5), row = static_cast<float>(i / 5);
            EXPECT_EQ(rect->sizeDelta(), (Vector2{c.cell, c.cell}));
            EXPECT_EQ(rect->anchoredPosition(), (Vector2{c.cell * column, -c.cell * row}));
            EXPECT_EQ(rect->anchorMin(), (Vector2{0, 1})) << "the anchors are kept";
            auto* picture = items.GetChild(i)->GetChild(0)->gameObject().GetComponent<UiRect>();
            EXPECT_EQ(picture->sizeDelta(), (Vector2{c.cell, c.cell}));
            EXPECT_EQ(picture->anchoredPosition(), (Vector2{0, 0}));
        }
        // On the screen: the first row touches from the grid's left edge, 25 units short of its
        // right edge at five to a row.
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnOurGames")));
        const UiBox box = ui.Find(kGrid)->GetComponent<UiRect>()->screenRect();
        const UiBox first = items.GetChild(0)->gameObject().GetComponent<UiRect>()->screenRect();
        const UiBox second = items.GetChild(1)->gameObject().GetComponent<UiRect>()->screenRect();
        EXPECT_NEAR(first.x, box.x, 0.01f);
        EXPECT_NEAR(second.x, first.x + first.width, 0.01f);
        EXPECT_NEAR(first.width * 5 / box.width, (c.width - 25) / c.width, 1e-4f);
    }
}

// The link button by the build's store and the device: a game with an id there opens its page; a
// game without one says where it is and opens nothing; Windows opens nothing.
TEST_F(OurGamesTest, TheLinkOpensTheGamesPageInThisBuildsStoreOrNothing) {
    struct Row {
        Store store;
        RuntimePlatform platform;
        std::string_view game;
        std::string_view label;
        std::optional<std::string> opened;
    };
    const Row rows[] = {
        {Store::GooglePlay, RuntimePlatform::Android, "RaptorRush", N::kVisitStore,
         "market://details?id=org.grell.raptorrush"},
        {Store::GooglePlay, RuntimePlatform::Android, "CanyonRacer", N::kIosOnly, std::nullopt},
        {Store::AppleStore, RuntimePlatform::Ios, "SwampSiege", N::kAndroidOnly, std::nullopt},
        {Store::AppleStore, RuntimePlatform::Ios, "TundraTracks", N::kVisitStore,
         std::string(N::kAppStoreLink) + "1100000002"},
        {Store::Amazon, RuntimePlatform::Android, "StarMiners", N::kVisitStore,
         "amzn://apps/android?p=org.grell.starminers"},
        {Store::GooglePlay, RuntimePlatform::Windows, "RaptorRush", N::kNotInWindows, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.game << " on platform " << RuntimePlatformName(r.platform));
        EnterOn(r.store, r.platform);
        LogRecorder log;
        const auto [label, opened] = TapGameAndLink(r.game);
        EXPECT_EQ(label, r.label);
        EXPECT_EQ(opened, r.opened);
        // The preview shows the tapped game.
        const PromotedGame& game = Game(r.game);
        EXPECT_EQ(ui.Text(Menu("pnlGamePreview/lblOurGameTitle")), game.name);
        EXPECT_EQ(ui.Text(Menu("pnlGamePreview/lblOurGameDescription")), game.description);
        const auto& icon = ui.Get<UiImage>(Menu("pnlGamePreview/imgGameIcon"))->sprite;
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->path(), PromotedGamePicture(game));
        EXPECT_TRUE(log.ContainsTagged("menu", std::string(N::kGameClickLog) + std::string(game.name) +
                                                   std::string(N::kGameClickDescriptionLog) +
                                                   std::string(game.description)));
        if (r.opened) {
            EXPECT_TRUE(log.ContainsTagged("menu", std::string(N::kOpeningUrl) + *r.opened));
        }
    }
}

// A second game after a first opens the second's page only, and a game without a page after one
// with a page opens nothing (not the page shown before). Each item keeps its last link.
TEST_F(OurGamesTest, EachPreviewOpensOnlyItsOwnGamesPage) {
    EnterOn(Store::GooglePlay, RuntimePlatform::Android);
    EXPECT_EQ(TapGameAndLink("RaptorRush").second, "market://details?id=org.grell.raptorrush");
    ASSERT_TRUE(ui.Click(Menu("pnlGamePreview/btnBackToOurGames")));
    EXPECT_TRUE(ui.Visible(kGrid));
    EXPECT_FALSE(ui.Visible(Menu("pnlGamePreview")));

    const std::size_t before = device.openedUrls().size();
    EXPECT_EQ(TapGameAndLink("DeepReef").second, "market://details?id=org.grell.deepreef");
    EXPECT_EQ(device.openedUrls().size(), before + 1) << "the first game's page is not opened again";

    ASSERT_TRUE(ui.Click(Menu("pnlGamePreview/btnBackToOurGames")));
    const auto [label, opened] = TapGameAndLink("CanyonRacer");
    EXPECT_EQ(label, N::kIosOnly);
    EXPECT_EQ(opened, std::nullopt);
    EXPECT_EQ(ui.Get<VarnelGameBinder>(Item("RaptorRush"))->url, "market://details?id=org.grell.raptorrush");
}

// The page and its way back: the main panel, the title and the chests go and come back; the
// front background stays hidden in a variant without one.
TEST_F(OurGamesTest, ThePageAndItsBackButtonsRestoreThePanels) {
    EnterOn(Store::GooglePlay, RuntimePlatform::Android);
    ASSERT_TRUE(ui.Visible(Menu("pnlMainMenu/btnOurGames")));
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnOurGames")));
    EXPECT_TRUE(ui.Visible(kGrid));
    EXPECT_FALSE(ui.Visible(Menu("pnlMainMenu")));
    EXPECT_FALSE(ui.Visible(Menu("ImgGameName")));
    EXPECT_FALSE(ui.Visible(Menu("pnlMainMenu/pnlChest")));
    EXPECT_TRUE(ui.Get<GridChildrenScaler>(kGrid)->enabled());
    for (const PromotedGame& game : PromotedGames()) EXPECT_TRUE(ui.Visible(Item(game.object))) << game.object;

    ASSERT_TRUE(ui.Click(Item("SwampSiege")));
    ASSERT_TRUE(ui.Click(Menu("pnlGamePreview/btnBackToOurGames")));
    EXPECT_TRUE(ui.Visible(kGrid));
    ASSERT_TRUE(ui.Click(Menu("pnlOurGames/btnBackOurGames")));
    EXPECT_FALSE(ui.Visible(Menu("pnlOurGames")));
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
    EXPECT_TRUE(ui.Visible(Menu("ImgGameName")));
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu/pnlChest")));
    EXPECT_FALSE(ui.Visible(Menu("BackgroundFront")));
}

// Without items the entry button is hidden and the layout has nothing to do; a grid too narrow
// for its items leaves them as they were, with an error.
TEST_F(OurGamesTest, NoItemsHideTheEntryAndANarrowGridIsRefused) {
    {
        Json scene = MakeMenuScene();
        GridData(scene)["children"] = Json::array();
        LogRecorder log;
        EnterOn(Store::GooglePlay, RuntimePlatform::Android, &scene);
        EXPECT_FALSE(ui.Find(Menu("pnlMainMenu/btnOurGames"))->activeSelf());
        EXPECT_FALSE(log.ContainsTagged("menu", "Cross-promotion"));
    }
    Json scene = MakeMenuScene();
    Json& grid = GridData(scene);
    for (Json& component : grid["components"])
        if (component["class"] == "UiRect") component["fields"]["sizeDelta"] = {20, 300};
    LogRecorder log;
    Enter(&scene);
    EXPECT_TRUE(log.ContainsTagged("menu", "Cross-promotion: \"GamesScroller\" is 20 wide, too narrow for its items"));
    EXPECT_EQ(ui.Find(Item("RaptorRush"))->GetComponent<UiRect>()->sizeDelta(), (Vector2{100, 100}));
}

}  // namespace
}  // namespace grell
