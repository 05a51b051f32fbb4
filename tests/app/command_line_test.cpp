// The command line: every bad argument is refused with a message that says what is wrong with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A damaged store that cannot be moved aside stops the game with one message, not two.
TEST(CommandLineTest, ADamagedStoreInAReadOnlyFolderIsReportedOnce) {
    testing::TempDir data;
    data.Write("settings.db", std::string(600, 'G') + " not a database");
    ASSERT_EQ(chmod(data.path().c_str(), 0555), 0);
    // The superuser writes anywhere: run the game as an ordinary user then.
    std::string prefix;
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop the superuser's rights";
        prefix = "--reuid=65534 --regid=65534 --clear-groups " + std::string(GRELL_EXE) + " ";
    }
    const std::string arguments = "play --frames 1 --data-dir " + data.path().string();
    const testing::GrellRun run =
        prefix.empty() ? RunGrell(arguments) : testing::RunCommand("/usr/bin/setpriv " + prefix + arguments);
    chmod(data.path().c_str(), 0755);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_EQ(Occurrences(run.output, "is damaged"), 1u) << run.output;
    EXPECT_NE(run.output.find("Permission denied"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace grell
