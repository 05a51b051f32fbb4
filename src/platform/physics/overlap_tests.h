#pragma once
// Exact overlap answers between two collider shapes, for the trigger pass: the same answer Bullet's
// contact test gives on the same shapes, without its general narrowphase. Bullet sees a sphere as
// its centre grown by the radius, a capsule as its straight segment grown by the radius and a box
// as a box shrunk by its margin and grown back by it (rounded edges); a mesh triangle is grown by
// the mesh's margin. Two shapes overlap when their cores come closer than the sum of the growths
// less `depth`. Used only inside the physics folder.
#include <btBulletCollisionCommon.h>

#include "platform/physics/bullet_shapes.h"

namespace grell {

enum class OverlapAnswer { No, Yes, Unknown };

// Whether the shapes at their poses meet deeper than `depth`; Unknown for the pairs this does not
// solve (mesh against mesh, empty shapes, growths smaller than the depth).
OverlapAnswer ShapesOverlap(const BulletShape& a, const btTransform& poseA, const BulletShape& b,
                            const btTransform& poseB, btScalar depth);

}  // namespace grell
