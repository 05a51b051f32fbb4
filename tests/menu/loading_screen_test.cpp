// The loading screen: the recommended guns by map size on a seeded source, the hand-over timeline
// on the engine's clock, and a survival match from the menu and back to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "combat/health_and_damage.h"
#include "combat/player_health.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "menu/splash_screen.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/ui/ui_graphics.h"
#include "progression/shop.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
namespace N = MenuNames;

// Keeps the ids of a recommendation table that the content really has, since a gun missing from
// the list cannot be picked. The set folds repeats: ids 3, 7, 7 with only gun 7 in the list give
// {7}.
std::set<int> Recommended(const DataContainer& content, std::span<const int> ids) {
    std::set<int> out;
    for (int id : ids)
        for (const GunPtr& gun : content.allGunsAvailable)
            if (gun->ID == id) out.insert(id);
    return out;
}

TEST_F(MenuTest, TheLoadingScreenShowsDistinctGunsRecommendedForTheMapsSize) {
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    SplashScreen* screen = menu->Splash();
    ASSERT_NE(screen, nullptr);
    const DataContainer& content = Content();
    struct Case {
        int table;  // Subway (medium), Mansion (small), Abandoned Town (large), Dino Lake (extra large)
        std::set<int> allowed;
    };
    // Table 99 belongs to no map and is expected to draw from the extra large map's guns, which
    // fixes the fallback for an unknown number.
    for (const Case& c :
         {Case{1, Recommended(content, N::kGunsForMediumMap)}, Case{2, Recommended(content, N::kGunsForSmallMap)},
          Case{4, Recommended(content, N::kGunsForLargeMap)}, Case{8, Recommended(content, N::kGunsForExtraLargeMap)},
          Case{99, Recommended(content, N::kGunsForExtraLargeMap)}}) {
        SCOPED_TRACE(c.table);
        // An empty set would lead to the fallback on the whole list, which is tested separately
        // after the loop.
        ASSERT_FALSE(c.allowed.empty());
        // Three places at most: a map with two recommended guns fills two and leaves the third
        // hidden.
        const std::size_t expected = std::min<std::size_t>(3, c.allowed.size());
        std::set<int> seen;
        // One draw shows three guns at most, so many are needed to see them all. With six guns and
        // three even picks a draw, a given gun would be missed 30 times running about once in a
        // billion.
        for (int draw = 0; draw < 30; ++draw) {
            screen->HighlightedWeapons(c.table);
            const auto& shown = screen->shownGuns();
            // An ASSERT, because shown[i] is read below for each index under expected.
            ASSERT_EQ(shown.size(), expected);
            std::set<int> ids;
            // The set drops repeated ids, so its size equals the number shown only if the picks
            // differ.
            for (const GunPtr& gun : shown) ids.insert(gun->ID);
            EXPECT_EQ(ids.size(), shown.size()) << "the picks are different guns";
            for (int id : ids) EXPECT_TRUE(c.allowed.contains(id)) << id;
            seen.insert(ids.begin(), ids.end());
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(screen->gunImages[i]->gameObject().activeSelf(), i < expected);
                EXPECT_EQ(screen->gunNames[i]->gameObject().activeSelf(), i < expected);
                if (i < expected) {
                    EXPECT_EQ(screen->gunNames[i]->text, shown[i]->Name);
                }
            }
        }
        EXPECT_EQ(seen, c.allowed) << "every recommended gun comes up";
    }
    // A map whose recommended guns are all missing shows guns of the whole list.
    auto& guns = Helpers::DataCont()->allGunsAvailable;
    // Table 1 uses the medium list, so once these guns are erased the draw for it finds no
    // recommended gun.
    std::erase_if(guns, [](const GunPtr& gun) {
        return std::find(std::begin(N::kGunsForMediumMap), std::end(N::kGunsForMediumMap), gun->ID) !=
               std::end(N::kGunsForMediumMap);
    });
    // Two guns left is fewer than the three places, so the fallback must hide the third picture
    // too.
    guns.resize(2);
    screen->HighlightedWeapons(1);
    EXPECT_EQ(screen->shownGuns().size(), 2u);
    EXPECT_FALSE(screen->gunImages[2]->gameObject().activeSelf());
    EXPECT_EQ(SplashScreen::ProgressText(0.9f), "90 %");
    // 0.125 is 12.5 percent and must read 12, not 13.
    EXPECT_EQ(SplashScreen::ProgressText(0.125f), "12 %");
}

// Start, 1 s wait, the load with its percentage, 0.5 s after it the hand-over to the match.
TEST_F(MenuTest, TheLoadingScreenWaitsLoadsAndHandsTheMapsPictureToTheMatch) {
    // Spreads the load over ten frames; the percentage can then be read from the label while the
    // load is still running.
    engine.SetAsyncLoadFrames(10);
    const std::string picturePath = Content().allMapsForGame.MapsForGame()[0].TexturePath();
    ASSERT_FALSE(picturePath.empty());
    auto picture = std::make_shared<Texture>();
    // Registered under the first map's own path, so the lookup yields this very object. The later
    // checks compare pointers, which shows that the same picture travels from the loading screen
    // to the match.
    engine.resources().Add(picturePath, picture);
    Named();
    Enter();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnPlay")));
    ASSERT_TRUE(ui.Click(Menu(std::string(kSurvivalStart))));
    ASSERT_TRUE(ui.Visible("SplashScreen/Backgroundtexture"));
    EXPECT_EQ(ui.Find("ServerCore"), nullptr) << "a survival game runs without the master-server control";
    EXPECT_EQ(engine.scene().FindObjectOfType<SplashScreen>()->splash->texture, picture);
    const float started = engine.clock().time();
    // No load in the first second.
    while (engine.clock().time() - started < 0.97f) {
        // A frame is 0.02 s, so with the loop bound at 0.97 s the last check falls before 0.99 s,
        // just short of the moment the load may begin.
        ui.Frames(1);
        ASSERT_FALSE(engine.sceneLoadPending()) << "at " << engine.clock().time() - started;
    }
    std::vector<std::string> labels;
    // The five-second bound ends the loop if the load never finishes, and the ASSERT after it then
    // fails.
    while (engine.activeSceneIndex() == 0 && engine.clock().time() - started < 5) {
        ui.Frames(1);
        labels.push_back(ui.Text("SplashScreen/Backgroundtexture/lblProgress"));
    }
    ASSERT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "90 %"), labels.end()) << ::testing::PrintToString(labels);
    // Taken on the first frame that sees the match scene active, so the half second of the
    // hand-over is measured from here.
    const float loaded = engine.clock().time();
    GameManager* manager = engine.scene().FindObjectOfType<GameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(ui.Find("SplashScreen"), nullptr) << "the screen survives the load";
    // Stops at 0.45 s for the same margin as before. The ten frames after the loop add 0.2 s,
    // which carries the clock to about 0.65 s, past the hand-over.
    while (engine.clock().time() - loaded < 0.45f) {
        ui.Frames(1);
        ASSERT_NE(ui.Find("SplashScreen"), nullptr) << "handed over early";
        EXPECT_FALSE(manager->joined);
    }
    ui.Frames(10);
    EXPECT_EQ(ui.Find("SplashScreen"), nullptr);
    EXPECT_TRUE(manager->joined);
    auto* gameOverPicture =
        manager->HudObject("pnlGameOver")->transform().Find("Texture Sprite")->gameObject().GetComponent<UiRawImage>();
    // The loading screen is gone by now, so the picture must have been passed on to the game-over
    // panel before that.
    EXPECT_EQ(gameOverPicture->texture, picture);
    EXPECT_EQ(Constants::LEVEL_NUMBER_FROM_SCENES, 1);
    EXPECT_TRUE(Constants::IS_SINGLE_PLAYER);
}

// Menu, survival, game over and back to the menu on one engine: what the match earned is shown.
TEST_F(MenuTest, ASurvivalMatchFromTheMenuEndsBackInTheMenuWithWhatItEarned) {
    Named();
    Enter();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnPlay")));
    ASSERT_TRUE(ui.Click(Menu(std::string(kSurvivalMinus))));
    EXPECT_EQ(ui.Text(Menu("pnlSurvival/pnlMaxEnemies/tbMaxEnemies")), "6");
    ASSERT_TRUE(ui.Click(Menu(std::string(kSurvivalStart))));
    for (int i = 0; i < 200 && !engine.scene().FindObjectOfType<GameManager>(); ++i) ui.Frames(1);
    GameManager* manager = engine.scene().FindObjectOfType<GameManager>();
    ASSERT_NE(manager, nullptr);
    // The 6 set on the menu's panel has to arrive in the match unchanged.
    EXPECT_EQ(Constants::NUMBER_OF_ENEMIES, 6);
    ui.Frames(30);

    // The match earns coins (a pick-up pays through the match's shop) and a kill: the spawner's
    // first bot, taken down by the local player.
    Shop* matchShop = manager->HudObject("pnlShop")->GetComponent<Shop>();
    ASSERT_NE(matchShop, nullptr);
    // The 7 comes back at the end as kInitialCoins + 7 on the menu's label, after the match scene
    // and this shop have been left behind.
    matchShop->AddCoins(7);
    GameObject* player = manager->shooter.Get();
    ASSERT_NE(player, nullptr);
    HealthAndDamage* bot = nullptr;
    // Waits up to 1500 frames, 30 s of game time, for the spawner. The player's own object is
    // skipped because it may carry the same component, and hitting it would end the match instead
    // of scoring a kill.
    for (int i = 0; i < 1500 && !bot; ++i) {
        ui.Frames(1);
        for (HealthAndDamage* h : engine.scene().FindObjectsOfType<HealthAndDamage>())
            if (&h->gameObject() != player && !h->destroyed) bot = h;
    }
    ASSERT_NE(bot, nullptr) << "no bot came out";
    // The attacker is named before the damage is dealt, so that the death can be credited to the
    // player.
    bot->myAttacker = player->name();
    bot->JustHitedSinglePlayer(1000, 0);
    ui.Frames(5);
    // The default of -1 tells a count that was never stored from a stored 0.
    EXPECT_EQ(Prefs::GetInt(N::kAllEnemiesKillsKey, -1), 1);

    // The player dies (a deadly volume's damage); the game-over panel opens a second later.
    auto* health = player->GetComponent<PlayerHealth>();
    ASSERT_NE(health, nullptr);
    health->GetDamagedEnvirement(1000);
    // Sixty frames are 1.2 s, enough to pass the one-second delay of the panel.
    ui.Frames(60);
    ASSERT_TRUE(ui.Visible(testing::Hud("pnlGameOver")));
    ASSERT_TRUE(ui.Click(testing::Hud("pnlGameOver/btnMainMenu")));
    ui.Frames(3);
    ASSERT_EQ(engine.activeSceneIndex(), 0);
    // Looked up again because the menu scene was loaded anew; pointers taken from the match, such
    // as manager, player and matchShop, must not be used from here on.
    DfManager* menu = engine.scene().FindObjectOfType<DfManager>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
    EXPECT_EQ(ui.Text(Menu("pnlMainMenu/lblCoins")), std::to_string(Shop::kInitialCoins + 7));
    EXPECT_EQ(ui.Text(Menu("pnlProfile/pnlRankingSurvival/lblKillsSurvivalValue")), "1");
    EXPECT_NE(ui.Find("ServerCore"), nullptr) << "the menu brings its master-server control again";
    // And the way into a second match is open.
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnPlay")));
    EXPECT_TRUE(ui.Visible(Menu("pnlSurvival")));
}

}  // namespace
}  // namespace grell
