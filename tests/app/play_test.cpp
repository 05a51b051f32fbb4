// The executable end to end: `grell play` starts headless, runs its frames and reports.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace grell {
namespace {

struct RunResult {
    int status;
    std::string output;
};

RunResult RunGrell(const std::string& arguments) {
    std::string command = std::string(GRELL_EXE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(PlayTest, RunsTheMenuSceneHeadless) {
    testing::TempDir data;
    RunResult run = RunGrell("play --frames 3 --data-dir " + data.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("'Menu'"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "settings.db"));
}

TEST(PlayTest, RejectsBadArguments) {
    EXPECT_NE(RunGrell("play --frames -2").status, 0);
    EXPECT_NE(RunGrell("fly").status, 0);
    RunResult version = RunGrell("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.output.find("grell"), std::string::npos);
}

}  // namespace
}  // namespace grell
