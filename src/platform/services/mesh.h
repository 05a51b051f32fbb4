#pragma once
// Meshes held in memory, headless like the rest of the rendering state: a `Mesh` (vertices,
// normals, texture coordinates, triangles) and the `MeshFilter` that gives an object its mesh.
// Nothing is drawn; code that animates a surface writes the vertices and tests read them.
//
// Scene data of a MeshFilter: "vertices" ([[x, y, z], ...]), "triangles" (three vertex indices
// each) and "uv" ([[u, v], ...]), made into the object's own mesh on first use.
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {

class Mesh {
public:
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int> triangles;

    // Each vertex's normal from the triangles around it (their planes weighted by area, unit
    // length; a vertex of no triangle points up). Triangles naming missing vertices are skipped.
    // The normals are those of the vertices and triangles as they were at the last
    // RecalculateNormals, worked out when they are first read after it: a surface waved every
    // frame whose normals nobody reads (nothing is drawn headless) does not pay for them.
    void RecalculateNormals();
    const std::vector<Vector3>& normals() const;

private:
    // The vertices and triangles of the last RecalculateNormals while its normals are not made yet.
    std::vector<Vector3> normalsVertices_;
    std::vector<int> normalsTriangles_;
    mutable bool normalsDue_ = false;
    mutable std::vector<Vector3> normals_;
};

class MeshFilter final : public Component {
    GRELL_COMPONENT(MeshFilter)
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<Vector2> uv;

    // This object's own mesh (changes reach no other object), made from the scene data first.
    Mesh& mesh();

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace grell
