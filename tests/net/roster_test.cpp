// The roster: de-duplicated announcements, arrivals, queries, leavers, deaths and unique names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "combat/hub_roster.h"
#include "data/constants.h"
#include "net_machines.h"

namespace grell::nettest {
namespace {

using ::testing::ElementsAre;

// One hosting machine in team mode, with its roster and probe at hand. Tests call the roster
// directly, so most need no pumping.
class RosterTest : public NetMachines {
protected:
    // Members are initialised in declaration order: the host must exist before its scope opens,
    // and the scope before the test body runs. The scope also closes before the base class
    // destroys the engines.
    RosterTest() : h(Host()), scope(h), db(Db(h)), probe(ProbeOf(h)) { Constants::DEATHMACH.Of(h) = false; }
    Engine& h;
    Engine::Scope scope;
    PlayerDatabase& db;
    Probe& probe;
};

// Keeps the roster's order, so comparisons against it check order as well as content.
std::vector<std::string> Names(const std::vector<PlayerDataClass>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.playerName);
    return out;
}

// A human is keyed by player number and an AI by view id. The first record wins: Ann keeps team 1
// although the repeat says 2.
TEST_F(RosterTest, ASecondAnnouncementOfAKeyAddsNothingAndRaisesNoArrival) {
    db.AddPlayerToList({3}, "Ann", 1, 0, 7, true, "Private");
    db.AddPlayerToList({3}, "Ann", 2, 1, 8, true, "Private");
    ASSERT_EQ(db.PlayerList.size(), 1u);
    EXPECT_EQ(db.PlayerList[0].playerTeam, 1);
    // A human's record starts without a view id; UpdatePlayerOverNet supplies it later, and only
    // then is PlayerArrived raised.
    EXPECT_FALSE(db.PlayerList[0].networkViewID);
    EXPECT_EQ(probe.Count("ServerAllowedJoin(3)"), 1);

    // An AI brings its view id with the announcement, so its arrival is raised at once. The 2
    // after the first bool is the id handed to MakeTrophyInfoButtons.
    db.AddAIPlayerToList({0}, NetworkViewId{1048577}, "Rex", 0, 0, true, 2, false, true, "");
    db.AddAIPlayerToList({0}, NetworkViewId{1048577}, "Rex", 0, 0, true, 2, false, true, "");
    EXPECT_EQ(db.PlayerList.size(), 2u);
    EXPECT_EQ(probe.Count("PlayerArrived(1048577)"), 1);
    EXPECT_EQ(probe.Count("MakeTrophyInfoButtons(2)"), 1);

    // The first avatar of player 3 names its record; a second one does not.
    db.UpdatePlayerOverNet(3, "4194305");
    db.UpdatePlayerOverNet(3, "4194306");
    EXPECT_EQ(db.PlayerList[0].networkViewID, "4194305");
    EXPECT_EQ(probe.Count("PlayerArrived(4194305)"), 1);
    EXPECT_EQ(probe.Count("PlayerArrived(4194306)"), 0);
}

// Covers the team with more kills, the score derived from kills and deaths, and what a reset
// leaves alone.
TEST_F(RosterTest, WinnerTeamAndAverageScore) {
    struct Case {
        std::vector<std::pair<int, int>> teamKills;  // (team, kills) per record
        int winner;
    };
    // A tie (5 to 5) and an empty roster both give team 1. In the fourth case the 9 kills of team
    // 0 are ignored, leaving 1 to 1 and so team 1 again.
    const std::vector<Case> cases = {
        {{{1, 5}, {2, 5}}, 1}, {{{1, 4}, {2, 5}}, 2}, {{}, 1}, {{{1, 1}, {2, 1}, {0, 9}}, 1}, {{{2, 1}, {1, 0}}, 2}};
    for (const Case& c : cases) {
        db.PlayerList.clear();
        for (auto [team, kills] : c.teamKills) {
            PlayerDataClass r;
            r.playerTeam = team;
            r.SetPlayerKills(kills);
            db.PlayerList.push_back(r);
        }
        EXPECT_EQ(db.GetVinnerTeam(), c.winner) << c.teamKills.size();
    }

    // The setters keep the average up to date: 3 kills and 4 deaths read -0.5 with no further
    // call.
    PlayerDataClass r;
    r.SetPlayerKills(3);
    r.SetPlayerDead(4);
    EXPECT_DOUBLE_EQ(r.avarageScore, -0.5);
    db.PlayerList = {r};
    db.PlayerList[0].SetPlayerKills(7);
    db.PlayerList[0].SetPlayerDead(2);
    db.PlayerList[0].SetPlayerAssists(3);
    // Kills and deaths go to zero and the average follows, but the 3 assists survive.
    db.ResetKills();
    EXPECT_EQ(db.PlayerList[0].playerKills(), 0);
    EXPECT_EQ(db.PlayerList[0].playerDead(), 0);
    EXPECT_EQ(db.PlayerList[0].playerAssists(), 3);
    EXPECT_DOUBLE_EQ(db.PlayerList[0].avarageScore, 0.0);
}

// Two machines' worth of records: numbers 0 and 2 each have a human and a bot, and 0 also has the
// creature Raptor. Human and bot share the player number, so only view ids tell them apart.
TEST_F(RosterTest, LeaversDeathsAndTeams) {
    db.AddPlayerToList({0}, "Host", 1, 0, 1, true, "");
    db.UpdatePlayerOverNet(0, "1048576");
    db.AddPlayerToList({2}, "Two", 2, 0, 1, true, "");
    db.UpdatePlayerOverNet(2, "3145729");
    db.AddAIPlayerToList({2}, NetworkViewId{3145730}, "TwosBot", 2, 0, true, 1, true, false, "");
    db.AddAIPlayerToList({0}, NetworkViewId{1048577}, "HostBot", 1, 0, true, 1, true, false, "");
    db.AddAIPlayerToList({0}, NetworkViewId{1048578}, "Raptor", 0, 0, true, 9, false, true, "");
    probe.calls.clear();

    // A team pick re-teams the human of that number, never the bots its machine spawned.
    db.ChangeTeamMember(0, 2);
    EXPECT_EQ(db.GetTeamForPlayer("1048576"), 2);
    EXPECT_EQ(db.GetTeamForPlayer("1048577"), 1);

    // Gives the human's view id and those of the bots spawned by that player. It has to be asked
    // before the removal, which takes these records away.
    EXPECT_THAT(db.GetAllDiscPlayers({2}), ElementsAre("3145729", "3145730"));
    db.RemovePlayerFromList({2});
    EXPECT_THAT(Names(db.PlayerList), ElementsAre("Host", "HostBot", "Raptor"));
    EXPECT_EQ(probe.Count("SetTeamMembers"), 3);  // the team pick, then once per removal

    // A deleted creature leaves the live list but can still be found, marked destroyed. Both
    // deletions leave Host as the only live record, hence the PlayerCount of 1 below.
    db.DeleteCharacter("1048578");
    db.DeleteCharacter("1048577");
    ASSERT_NE(db.FindCharacter("1048578"), nullptr);
    // The character hub reads the same roster.
    ASSERT_EQ(FindHubRoster(h), static_cast<HubRoster*>(&db));
    EXPECT_EQ(FindHubRoster(h)->FindCharacter("1048578"), db.FindCharacter("1048578"));
    EXPECT_EQ(FindHubRoster(h)->GetSkinForSpecifiedPlayer("1048578"), nullptr);
    EXPECT_EQ(FindHubRoster(h)->PlayerCount(), 1u);
    EXPECT_TRUE(db.FindCharacter("1048578")->isDestroyed);
    EXPECT_EQ(db.GetSkinForSpecifiedPlayer("1048578"), nullptr);
    // The destroyed creature is still listed for the server; HostBot, which is no creature, is
    // not.
    EXPECT_THAT(Names(db.GetAllMonstersForServer()), ElementsAre("Raptor"));
    EXPECT_EQ(probe.Count("RemoveTrophyInfoButtons(9)"), 1);
    // An entity no longer in the live list has no team.
    EXPECT_EQ(db.GetTeamForPlayer("1048578"), 0);
    EXPECT_EQ(db.GetTeamForPlayer("3145729"), 0);
}

// Every machine comes to the same names whatever order the records reach it in.
TEST_F(RosterTest, NamesAreMadeUniqueAndReservedNamesRefusedInAnyArrivalOrder) {
    // Cases 0, 1 and 4 clash over "Bob" (case is ignored), 2 and 5 use reserved names, and 3 is
    // blank.
    auto announce = [](PlayerDatabase& d, int which) {
        switch (which) {
            case 0: d.AddPlayerToList({1}, "Bob", 1, 0, 1, true, ""); break;
            case 1: d.AddPlayerToList({3}, "bob", 2, 0, 1, true, ""); break;
            case 2: d.AddPlayerToList({4}, "Lava", 1, 0, 1, true, ""); break;
            case 3: d.AddPlayerToList({5}, "  ", 1, 0, 1, true, ""); break;
            case 4: d.AddAIPlayerToList({0}, NetworkViewId{1048577}, "Bob", 2, 0, true, 1, true, false, ""); break;
            case 5:
                d.AddAIPlayerToList({0}, NetworkViewId{1048578}, "Fuel Barrel", 2, 0, true, 1, true, false, "");
                break;
        }
    };
    // Both AI records belong to player 0, so keying them by number would merge them; their view
    // ids keep them apart.
    auto namesByKey = [](const PlayerDatabase& d) {
        std::map<std::string, std::string> out;
        for (const auto& r : d.PlayerList)
            out[r.isAI ? *r.networkViewID : std::to_string(r.networkPlayer)] = r.playerName;
        return out;
    };
    for (int i = 0; i < 6; ++i) announce(db, i);
    // Player 1 keeps the plain name and the others who want it get their own key appended.
    // Reserved names get the suffix even without a clash, and a blank one becomes "Player" and the
    // number.
    const std::map<std::string, std::string> want = {{"1", "Bob"},
                                                     {"3", "bob 3"},
                                                     {"4", "Lava 4"},
                                                     {"5", "Player 5"},
                                                     {"1048577", "Bob 1048577"},
                                                     {"1048578", "Fuel Barrel 1048578"}};
    EXPECT_EQ(namesByKey(db), want);

    // A separate machine with an empty roster, never connected, so its records come from the
    // direct calls alone. The inner scope makes it current in place of the host.
    Engine& other = Make("O");
    Engine::Scope s(other);
    PlayerDatabase& reversed = Db(other);
    // In this order the bot and "bob" are announced before player 1, yet player 1 must still end
    // up with the plain "Bob".
    for (int i = 5; i >= 0; --i) announce(reversed, i);
    EXPECT_EQ(namesByKey(reversed), want);
    for (const auto& r : reversed.PlayerList) EXPECT_FALSE(PlayerDatabase::IsReservedName(r.playerName));
}

}  // namespace
}  // namespace grell::nettest
