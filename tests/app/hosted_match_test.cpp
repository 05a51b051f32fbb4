// Hosted matches end to end through the executable: a deathmatch this machine hosts for its bots
// alone (`grell play`), and a master server, a host and two joiners on the loopback that play a
// short deathmatch with bots and all print the same rows at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/process.h"
#include "app/run_grell.h"
#include "platform/core/registry.h"
#include "support/temp_dir.h"

namespace grell::testing {
namespace {

using namespace std::chrono_literals;

// The match manager can host once it has its multiplayer operations.
bool ManagerHosts() {
    const ClassInfo* manager = Registry::Instance().Find("GameManager");
    return manager && manager->HasMethod("InitializeServer") && manager->HasMethod("StopGame");
}

// The rows printed between the table's header and the result line; empty when there is none.
std::vector<std::string> EndRows(const std::string& output) {
    std::vector<std::string> rows;
    const auto header = output.find("  Kills  Deaths  Assists  Team\n");
    if (header == std::string::npos) return rows;
    std::size_t at = output.find('\n', header) + 1;
    while (at < output.size()) {
        const auto end = output.find('\n', at);
        std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.starts_with("Result: ")) break;
        rows.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return rows;
}

bool HasRowOf(const std::vector<std::string>& rows, const std::string& name) {
    for (const std::string& row : rows)
        if (row.starts_with(name + " ")) return true;
    return false;
}

TEST(HostedMatchTest, ADeathmatchPlayedAloneHostsItsBotsAndPrintsTheRows) {
    if (!ManagerHosts()) GTEST_SKIP() << "the match manager does not host yet";
    TempDir data;
    const GrellRun run =
        RunGrell("play --map Subway --mode dm --enemies 3 --seconds 8 --name Ana --data-dir " + data.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> rows = EndRows(run.output);
    EXPECT_EQ(rows.size(), 4u) << run.output;
    EXPECT_TRUE(HasRowOf(rows, "Ana")) << run.output;
    // A plain deathmatch has no teams, whatever team the bots were drawn.
    for (const std::string& row : rows) EXPECT_TRUE(row.ends_with("  -")) << row;
    EXPECT_NE(run.output.find("\nResult: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("; you placed "), std::string::npos) << run.output;
    // Not a terminal: no clock line.
    EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
}

// A team match played alone gets bots unless told none: the spawner places none in a team match.
TEST(HostedMatchTest, ATeamMatchPlayedAloneHasBotsUnlessToldNone) {
    if (!ManagerHosts()) GTEST_SKIP() << "the match manager does not host yet";
    struct Case {
        const char* enemies;
        std::size_t rows;
    };
    for (const Case& c : {Case{"", 6}, Case{"--enemies 0 ", 1}}) {
        SCOPED_TRACE(c.enemies);
        TempDir data;
        const GrellRun run = RunGrell(std::string("play --map Subway --mode tdm --seconds 3 --name Ana ") + c.enemies +
                                      "--data-dir " + data.path().string());
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<std::string> rows = EndRows(run.output);
        EXPECT_EQ(rows.size(), c.rows) << run.output;
        EXPECT_TRUE(HasRowOf(rows, "Ana")) << run.output;
    }
}

// A host with no name in its profile lists its game under the name its row shows.
TEST(HostedMatchTest, AHostWithoutANameListsTheNameOfItsRow) {
    if (!ManagerHosts()) GTEST_SKIP() << "the match manager does not host yet";
    TempDir data;
    const GrellRun run = RunGrell(
        "host --map Subway --mode dm --enemies 0 --seconds 1 --port 0 "
        "--master 127.0.0.1:9 --data-dir " +
        data.path().string());
    EXPECT_NE(run.output.find("grell host: hosting \"Player 0's room\" on every address:"), std::string::npos)
        << run.output;
    EXPECT_TRUE(HasRowOf(EndRows(run.output), "Player 0")) << run.output;
}

TEST(HostedMatchTest, AMasterAHostAndTwoJoinersPlayADeathmatchAndAgreeOnTheRows) {
    if (!ManagerHosts()) GTEST_SKIP() << "the match manager does not host yet";
    const auto deadline = ChildProcess::Clock::now() + 120s;
    ChildProcess master({GRELL_EXE, "--log-level", "none", "master", "--port", "0", "--bind", "127.0.0.1"});
    ASSERT_TRUE(master.started());
    const auto listening = master.WaitForLine("listening on port", deadline);
    ASSERT_TRUE(listening) << master.output();
    const std::string masterAddress = "127.0.0.1:" + listening->substr(listening->rfind(' ') + 1);

    // The joiners start with the host and look for its game until it is listed.
    TempDir hostData, joinData1, joinData2;
    ChildProcess host({GRELL_EXE, "host", "--map", "Subway", "--mode", "dm", "--enemies", "2", "--seconds", "20",
                       "--port", "0", "--master", masterAddress, "--name", "Hosta", "--data-dir",
                       hostData.path().string()});
    std::vector<std::unique_ptr<ChildProcess>> joiners;
    const std::vector<std::pair<std::string, std::string>> who = {{"Joka", joinData1.path().string()},
                                                                  {"Mira", joinData2.path().string()}};
    for (const auto& [name, dir] : who)
        joiners.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
            GRELL_EXE, "join", "--master", masterAddress, "--wait", "60", "--name", name, "--data-dir", dir}));
    ASSERT_TRUE(host.WaitForLine("grell host: listed with the master server", deadline)) << host.output();
    for (auto& joiner : joiners)
        ASSERT_TRUE(joiner->WaitForLine("grell join: joined as player", deadline)) << joiner->output();

    const auto hostExit = host.WaitForExit(deadline);
    ASSERT_TRUE(hostExit) << host.output();
    EXPECT_EQ(*hostExit, 0) << host.output();
    const std::vector<std::string> hostRows = EndRows(host.output());
    EXPECT_EQ(hostRows.size(), 5u) << host.output();
    for (const char* name : {"Hosta", "Joka", "Mira"}) EXPECT_TRUE(HasRowOf(hostRows, name)) << host.output();
    for (auto& joiner : joiners) {
        const auto exit = joiner->WaitForExit(deadline);
        ASSERT_TRUE(exit) << joiner->output();
        EXPECT_EQ(*exit, 0) << joiner->output();
        EXPECT_EQ(EndRows(joiner->output()), hostRows) << joiner->output() << "\n--- host:\n" << host.output();
        EXPECT_NE(joiner->output().find("\nResult: "), std::string::npos) << joiner->output();
    }
}

// A hunter game is listed as one: a joiner that names no mode plays it as a hunt, one that asks
// for a plain deathmatch does not take it, and one that names it with that mode is told why.
TEST(HostedMatchTest, AHunterGameIsJoinedAsAHunt) {
    if (!ManagerHosts()) GTEST_SKIP() << "the match manager does not host yet";
    const auto deadline = ChildProcess::Clock::now() + 120s;
    ChildProcess master({GRELL_EXE, "--log-level", "none", "master", "--port", "0", "--bind", "127.0.0.1"});
    const auto listening = master.WaitForLine("listening on port", deadline);
    ASSERT_TRUE(listening) << master.output();
    const std::string masterAddress = "127.0.0.1:" + listening->substr(listening->rfind(' ') + 1);
    TempDir hostData, joinData, plainData;
    ChildProcess host({GRELL_EXE, "host", "--map", "Subway", "--mode", "hunter", "--enemies", "1", "--seconds", "15",
                       "--port", "0", "--master", masterAddress, "--name", "Lovac", "--data-dir",
                       hostData.path().string()});
    ASSERT_TRUE(host.WaitForLine("grell host: listed with the master server", deadline)) << host.output();
    const GrellRun plain = RunGrell("join --master " + masterAddress + " --mode dm --wait 1 --name Obican --data-dir " +
                                    plainData.path().string());
    EXPECT_NE(plain.status, 0) << plain.output;
    EXPECT_NE(plain.output.find("No game with room is listed"), std::string::npos) << plain.output;

    ChildProcess joiner({GRELL_EXE, "join", "--master", masterAddress, "--wait", "30", "--name", "Gost", "--data-dir",
                         joinData.path().string()});
    const auto joining = joiner.WaitForLine("grell join: joining", deadline);
    ASSERT_TRUE(joining) << joiner.output();
    EXPECT_NE(joining->find("\"Lovac's room\""), std::string::npos) << *joining;
    EXPECT_NE(joining->find(", hunter on Subway"), std::string::npos) << *joining;
    // Named, while the hunt goes on, it is found, and told to be a hunt rather than the deathmatch asked for.
    const GrellRun named =
        RunGrell("join --master " + masterAddress +
                 " --game \"Lovac's room\" --mode dm --wait 1 --name Obican --data-dir " + plainData.path().string());
    EXPECT_NE(named.status, 0) << named.output;
    EXPECT_NE(named.output.find("The game \"Lovac's room\" is a hunter on Subway, not the deathmatch asked for"),
              std::string::npos)
        << named.output;
    const auto exit = joiner.WaitForExit(deadline);
    ASSERT_TRUE(exit) << joiner.output();
    EXPECT_EQ(*exit, 0) << joiner.output();
    EXPECT_TRUE(HasRowOf(EndRows(joiner.output()), "Gost")) << joiner.output();
    EXPECT_TRUE(host.WaitForExit(deadline)) << host.output();
}

TEST(HostedMatchTest, AJoinerWithoutAGameOrMasterSaysSo) {
    TempDir data;
    // A port nothing listens on: the master does not answer.
    const GrellRun run =
        RunGrell("join --master 127.0.0.1:9 --wait 0 --data-dir " + data.path().string() + " --name Nobody");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("The master server at 127.0.0.1:9 did not answer"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace grell::testing
