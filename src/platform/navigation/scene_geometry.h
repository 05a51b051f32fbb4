#pragma once
// What a scene's navigation mesh is made from: the static geometry of its colliders (physics),
// with the trigger volumes named "Water" marking water.
#include "platform/navigation/nav_mesh.h"

namespace grell {

class Scene;

inline constexpr std::string_view kWaterVolumeName = "Water";

NavMeshInput SceneNavMeshInput(const Scene& scene);

}  // namespace grell
