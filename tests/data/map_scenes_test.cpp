// The match scenes of the maps: the committed files are what the generator makes, and each scene
// holds what a match relies on (ground under every spawn point, both teams, sniper posts, secret
// spots, water volumes on layer 2) at the size of its map.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/content_generator.h"
#include "data/data_container.h"
#include "data/map_scenes.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/static_geometry.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::ReadFile;

const std::filesystem::path kContent = GRELL_CONTENT_DIR;

TEST(MapScenesTest, CommittedScenesAreWhatTheGeneratorMakesInMenuOrder) {
    // After a change to the generator: grell content
    for (const MapSceneInfo& map : kMapScenes) {
        SCOPED_TRACE(std::string(map.sceneName));
        auto file = kContent / "scenes" / (std::string(map.sceneName) + ".scene.json");
        EXPECT_TRUE(ReadFile(file) == SceneText(MakeMapScene(map))) << file << " is out of date";
    }
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    ASSERT_EQ(engine.sceneCount(), static_cast<int>(kMapScenes.size()) + 1);
    for (std::size_t i = 0; i < kMapScenes.size(); ++i) {
        EXPECT_EQ(kMapScenes[i].mapId, kMapsOfThisGame[i].id);
        EXPECT_EQ(engine.SceneName(static_cast<int>(i) + 1), kMapScenes[i].sceneName);
    }
}

TEST(MapScenesTest, EveryMapHoldsWhatAMatchNeeds) {
    DataContainer content;
    MakeContentAsset(content);
    for (std::size_t index = 0; index < kMapScenes.size(); ++index) {
        const MapSceneInfo& info = kMapScenes[index];
        SCOPED_TRACE(std::string(info.sceneName));
        const Map* map = content.GetMapFromName(info.mapId);
        ASSERT_NE(map, nullptr);
        Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
        ASSERT_TRUE(engine.LoadSceneNow(static_cast<int>(index) + 1));
        Scene& scene = engine.scene();
        Physics& physics = Physics::Of(engine);

        // Both teams with several spawn points, each 2 m above the ground and standing free.
        for (const char* team : {"SpawnPos/red", "SpawnPos/blue"}) {
            GameObject* group = scene.Find(team);
            ASSERT_NE(group, nullptr) << team;
            EXPECT_GE(group->transform().childCount(), 4);
            for (Transform* point : group->transform().children()) {
                RaycastHit hit;
                ASSERT_TRUE(physics.Raycast(point->position(), Vec3::Down, hit, 100, kAllLayers))
                    << point->gameObject().name();
                EXPECT_NEAR(point->position().y - hit.point.y, 2.0f, 0.02f) << point->gameObject().name();
                EXPECT_TRUE(physics.OverlapSphere(point->position(), 0.9f, kAllLayers, QueryTriggers::Ignore).empty())
                    << point->gameObject().name();
            }
        }
        GameObject* snipers = scene.Find("SniperPos");
        ASSERT_NE(snipers, nullptr);
        EXPECT_GE(snipers->transform().childCount(), 2);
        for (Transform* post : snipers->transform().children()) {
            EXPECT_EQ(post->gameObject().tag(), "sniper");
            EXPECT_TRUE(physics.Raycast(post->position(), Vec3::Down, 100));
        }
        EXPECT_GE(static_cast<int>(scene.FindGameObjectsWithTag("SecretPlace").size()), map->secretSpots);

        // Trigger volumes on layer 2, away from shots.
        for (GameObject* object : {scene.Find("Water"), scene.Find("RespawnCollider")}) {
            if (!object) continue;
            EXPECT_EQ(object->layer(), kIgnoreRaycastLayer) << object->name();
            EXPECT_TRUE(object->GetComponent<Collider>()->isTrigger) << object->name();
        }
        EXPECT_NE(scene.Find("RespawnCollider"), nullptr);

        // Sized by the map's size class, walls all round.
        StaticGeometry geometry = CollectStaticGeometry(scene);
        float width = MapWidth(static_cast<int>(map->size));
        EXPECT_NEAR(geometry.boundsMax().x - geometry.boundsMin().x, width + 2, 0.5f);
        EXPECT_NEAR(geometry.boundsMax().z - geometry.boundsMin().z, width + 2, 0.5f);
        EXPECT_GT(geometry.triangleCount(), 100);
        RaycastHit hit;
        EXPECT_TRUE(physics.Raycast({0, 1, 0}, {1, 0, 0.3f}, hit, width));
    }
}

}  // namespace
}  // namespace grell
