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
    // Vertices that follow from what a shape keeps (a rest pose and a time, say), worked out when
    // they are read. A shape handed to a mesh is never changed afterwards: it may be made late.
    class Shape {
    public:
        virtual ~Shape() = default;
        // Writes the vertices over `out` (in its room).
        virtual void Make(std::vector<Vector3>& out) const = 0;
    };

    std::vector<Vector2> uv;
    std::vector<int> triangles;

    // The vertices as they stand: a shape given since they were last written is made first.
    const std::vector<Vector3>& vertices() const;
    // The vertices to write in place; from here on they are what is written, not a shape's.
    std::vector<Vector3>& MutableVertices();
    void SetVertices(std::vector<Vector3> vertices);
    // From now on the vertices are `shape`'s, made when first read: a surface reshaped every frame
    // whose vertices nobody reads (nothing is drawn headless) does not pay for them.
    void ShapeWhenRead(std::shared_ptr<const Shape> shape);

    // Each vertex's normal from the triangles around it (their planes weighted by area, unit
    // length; a vertex of no triangle points up). Triangles naming missing vertices are skipped.
    // The normals are those of the vertices and triangles as they were at the last
    // RecalculateNormals, worked out when they are first read after it.
    void RecalculateNormals();
    const std::vector<Vector3>& normals() const;

private:
    mutable std::vector<Vector3> vertices_;
    // The shape the vertices are to be made from, until they are.
    mutable std::shared_ptr<const Shape> shape_;
    // The vertices (or the shape to make them from) and triangles of the last RecalculateNormals,
    // while its normals are not made yet.
    mutable std::shared_ptr<const Shape> normalsShape_;
    mutable std::vector<Vector3> normalsVertices_;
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
