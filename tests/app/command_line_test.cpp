// The command line: every bad argument is refused with a message that says what is wrong with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/run_grell.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::RunGrell;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(CommandLineTest, RefusesBadArgumentsWithAClearMessage) {
    struct Case {
        std::string arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"play --seed -5", "--seed: -5 is out of range (0 to 18446744073709551615)"},
        {"play --seed 18446744073709551616", "--seed: 18446744073709551616 is out of range"},
        {"play --seed 2^64", "--seed: 2^64 is not a number"},
        {"play --seed 1e3", "--seed: 1e3 is not a whole number"},
        {"play --frames abc", "--frames: abc is not a number"},
        {"play --frames -2", "--frames: -2 is out of range (0 to 2147483647)"},
        {"play --frames 2147483648", "--frames: 2147483648 is out of range"},
        {"play --map Subway --mode ctf", "--mode: ctf not in {survival,dm,tdm,hunter}"},
        {"play --map Subway --team green", "--team: Check green value in {"},
        {"play --map Subway --enemies 65", "--enemies: 65 is out of range (0 to 64)"},
        {"play --map Atlantis --seconds 1", "No map 'Atlantis' in this game (maps: Subway (2), Mansion (5)"},
        {"play --map Subway --seconds nan", "--seconds: nan is not a number"},
        {"play --map Subway --seconds inf", "--seconds: inf is not a number"},
        {"play --map Subway --seconds 1e9", "--seconds: 1e9 is out of range (0 to 86400)"},
        {"join --wait -nan", "--wait: -nan is not a number"},
        {"play --name " + std::string(41, 'n'), "--name: the name has 41 characters; at most 40 are allowed"},
        {"play --name \"$(printf 'Bo\\377')\"", "--name: the name is not UTF-8 text"},
        {"play --name \"$(printf 'Bo\\033[2J')\"", "--name: the name holds control characters"},
        {"play --name ' '", "--name: the name is empty"},
        {"play --log-level loud", "--log-level: loud not in {notice,error,warning,log,none}"},
        {"fly", "Unknown subcommand 'fly' (known: play, content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const testing::GrellRun run = RunGrell(c.arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("17976931348623157"), std::string::npos) << run.output;
    }
}

TEST(CommandLineTest, TakesTheWholeRangeOfTheSeed) {
    testing::TempDir data;
    for (const char* seed : {"0", "18446744073709551615", "+7"}) {
        SCOPED_TRACE(seed);
        const testing::GrellRun run =
            RunGrell(std::string("play --frames 1 --seed ") + seed + " --data-dir " + data.path().string());
        EXPECT_EQ(run.status, 0) << run.output;
    }
}

// The superuser writes anywhere: a test of refused writes runs the game as an ordinary user, with
// the command prefix set here. Gives why it cannot (no setpriv, or a build that user cannot reach).
std::string OrdinaryUser(std::string& prefix) {
    prefix.clear();
    if (geteuid() != 0) return {};
    if (access("/usr/bin/setpriv", X_OK) != 0) return "no setpriv to drop the superuser's rights";
    prefix = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (testing::RunCommand(prefix + GRELL_EXE + " --version").status != 0)
        return "an ordinary user cannot run the game from this build folder";
    return {};
}

// A damaged store that cannot be moved aside stops the game with one message, not two.
TEST(CommandLineTest, ADamagedStoreInAReadOnlyFolderIsReportedOnce) {
    testing::TempDir data;
    data.Write("settings.db", std::string(600, 'G') + " not a database");
    ASSERT_EQ(chmod(data.path().c_str(), 0555), 0);
    // The superuser writes anywhere: run the game as an ordinary user then.
    std::string prefix;
    if (std::string why = OrdinaryUser(prefix); !why.empty()) GTEST_SKIP() << why;
    const testing::GrellRun run =
        testing::RunCommand(prefix + GRELL_EXE + " play --frames 1 --data-dir " + data.path().string());
    chmod(data.path().c_str(), 0755);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_EQ(Occurrences(run.output, "is damaged"), 1u) << run.output;
    EXPECT_NE(run.output.find("Permission denied"), std::string::npos) << run.output;
}

// Letter case does not count in the names of modes, teams and levels, as in the names of maps.
TEST(CommandLineTest, TakesModesTeamsAndLevelsInAnyLetterCase) {
    testing::TempDir data;
    const testing::GrellRun run = RunGrell(
        "play --map SUBWAY --mode TDM --team Blue --enemies 0 --seconds 1 "
        "--log-level Notice --data-dir " +
        data.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("you played for blue"), std::string::npos) << run.output;
}

// Every option of a command shows its default in the help.
TEST(CommandLineTest, TheHelpShowsEveryDefault) {
    const testing::GrellRun play = RunGrell("play --help");
    EXPECT_EQ(play.status, 0) << play.output;
    for (const char* shown : {"=600", "=1\n", "=dm", "=red", "=survival 60, dm and tdm 240", "(grell.log)", "/grell\n",
                              "=the profile's", "/content\n", "--log-level", "=the menu for --frames"})
        EXPECT_NE(play.output.find(shown), std::string::npos) << shown << "\n" << play.output;
    const testing::GrellRun join = RunGrell("join --help");
    for (const char* shown : {"=10", "=300", "=any", "=the deployment's, else the built-in"})
        EXPECT_NE(join.output.find(shown), std::string::npos) << shown << "\n" << join.output;
    const testing::GrellRun host = RunGrell("host --help");
    for (const char* shown : {"=25002", "=every interface", "=240", "=10"})
        EXPECT_NE(host.output.find(shown), std::string::npos) << shown << "\n" << host.output;
}

// The game's own texts keep their words and level in the log file of the data folder; the
// terminal shows the player only the result, unless --log-level (before or after the command)
// asks for more.
TEST(CommandLineTest, TheGamesOwnTextsGoToTheLogFileAndTheTerminalStaysQuiet) {
    testing::TempDir data;
    const std::string match = "play --map Subway --mode dm --enemies 3 --seconds 20 --data-dir " + data.path().string();
    const testing::GrellRun quiet = RunGrell(match);
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("[error]"), std::string::npos) << quiet.output;
    EXPECT_EQ(quiet.output.find("[log]"), std::string::npos) << quiet.output;
    EXPECT_NE(quiet.output.find("\nResult: "), std::string::npos) << quiet.output;
    const std::string log = testing::ReadFile(data.path() / "grell.log");
    EXPECT_NE(log.find(" [error] animate gun xp  (match_rewards.cpp:"), std::string::npos) << log.substr(0, 3000);
    EXPECT_NE(log.find(" [error] Map played  (match, "), std::string::npos) << log.substr(0, 3000);
    EXPECT_NE(log.find(" [log] "), std::string::npos) << "every level";

    for (const std::string& arguments : {"--log-level error " + match, match + " --log-level error"}) {
        SCOPED_TRACE(arguments);
        const testing::GrellRun loud = RunGrell(arguments);
        ASSERT_EQ(loud.status, 0) << loud.output;
        EXPECT_NE(loud.output.find("[error] animate gun xp"), std::string::npos) << loud.output;
        EXPECT_EQ(loud.output.find("[log]"), std::string::npos) << loud.output;
    }
}

// A store file the game may not write is refused at open, as a folder it may not write is, and
// nothing is played on a store that keeps nothing.
TEST(CommandLineTest, AReadOnlyStoreFileIsRefusedAtOpen) {
    testing::TempDir data;
    {
        const testing::GrellRun made = RunGrell("play --frames 1 --data-dir " + data.path().string());
        ASSERT_EQ(made.status, 0) << made.output;
    }
    ASSERT_EQ(chmod(data.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod((data.path() / "settings.db").c_str(), 0444), 0);
    std::string prefix;
    if (std::string why = OrdinaryUser(prefix); !why.empty()) GTEST_SKIP() << why;
    // The log file of the first run is the superuser's: the ordinary user starts its own.
    std::filesystem::remove(data.path() / "grell.log");
    const testing::GrellRun run =
        testing::RunCommand(prefix + GRELL_EXE + " play --frames 1 --data-dir " + data.path().string());
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("grell: Cannot open the settings store: Cannot open settings file"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("the file is read-only"), std::string::npos) << run.output;
    EXPECT_EQ(Occurrences(run.output, "\n"), 1u) << "one line: " << run.output;
}

}  // namespace
}  // namespace grell
