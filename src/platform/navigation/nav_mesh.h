#pragma once
// The navigation mesh: built from plain triangles (world-space vertices and indices, an area per
// triangle, and box volumes that mark areas such as water) with Recast, in square tiles, and held
// as a Detour mesh. A mesh is saved to bytes when content is baked and loaded back with its scene.
//
// Areas are named; the index of a name is its place in the area table, and the mask of an area is
// 1 << (index mod 32). An unknown name logs a warning and gives no area (-1, mask 0).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/result.h"

class dtNavMesh;

namespace grell {

namespace NavAreas {
inline constexpr int kWalkable = 0;
inline constexpr int kNotWalkable = 1;
inline constexpr int kJump = 2;
inline constexpr int kWater = 3;
inline constexpr int kAllAreas = -1;  // the mask of every area
// Names by index.
inline constexpr std::array<std::string_view, 4> kNames = {"Walkable", "Not Walkable", "Jump", "Water"};
// Cost of walking one unit over each area (path queries prefer cheap areas).
inline constexpr std::array<float, 4> kCosts = {1.0f, 1.0f, 2.0f, 1.0f};
}  // namespace NavAreas

// A box of world space whose walkable surface takes another area.
struct NavAreaVolume {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};
    int area = NavAreas::kWalkable;
};

struct NavMeshInput {
    std::vector<Vector3> vertices;
    std::vector<int> indices;         // three per triangle
    std::vector<std::uint8_t> areas;  // one per triangle; empty: all walkable
    std::vector<NavAreaVolume> volumes;

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, int area = NavAreas::kWalkable);
    // Two triangles, corners in order around the quad.
    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                 int area = NavAreas::kWalkable);
    // The twelve triangles of a box (an obstacle, a platform).
    void AddBox(const Vector3& min, const Vector3& max, int area = NavAreas::kWalkable);
    void Append(const NavMeshInput& other);
};

// How the mesh is made: the humanoid agent it is made for and the voxel sizes.
//
// The crowd's every-frame work grows with the polygons an agent's corridor crosses (its corners
// are found portal by portal, its walls gathered polygon by polygon) and with the detail triangles
// of the polygon it stands on (height and nearest-point queries walk all of them):
// - tileSize: 32 m tiles. A tile edge cuts every polygon that crosses it; with 16 m tiles about one
//   in six of a corridor's polygons was such a cut. 64 m tiles shorten corridors little more (the
//   polygons around obstacles stay) but make polygons whose detail triangles cost more per query
//   than the shorter corridors save.
// - edgeMaxLength: 24 m, so that a polygon on rolling ground gathers few detail triangles.
// The voxel sizes and the detail error set where the surface lies, and with it where agents
// stand and aim from: they stay as they are.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 0.25f;
    float cellHeight = 0.2f;
    int tileSize = 128;              // cells along one side of a tile
    float regionMinSize = 8;         // cells (side of a square)
    float regionMergeSize = 20;      // cells
    float edgeMaxLength = 24;        // world units
    float edgeMaxError = 1.3f;       // cells
    float detailSampleDistance = 6;  // cells
    float detailSampleMaxError = 1;  // cell heights
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds a mesh; an error when the input is malformed or Recast fails. Input without a
    // walkable surface gives a mesh without polygons.
    static Result<std::shared_ptr<NavMesh>> Build(const NavMeshInput& input, const NavMeshBuildSettings& settings = {});
    // Reads bytes made by Save; an error on anything else (never a partly read mesh).
    static Result<std::shared_ptr<NavMesh>> Load(std::string_view bytes);
    std::string Save() const;

    const dtNavMesh& detour() const { return *mesh_; }
    dtNavMesh& detour() { return *mesh_; }
    const NavMeshBuildSettings& settings() const { return settings_; }
    int tileCount() const;
    int polygonCount() const;
    Vector3 boundsMin() const { return boundsMin_; }
    Vector3 boundsMax() const { return boundsMax_; }

    // Area index by name (-1 and a warning when unknown) and the mask of a name (0 when unknown).
    static int GetAreaFromName(std::string_view name);
    static int AreaMask(std::string_view name);
    static int MaskOfArea(int area) {
        return area < 0 ? 0 : static_cast<int>(1u << (static_cast<unsigned>(area) % 32u));
    }

private:
    NavMesh() = default;
    dtNavMesh* mesh_ = nullptr;
    NavMeshBuildSettings settings_;
    Vector3 boundsMin_{0, 0, 0};
    Vector3 boundsMax_{0, 0, 0};
};

using NavMeshPtr = std::shared_ptr<NavMesh>;

}  // namespace grell
