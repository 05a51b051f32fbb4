#pragma once
// Baking the navigation meshes of the match scenes: `grell content` loads every match scene of
// content/scenes.json, builds its mesh from the scene's static geometry and writes it to
// resources/NavMeshes/<scene>.bytes, where the navigation service finds it when the scene loads.
// A scene without walkable geometry gets no file (its stale file is removed).
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace grell {

struct BakedNavMesh {
    std::string file;   // under resources/, "NavMeshes/<scene>.bytes"
    std::string bytes;  // empty: the scene has no mesh
    int polygons = 0;
};

// One entry per match scene, in scene order.
Result<std::vector<BakedNavMesh>> BakeSceneNavMeshes(const std::filesystem::path& contentDir);
Status WriteSceneNavMeshes(const std::filesystem::path& contentDir, const std::filesystem::path& resourcesDir);

}  // namespace grell
