#include "platform/window/gl_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grell::window {
namespace {

void Put(MeshData& m, Vector3 p, Vector3 n) {
    m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// Rings from the top pole (v = 0) to the bottom one (v = 1); `place` gives the point and normal.
template <class Place>
void Lathe(MeshData& m, int rings, int segments, Place place) {
    const auto first = static_cast<unsigned>(m.vertices.size() / 6);
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            auto [p, n] =
                place(r, static_cast<float>(s) / static_cast<float>(segments) * 2 * std::numbers::pi_v<float>);
            Put(m, p, n);
        }
    const auto row = static_cast<unsigned>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const unsigned a = first + static_cast<unsigned>(r) * row + static_cast<unsigned>(s);
            const unsigned b = a + row;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

}  // namespace

MeshData UnitBox() {
    MeshData m;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // Two axes across the face, so that u x v = n (counter-clockwise seen from outside).
        const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{0, 0, n.y} : Vector3{-n.z, 0, n.x};
        const Vector3 v = glm::cross(n, u);
        const auto first = static_cast<unsigned>(m.vertices.size() / 6);
        const Vector3 c = n * 0.5f;
        Put(m, c - u * 0.5f - v * 0.5f, n);
        Put(m, c + u * 0.5f - v * 0.5f, n);
        Put(m, c + u * 0.5f + v * 0.5f, n);
        Put(m, c - u * 0.5f + v * 0.5f, n);
        m.indices.insert(m.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return m;
}

MeshData UnitSphere(int rings, int segments) {
    MeshData m;
    Lathe(m, rings, segments, [rings](int r, float around) {
        const float polar = static_cast<float>(r) / static_cast<float>(rings) * std::numbers::pi_v<float>;
        const Vector3 n{std::sin(polar) * std::cos(around), std::cos(polar), -std::sin(polar) * std::sin(around)};
        return std::pair{n, n};
    });
    return m;
}

MeshData Capsule(float radius, float height, int rings, int segments) {
    MeshData m;
    const float half = std::max(0.0f, height * 0.5f - radius);
    // A hemisphere of `rings` rings at each end; the two middle rings make the side.
    const int total = rings * 2 + 1;
    Lathe(m, total, segments, [=](int r, float around) {
        const bool top = r <= rings;
        const int k = top ? r : r - 1;
        const float polar = static_cast<float>(k) / static_cast<float>(rings * 2) * std::numbers::pi_v<float>;
        const Vector3 n{std::sin(polar) * std::cos(around), std::cos(polar), -std::sin(polar) * std::sin(around)};
        return std::pair{n * radius + Vector3{0, top ? half : -half, 0}, n};
    });
    return m;
}

MeshData FlatMesh(const std::vector<Vector3>& points, const std::vector<int>& triangles) {
    MeshData m;
    const auto count = static_cast<int>(points.size());
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        const Vector3 pa = points[static_cast<std::size_t>(a)], pb = points[static_cast<std::size_t>(b)],
                      pc = points[static_cast<std::size_t>(c)];
        // Which way a mesh collider's triangles wind is the content's choice: the renderer draws
        // them from both sides and turns the normal to the side seen.
        Vector3 n = glm::cross(pb - pa, pc - pa);
        const float length = glm::length(n);
        n = length > 0 ? n / length : Vector3{0, 1, 0};
        const auto first = static_cast<unsigned>(m.vertices.size() / 6);
        Put(m, pa, n);
        Put(m, pb, n);
        Put(m, pc, n);
        m.indices.insert(m.indices.end(), {first, first + 1, first + 2});
    }
    return m;
}

}  // namespace grell::window
