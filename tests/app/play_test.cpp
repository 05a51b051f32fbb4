// The executable end to end: `grell play` starts headless, runs its frames and reports.
#include <gtest/gtest.h>

#include <string>

#include "app/run_grell.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::RunGrell;

// The executable is run as a user would run it: once for a few frames of the menu scene in a
// temporary data directory, where it must leave its settings database, and then with arguments it
// must refuse.
TEST(PlayTest, RunsTheMenuSceneHeadless) {
    testing::TempDir data;
    testing::GrellRun run = RunGrell("play --frames 3 --data-dir " + data.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("'Menu'"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "settings.db"));
}

TEST(PlayTest, RejectsBadArguments) {
    // A negative frame count and an unknown command must both give a nonzero exit code.
    EXPECT_NE(RunGrell("play --frames -2").status, 0);
    EXPECT_NE(RunGrell("fly").status, 0);
    testing::GrellRun version = RunGrell("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.output.find("grell"), std::string::npos);
}

}  // namespace
}  // namespace grell
