// The executable and the content assets: `grell play` refuses to start without the content asset,
// and `grell content` writes the committed asset files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/run_grell.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::RunGrell;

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
    testing::GrellRun run =
        RunGrell("play --frames 0 --content " + content.path().string() + " --data-dir " + data.path().string());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("The content asset \"dataContainer\" is missing or unreadable"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("frames"), std::string::npos) << run.output;
}

TEST(ContentStartTest, ContentWritesTheCommittedAssets) {
    testing::TempDir out;
    testing::GrellRun run = RunGrell("content --out " + out.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::filesystem::path committed = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";
    for (const char* file : {"dataContainer.asset.json", "charactersData.asset.json"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(ReadFile(out.path() / file) == ReadFile(committed / file));
    }
}

}  // namespace
}  // namespace grell
