/*
 * Turns a collider's description into a Bullet shape and answers whether a point lies inside one.
 * MakeBulletShape works the object's scale into the sizes, radii and vertices themselves, so the
 * Bullet shape needs no scaling afterwards. A description with nothing solid in it comes back with
 * `shape` unset, which BulletShapeContains answers with false. A mesh shape keeps raw pointers
 * into vectors of the same BulletShape, so those must be filled first and released last.
 */
#include "platform/physics/bullet_shapes.h"

#include <algorithm>
#include <cmath>

namespace grell {

BulletShape& BulletShape::operator=(BulletShape&& other) noexcept {
    // The shape points into the mesh storage: drop it first.
    shape.reset();
    meshArray.reset();
    shape = std::move(other.shape);
    offset = other.offset;
    kind = other.kind;
    halfExtents = other.halfExtents;
    radius = other.radius;
    halfLength = other.halfLength;
    axis = other.axis;
    // Moving a vector hands over its heap buffer, so the addresses held by the moved meshArray
    // stay valid; copying the vectors here would leave it pointing at the other object's memory.
    meshVertices = std::move(other.meshVertices);
    meshIndices = std::move(other.meshIndices);
    meshArray = std::move(other.meshArray);
    badTriangles = other.badTriangles;
    rayBounds = std::move(other.rayBounds);
    return *this;
}

// Members are destroyed in reverse order of declaration, which would free the mesh storage while
// `shape` still points into it, so the dependents go first.
BulletShape::~BulletShape() {
    shape.reset();
    meshArray.reset();
}

namespace {

Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

BulletShape MakeBulletShape(const ShapeSpec& spec, const Vector3& scale) {
    BulletShape out;
    out.kind = spec.kind;
    Vector3 s = Abs(scale);
    switch (spec.kind) {
        case ShapeKind::Box: {
            Vector3 half = Abs(spec.size * s) * 0.5f;
            // The centre takes the signed scale and the size its absolute value: with scale x =
            // -2, a centre at x = 1 moves to -2, while a size of 1 still gives a half extent of 1.
            out.offset = spec.center * scale;
            out.halfExtents = half;
            // Written as a negated test so that NaN sizes are refused along with flat boxes.
            if (!(half.x > 1.0e-6f && half.y > 1.0e-6f && half.z > 1.0e-6f)) break;
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            out.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            // A sphere cannot be stretched, so the largest scale wins: radius 0.5 under scale (1,
            // 3, 2) becomes 1.5.
            float r = std::fabs(spec.radius) * std::max({s.x, s.y, s.z});
            out.offset = spec.center * scale;
            out.radius = r;
            if (!(r > 1.0e-6f)) break;
            out.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeKind::Capsule: {
            int axis = std::clamp(spec.direction, 0, 2);
            float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::fabs(spec.radius) * across;
            // The height includes both round ends and is raised to 2r if shorter, so halfLength is
            // not negative. Radius 0.5 and height 2 along y under scale (1, 3, 2) give r = 2 * 0.5
            // = 1, length 6 and halfLength 2.
            float length = std::max(std::fabs(spec.height) * along, 2 * r);
            out.offset = spec.center * scale;
            out.radius = r;
            out.halfLength = length * 0.5f - r;
            out.axis = axis;
            if (!(r > 1.0e-6f)) break;
            // Bullet's capsules take the length between the centres of the two round ends, not the
            // full height.
            float straight = 2 * out.halfLength;
            if (axis == 0)
                out.shape = std::make_unique<btCapsuleShapeX>(r, straight);
            else if (axis == 1)
                out.shape = std::make_unique<btCapsuleShape>(r, straight);
            else
                out.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
            break;
        }
        case ShapeKind::Mesh: {
            if (!spec.vertices || !spec.triangles) break;
            const auto& vertices = *spec.vertices;
            const auto& triangles = *spec.triangles;
            int count = static_cast<int>(vertices.size());
            for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
                int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
                // Bullet reads vertices through these indices, so a triangle with a bad one is
                // dropped whole and counted.
                if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
                    ++out.badTriangles;
                    continue;
                }
                out.meshIndices.insert(out.meshIndices.end(), {a, b, c});
            }
            if (out.meshIndices.empty()) break;
            out.meshVertices.reserve(vertices.size());
            // Every vertex is copied, even one that no kept triangle uses, because the indices
            // refer to the original positions.
            for (const Vector3& v : vertices) out.meshVertices.push_back(ToBt(v * scale));
            // The descriptor holds addresses, not copies: neither vector may be resized once it is
            // filled in.
            btIndexedMesh mesh;
            mesh.m_numTriangles = static_cast<int>(out.meshIndices.size() / 3);
            mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(out.meshIndices.data());
            mesh.m_triangleIndexStride = 3 * sizeof(int);
            mesh.m_numVertices = count;
            mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(out.meshVertices.data());
            mesh.m_vertexStride = sizeof(btVector3);
            mesh.m_indexType = PHY_INTEGER;
            mesh.m_vertexType = PHY_FLOAT;
            out.meshArray = std::make_unique<btTriangleIndexVertexArray>();
            out.meshArray->addIndexedMesh(mesh, PHY_INTEGER);
            // The constructor builds the bounding tree from the vertices at once, with quantized
            // bounds, so the mesh data must be complete by now.
            out.shape = std::make_unique<btBvhTriangleMeshShape>(out.meshArray.get(), true, true);
            break;
        }
    }
    return out;
}

// The box is in the mesh's unscaled coordinates, leaving the scale to MakeBulletShape. Corners (0,
// 0, 0) and (2, 4, 6) give centre (1, 2, 3) and size (2, 4, 6); without vertices the zero size
// leads to no shape.
ShapeSpec MeshBounds(const ShapeSpec& mesh) {
    ShapeSpec box;
    box.kind = ShapeKind::Box;
    if (!mesh.vertices || mesh.vertices->empty()) {
        box.size = {0, 0, 0};
        return box;
    }
    Vector3 lo = mesh.vertices->front(), hi = lo;
    for (const Vector3& v : *mesh.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    box.center = (lo + hi) * 0.5f;
    box.size = hi - lo;
    return box;
}

// `pose` must place the shape's own centre, because `offset` is not applied here. The comparisons
// are strict, so a point exactly on the surface is outside.
bool BulletShapeContains(const BulletShape& shape, const btTransform& pose, const btVector3& point) {
    if (!shape.shape) return false;
    btVector3 local = pose.invXform(point);
    switch (shape.kind) {
        case ShapeKind::Box:
            return std::fabs(local.x()) < shape.halfExtents.x && std::fabs(local.y()) < shape.halfExtents.y &&
                   std::fabs(local.z()) < shape.halfExtents.z;
        case ShapeKind::Sphere: return local.length2() < shape.radius * shape.radius;
        case ShapeKind::Capsule: {
            btScalar along = local[shape.axis];
            // The nearest point on the capsule's middle segment decides. With axis y, halfLength 1
            // and radius 0.5, the point (0.3, 1.3, 0) clamps to y = 1; its squared distance 0.18
            // is below 0.25, so it is inside.
            btScalar clamped = std::clamp<btScalar>(along, -shape.halfLength, shape.halfLength);
            btVector3 nearest(0, 0, 0);
            nearest[shape.axis] = clamped;
            return (local - nearest).length2() < shape.radius * shape.radius;
        }
        case ShapeKind::Mesh: return false;
    }
    return false;
}

}  // namespace grell
