// The monsters' content: committed as generated, and the match scenes' pools and spawner.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/content_generator.h"
#include "data/map_scenes.h"
#include "support/temp_dir.h"
#include "world/world_content.h"

namespace grell {
namespace {

using testing::ReadFile;

// Shared by the tests that read committed files.
const std::filesystem::path kResources = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";

// Makes the content anew in memory and compares its text with each file exactly, so even a
// difference in formatting fails. Comparing inside EXPECT_TRUE keeps whole files out of the
// failure message.
TEST(WorldContentTest, CommittedFilesAreWhatTheGeneratorMakes) {
    // After a change to the monsters' content: grell content
    for (const auto& [path, json] : MakeWorldContent())
        EXPECT_TRUE(ReadFile(kResources / path) == AssetText(json))
            << "content/resources/" << path << " is out of date";
}

TEST(WorldContentTest, EveryMatchSceneHasTheMonsterPoolsAndASpawnerWithSpots) {
    for (const MapSceneInfo& map : kMapScenes) {
        SCOPED_TRACE(std::string(map.sceneName));
        // Built by the generator in memory, not read from the committed scene file.
        Json scene = MakeMapScene(map);
        bool pools = false, spawner = false;
        for (const Json& o : scene["objects"]) {
            const std::string name = o.value("name", "");
            if (name == "Pools") {
                // The order counts too: the monsters' pool must come before that of the progress
                // bars.
                pools = o["children"].size() == 2 && o["children"][0]["name"] == "Monsters" &&
                        o["children"][1]["name"] == "ProgressBars";
            }
            if (name == "EnemyGenerator") spawner = o["children"].size() == 4;
        }
        EXPECT_TRUE(pools);
        EXPECT_TRUE(spawner);
    }
}

// The components of an object of scene data by class, and its children.
std::vector<std::string> Classes(const Json& o) {
    // A component without a class still gives an entry, an empty string, and an object without
    // components gives an empty list.
    std::vector<std::string> out;
    if (o.contains("components"))
        for (const Json& c : o["components"]) out.push_back(c.value("class", ""));
    return out;
}
bool Has(const Json& o, std::string_view cls) {
    const auto classes = Classes(o);
    return std::find(classes.begin(), classes.end(), cls) != classes.end();
}
// Visits the object itself before its children, down to every depth.
void Walk(const Json& o, const std::function<void(const Json&)>& visit) {
    visit(o);
    if (o.contains("children"))
        for (const Json& child : o["children"]) Walk(child, visit);
}

TEST(WorldContentTest, EveryMapHasBushesItsSecretSpotsAndTheWorldObjectsOfItsSetting) {
    std::map<std::string, int> geysersOn;
    for (const MapSceneInfo& map : kMapScenes) {
        SCOPED_TRACE(std::string(map.sceneName));
        Json scene = MakeMapScene(map);
        std::map<std::string, int> count;
        // Kept for the whole map, so view ids must differ across all its root objects.
        std::set<int> views;
        int respawn = 0;
        for (const Json& root : scene["objects"]) {
            Walk(root, [&](const Json& o) {
                // Counts components, so an object with two of one class adds two.
                for (const std::string& cls : Classes(o)) count[cls] += 1;
                // Secret places are known by their tag, not by a component.
                if (o.value("tag", "") == "SecretPlace") count["SecretPlace"] += 1;
                for (const Json& c : o.value("components", Json::array()))
                    if (c.value("class", "") == "NetworkView") {
                        // A missing id reads as 0, so two views without one fail as duplicates.
                        const int id = c["fields"].value("viewId", 0);
                        EXPECT_TRUE(views.insert(id).second) << "view " << id << " twice";
                    }
            });
            // Looks at root objects only; one nested deeper would not count.
            if (root.value("name", "") == "RespawnCollider") respawn += Has(root, "RespawnCollider");
        }
        EXPECT_GE(count["HiddenInTheBush"], 4);
        EXPECT_GE(count["SecretPlace"], 3);
        EXPECT_EQ(respawn, 1);
        // Something on every map hurts or kills.
        EXPECT_GE(count["EnviromentalDamage"] + count["LavaDeath"] + count["DeathCollider"], 1);
        // A registry lists each of its barrels, a sequencer at least the table's 17 geysers.
        EXPECT_EQ(count["FuelBarrelRPC"] > 0, count["FuelBarrel"] > 0);
        // A class that never occurred reads as 0 here, so maps without a sequencer pass.
        if (count["GejzirRPC"] > 0) {
            EXPECT_GE(count["Gejzir"], 17);
        }
        geysersOn[std::string(map.sceneName)] = count["Gejzir"];
    }
    // The check in the loop lets a map without a sequencer go, so Mars is held to its geysers
    // separately.
    EXPECT_GE(geysersOn["Mars"], 17);
}

TEST(WorldContentTest, EveryCreatureCarriesItsLoot) {
    for (const char* creature : {"Trex", "Raptor", "Triceratops", "Deer", "Guard", "Bear"}) {
        SCOPED_TRACE(creature);
        // Reads the committed template, so the test covers what the game loads.
        Json made =
            Json::parse(ReadFile(kResources / "Characters/InGame" / (std::string(creature) + ".template.json")));
        // Points into the parsed template, which must stay unchanged while it is used. The search
        // covers direct children only.
        const Json* loot = nullptr;
        for (const Json& child : made["children"])
            if (child.value("name", "") == "Loot") loot = &child;
        ASSERT_NE(loot, nullptr);
        EXPECT_EQ(loot->value("tag", ""), "Loot");
        EXPECT_TRUE(Has(*loot, "RaidLoot"));
        EXPECT_TRUE(Has(*loot, "NetworkView"));
        EXPECT_TRUE(Has(*loot, "BoxCollider"));
    }
}

}  // namespace
}  // namespace grell
