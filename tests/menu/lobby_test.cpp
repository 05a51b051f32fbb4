// The lobby through its panels, with a real master-server control and master server on the loop
// network: the multiplayer panel, the quick match's roads, the listed game's texts, password games,
// buying maps, the team choice with its count and its create validation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <tuple>

#include "data/helpers.h"
#include "menu/lobby_fixture.h"
#include "menu/menu_names.h"
#include "net/message_set.h"
#include "platform/base/json.h"
#include "platform/core/transform.h"
#include "platform/net/wire.h"
#include "platform/ui/ui_widgets.h"
#include "progression/shop.h"
#include "toolkit/scroll_list.h"

namespace grell {
namespace {

using testing::LobbyTest;
using testing::Menu;
namespace N = MenuNames;

bool LoadingScreenShown(testing::UiDriver& ui) {
    return ui.Find("SplashScreen") && ui.Visible("SplashScreen/Backgroundtexture");
}

// Until the master server's address is settled the quick match waits; a locked map never starts.
TEST_F(LobbyTest, TheQuickMatchWaitsForTheMasterServerAndRefusesALockedMap) {
    // The locator keeps its answer back: no address yet.
    net.web.Answer(std::string(Constants::kServerPath) + "127.0.0.1" + Constants::SERVER_USER_AND_KEY,
                   testing::TestServer::Reply{200, "{}", "application/json", true});
    Enter();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnMultiplayer")));
    ASSERT_TRUE(ui.Visible(Menu("pnlMultiplayer")));
    ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnQuickMatch")));
    EXPECT_EQ(Message(), N::kSearchingServers);
    EXPECT_TRUE(ui.Visible(Menu("pnlMultiplayer")));
    net.web.Release();
    control = engine.scene().FindObjectOfType<ServerControl>();
    ASSERT_TRUE(testing::StepUntilReplied(engine, [&] { return control->canConnect; }));

    // The fourth map is locked: three slides to the right (the first press arms).
    ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnSlideRight")));
    ui.Frames(30);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnSlideRight")));
        ui.Frames(30);
    }
    ASSERT_FALSE(Content().allMapsForGame.MapsForGame()[3].Unlocked());
    for (const char* start : {"pnlMultiplayer/btnQuickMatch"}) {
        ASSERT_TRUE(ui.Click(Menu(start)));
        EXPECT_EQ(Message(), N::kLockedMap);
        EXPECT_TRUE(ui.Visible(Menu("pnlMultiplayer")));
        EXPECT_FALSE(Network::Of(engine).isHost());
    }
    EXPECT_NE(ui.Find("ServerCore"), nullptr);
}

// A random map is one of this game's maps: with a single map always the first; a locked one only
// gives the message.
TEST_F(LobbyTest, ARandomMapQuickMatchTakesAMapOfThisGame) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        Content().allMapsForGame.MapsForGame().resize(1);
        Content().allMapsForGame.MapsForGame()[0].SetUnlocked(!locked);
        DfManager* menu = EnterOnline();
        menu->tableNumber = 0;
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnMultiplayer")));
        ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnRandomMap")));
        EXPECT_EQ(menu->tableNumber, 1);
        EXPECT_EQ(ui.Visible(Menu("pnlMultiplayer")), locked);
        if (locked) {
            EXPECT_EQ(Message(), N::kLockedMap);
        } else {
            EXPECT_EQ(control->multiplayerWorldID, "Kelvo15DM1") << "the search for that map's games";
        }
        engine.scene().DestroyImmediate(ui.Find("ServerCore"));
    }
}

// A deathmatch quick match without any hosted game hosts one of 10 players and opens it at once.
TEST_F(LobbyTest, ADeathmatchQuickMatchWithoutGamesHostsTenPlayersAndStarts) {
    EnterOnline();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnMultiplayer")));
    ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/pnlTeamDeath/btnDeathmatch")));
    EXPECT_TRUE(ui.Get<UiToggle>(Menu("pnlMultiplayer/pnlTeamDeath/cbxDeathmatch"))->isOn());
    ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnQuickMatch")));
    EXPECT_FALSE(ui.Visible(Menu("pnlMultiplayer"))) << "nothing is shown while the search runs";
    Pump(200);  // 4 s: still searching
    EXPECT_FALSE(Network::Of(engine).isHost());
    EXPECT_FALSE(LoadingScreenShown(ui));
    Pump(60);
    ASSERT_TRUE(Network::Of(engine).isHost());
    EXPECT_TRUE(Constants::DEATHMACH.Of(engine));
    EXPECT_FALSE(ui.Visible(Menu("pnlTeam"))) << "a deathmatch needs no team";
    EXPECT_TRUE(LoadingScreenShown(ui));
    EXPECT_EQ(net.master.EntryCount(), 1u);
    EXPECT_EQ(control->multiplayerWorldID, "Kelvo15DM1");
}

// A team quick match without games opens the team choice; its count, its team buttons and its
// create checks, then a hosted game of the chosen size.
TEST_F(LobbyTest, ATeamQuickMatchWithoutGamesOpensTheTeamChoiceWhichChecksBeforeHosting) {
    DfManager* menu = EnterOnline();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnMultiplayer")));
    ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/pnlTeamDeath/btnTeamfight")));
    EXPECT_EQ(Prefs::GetInt(N::kTeamDeathKey, -1), 0);
    ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnQuickMatch")));
    Pump(270);
    ASSERT_TRUE(ui.Visible(Menu("pnlTeam")));
    EXPECT_TRUE(ui.Visible(Menu("pnlTeam/btnCreateGameG")));
    EXPECT_FALSE(ui.Visible(Menu("pnlTeam/btnCreateGameL")));
    EXPECT_EQ(ui.Text(Menu("pnlTeam/pnlMaxPlayers/tbMaxPlayers")), "6");
    GameObject* label = menu->player.Get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->transform().parent(),
              &ui.Find(Menu("pnlTeam/spnlNeutralTeamContainer/spnlNeutralTeam"))->transform());
    EXPECT_EQ(ui.Texts(Menu("pnlTeam/spnlNeutralTeamContainer/spnlNeutralTeam")), std::vector<std::string>{"Ana"});

    // The count moves by 2 within 2..10.
    std::vector<std::string> counts;
    for (const char* button : {"btnPlus", "btnPlus", "btnPlus", "btnMinus", "btnMinus", "btnMinus", "btnMinus",
                               "btnMinus", "btnPlus", "btnPlus"}) {
        ASSERT_TRUE(ui.Click(Menu(std::string("pnlTeam/pnlMaxPlayers/") + button)));
        counts.push_back(ui.Text(Menu("pnlTeam/pnlMaxPlayers/tbMaxPlayers")));
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"8", "10", "10", "8", "6", "4", "2", "2", "4", "6"}));

    // The checks, in order; nothing is hosted until all pass.
    Constants::TEAM_PLAYER.Of(engine) = 2;  // an earlier choice does not count: the label decides
    struct Case {
        std::string count;
        const char* team;  // the team button pressed first, or none
        std::string_view message;
    };
    const Case cases[] = {
        {"", nullptr, N::kNoPlayerCount},         {"x", nullptr, N::kPlayerCountRange},
        {"1", nullptr, N::kPlayerCountRange},     {"23", nullptr, N::kPlayerCountRange},
        {"4.5", nullptr, N::kPlayerCountRange},   {"4", nullptr, N::kChooseTeam},
        {"22", "btnNeutralTeam", N::kChooseTeam},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        if (c.team) {
            ASSERT_TRUE(ui.Click(Menu(std::string("pnlTeam/") + c.team)));
        }
        ASSERT_TRUE(ui.SetText(Menu("pnlTeam/pnlMaxPlayers/tbMaxPlayers"), c.count));
        ASSERT_TRUE(ui.Click(Menu("pnlTeam/btnCreateGameG")));
        EXPECT_EQ(Message(), c.message);
        EXPECT_FALSE(Network::Of(engine).isHost());
        EXPECT_TRUE(ui.Visible(Menu("pnlTeam")));
    }
    for (auto [button, list, team] : {std::tuple{"btnRedTeam", "spnlRedTeamContainer/spnlRedTeam", 1},
                                      std::tuple{"btnBlueTeam", "spnlBlueTeamContainer/spnlBlueTeam", 2}}) {
        ASSERT_TRUE(ui.Click(Menu(std::string("pnlTeam/") + button)));
        EXPECT_EQ(Constants::TEAM_PLAYER.Of(engine), team);
        EXPECT_EQ(label->transform().parent(), &ui.Find(Menu(std::string("pnlTeam/") + list))->transform());
    }
    ASSERT_TRUE(ui.SetText(Menu("pnlTeam/pnlMaxPlayers/tbMaxPlayers"), "22"));
    ASSERT_TRUE(ui.Click(Menu("pnlTeam/btnCreateGameG")));
    ASSERT_TRUE(Network::Of(engine).isHost());
    EXPECT_EQ(menu->maxPlayers, 22);
    EXPECT_TRUE(LoadingScreenShown(ui));
    Pump(4);
    EXPECT_EQ(net.master.EntryCount(), 1u);
    EXPECT_EQ(control->multiplayerWorldID, "Kelvo151");
}

// What a listed public game's texts say, read strictly: a mismatched or foreign listing is not
// joined (a team search then offers the team choice).
struct ListingCase {
    const char* what;
    std::string gameType, comment;
    bool joined;
    bool deathmatch;
    int table;
};

class ListingTest : public LobbyTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ListingTest, JoinTeamReadsTheModeAndMapOfTheListing) {
    const ListingCase& c = GetParam();
    DfManager* menu = Enter();
    control = engine.scene().FindObjectOfType<ServerControl>();
    ASSERT_NE(control, nullptr);
    Constants::DEATHMACH.Of(engine) = false;
    control->offeredRooms = {net::HostEntry{c.gameType, "Bo's room", c.comment, 1, 5, {"loop"}, 24200}};
    // As the master-server control calls it.
    menu->Call(NetNames::kDfJoinTeam, {0});
    EXPECT_EQ(LoadingScreenShown(ui), c.joined);
    EXPECT_EQ(control->roomHostData.has_value(), c.joined);
    if (c.joined) {
        EXPECT_EQ(Constants::DEATHMACH.Of(engine), c.deathmatch);
        EXPECT_EQ(menu->tableNumber, c.table);
        EXPECT_EQ(control->roomHostData->gameName, "Bo's room");
    } else {
        EXPECT_TRUE(log.Contains("A listed game names no mode and map of this game; it is not joined"));
        EXPECT_TRUE(ui.Visible(Menu("pnlTeam")));
    }
    // Out of a menu with a map list of 8.
    EXPECT_EQ(Content().allMapsForGame.MapsForGame().size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ListingTest,
    ::testing::Values(ListingCase{"deathmatch", "Kelvo15DM2", "Kelvo15DeathMatch", true, true, 2},
                      ListingCase{"team match", "Kelvo158", "Kelvo15coorporate", true, false, 8},
                      ListingCase{"deathmatch comment, team type", "Kelvo152", "Kelvo15DeathMatch", false, false, 0},
                      ListingCase{"team comment, deathmatch type", "Kelvo15DM2", "Kelvo15coorporate", false, false, 0},
                      ListingCase{"not a number", "Kelvo152x", "Kelvo15coorporate", false, false, 0},
                      ListingCase{"no map of this game", "Kelvo159", "Kelvo15coorporate", false, false, 0},
                      ListingCase{"the menu's own scene", "Kelvo150", "Kelvo15coorporate", false, false, 0},
                      ListingCase{"another game", "Other52", "Other5coorporate", false, false, 0},
                      ListingCase{"empty", "", "", false, false, 0}),
    [](const ::testing::TestParamInfo<ListingCase>& info) {
        std::string name;
        for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// Password games: the search lists the games of that password (a later search only its own), a
// row joins its game, and creating one takes the map and mode of the multiplayer panel.
TEST_F(LobbyTest, PasswordGamesAreListedJoinedAndHostedWithThePanelsMapAndMode) {
    // Two games under "tiger" and one under "lion", hosted by other machines.
    std::vector<std::unique_ptr<Engine>> hosts;
    auto host = [&](const std::string& password, const std::string& name, int table, bool dm) {
        hosts.push_back(std::make_unique<Engine>(EngineOptions{}));
        Engine& e = *hosts.back();
        Engine::Scope s(e);
        Network::Of(e).UseBackend<LoopNetworkBackend>(net.loop);
        Network::Of(e).SetMasterServer("loop", net.master.port());
        ASSERT_TRUE(Network::Of(e).StartHosting(5, net.nextPort++, false));
        Network::Of(e).RegisterGame(password, ServerNames::GameName(name), ServerNames::PublicGameType(table, dm));
    };
    host("tiger", "Bo", 2, false);
    host("tiger", "<b>Cy</b>", 3, true);
    host("lion", "Di", 1, false);
    auto pump = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            for (auto& h : hosts) h->Step(0.02f);
            Pump(1);
        }
    };
    pump(4);
    ASSERT_EQ(net.master.EntryCount(), 3u);
    DfManager* menu = EnterOnline();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnMultiplayer")));
    ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnPasswordGames")));
    ASSERT_TRUE(ui.Visible(Menu("pnlLocalRooms")));
    EXPECT_TRUE(Constants::IS_LOCAL_GAME.Of(engine));
    for (const std::string placeholder : {"", "Enter password", "You must enter password!"}) {
        ASSERT_TRUE(ui.SetText(Menu("pnlLocalRooms/tbPassword"), placeholder));
        ASSERT_TRUE(ui.Click(Menu("pnlLocalRooms/btnSearch")));
        EXPECT_EQ(Message(), N::kEnterPassword) << placeholder;
    }
    const std::string list = Menu("pnlLocalRooms/PnlLocal/scrlPnlLocal");
    ASSERT_TRUE(ui.SetText(Menu("pnlLocalRooms/tbPassword"), "lion"));
    ASSERT_TRUE(ui.Click(Menu("pnlLocalRooms/btnSearch")));
    pump(6);
    EXPECT_EQ(ui.Texts(list), (std::vector<std::string>{"Di's room  1/6"}));
    ASSERT_TRUE(ui.SetText(Menu("pnlLocalRooms/tbPassword"), "tiger"));
    ASSERT_TRUE(ui.Click(Menu("pnlLocalRooms/btnSearch")));
    pump(6);
    std::vector<std::string> shown = ui.Texts(list);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"<b>Cy</b>'s room  1/6", "Bo's room  1/6"}))
        << "one row per game, the second search's only, names never markup";
    ASSERT_EQ(ui.Find(list)->transform().childCount(), 2);
    // Pressing Cy's row joins that game: its map and mode come from its comment.
    const std::string cy = ui.Text(list + "/lblOneRoom1").starts_with("<b>Cy") ? "/lblOneRoom1" : "/lblOneRoom2";
    ASSERT_TRUE(ui.Click(list + cy));
    EXPECT_TRUE(LoadingScreenShown(ui));
    ASSERT_TRUE(control->roomHostData.has_value());
    EXPECT_EQ(control->roomHostData->gameName, "<b>Cy</b>'s room");
    EXPECT_TRUE(Constants::DEATHMACH.Of(engine));
    EXPECT_EQ(menu->tableNumber, 3);
}

TEST_F(LobbyTest, CreatingAPasswordGameTakesTheMapAndModeChosenOnTheMultiplayerPanel) {
    for (bool deathmatch : {false, true}) {
        SCOPED_TRACE(deathmatch);
        Prefs::SetInt(N::kTeamDeathKey, deathmatch ? 1 : 0);
        DfManager* menu = EnterOnline();
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnMultiplayer")));
        ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnSlideRight")));  // arms
        ui.Frames(30);
        ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnSlideRight")));
        ui.Frames(30);
        ASSERT_TRUE(ui.Click(Menu("pnlMultiplayer/btnPasswordGames")));
        EXPECT_EQ(menu->tableNumber, 2) << "not the menu's own scene";
        for (const std::string placeholder : {"", "enter password", "you must enter password !"}) {
            ASSERT_TRUE(ui.SetText(Menu("pnlLocalRooms/tbPassword"), placeholder));
            ASSERT_TRUE(ui.Click(Menu("pnlLocalRooms/btnCreate")));
            EXPECT_EQ(Message(), N::kEnterPassword);
        }
        ASSERT_TRUE(ui.SetText(Menu("pnlLocalRooms/tbPassword"), "tiger"));
        ASSERT_TRUE(ui.Click(Menu("pnlLocalRooms/btnCreate")));
        if (!deathmatch) {
            // The team choice first; leaving for the password panel and coming back keeps one label.
            ASSERT_TRUE(ui.Visible(Menu("pnlTeam")));
            EXPECT_TRUE(ui.Visible(Menu("pnlTeam/btnCreateGameL")));
            EXPECT_FALSE(ui.Visible(Menu("pnlTeam/btnCreateGameG")));
            ASSERT_TRUE(ui.Click(Menu("pnlTeam/btnBackToLocal")));
            ASSERT_TRUE(ui.Click(Menu("pnlLocalRooms/btnCreate")));
            EXPECT_EQ(ui.Find(Menu("pnlTeam/spnlNeutralTeamContainer/spnlNeutralTeam"))->transform().childCount(), 1);
            ASSERT_TRUE(ui.Click(Menu("pnlTeam/btnRedTeam")));
            ASSERT_TRUE(ui.Click(Menu("pnlTeam/btnCreateGameL")));
        }
        ASSERT_TRUE(Network::Of(engine).isHost());
        EXPECT_TRUE(LoadingScreenShown(ui));
        EXPECT_EQ(control->multiplayerWorldID, "tiger");
        Pump(4);
        ASSERT_EQ(net.master.EntryCount(), 1u);
        Network::Of(engine).Disconnect();
        Pump(4);
        if (!deathmatch) {
            // A fresh menu for the second road.
            engine.scene().DestroyImmediate(ui.Find("SplashScreen"));
            engine.scene().DestroyImmediate(ui.Find("ServerCore"));
        }
    }
}

// A map costs 30 coins, taken only when a locked map is unlocked; the padlock goes on both lists.
TEST_F(LobbyTest, BuyingAMapTakesThirtyCoinsOnlyForALockedMap) {
    Shop* shop = Enter()->shop.Get();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnPlay")));
    const std::string locked = "Abandoned Town";
    const std::string survivalCard = Menu("pnlSurvival/TablesContainer/TablesSmallContainer/Tables/" + locked);
    const std::string multiplayerCard = Menu("pnlMultiplayer/TablesContainer/TablesSmallContainer/TablesG/" + locked);
    // On the centred, unlocked map the button takes nothing.
    shop->SetCoins(100);
    ASSERT_TRUE(ui.Click(Menu("pnlSurvival/btnBuyMap")));
    EXPECT_EQ(shop->Coins(), 100);
    // To the locked card.
    ASSERT_TRUE(ui.Click(Menu("pnlSurvival/btnSlideRight")));
    ui.Frames(30);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ui.Click(Menu("pnlSurvival/btnSlideRight")));
        ui.Frames(30);
    }
    ASSERT_TRUE(ui.Visible(survivalCard + "/pnlLocked"));
    ASSERT_TRUE(ui.Click(Menu("pnlSurvival/btnStart")));
    EXPECT_EQ(Message(), N::kLockedMap);
    EXPECT_NE(ui.Find("ServerCore"), nullptr) << "a refused start keeps the master-server control";
    shop->SetCoins(29);
    ASSERT_TRUE(ui.Click(survivalCard + "/pnlLocked"));
    EXPECT_EQ(Message(), Constants::NOT_MONEY);
    EXPECT_EQ(shop->Coins(), 29);
    EXPECT_FALSE(Content().allMapsForGame.MapsForGame()[3].Unlocked());
    shop->SetCoins(30);
    ASSERT_TRUE(ui.Click(survivalCard + "/pnlLocked"));
    EXPECT_EQ(Message(), N::kMapUnlocked);
    EXPECT_EQ(shop->Coins(), 0);
    EXPECT_TRUE(Content().allMapsForGame.MapsForGame()[3].Unlocked());
    EXPECT_FALSE(ui.Find(survivalCard + "/pnlLocked")->activeSelf());
    EXPECT_FALSE(ui.Find(multiplayerCard + "/pnlLocked")->activeSelf()) << "on both lists";
    // Stored, and marked as the map just unlocked.
    auto stored = ParseJson(Prefs::GetString("MapData"));
    ASSERT_TRUE(stored);
    int marked = 0;
    std::function<void(const Json&)> visit = [&](const Json& j) {
        if (j.is_object() && j.value("MapName", "") == locked)
            marked += j.value("Unlocked", false) && j.value("ChangedToUnlocked", false);
        if (j.is_structured())
            for (const Json& child : j) visit(child);
    };
    visit(stored.value());
    EXPECT_EQ(marked, 1);
    // Bought once: a second press of the button takes nothing.
    shop->SetCoins(50);
    ASSERT_TRUE(ui.Click(Menu("pnlSurvival/btnBuyMap")));
    EXPECT_EQ(shop->Coins(), 50);
}

}  // namespace
}  // namespace grell
