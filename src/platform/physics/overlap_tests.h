#pragma once
// Exact overlap answers between two collider shapes, for the trigger pass: the same answer Bullet's
// contact test gives on the same shapes, without its general narrowphase. Bullet sees a sphere as
// its centre grown by the radius, a capsule as its straight segment grown by the radius and a box
// as a box shrunk by its margin and grown back by it (rounded edges); a mesh triangle is grown by
// the mesh's margin. Two shapes overlap when their cores come closer than the sum of the growths
// less `depth`. Used only inside the physics folder.
#include <btBulletCollisionCommon.h>

#include <vector>

#include "platform/physics/bullet_shapes.h"

namespace grell {

enum class OverlapAnswer { No, Yes, Unknown };

// The triangles of a mesh near a primitive, gathered from the mesh's tree for bounds a pad larger
// than the primitive's and kept for the next tests while the primitive's bounds stay inside them
// (a body volume walking over the ground): the triangles a test looks at are those whose bounds
// meet the primitive's, as the tree would give them. The owner clears it when the mesh changes.
struct NearbyTriangles {
    bool gathered = false;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // in the mesh's frame
    std::vector<btVector3> corners;      // three per triangle, in the mesh's frame
};
// How much larger than the primitive's bounds the gathered ones are.
inline constexpr btScalar kNearbyTrianglesPad = 1.0f;

// Whether the shapes are a primitive and a mesh that ShapesOverlap answers (not Unknown) at every
// pose: whether it does depends on the shapes alone.
bool PrimitiveMeshAnswered(const BulletShape& a, const BulletShape& b, btScalar depth);

// Whether the shapes at their poses meet deeper than `depth`; Unknown for the pairs this does not
// solve (mesh against mesh, empty shapes, growths smaller than the depth). A primitive against a
// mesh reads and keeps its triangles in `nearby` when given one.
OverlapAnswer ShapesOverlap(const BulletShape& a, const btTransform& poseA, const BulletShape& b,
                            const btTransform& poseB, btScalar depth, NearbyTriangles* nearby = nullptr);

}  // namespace grell
