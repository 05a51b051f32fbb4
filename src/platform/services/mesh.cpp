/*
 * Puts off the costly parts of a mesh until they are read. Vertices may come as a shape, which is
 * run on the first read of vertices(); RecalculateNormals only records the shape or vertices and
 * the triangles of that moment, and normals() works from that record, so later edits do not change
 * them. MeshFilter builds its own mesh just as late, from its registered scene fields.
 */
#include "platform/services/mesh.h"

#include <utility>

#include "platform/physics/collider.h"  // the scene-data form of whole-number lists

namespace grell {

GRELL_REGISTER(MeshFilter, Component) {
    b.Field("vertices", &MeshFilter::vertices);
    b.Field("triangles", &MeshFilter::triangles);
    b.Field("uv", &MeshFilter::uv);
}

const std::vector<Vector3>& Mesh::vertices() const {
    if (shape_) {
        shape_->Make(vertices_);
        shape_.reset();
    }
    return vertices_;
}

std::vector<Vector3>& Mesh::MutableVertices() {
    // Called for its effect: a waiting shape is made now, so that the caller edits its vertices
    // and a later read cannot overwrite them.
    vertices();
    return vertices_;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    shape_.reset();
    vertices_ = std::move(vertices);
}

void Mesh::ShapeWhenRead(std::shared_ptr<const Shape> shape) {
    shape_ = std::move(shape);
}

void Mesh::RecalculateNormals() {
    // A shape not made yet is kept as it is; vertices are copied into the room of the last copy (no
    // allocation once the sizes are steady).
    if (shape_) {
        normalsShape_ = shape_;
    } else {
        normalsShape_.reset();
        normalsVertices_.assign(vertices_.begin(), vertices_.end());
    }
    normalsTriangles_.assign(triangles.begin(), triangles.end());
    normalsDue_ = true;
}

const std::vector<Vector3>& Mesh::normals() const {
    if (!normalsDue_) return normals_;
    normalsDue_ = false;
    if (normalsShape_) {
        normalsShape_->Make(normalsVertices_);
        normalsShape_.reset();
    }
    const std::vector<Vector3>& vertices = normalsVertices_;
    const std::vector<int>& triangles = normalsTriangles_;
    normals_.assign(vertices.size(), Vector3{0, 0, 0});
    const std::size_t count = vertices.size();
    // Stops before an incomplete triangle: 7 indices give two triangles and the last index is left
    // out.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || static_cast<std::size_t>(a) >= count || static_cast<std::size_t>(b) >= count ||
            static_cast<std::size_t>(c) >= count)
            continue;
        // Twice the area along the plane's normal: larger triangles count more.
        const Vector3 face = Vec3::Cross(vertices[static_cast<std::size_t>(b)] - vertices[static_cast<std::size_t>(a)],
                                         vertices[static_cast<std::size_t>(c)] - vertices[static_cast<std::size_t>(a)]);
        for (int v : {a, b, c}) normals_[static_cast<std::size_t>(v)] += face;
    }
    for (Vector3& n : normals_) {
        const float length = Vec3::Magnitude(n);
        // A zero length also comes from triangles without area or from faces that cancel out, not
        // just from unused vertices.
        n = length > 0 ? n / length : Vector3{0, 1, 0};
    }
    return normals_;
}

Mesh& MeshFilter::mesh() {
    // The scene fields are read once; changing them after the first call does not reach the mesh.
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        mesh_->SetVertices(vertices);
        mesh_->triangles = triangles;
        mesh_->uv = uv;
        mesh_->RecalculateNormals();
    }
    return *mesh_;
}

}  // namespace grell
