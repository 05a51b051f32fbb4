/*
 * Collects the scene's static geometry once, moves its vertices and indices into the mesh input,
 * and adds a water area for each trigger whose name matches exactly, ignoring the others.
 */
#include "platform/navigation/scene_geometry.h"

#include "platform/physics/static_geometry.h"

namespace grell {

NavMeshInput SceneNavMeshInput(const Scene& scene) {
    StaticGeometry geometry = CollectStaticGeometry(scene);
    NavMeshInput input;
    input.vertices = std::move(geometry.vertices);
    input.indices = std::move(geometry.indices);
    for (const TriggerVolume& trigger : geometry.triggers)
        if (trigger.name == kWaterVolumeName) input.volumes.push_back({trigger.min, trigger.max, NavAreas::kWater});
    return input;
}

}  // namespace grell
