#pragma once
// Between our shapes and Bullet's: conversions and the shapes made from a collider's description.
// Used only inside the physics folder.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/physics/collider.h"

namespace grell {

class MeshRayBounds;

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

// A Bullet shape with what it is made of. `shape` is none for an empty shape (a zero box, a mesh
// without triangles): nothing of it is in play.
struct BulletShape {
    std::unique_ptr<btCollisionShape> shape;
    Vector3 offset{0, 0, 0};  // the shape's centre in the object's frame (scaled)
    ShapeKind kind = ShapeKind::Box;
    Vector3 halfExtents{0, 0, 0};  // box
    float radius = 0;              // sphere, capsule
    float halfLength = 0;          // capsule: half the length of its straight part
    int axis = 1;
    // Mesh storage the Bullet mesh points into.
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    int badTriangles = 0;  // mesh triangles left out: a vertex index out of range
    // Where a large mesh's triangles can be, for ray casts: made at the first cast that needs it.
    mutable std::shared_ptr<const MeshRayBounds> rayBounds;

    BulletShape() = default;
    BulletShape(BulletShape&&) = default;
    BulletShape& operator=(BulletShape&& other) noexcept;
    ~BulletShape();
};

BulletShape MakeBulletShape(const ShapeSpec& spec, const Vector3& scale);
// The box around a mesh's vertices (bodies cannot move a concave mesh).
ShapeSpec MeshBounds(const ShapeSpec& mesh);
// Whether the point is inside the shape placed at `pose`; meshes enclose nothing.
bool BulletShapeContains(const BulletShape& shape, const btTransform& pose, const btVector3& point);

}  // namespace grell
