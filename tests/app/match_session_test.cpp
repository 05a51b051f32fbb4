// The parts of the hosted match of the command line: addresses, the end rows and their order, the
// result line, which games a joiner searches and takes, and the master-server query.
#include "app/match_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/server_control.h"
#include "platform/base/text.h"
#include "platform/net/master_server.h"
#include "platform/net/transport.h"

namespace grell {
namespace {

// These tests cover the steps around a hosted match: reading an address, ordering and printing the
// end rows, and finding a game to join. Small helpers build rows and host entries, and most tests
// compare the results of plain functions with tables of cases. The search tests go from the game
// types to ask for, to the choice among the listed games. The query tests then run a master server
// and its clients in one thread over an in-process network, where nothing moves unless each side
// is polled in turn.
TEST(HostPortTest, ReadsHostAndPortAndRefusesTheRest) {
    struct Case {
        std::string text;
        std::string host;  // empty: refused
        int port;
    };
    // Ports run from 1 to 65535, so 0 and 65536 are refused, as is a number with anything after
    // it. An IPv6 address needs brackets, which are dropped from the host: without them "::1:80"
    // does not show where the address ends.
    const std::vector<Case> cases = {
        {"127.0.0.1:23466", "127.0.0.1", 23466},
        {"master.example:1", "master.example", 1},
        {"[::1]:65535", "::1", 65535},
        {"127.0.0.1", "", 0},
        {"127.0.0.1:", "", 0},
        {":80", "", 0},
        {"host:0", "", 0},
        {"host:65536", "", 0},
        {"host:8a", "", 0},
        {"host:-1", "", 0},
        {"::1:80", "", 0},
        {"a b:80", "", 0},
        {"[::1]80", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Result<HostPort> parsed = ParseHostPort(c.text);
        if (c.host.empty()) {
            ASSERT_FALSE(parsed);
            EXPECT_NE(parsed.error().find("is not HOST:PORT"), std::string::npos);
        } else {
            ASSERT_TRUE(parsed) << parsed.error();
            EXPECT_EQ(parsed.value(), (HostPort{c.host, static_cast<std::uint16_t>(c.port)}));
        }
    }
}

// Builds a row from the values that decide order and result. Assists keep their default, and a
// test that needs them sets them afterwards. Team 0 is no team, 1 is red and 2 is blue.
EndRow Row(std::string name, int kills, int deaths, int team = 0, bool local = false) {
    EndRow row;
    row.name = std::move(name);
    row.kills = kills;
    row.deaths = deaths;
    row.team = team;
    row.local = local;
    return row;
}

// Reduces rows to their names in the same order, so that a test of the ordering compares only
// that.
std::vector<std::string> Names(const std::vector<EndRow>& rows) {
    std::vector<std::string> names;
    for (const EndRow& row : rows) names.push_back(row.name);
    return names;
}

TEST(EndRowsTest, BestFirstByAverageThenKillsThenName) {
    // Zed and Abe have the same average (2 - 0 = 4 - 2); Abe has more kills. Cy and Bo tie fully.
    const std::vector<EndRow> rows = {Row("Zed", 2, 0), Row("Cy", 1, 1),  Row("Abe", 4, 2),
                                      Row("Bo", 1, 1),  Row("Dan", 0, 3), Row("Eve", 5, 1)};
    // The averages are Eve 4, Abe and Zed 2, Bo and Cy 0, Dan -3. Kills put Abe before Zed, and
    // the name puts Bo before Cy.
    EXPECT_EQ(Names(OrderEndRows(rows)), (std::vector<std::string>{"Eve", "Abe", "Zed", "Bo", "Cy", "Dan"}));
    std::vector<EndRow> reversed(rows.rbegin(), rows.rend());
    EXPECT_EQ(OrderEndRows(reversed), OrderEndRows(rows)) << "the order does not depend on the roster's";
}

TEST(EndRowsTest, WhileTheEndSettlesThoseWhoQuitKeepTheirRowsAndTheOthersAreReadAfresh) {
    // Bo settled sooner and quit; Cy's last kill arrived while the end settled.
    const std::vector<EndRow> before = {Row("Ana", 3, 1), Row("Bo", 2, 2), Row("Cy", 1, 1)};
    const std::vector<EndRow> now = {Row("Cy", 2, 1), Row("Ana", 3, 1)};
    const std::vector<EndRow> settled = SettledEndRows(now, before);
    // Cy's row comes from the current roster, with 2 kills instead of 1, and Bo's from the earlier
    // one. The merged rows are then ordered again by average: Ana 2, Cy 1, Bo 0.
    EXPECT_EQ(settled, (std::vector<EndRow>{Row("Ana", 3, 1), Row("Cy", 2, 1), Row("Bo", 2, 2)}));
    EXPECT_EQ(SettledEndRows(now, {}), OrderEndRows(now)) << "nobody quit";
    EXPECT_EQ(SettledEndRows({}, before), OrderEndRows(before)) << "the roster went with the scene";
}

TEST(EndRowsTest, TheTableShowsEveryColumnAndNoControlCharacters) {
    EndRow bot = Row("Ratko", 3, 1, 2);
    bot.assists = 2;
    // The last name holds an escape byte, which a terminal would take as the start of a command.
    // It is printed as a question mark, one character for one byte, so the columns still line up.
    const std::string table = EndTable({Row("Ana", 12, 0, 1), bot, Row("Evil\x1b[2J", 0, 4)});
    // The longest name sets the width of the first column: 8 characters here, and 5 in the table
    // without teams.
    EXPECT_EQ(table,
              "Name      Kills  Deaths  Assists  Team\n"
              "Ana          12       0        0  red\n"
              "Ratko         3       1        2  blue\n"
              "Evil?[2J      0       4        0  -\n");
    // A plain deathmatch has no teams: the column stays, with no team on any row.
    EXPECT_EQ(EndTable({Row("Ana", 12, 0, 1), bot}, ShowsTeams(MatchMode::Deathmatch)),
              "Name   Kills  Deaths  Assists  Team\n"
              "Ana       12       0        0  -\n"
              "Ratko      3       1        2  -\n");
    for (MatchMode mode : {MatchMode::Deathmatch, MatchMode::Survival, MatchMode::Hunter})
        EXPECT_FALSE(ShowsTeams(mode)) << static_cast<int>(mode);
    EXPECT_TRUE(ShowsTeams(MatchMode::TeamDeathmatch));
}

// A peer chooses its name: a long one is cut to what a name may be, and bytes that are not UTF-8
// never reach the terminal; the columns hold either way.
TEST(EndRowsTest, NamesAreCutToTheirLengthAndNeverPrintedRaw) {
    const std::string longName(10000, 'A');
    // Three names test the width: one far too long, one with two bytes that are not UTF-8, and one
    // whose letters take more than one byte.
    const std::string table = EndTable({Row(longName, 1, 0), Row("Bad\xFF\xFEname", 0, 0), Row("Šćepan", 0, 1)});
    const std::string forty(kMaxPlayerNameLength, 'A');
    EXPECT_EQ(table, "Name" + std::string(kMaxPlayerNameLength - 4, ' ') + "  Kills  Deaths  Assists  Team\n" + forty +
                         "      1       0        0  -\n" + "Bad??name" + std::string(kMaxPlayerNameLength - 9, ' ') +
                         "      0       0        0  -\n" + "Šćepan" + std::string(kMaxPlayerNameLength - 6, ' ') +
                         "      0       1        0  -\n");
    EXPECT_TRUE(IsValidUtf8(table));
    EXPECT_EQ(ResultLine({Row(longName, 1, 0), Row("x", 0, 0)}, MatchMode::Deathmatch),
              "Result: " + forty + " wins with 1 kill and 0 deaths");
}

TEST(EndRowsTest, TheResultLineNamesTheWinner) {
    struct Case {
        std::vector<EndRow> rows;
        MatchMode mode;
        std::string line;
    };
    // The part about "you" appears only when a row is marked local. Teams are compared by the sum
    // of their kills: Bo and Cy make 4 for blue against Ana's 3. With 2 kills each, red is
    // expected to win although it has a death and blue has none.
    const std::vector<Case> cases = {
        {{Row("Ana", 3, 1), Row("Bo", 5, 0, 0, true), Row("Cy", 0, 2)},
         MatchMode::Deathmatch,
         "Result: Bo wins with 5 kills and 0 deaths; you placed 1 of 3"},
        {{Row("Ana", 3, 1, 0, true), Row("Bo", 5, 0)},
         MatchMode::Deathmatch,
         "Result: Bo wins with 5 kills and 0 deaths; you placed 2 of 2"},
        {{Row("Ana", 3, 1)}, MatchMode::Deathmatch, "Result: Ana wins with 3 kills and 1 death"},
        {{Row("Ana", 3, 1, 1), Row("Bo", 2, 0, 2, true), Row("Cy", 2, 2, 2)},
         MatchMode::TeamDeathmatch,
         "Result: blue wins, 4 kills to 3; you played for blue"},
        {{Row("Ana", 2, 1, 1), Row("Bo", 2, 0, 2)}, MatchMode::TeamDeathmatch, "Result: red wins, 2 kills to 2"},
        {{Row("Ana", 1, 0, 1), Row("Bo", 0, 1, 2)}, MatchMode::TeamDeathmatch, "Result: red wins, 1 kill to 0"},
        {{}, MatchMode::Deathmatch, "Result: nobody played"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResultLine(c.rows, c.mode), c.line);
}

TEST(GameSearchTest, SearchesTheGameTypesOfTheMapsAndModesAsked) {
    // With no map or mode given, each table from 1 to the count contributes two types, the one
    // with the deathmatch flag true first. A given map or mode narrows the list.
    EXPECT_EQ(SearchGameTypes(2, std::nullopt, std::nullopt),
              (std::vector<std::string>{ServerNames::PublicGameType(1, true), ServerNames::PublicGameType(1, false),
                                        ServerNames::PublicGameType(2, true), ServerNames::PublicGameType(2, false)}));
    EXPECT_EQ(SearchGameTypes(3, 2, false), (std::vector<std::string>{ServerNames::PublicGameType(2, false)}));
    EXPECT_EQ(SearchGameTypes(3, std::nullopt, true),
              (std::vector<std::string>{ServerNames::PublicGameType(1, true), ServerNames::PublicGameType(2, true),
                                        ServerNames::PublicGameType(3, true)}));
}

// Builds a listed game on table 1 with the given player count and limit. With `ours` false, the
// type and comment are ones that the search must pass over even when the game has room.
net::HostEntry Game(std::string name, int connected, int limit, bool ours = true,
                    MatchMode mode = MatchMode::Deathmatch) {
    // Hunter shares its game type with plain deathmatch, so only the comment tells the two apart.
    const bool dm = mode != MatchMode::TeamDeathmatch;
    net::HostEntry entry;
    entry.gameType = ours ? ServerNames::PublicGameType(1, dm) : "other5DM1";
    entry.gameName = std::move(name);
    entry.comment = ours ? ServerNames::PublicComment(dm, mode == MatchMode::Hunter) : "other";
    entry.connectedPlayers = connected;
    entry.playerLimit = limit;
    entry.addresses = {"127.0.0.1"};
    entry.port = 25002;
    return entry;
}

TEST(GameSearchTest, TakesTheFirstGameWithRoomAndTheNameAsked) {
    // The first game is full at 9 of 9 and the second has room but is foreign, so with no name
    // asked the third is taken.
    const std::vector<net::HostEntry> games = {Game("Full's room", 9, 9), Game("Alien's room", 0, 9, false),
                                               Game("Ana's room", 3, 9), Game("Bo's room", 0, 9)};
    ASSERT_TRUE(PickGame(games, ""));
    EXPECT_EQ(PickGame(games, "")->gameName, "Ana's room");
    EXPECT_EQ(PickGame(games, "Bo's room")->gameName, "Bo's room");
    // Asking for a game by name does not lift the other conditions.
    EXPECT_FALSE(PickGame(games, "Full's room")) << "no room";
    EXPECT_FALSE(PickGame(games, "Alien's room")) << "not one of this game's";
    EXPECT_FALSE(PickGame({}, ""));
}

// A joiner that names a mode takes only a game of that mode; one that names none takes the first
// with room and plays it in its own mode.
TEST(GameSearchTest, TakesTheModeAskedAndReadsTheModeListed) {
    const std::vector<net::HostEntry> games = {Game("Hunt's room", 1, 9, true, MatchMode::Hunter),
                                               Game("Team's room", 1, 9, true, MatchMode::TeamDeathmatch),
                                               Game("Plain's room", 1, 9, true, MatchMode::Deathmatch)};
    // The hunting game is listed first, so a search for plain deathmatch must pass over an entry
    // of the same game type to reach the right one.
    const std::pair<std::optional<MatchMode>, std::string> cases[] = {
        {std::nullopt, "Hunt's room"},
        {MatchMode::Deathmatch, "Plain's room"},
        {MatchMode::TeamDeathmatch, "Team's room"},
        {MatchMode::Hunter, "Hunt's room"},
    };
    for (const auto& [mode, name] : cases) {
        SCOPED_TRACE(name);
        const auto picked = PickGame(games, "", mode);
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->gameName, name);
        const auto listed = ServerNames::ParsePublic(picked->gameType, picked->comment);
        ASSERT_TRUE(listed);
        if (mode) {
            EXPECT_EQ(ListedMode(*listed), *mode);
        }
    }
    EXPECT_EQ(ListedMode(*ServerNames::ParsePublic(games[0].gameType, games[0].comment)), MatchMode::Hunter);
    EXPECT_FALSE(PickGame({games[0]}, "", MatchMode::Deathmatch)) << "a hunting game is no plain deathmatch";
}

// The query against a master server on the in-process loop: a registered game comes back in the
// list of its type, the other type's list is empty.
TEST(MasterQueryTest, GathersTheListsOfEveryType) {
    // Every transport of this test shares this one network, which is how the master, the host and
    // the query reach each other.
    auto loop = std::make_shared<net::LoopNetwork>();
    net::MasterServer master(std::make_unique<net::LoopTransport>(loop));
    ASSERT_TRUE(master.Start("", 0));
    net::LoopTransport hostLink(loop);
    const net::PeerId toMaster = hostLink.Connect("", master.port()).value();
    std::vector<net::TransportEvent> events;
    // Master and host are polled in turn because both live in this thread. The registration can go
    // out only after the connected event, so the entry appears after some rounds; the limit of 10
    // turns a lost message into a failed assertion instead of an endless loop.
    for (int i = 0; i < 10 && master.EntryCount() == 0; ++i) {
        master.Poll();
        events.clear();
        hostLink.Poll(events);
        for (const auto& e : events)
            if (e.kind == net::TransportEvent::Kind::Connected) {
                net::HostEntry entry = Game("Ana's room", 1, 9);
                entry.addresses.clear();
                hostLink.Send(toMaster, net::Encode(net::RegisterMessage{entry}).bytes);
            }
    }
    ASSERT_EQ(master.EntryCount(), 1u);

    // Nothing is registered under the first type, while the second is the type of Ana's game. An
    // empty list must therefore neither end the query early nor count as a failure.
    const std::vector<std::string> types = {ServerNames::PublicGameType(2, false),
                                            ServerNames::PublicGameType(1, true)};
    MasterQuery query(HostPort{"", master.port()}, types, std::make_unique<net::LoopTransport>(loop));
    // The query's own poll tells when it is done; between its polls the master needs a turn to
    // answer.
    for (int i = 0; i < 10 && !query.Poll(); ++i) master.Poll();
    ASSERT_TRUE(query.done());
    ASSERT_FALSE(query.failed()) << query.error();
    const std::vector<net::HostEntry> games = query.games();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].gameName, "Ana's room");
}

TEST(MasterQueryTest, ALinkThatEndsIsAnError) {
    auto loop = std::make_shared<net::LoopNetwork>();
    // No master was started on this network, so the link to port 1 cannot last.
    MasterQuery query(HostPort{"", 1}, {"x"}, std::make_unique<net::LoopTransport>(loop));
    for (int i = 0; i < 5 && !query.Poll(); ++i) {
    }
    ASSERT_TRUE(query.done());
    EXPECT_TRUE(query.failed());
    // The host is empty, so the address in the message is only ":1".
    EXPECT_NE(query.error().find("master server at :1"), std::string::npos) << query.error();
}

}  // namespace
}  // namespace grell
