/*
 * Turns colliders into world-space triangles and sorts a scene's fixed ones into solid geometry
 * and trigger boxes. CollectStaticGeometry filters the colliders and passes each one on to
 * AppendColliderTriangles, which picks a builder by shape. The builders append to shared vertex
 * and index lists, so each one notes the vertex count first and offsets its indices by it. Boxes
 * and rounded shapes send their triangles through AddOutward, which settles the winding; mesh
 * triangles keep their own order.
 */
#include "platform/physics/static_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace grell {
namespace {

// Adds a triangle turned so that its normal points away from `inside`.
void AddOutward(std::vector<Vector3>& vertices, std::vector<int>& indices, int a, int b, int c, const Vector3& inside) {
    const Vector3& p0 = vertices[static_cast<std::size_t>(a)];
    const Vector3& p1 = vertices[static_cast<std::size_t>(b)];
    const Vector3& p2 = vertices[static_cast<std::size_t>(c)];
    Vector3 normal = glm::cross(p1 - p0, p2 - p0);
    // The cross product is twice the triangle's area, so anything below about 5e-7 square units is
    // dropped: its normal is too short to tell a side.
    if (glm::dot(normal, normal) < 1.0e-12f) return;
    Vector3 centroid = (p0 + p1 + p2) / 3.0f;
    // Swapping two corners reverses the normal. The test works because the boxes and capsules are
    // convex and `inside` is their centre.
    if (glm::dot(normal, centroid - inside) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

void AppendBox(const Transform& t, const Vector3& center, const Vector3& size, std::vector<Vector3>& vertices,
               std::vector<int>& indices) {
    // A negative size passes, since it spans the same eight corners; a zero or NaN size adds
    // nothing.
    if (!(std::fabs(size.x) > 0 && std::fabs(size.y) > 0 && std::fabs(size.z) > 0)) return;
    int base = static_cast<int>(vertices.size());
    Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks the x side, bit 1 the y side and bit 2 the z side: with a positive
        // size, corner 5 (binary 101) lies at +x, -y, +z.
        Vector3 local = center + Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        vertices.push_back(t.TransformPoint(local));
    }
    Vector3 inside = t.TransformPoint(center);
    // Each row walks round the edge of one face, so its entries 0, 1, 2 and 0, 2, 3 split the face
    // along a diagonal. The direction of the walk does not matter, as AddOutward corrects it.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) {
        AddOutward(vertices, indices, base + f[0], base + f[1], base + f[2], inside);
        AddOutward(vertices, indices, base + f[0], base + f[2], base + f[3], inside);
    }
}

// A capsule (a sphere when `halfLength` is 0) along `axis` of the object's frame.
void AppendRounded(const Transform& t, const Vector3& center, float radius, float halfLength, int axis,
                   std::vector<Vector3>& vertices, std::vector<int>& indices) {
    if (!(radius > 0)) return;
    constexpr int kSegments = 8;
    // Zero stands twice because ring 3 ends the lower cap and ring 4 starts the upper one, with
    // the straight part between them. In a sphere the two rings coincide, and the flat triangles
    // between them are dropped.
    constexpr float kLatitudes[8] = {-90, -60, -30, 0, 0, 30, 60, 90};
    Vector3 scale = t.lossyScale();
    Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    // The radius follows the larger of the two scales across the axis. Along y with scale (1, 2,
    // 3), a radius of 0.5 becomes 1.5 while the half length is doubled.
    float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float r = radius * across;
    float h = halfLength * along;
    Quaternion rotation = t.rotation();
    Vector3 worldCenter = t.TransformPoint(center);
    auto axisVector = [&](int a) { return a == 0 ? Vec3::Right : a == 1 ? Vec3::Up : Vec3::Forward; };
    Vector3 up = rotation * axisVector(axis);
    Vector3 side1 = rotation * axisVector((axis + 1) % 3);
    Vector3 side2 = rotation * axisVector((axis + 2) % 3);
    int base = static_cast<int>(vertices.size());
    for (int ring = 0; ring < 8; ++ring) {
        float lat = kLatitudes[ring] * Math::Deg2Rad;
        float shift = ring < 4 ? -h : h;
        for (int seg = 0; seg < kSegments; ++seg) {
            float lon = 2 * Math::PI * static_cast<float>(seg) / kSegments;
            Vector3 dir = up * std::sin(lat) + (side1 * std::cos(lon) + side2 * std::sin(lon)) * std::cos(lat);
            vertices.push_back(worldCenter + up * shift + dir * r);
        }
    }
    // Joins each ring to the next with two triangles per segment, and the modulo closes segment 7
    // back to 0. At the poles a whole ring shrinks to one point, so one triangle of each pair has
    // no area and is left out. An ordinary capsule ends with 96 triangles, a sphere with 80.
    for (int ring = 0; ring < 7; ++ring) {
        for (int seg = 0; seg < kSegments; ++seg) {
            int a = base + ring * kSegments + seg;
            int b = base + ring * kSegments + (seg + 1) % kSegments;
            int c = a + kSegments, d = b + kSegments;
            AddOutward(vertices, indices, a, b, d, worldCenter);
            AddOutward(vertices, indices, a, d, c, worldCenter);
        }
    }
}

bool IsStatic(const Collider& c) {
    if (!c.isActiveAndEnabled()) return false;
    // A character controller is itself a collider, so only its dynamic type sets it apart.
    if (dynamic_cast<const CharacterController*>(&c)) return false;
    return c.attachedRigidbody() == nullptr;
}

}  // namespace

void AppendColliderTriangles(const Collider& collider, std::vector<Vector3>& vertices, std::vector<int>& indices) {
    const Transform& t = collider.transform();
    ShapeSpec spec = collider.shape();
    switch (spec.kind) {
        case ShapeKind::Box: AppendBox(t, spec.center, spec.size, vertices, indices); break;
        case ShapeKind::Sphere: AppendRounded(t, spec.center, spec.radius, 0, 1, vertices, indices); break;
        case ShapeKind::Capsule: {
            // The height includes both caps: height 2 and radius 0.5 leave a half length of 0.5. A
            // height below twice the radius would give a negative one, so it is held at 0 and the
            // capsule becomes a sphere.
            float half = std::max(spec.height * 0.5f - spec.radius, 0.0f);
            AppendRounded(t, spec.center, spec.radius, half, std::clamp(spec.direction, 0, 2), vertices, indices);
            break;
        }
        case ShapeKind::Mesh: {
            if (!spec.vertices || !spec.triangles) break;
            int base = static_cast<int>(vertices.size());
            int count = static_cast<int>(spec.vertices->size());
            for (const Vector3& v : *spec.vertices) vertices.push_back(t.TransformPoint(v));
            const auto& tri = *spec.triangles;
            // One or two indices left over at the end are ignored.
            for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
                int a = tri[i], b = tri[i + 1], c = tri[i + 2];
                // Checked against this mesh's own vertices, before the offset: with 4 vertices, a
                // triangle naming index 4 is skipped instead of reaching past them or into another
                // collider's.
                if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
                indices.insert(indices.end(), {base + a, base + b, base + c});
            }
            break;
        }
    }
}

StaticGeometry CollectStaticGeometry(const Scene& scene) {
    StaticGeometry out;
    for (Collider* c : scene.FindObjectsOfType<Collider>()) {
        if (!IsStatic(*c)) continue;
        if (!c->isTrigger) {
            AppendColliderTriangles(*c, out.vertices, out.indices);
            continue;
        }
        // A trigger needs only the extent of its points, so they go into a local list and stay out
        // of the solid geometry.
        std::vector<Vector3> corners;
        std::vector<int> unused;
        AppendColliderTriangles(*c, corners, unused);
        if (corners.empty()) continue;
        TriggerVolume volume;
        volume.name = c->name();
        volume.tag = c->tag();
        volume.layer = c->gameObject().layer();
        // Starting from a real point keeps the origin out of the bounds: points from x = 5 to 9
        // would otherwise give a minimum of 0.
        volume.min = volume.max = corners.front();
        for (const Vector3& p : corners) {
            volume.min = glm::min(volume.min, p);
            volume.max = glm::max(volume.max, p);
        }
        out.triggers.push_back(std::move(volume));
    }
    return out;
}

Vector3 StaticGeometry::boundsMin() const {
    if (vertices.empty()) return {0, 0, 0};
    Vector3 lo = vertices.front();
    for (const Vector3& v : vertices) lo = glm::min(lo, v);
    return lo;
}

Vector3 StaticGeometry::boundsMax() const {
    if (vertices.empty()) return {0, 0, 0};
    Vector3 hi = vertices.front();
    for (const Vector3& v : vertices) hi = glm::max(hi, v);
    return hi;
}

}  // namespace grell
