// Baking the match scenes' navigation meshes, and the committed content: every match scene with
// static geometry has a baked mesh that reads back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/navigation.h"
#include "platform/navigation/scene_geometry.h"
#include "support/temp_dir.h"
#include "world/nav_mesh_bake.h"

namespace grell {
namespace {

using testing::ReadFile;

// Bakes a small content folder of three scenes. Yard has a 20 by 20 m box to walk on; Menu and
// Void have no objects.
TEST(NavMeshBakeTest, ScenesWithGeometryGetAMeshAndEmptyOnesLoseTheirOldFile) {
    testing::TempDir content;
    content.Write("scenes.json", R"(["scenes/Menu.scene.json", "scenes/Yard.scene.json", "scenes/Void.scene.json"])");
    content.Write("scenes/Menu.scene.json", R"({"name": "Menu", "objects": []})");
    content.Write("scenes/Yard.scene.json", R"({"name": "Yard", "objects": [{"name": "Ground", "position": [0, -0.5, 0],
        "components": [{"class": "BoxCollider", "fields": {"size": [20, 1, 20]}}]}]})");
    content.Write("scenes/Void.scene.json", R"({"name": "Void", "objects": []})");
    content.Write("resources/media.json", "{}");
    // A leftover from an earlier bake. Void no longer has geometry, so the bake must delete this
    // file rather than just skip the scene.
    const auto stale = content.Write("resources/NavMeshes/Void.bytes", "old");

    ASSERT_TRUE(WriteSceneNavMeshes(content.path(), content.path() / "resources"));
    const std::string yard = ReadFile(content.path() / "resources/NavMeshes/Yard.bytes");
    auto mesh = NavMesh::Load(yard);
    ASSERT_TRUE(mesh) << mesh.error();
    // A file that loads could still hold an empty mesh, so the polygons are checked as well.
    EXPECT_GT(mesh.value()->polygonCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(content.path() / "resources/NavMeshes/Menu.bytes"));
}

TEST(NavMeshBakeTest, EveryCommittedMatchSceneWithGeometryHasABakedMesh) {
    // After a change to a match scene's geometry: grell content
    Engine engine(EngineOptions{GRELL_CONTENT_DIR});
    // Scene 0 is left out; the match scenes are taken from index 1 on.
    for (int index = 1; index < engine.sceneCount(); ++index) {
        ASSERT_TRUE(engine.LoadSceneNow(index));
        const std::string name = engine.SceneName(index);
        auto baked = engine.resources().Load<TextAsset>(Navigation::BakedPath(name));
        // The geometry is gathered from the loaded scene. One without triangles gets no file from
        // the bake, so a null asset is fine here.
        if (SceneNavMeshInput(engine.scene()).triangleCount() == 0) continue;
        // Fatal, because the next line reads the text through this pointer.
        ASSERT_NE(baked, nullptr) << "scene " << name << " has no baked navigation mesh";
        EXPECT_TRUE(NavMesh::Load(baked->text())) << name;
    }
}

}  // namespace
}  // namespace grell
