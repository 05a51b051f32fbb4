// The monsters' content: committed as generated, and the match scenes' pools and spawner.
#include <gtest/gtest.h>

#include "data/content_generator.h"
#include "data/map_scenes.h"
#include "support/temp_dir.h"
#include "world/world_content.h"

namespace grell {
namespace {

using testing::ReadFile;

const std::filesystem::path kResources = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";

TEST(WorldContentTest, CommittedFilesAreWhatTheGeneratorMakes) {
    // After a change to the monsters' content: grell content
    for (const auto& [path, json] : MakeWorldContent())
        EXPECT_TRUE(ReadFile(kResources / path) == AssetText(json))
            << "content/resources/" << path << " is out of date";
}

TEST(WorldContentTest, EveryMatchSceneHasTheMonsterPoolsAndASpawnerWithSpots) {
    for (const MapSceneInfo& map : kMapScenes) {
        SCOPED_TRACE(std::string(map.sceneName));
        Json scene = MakeMapScene(map);
        bool pools = false, spawner = false;
        for (const Json& o : scene["objects"]) {
            const std::string name = o.value("name", "");
            if (name == "Pools") {
                pools = o["children"].size() == 2 && o["children"][0]["name"] == "Monsters" &&
                        o["children"][1]["name"] == "ProgressBars";
            }
            if (name == "EnemyGenerator") spawner = o["children"].size() == 4;
        }
        EXPECT_TRUE(pools);
        EXPECT_TRUE(spawner);
    }
}

}  // namespace
}  // namespace grell
