#pragma once
// The fixed geometry of a scene for tools that need it whole (the navigation-mesh baker): every
// enabled, solid collider on an active object that no rigid body moves and that is not a
// character controller, as world-space triangles. Boxes give 12 triangles, spheres and capsules a
// coarse tessellation, meshes their own triangles. Triangles wind so that (v1 - v0) x (v2 - v0)
// points out of the solid (up for a floor). Trigger volumes come apart, with their names.
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace grell {

class Collider;
class Scene;

struct TriggerVolume {
    std::string name;  // the object's name ("Water", ...)
    std::string tag;
    int layer = 0;
    Vector3 min{0, 0, 0};  // world-space bounds
    Vector3 max{0, 0, 0};
};

struct StaticGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices;  // three per triangle
    std::vector<TriggerVolume> triggers;

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // World-space bounds of the vertices (both zero when there are none).
    Vector3 boundsMin() const;
    Vector3 boundsMax() const;
};

StaticGeometry CollectStaticGeometry(const Scene& scene);
// One collider's triangles, appended (solid or trigger alike).
void AppendColliderTriangles(const Collider& collider, std::vector<Vector3>& vertices, std::vector<int>& indices);

}  // namespace grell
