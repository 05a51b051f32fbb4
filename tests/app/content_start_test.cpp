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

using testing::ReadFile;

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

// A damaged content folder: one clear error naming the file and the place, and the game either
// starts or stops with an error, never a crash.
TEST(ContentStartTest, ADamagedContentFolderGivesAnErrorNotACrash) {
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    std::string nested = R"({"name": "Menu", "objects": [)";
    for (int k = 0; k < 5000; ++k) nested += R"({"name": "n", "children": [)";
    nested += std::string(5000 * 2, ' ');
    for (int k = 0; k < 5000; ++k) nested += "]}";
    nested += "]}";
    struct Case {
        const char* what;
        const char* file;
        std::string text;
        bool starts;
        const char* error;
    };
    const Case cases[] = {
        {"scene name", "scenes/Menu.scene.json", R"({"name": 5, "objects": []})", true, "\"name\" is not a text"},
        {"object name", "scenes/Menu.scene.json", R"({"name": "Menu", "objects": [{"name": [1]}]})", true,
         "\"name\" is not a text"},
        {"component entry", "scenes/Menu.scene.json", R"({"name": "Menu", "objects": [{"components": [3]}]})", true,
         "a component entry is not an object"},
        {"component class", "scenes/Menu.scene.json",
         R"({"name": "Menu", "objects": [{"components": [{"class": 7}]}]})", true, "\"class\" is not a text"},
        {"media meta", "resources/media.json", R"({"audio": {"Audio/x": 5}, "textures": {"T": {"width": "w"}}})", true,
         "media.json: audio \"Audio/x\" is not an object"},
        {"deep asset", "resources/dataContainer.asset.json", R"({"allMapsEver": )" + deep + "}", false,
         "Resource dataContainer is unreadable"},
        {"nested scene", "scenes/Menu.scene.json", nested, false, "Scene 0 (scenes/Menu.scene.json) is unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir content;
        std::filesystem::copy(GRELL_CONTENT_DIR, content.path(), std::filesystem::copy_options::recursive);
        content.Write(c.file, c.text);
        testing::TempDir data;
        testing::GrellRun run =
            RunGrell("play --frames 1 --content " + content.path().string() + " --data-dir " + data.path().string());
        EXPECT_EQ(run.status, c.starts ? 0 : 1) << run.output;
        // The line is in the log of the data folder; a damage that stops the game says why on
        // the terminal as well.
        const std::string log = ReadFile(data.path() / "grell.log");
        EXPECT_NE(log.find(c.error), std::string::npos) << log.substr(0, 2000);
        if (!c.starts) {
            EXPECT_NE(run.output.find("grell: "), std::string::npos) << run.output.substr(0, 2000);
        }
    }
}

// `grell content` writes into the content folder of the checkout it is run from (anywhere inside
// it), whatever checkout the binary was built from; outside a checkout it says so and writes
// nothing.
TEST(ContentStartTest, ContentWritesTheCommittedAssetsIntoTheCheckoutItIsRunFrom) {
    testing::TempDir checkout;
    std::filesystem::copy(GRELL_CONTENT_DIR, checkout.path() / "content", std::filesystem::copy_options::recursive);
    const std::filesystem::path generated = checkout.path() / "content" / "resources";
    for (const char* file : {"dataContainer.asset.json", "charactersData.asset.json"})
        std::filesystem::remove(generated / file);
    checkout.Write("src/app/main.cpp", "");
    checkout.Write("src/data/README", "");
    testing::GrellRun run =
        testing::RunCommand("cd " + (checkout.path() / "src" / "data").string() + " && " + GRELL_EXE + " content");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("grell content: wrote " + (checkout.path() / "content").string()), std::string::npos)
        << run.output;
    const std::filesystem::path committed = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";
    for (const char* file : {"dataContainer.asset.json", "charactersData.asset.json"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(std::filesystem::exists(generated / file));
        EXPECT_TRUE(ReadFile(generated / file) == ReadFile(committed / file));
    }

    testing::TempDir elsewhere;
    run = testing::RunCommand("cd " + elsewhere.path().string() + " && " + GRELL_EXE + " content");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("is in no checkout of the game"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace grell
