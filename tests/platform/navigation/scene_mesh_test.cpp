// The navigation mesh that comes with a match scene: baked, or built at load from the scene's
// colliders with a warning; none in the menu.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"
#include "platform/navigation/scene_geometry.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

// The floor's top face lies at y = -0.5 + 1/2 = 0 and spans 0 to 30 in x and z. The water trigger
// covers 20 to 30 in both, so {5, 0, 5} is dry ground and {25, 0, 25} is water; moving either box
// means moving the points in the tests.
constexpr const char* kArena = R"({"name": "Arena", "objects": [
  {"name": "Floor", "position": [15, -0.5, 15],
   "components": [{"class": "BoxCollider", "fields": {"size": [30, 1, 30]}}]},
  {"name": "Water", "position": [25, 0, 25],
   "components": [{"class": "BoxCollider", "fields": {"size": [10, 2, 10], "isTrigger": true}}]}
]})";

class SceneMeshTest : public ::testing::Test {
protected:
    SceneMeshTest() {
        // The order here gives the index passed to LoadSceneNow: 0 is the menu, 1 the arena.
        content.Write("scenes.json", R"(["scenes/Menu.scene.json", "scenes/Arena.scene.json"])");
        content.Write("scenes/Menu.scene.json", R"({"name": "Menu", "objects": []})");
        content.Write("scenes/Arena.scene.json", kArena);
        content.Write("resources/media.json", "{}");
    }
    testing::TempDir content;
};

TEST_F(SceneMeshTest, AnUnbakedSceneBuildsItsMeshAtLoadWithAWarning) {
    Engine engine(EngineOptions{content.path()});
    Navigation& navigation = Navigation::Of(engine);
    ASSERT_TRUE(engine.LoadSceneNow(0));
    engine.Step();
    EXPECT_EQ(navigation.navMesh(), nullptr);

    // Recording begins after the menu, so that the warning can come from the arena's load alone.
    LogRecorder log;
    ASSERT_TRUE(engine.LoadSceneNow(1));
    engine.Step();
    EXPECT_TRUE(log.Contains("Navigation mesh of scene 'Arena' is not baked", LogType::Warning));
    ASSERT_NE(navigation.navMesh(), nullptr);
    NavMeshHit hit;
    // The area mask confines the search to one area, so these two lines check how the ground was
    // classified, not just that there is some.
    EXPECT_TRUE(navigation.SamplePosition({5, 0, 5}, hit, 1, NavMesh::AreaMask("Walkable")));
    EXPECT_TRUE(navigation.SamplePosition({25, 0, 25}, hit, 1, NavMesh::AreaMask("Water")));

    // Baked: read back without a warning, the same mesh.
    content.Write("resources/NavMeshes/Arena.bytes", navigation.navMesh()->Save());
    Engine second(EngineOptions{content.path()});
    Navigation& secondNavigation = Navigation::Of(second);
    // The first load's "is not baked" line would otherwise match the check for "not baked" below.
    log.Clear();
    ASSERT_TRUE(second.LoadSceneNow(1));
    second.Step();
    EXPECT_FALSE(log.Contains("not baked"));
    ASSERT_NE(secondNavigation.navMesh(), nullptr);
    EXPECT_EQ(secondNavigation.navMesh()->polygonCount(), navigation.navMesh()->polygonCount());
}

TEST_F(SceneMeshTest, AnAgentSentOffBeforeTheFirstStepOfItsSceneFindsTheSceneMesh) {
    Engine engine(EngineOptions{content.path()});
    Navigation& navigation = Navigation::Of(engine);
    ASSERT_TRUE(engine.LoadSceneNow(0));
    engine.Step();
    ASSERT_TRUE(engine.LoadSceneNow(1));
    // Made in the scene's first frame, before the navigation step took up the new mesh.
    for (bool warp : {false, true}) {
        SCOPED_TRACE(warp);
        // The pass without a warp comes first, so SetDestination has to manage by itself before a
        // Warp has touched the new mesh.
        GameObject* walker = engine.scene().CreateObject(warp ? "Warped" : "Walker");
        // Placed before the component is added, so the agent starts out on dry floor.
        walker->transform().SetPosition({5, 0, 5});
        auto* agent = walker->AddComponent<NavMeshAgent>();
        LogRecorder log;
        if (warp) {
            EXPECT_TRUE(agent->Warp({6, 0, 6}));
        }
        EXPECT_TRUE(agent->SetDestination({20, 0, 20}));
        EXPECT_FALSE(log.Contains("is not on the navigation mesh"));
    }
    // Still no Step since the arena was loaded, so the mesh did not come from one.
    EXPECT_NE(navigation.navMesh(), nullptr);
}

TEST_F(SceneMeshTest, AnUnreadableBakedMeshIsAnErrorAndTheSceneBuildsItsOwn) {
    // The same path a good bake uses, so the file is found and the failure lies in its contents.
    content.Write("resources/NavMeshes/Arena.bytes", "not a mesh");
    Engine engine(EngineOptions{content.path()});
    Navigation::Of(engine);
    LogRecorder log;
    ASSERT_TRUE(engine.LoadSceneNow(1));
    engine.Step();
    EXPECT_TRUE(log.Contains("Navigation mesh of scene 'Arena' is unreadable", LogType::Error));
    ASSERT_NE(Navigation::Of(engine).navMesh(), nullptr);
    EXPECT_GT(Navigation::Of(engine).navMesh()->polygonCount(), 0);
}

TEST_F(SceneMeshTest, StaticCollidersBecomeTrianglesAndWaterAVolume) {
    Engine engine(EngineOptions{content.path()});
    ASSERT_TRUE(engine.LoadSceneNow(1));
    NavMeshInput input = SceneNavMeshInput(engine.scene());
    // Six faces of two triangles make 12; counting the water box as solid would give 24.
    EXPECT_EQ(input.triangleCount(), 12);  // the floor box; the water trigger is a volume
    ASSERT_EQ(input.volumes.size(), 1u);
    EXPECT_EQ(input.volumes[0].area, NavAreas::kWater);
    // 25 - 10 / 2 = 20, the low x side of the water box.
    EXPECT_NEAR(input.volumes[0].min.x, 20, 1e-4f);
}

}  // namespace
}  // namespace grell
