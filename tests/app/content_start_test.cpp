// The executable and the content assets: `grell play` refuses to start without the content asset,
// and `grell content` writes the committed asset files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace grell {
namespace {

struct GrellRun {
    int status;
    std::string output;
};

GrellRun RunGrell(const std::string& arguments) {
    std::string command = std::string(GRELL_EXE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ContentStartTest, PlayFailsAtOnceWithoutTheContentAsset) {
    testing::TempDir content;
    content.Write("scenes.json", R"(["scenes/Menu.scene.json"])");
    content.Write("scenes/Menu.scene.json", R"({"name": "Menu", "objects": []})");
    content.Write("resources/media.json", "{}");
    testing::TempDir data;
    GrellRun run =
        RunGrell("play --frames 0 --content " + content.path().string() + " --data-dir " + data.path().string());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("The content asset \"dataContainer\" is missing or unreadable"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("frames"), std::string::npos) << run.output;
}

TEST(ContentStartTest, ContentWritesTheCommittedAssets) {
    testing::TempDir out;
    GrellRun run = RunGrell("content --out " + out.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::filesystem::path committed = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";
    for (const char* file : {"dataContainer.asset.json", "charactersData.asset.json"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(ReadFile(out.path() / file) == ReadFile(committed / file));
    }
}

}  // namespace
}  // namespace grell
