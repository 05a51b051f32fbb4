// What the mesh build settings make of ground: a surface that follows the ground closely, keeps
// an agent's radius off walls, and corridors across open ground that cross few polygons; and the
// baked meshes of the match scenes are made with the settings of today.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/navigation.h"
#include "support/seeded_random.h"

namespace grell {
namespace {

// A square of ground `size` wide made of 2 m triangles whose height is `height(x, z)`.
NavMeshInput Ground(float size, const std::function<float(float, float)>& height) {
    NavMeshInput input;
    const int n = static_cast<int>(size / 2);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float x0 = static_cast<float>(x) * 2, z0 = static_cast<float>(z) * 2, x1 = x0 + 2, z1 = z0 + 2;
            input.AddQuad({x0, height(x0, z0), z0}, {x0, height(x0, z1), z1}, {x1, height(x1, z1), z1},
                          {x1, height(x1, z0), z0});
        }
    return input;
}

struct Query {
    explicit Query(const NavMesh& mesh) {
        query = dtAllocNavMeshQuery();
        query->init(&mesh.detour(), 4096);
    }
    ~Query() { dtFreeNavMeshQuery(query); }
    dtNavMeshQuery* query;
    dtQueryFilter filter;
};

// The mesh's height over (x, z), found from a point `above` the ground there; NaN off the mesh.
float MeshHeight(const Query& q, float x, float y, float z) {
    const float center[3] = {x, y, z}, extents[3] = {0.1f, 2, 0.1f};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(q.query->findNearestPoly(center, extents, &q.filter, &ref, nearest)) || !ref) return NAN;
    float h = 0;
    if (dtStatusFailed(q.query->getPolyHeight(ref, center, &h))) return NAN;
    return h;
}

TEST(NavMeshSurfaceTest, TheSurfaceFollowsTheGroundWithinTheHeightError) {
    struct Case {
        const char* ground;
        std::function<float(float, float)> height;
    } cases[] = {
        {"flat", [](float, float) { return 0.0f; }},
        {"a 15 degree slope", [](float x, float) { return x * 0.268f; }},
        {"rolling hills",
         [](float x, float z) {
             return 2.0f * std::sin(x * 0.08f) * std::cos(z * 0.06f) + std::sin(x * 0.03f + z * 0.05f);
         }},
    };
    const NavMeshBuildSettings settings;
    const float allowed = settings.cellHeight * settings.detailSampleMaxError;  // 20 cm
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground);
        auto mesh = NavMesh::Build(Ground(64, c.height));
        ASSERT_TRUE(mesh);
        Query q(*mesh.value());
        testing::SeededRandom random(5);
        // The surface lies a voxel above the ground, give or take the height error.
        double sum = 0;
        float worst = 0;
        int n = 0;
        for (int i = 0; i < 2000; ++i) {
            const float x = random.Range(4, 60), z = random.Range(4, 60);
            const float ground = c.height(x, z) + settings.cellHeight;
            const float h = MeshHeight(q, x, ground + 0.5f, z);
            ASSERT_FALSE(std::isnan(h)) << x << ", " << z;
            sum += std::fabs(h - ground), worst = std::max(worst, std::fabs(h - ground)), ++n;
        }
        EXPECT_LT(sum / n, allowed / 2);
        EXPECT_LT(worst, 2 * allowed);
    }
}

TEST(NavMeshSurfaceTest, TheMeshKeepsTheAgentRadiusOffAWall) {
    NavMeshInput input = Ground(40, [](float, float) { return 0.0f; });
    input.AddBox({15, 0, 12}, {16, 3, 28});  // a wall too thin to stand on
    auto mesh = NavMesh::Build(input);
    ASSERT_TRUE(mesh);
    const NavMeshBuildSettings settings;
    // The outline may cut in by the edge error (the voxels' edge simplified).
    const float clearance = settings.agentRadius - settings.edgeMaxError * settings.cellSize;
    const dtNavMesh& detour = mesh.value()->detour();
    int vertices = 0;
    for (int t = 0; t < detour.getMaxTiles(); ++t) {
        const dtMeshTile* tile = detour.getTile(t);
        if (!tile || !tile->header) continue;
        for (int v = 0; v < tile->header->vertCount; ++v) {
            const float* p = &tile->verts[v * 3];
            const float dx = std::max({15 - p[0], 0.0f, p[0] - 16}), dz = std::max({12 - p[2], 0.0f, p[2] - 28});
            EXPECT_GE(std::hypot(dx, dz), clearance) << p[0] << ", " << p[1] << ", " << p[2];
            ++vertices;
        }
    }
    EXPECT_GT(vertices, 0);
}

// The polygons a way straight across 96 m of open ground crosses.
int PolygonsAcross(const NavMeshBuildSettings& settings) {
    auto mesh = NavMesh::Build(Ground(96, [](float x, float z) { return std::sin(x * 0.05f) + std::cos(z * 0.04f); }),
                               settings);
    EXPECT_TRUE(mesh);
    if (!mesh) return 0;
    Query q(*mesh.value());
    auto polygon = [&](float x, float z, float* nearest) {
        const float center[3] = {x, 1, z}, extents[3] = {0.5f, 4, 0.5f};
        dtPolyRef ref = 0;
        q.query->findNearestPoly(center, extents, &q.filter, &ref, nearest);
        return ref;
    };
    float a[3], b[3];
    const dtPolyRef from = polygon(3, 48, a), to = polygon(93, 48, b);
    EXPECT_TRUE(from && to);
    dtPolyRef path[256];
    int count = 0;
    EXPECT_TRUE(dtStatusSucceed(q.query->findPath(from, to, a, b, &q.filter, path, &count, 256)));
    return count;
}

TEST(NavMeshSurfaceTest, AStraightWayAcrossOpenGroundCrossesFewPolygons) {
    // A tile every 32 m: three tiles, a polygon or two of each; 16 m tiles cut the way twice as often.
    NavMeshBuildSettings sixteenMetreTiles;
    sixteenMetreTiles.tileSize = 64;
    sixteenMetreTiles.edgeMaxLength = 12;
    const int today = PolygonsAcross({});
    EXPECT_LE(today, 6);
    EXPECT_LT(today, PolygonsAcross(sixteenMetreTiles)) << today;
}

TEST(NavMeshBakeSettingsTest, EveryBakedMatchSceneMeshIsMadeWithTodaysSettings) {
    // After a change to the build settings: grell content
    Engine engine(EngineOptions{GRELL_CONTENT_DIR});
    const NavMeshBuildSettings today;
    int baked = 0;
    for (int index = 1; index < engine.sceneCount(); ++index) {
        const std::string name = engine.SceneName(index);
        std::ifstream in(std::string(GRELL_CONTENT_DIR) + "/resources/" + Navigation::BakedPath(name) + ".bytes",
                         std::ios::binary);
        if (!in) continue;
        std::stringstream bytes;
        bytes << in.rdbuf();
        auto mesh = NavMesh::Load(bytes.str());
        ASSERT_TRUE(mesh) << name;
        const NavMeshBuildSettings& s = mesh.value()->settings();
        EXPECT_EQ(std::memcmp(&s, &today, sizeof s), 0) << name << " was baked with other settings";
        ++baked;
    }
    EXPECT_GT(baked, 0);
}

}  // namespace
}  // namespace grell
