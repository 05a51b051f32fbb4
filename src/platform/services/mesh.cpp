#include "platform/services/mesh.h"

#include "platform/physics/collider.h"  // the scene-data form of whole-number lists

namespace grell {

GRELL_REGISTER(MeshFilter, Component) {
    b.Field("vertices", &MeshFilter::vertices);
    b.Field("triangles", &MeshFilter::triangles);
    b.Field("uv", &MeshFilter::uv);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3{0, 0, 0});
    const std::size_t count = vertices.size();
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || static_cast<std::size_t>(a) >= count || static_cast<std::size_t>(b) >= count ||
            static_cast<std::size_t>(c) >= count)
            continue;
        // Twice the area along the plane's normal: larger triangles count more.
        const Vector3 face = Vec3::Cross(vertices[static_cast<std::size_t>(b)] - vertices[static_cast<std::size_t>(a)],
                                         vertices[static_cast<std::size_t>(c)] - vertices[static_cast<std::size_t>(a)]);
        for (int v : {a, b, c}) normals[static_cast<std::size_t>(v)] += face;
    }
    for (Vector3& n : normals) {
        const float length = Vec3::Magnitude(n);
        n = length > 0 ? n / length : Vector3{0, 1, 0};
    }
}

Mesh& MeshFilter::mesh() {
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        mesh_->vertices = vertices;
        mesh_->triangles = triangles;
        mesh_->uv = uv;
        mesh_->RecalculateNormals();
    }
    return *mesh_;
}

}  // namespace grell
