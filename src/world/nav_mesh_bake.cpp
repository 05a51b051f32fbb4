/*
 * Builds navigation meshes in memory by loading scenes one after another in a private engine, then
 * writes them out. Baking finishes for every scene before the first file is touched, so a failed
 * bake leaves the resources as they were.
 */
#include "world/nav_mesh_bake.h"

#include <fmt/format.h>

#include "data/content_generator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/navigation/scene_geometry.h"

namespace grell {

Result<std::vector<BakedNavMesh>> BakeSceneNavMeshes(const std::filesystem::path& contentDir) {
    Engine engine(EngineOptions{contentDir});
    std::vector<BakedNavMesh> baked;
    // Scene 0 is skipped: with four scenes, indices 1 to 3 give three entries.
    for (int index = 1; index < engine.sceneCount(); ++index) {
        if (!engine.LoadSceneNow(index)) return Error{fmt::format("Scene {} cannot be loaded", index)};
        BakedNavMesh entry;
        entry.file = Navigation::BakedPath(engine.SceneName(index)) + ".bytes";
        NavMeshInput input = SceneNavMeshInput(engine.scene());
        if (input.triangleCount() > 0) {
            auto mesh = NavMesh::Build(input);
            if (!mesh) return Error{fmt::format("Scene {}: {}", engine.SceneName(index), mesh.error())};
            entry.polygons = mesh.value()->polygonCount();
            // Bytes stay empty both without triangles and when the build yields no polygons; the
            // writer takes that as a sign to delete.
            if (entry.polygons > 0) entry.bytes = mesh.value()->Save();
        }
        baked.push_back(std::move(entry));
    }
    return baked;
}

Status WriteSceneNavMeshes(const std::filesystem::path& contentDir, const std::filesystem::path& resourcesDir) {
    auto baked = BakeSceneNavMeshes(contentDir);
    if (!baked) return Error{baked.error()};
    for (const BakedNavMesh& entry : baked.value()) {
        const std::filesystem::path file = resourcesDir / entry.file;
        std::error_code error;
        if (entry.bytes.empty()) {
            // The error code overload does not throw, and a file that is already absent is no
            // error.
            std::filesystem::remove(file, error);
            continue;
        }
        // A failed write stops the loop; files handled before it stay changed.
        if (Status s = WriteContentFile(file, entry.bytes); !s) return s;
    }
    return {};
}

}  // namespace grell
