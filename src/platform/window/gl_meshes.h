#pragma once
// The shapes the window draws the scene with: a unit box, a unit sphere, a capsule of a given
// radius and height along Y, and the triangles of a mesh collider. Each vertex is a position and a
// normal; triangles wind counter-clockwise seen from outside in a right-handed frame (the
// renderer turns that into the engine's left-handed one).
#include <vector>

#include "platform/base/math.h"

namespace grell::window {

struct MeshData {
    std::vector<float> vertices;  // x, y, z, nx, ny, nz
    std::vector<unsigned> indices;
    int triangles() const { return static_cast<int>(indices.size() / 3); }
};

// A box from -0.5 to 0.5 on every axis.
MeshData UnitBox();
// A sphere of radius 1 about the origin.
MeshData UnitSphere(int rings = 10, int segments = 16);
// A capsule along Y about the origin: `height` from end to end (at least 2 radius).
MeshData Capsule(float radius, float height, int rings = 6, int segments = 16);
// Flat-shaded triangles of a mesh (indices in threes), to be drawn from both sides; bad indices
// are left out.
MeshData FlatMesh(const std::vector<Vector3>& points, const std::vector<int>& triangles);

}  // namespace grell::window
