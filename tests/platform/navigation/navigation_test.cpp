// Navigation meshes built from small hand-made floors: path queries, samples, rays, the stored
// form, and agents stepped frame by frame.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"
#include "support/seeded_random.h"

namespace grell {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Distance across the ground (the mesh surface lies a voxel above the floor).
float Flat(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

void AddFloor(NavMeshInput& input, float x0, float z0, float x1, float z1, float y = 0) {
    input.AddQuad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
}

// Two floors side by side with a 4 m gap between x = 10 and x = 14, and a wall on the first.
NavMeshPtr Islands() {
    NavMeshInput input;
    AddFloor(input, 0, 0, 10, 10);
    AddFloor(input, 14, 0, 24, 10);
    input.AddBox({4, 0, 2}, {5, 2, 10});  // a wall across most of the first floor
    auto mesh = NavMesh::Build(input);
    EXPECT_TRUE(mesh) << (mesh ? "" : mesh.error());
    return mesh ? mesh.value() : nullptr;
}

NavMeshPtr Field() {
    NavMeshInput input;
    AddFloor(input, 0, 0, 30, 30);
    input.volumes.push_back({{20, -1, 20}, {30, 1, 30}, NavAreas::kWater});
    auto mesh = NavMesh::Build(input);
    EXPECT_TRUE(mesh) << (mesh ? "" : mesh.error());
    return mesh ? mesh.value() : nullptr;
}

class NavigationTest : public ::testing::Test {
protected:
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
};

TEST_F(NavigationTest, PathStatusTable) {
    navigation.SetNavMesh(Islands());
    ASSERT_NE(navigation.navMesh(), nullptr);
    EXPECT_GT(navigation.navMesh()->polygonCount(), 0);
    struct Case {
        const char* what;
        Vector3 from, to;
        int mask;
        bool found;
        NavMeshPathStatus status;
    };
    const int all = NavAreas::kAllAreas;
    const Case cases[] = {
        {"reachable, around the wall", {2, 0, 8}, {8, 0, 8}, all, true, NavMeshPathStatus::PathComplete},
        {"across the gap", {2, 0, 5}, {20, 0, 5}, all, true, NavMeshPathStatus::PathPartial},
        {"end off the mesh", {2, 0, 5}, {5, 0, 40}, all, false, NavMeshPathStatus::PathInvalid},
        {"start off the mesh", {-20, 0, 5}, {2, 0, 5}, all, false, NavMeshPathStatus::PathInvalid},
        {"areas the floor lacks",
         {2, 0, 5},
         {3, 0, 5},
         NavMesh::AreaMask("Water"),
         false,
         NavMeshPathStatus::PathInvalid},
    };
    NavMeshPath path;  // one path object, reused
    for (const Case& c : cases) {
        EXPECT_EQ(navigation.CalculatePath(c.from, c.to, c.mask, path), c.found) << c.what;
        EXPECT_EQ(path.status, c.status) << c.what;
        EXPECT_EQ(path.corners.empty(), !c.found) << c.what;
    }
    // The way around the wall bends; the partial path ends at the near edge of the gap.
    navigation.CalculatePath({2, 0, 8}, {8, 0, 8}, all, path);
    EXPECT_GT(path.corners.size(), 2u);
    EXPECT_GT(path.Length(), 6.0f + 4.0f);
    navigation.CalculatePath({2, 0, 5}, {20, 0, 5}, all, path);
    EXPECT_NEAR(path.corners.back().x, 9.5f, 0.4f);
}

TEST_F(NavigationTest, NearestPointAndRayOnTheMesh) {
    navigation.SetNavMesh(Islands());
    NavMeshHit hit;
    EXPECT_TRUE(navigation.SamplePosition({2, 1.5f, 5}, hit, 2.0f, NavAreas::kAllAreas));
    EXPECT_NEAR(hit.position.x, 2, 1e-3f);
    EXPECT_NEAR(hit.position.y, 0, 0.25f);
    EXPECT_NEAR(hit.distance, 1.5f, 0.25f);
    EXPECT_EQ(hit.mask, NavMesh::AreaMask("Walkable"));

    // Nothing within the radius: the position is at infinity, as the creatures test for.
    EXPECT_FALSE(navigation.SamplePosition({12, 0, 5}, hit, 1.0f, NavAreas::kAllAreas));
    EXPECT_FALSE(hit.hit);
    EXPECT_TRUE(std::isinf(hit.position.x) && std::isinf(hit.position.y) && std::isinf(hit.position.z));
    EXPECT_TRUE(std::isinf(hit.distance));

    EXPECT_FALSE(navigation.Raycast({1, 0, 1}, {9, 0, 1}, hit, NavAreas::kAllAreas));  // in front of the wall
    EXPECT_NEAR(hit.position.x, 9, 1e-3f);
    EXPECT_TRUE(navigation.Raycast({2, 0, 5}, {8, 0, 5}, hit, NavAreas::kAllAreas));  // into the wall
    EXPECT_NEAR(hit.position.x, 3.5f, 0.4f);
    EXPECT_NEAR(std::abs(hit.normal.x), 1, 0.1f);
}

TEST_F(NavigationTest, AreasByNameAndVolumes) {
    struct Case {
        const char* name;
        int index;
        int mask;
    };
    const Case cases[] = {{"Walkable", 0, 1}, {"Not Walkable", 1, 2}, {"Jump", 2, 4}, {"Water", 3, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(NavMesh::GetAreaFromName(c.name), c.index) << c.name;
        EXPECT_EQ(NavMesh::AreaMask(c.name), c.mask) << c.name;
    }
    EXPECT_EQ(NavMesh::MaskOfArea(33), 2);  // index mod 32
    LogRecorder log;
    EXPECT_EQ(NavMesh::GetAreaFromName("Walking"), -1);
    EXPECT_EQ(NavMesh::AreaMask("Walking"), 0);
    EXPECT_EQ(log.Count(LogType::Warning), 2u);

    navigation.SetNavMesh(Field());
    NavMeshHit hit;
    ASSERT_TRUE(navigation.SamplePosition({25, 0, 25}, hit, 1, NavAreas::kAllAreas));
    EXPECT_EQ(hit.mask, NavMesh::AreaMask("Water"));
    NavMeshPath path;
    EXPECT_FALSE(navigation.CalculatePath({5, 0, 5}, {25, 0, 25}, NavMesh::AreaMask("Walkable"), path));
    EXPECT_TRUE(navigation.CalculatePath({5, 0, 5}, {25, 0, 25}, NavAreas::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

TEST_F(NavigationTest, TheStoredFormReadsBackAndBadBytesAreRefused) {
    NavMeshPtr built = Islands();
    const std::string bytes = built->Save();
    auto loaded = NavMesh::Load(bytes);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded.value()->polygonCount(), built->polygonCount());
    EXPECT_EQ(loaded.value()->tileCount(), built->tileCount());
    EXPECT_EQ(loaded.value()->Save(), bytes);
    navigation.SetNavMesh(loaded.value());
    NavMeshPath path;
    EXPECT_TRUE(navigation.CalculatePath({2, 0, 8}, {8, 0, 8}, NavAreas::kAllAreas, path));

    std::string cut = bytes.substr(0, bytes.size() - 7);
    std::string flipped = bytes;
    flipped[bytes.size() / 2 + 40] ^= 0x5a;
    std::string lying = bytes;
    lying[sizeof(std::uint32_t) * 2] = 100;  // more tiles than there are
    for (const std::string& bad : {std::string(), std::string("GNAV"), cut, lying, bytes + "x"})
        EXPECT_FALSE(NavMesh::Load(bad));
    (void)flipped;  // a flipped byte inside a tile's polygons is not detectable by size; not asserted
}

TEST_F(NavigationTest, RepeatedPathQueriesReuseTheSearchUntilTheMeshOrTheEndsChange) {
    navigation.SetNavMesh(Islands());
    const int all = NavAreas::kAllAreas;
    NavMeshPath path;
    ASSERT_TRUE(navigation.CalculatePath({2, 0, 8}, {8, 0, 8}, all, path));
    EXPECT_EQ(navigation.pathSearches(), 1u);
    const std::size_t bends = path.corners.size();

    // Both ends moved a little: the same polygons, walked again from the new ends.
    ASSERT_TRUE(navigation.CalculatePath({2.2f, 0, 8.1f}, {8.1f, 0, 8.2f}, all, path));
    EXPECT_EQ(navigation.pathSearches(), 1u);
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_EQ(path.corners.size(), bends);
    EXPECT_LT(Flat(path.corners.front(), {2.2f, 0, 8.1f}), 1e-3f);
    EXPECT_LT(Flat(path.corners.back(), {8.1f, 0, 8.2f}), 1e-3f);

    struct Case {
        const char* what;
        Vector3 from, to;
        int mask;
    };
    const Case searched[] = {
        {"an end moved beyond the reuse drift", {2, 0, 8}, {8, 0, 8 - Navigation::kPathReuseDrift - 0.5f}, all},
        {"another area mask", {2, 0, 8}, {8, 0, 8}, NavMesh::AreaMask("Walkable")},
        {"a partial path (how near it gets depends on the exact end)", {2, 0, 5}, {20, 0, 5}, all},
        {"the same partial path again", {2, 0, 5}, {20, 0, 5}, all},
    };
    for (const Case& c : searched) {
        const std::uint64_t before = navigation.pathSearches();
        EXPECT_TRUE(navigation.CalculatePath(c.from, c.to, c.mask, path)) << c.what;
        EXPECT_EQ(navigation.pathSearches(), before + 1) << c.what;
    }
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);

    // A new mesh forgets every path: the wall is gone, so the way is straight.
    NavMeshInput open;
    AddFloor(open, 0, 0, 10, 10);
    navigation.SetNavMesh(NavMesh::Build(open).value());
    const std::uint64_t before = navigation.pathSearches();
    ASSERT_TRUE(navigation.CalculatePath({2, 0, 8}, {8, 0, 8}, all, path));
    EXPECT_EQ(navigation.pathSearches(), before + 1);
    EXPECT_EQ(path.corners.size(), 2u);
}

// The largest map's baked mesh, as the game loads it.
NavMeshPtr BakedLargestMap() {
    std::ifstream in(std::string(GRELL_CONTENT_DIR) + "/resources/NavMeshes/DinoWorldTwoRivers.bytes",
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto mesh = NavMesh::Load(bytes.str());
    EXPECT_TRUE(mesh) << (mesh ? "" : mesh.error());
    return mesh ? mesh.value() : nullptr;
}

// A path query straight on Detour with a query of its own, as CalculatePath answers it.
struct FreshQuery {
    explicit FreshQuery(const NavMesh& mesh) {
        query = dtAllocNavMeshQuery();
        query->init(&mesh.detour(), 16384);
        filter.setIncludeFlags(0xffff);
        for (std::size_t i = 0; i < NavAreas::kCosts.size(); ++i)
            filter.setAreaCost(static_cast<int>(i), NavAreas::kCosts[i]);
    }
    ~FreshQuery() { dtFreeNavMeshQuery(query); }
    FreshQuery(const FreshQuery&) = delete;
    FreshQuery& operator=(const FreshQuery&) = delete;

    NavMeshPathStatus Path(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) {
        corners.clear();
        const float extents[3] = {2, 4, 2};
        dtPolyRef startRef = 0, endRef = 0;
        float start[3], end[3];
        query->findNearestPoly(&from.x, extents, &filter, &startRef, start);
        query->findNearestPoly(&to.x, extents, &filter, &endRef, end);
        if (!startRef || !endRef) return NavMeshPathStatus::PathInvalid;
        std::vector<dtPolyRef> polys(4096);
        int count = 0;
        const dtStatus status = query->findPath(startRef, endRef, start, end, &filter, polys.data(), &count, 4096);
        if (dtStatusFailed(status) || count == 0) return NavMeshPathStatus::PathInvalid;
        const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[count - 1] != endRef;
        float goal[3] = {end[0], end[1], end[2]};
        if (partial) query->closestPointOnPoly(polys[count - 1], end, goal, nullptr);
        std::vector<float> straight(1024 * 3);
        int straightCount = 0;
        query->findStraightPath(start, goal, polys.data(), count, straight.data(), nullptr, nullptr, &straightCount,
                                1024);
        for (int i = 0; i < straightCount; ++i)
            corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
        return partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    }

    dtNavMeshQuery* query;
    dtQueryFilter filter;
};

float Length(const std::vector<Vector3>& corners) {
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) length += Vec3::Distance(corners[i - 1], corners[i]);
    return length;
}

// A follower walking after a target that wanders, asking for the way every frame as a bodyguard
// does: every answer has a fresh search's status and ends; the corners are a fresh search's
// nearly always, and otherwise go another way of about the same length.
TEST_F(NavigationTest, RepeatedQueriesOnTheBakedMapAnswerAsAFreshSearch) {
    NavMeshPtr mesh = BakedLargestMap();
    ASSERT_NE(mesh, nullptr);
    navigation.SetNavMesh(mesh);
    FreshQuery fresh(*mesh);
    testing::SeededRandom random(2024);
    auto next = [&random] { return random.Next(); };
    const Vector3 low = mesh->boundsMin(), high = mesh->boundsMax();
    auto somewhere = [&] {
        for (;;) {
            const Vector3 guess{low.x + next() * (high.x - low.x), 0, low.z + next() * (high.z - low.z)};
            NavMeshHit hit;
            for (float y = low.y; y <= high.y; y += 4)
                if (navigation.SamplePosition({guess.x, y, guess.z}, hit, 2.0f, NavAreas::kAllAreas))
                    return hit.position;
        }
    };
    int queries = 0, sameCorners = 0;
    NavMeshPath path;
    std::vector<Vector3> expected;
    for (int walk = 0; walk < 12; ++walk) {
        Vector3 follower = somewhere();
        Vector3 target = somewhere();
        for (int frame = 0; frame < 240; ++frame) {
            const bool found = navigation.CalculatePath(follower, target, NavAreas::kAllAreas, path);
            const NavMeshPathStatus status = fresh.Path(follower, target, expected);
            ++queries;
            ASSERT_EQ(path.status, status) << "walk " << walk << ", frame " << frame;
            ASSERT_EQ(found, status != NavMeshPathStatus::PathInvalid);
            if (!found) break;
            ASSERT_FALSE(path.corners.empty());
            EXPECT_LT(Vec3::Distance(path.corners.front(), expected.front()), 1e-4f);
            EXPECT_LT(Vec3::Distance(path.corners.back(), expected.back()), 1e-4f);
            bool same = path.corners.size() == expected.size();
            for (std::size_t i = 0; same && i < expected.size(); ++i)
                same = Vec3::Distance(path.corners[i], expected[i]) < 1e-4f;
            sameCorners += same ? 1 : 0;
            // The polygons were found for ends at most the drift away from these.
            EXPECT_LE(path.Length(), Length(expected) + 4 * Navigation::kPathReuseDrift)
                << "walk " << walk << ", frame " << frame;
            // The follower walks 6 m/s towards its next corner; the target strolls in a circle.
            if (path.corners.size() > 1) {
                const Vector3 step = path.corners[1] - follower;
                const float d = Vec3::Magnitude(step);
                follower = d > 0.1f ? follower + step * (0.1f / d) : path.corners[1];
            }
            const float angle = static_cast<float>(frame) * 0.02f;
            target = target + Vector3(std::cos(angle), 0, std::sin(angle)) * 0.05f;
        }
    }
    EXPECT_GT(queries, 1000);
    EXPECT_LT(navigation.pathSearches(), static_cast<std::uint64_t>(queries) / 4);  // mostly reused
    EXPECT_GE(sameCorners * 100, queries * 95) << sameCorners << " of " << queries;
}

// The status of a path without the path is the status a fresh search gives, over all areas and
// over dry ground alone (water parts the map), from and to points on the mesh and off it; no
// search is made for it.
TEST_F(NavigationTest, ThePathStatusWithoutThePathIsTheSearchsStatusOnTheBakedMap) {
    NavMeshPtr mesh = BakedLargestMap();
    ASSERT_NE(mesh, nullptr);
    navigation.SetNavMesh(mesh);
    FreshQuery fresh(*mesh);
    testing::SeededRandom random(77);
    auto next = [&random] { return random.Next(); };
    const Vector3 low = mesh->boundsMin(), high = mesh->boundsMax();
    std::vector<Vector3> points;
    for (int i = 0; i < 400; ++i) {
        const Vector3 guess{low.x + next() * (high.x - low.x), 0, low.z + next() * (high.z - low.z)};
        NavMeshHit hit;
        for (float y = low.y; y <= high.y; y += 4)
            if (navigation.SamplePosition({guess.x, y, guess.z}, hit, 2.0f, NavAreas::kAllAreas))
                points.push_back(hit.position + Vector3(0, next() - 0.5f, 0));
        points.push_back({guess.x, low.y + next() * (high.y - low.y), guess.z});  // mostly off the mesh
    }
    int counts[3] = {0, 0, 0};
    for (int mask : {NavAreas::kAllAreas, NavMesh::AreaMask("Walkable")}) {
        fresh.filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(mask) & 0xffffu));
        std::vector<Vector3> corners;
        for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
            for (const Vector3& to : {points[i + 1], points[(i * 7 + 3) % points.size()],
                                      points[(i * 13 + 5) % points.size()], points[(i * 31 + 11) % points.size()]}) {
                const NavMeshPathStatus expected = fresh.Path(points[i], to, corners);
                ASSERT_EQ(navigation.PathStatus(points[i], to, mask), expected) << i;
                ++counts[static_cast<int>(expected)];
            }
        }
    }
    EXPECT_EQ(navigation.pathSearches(), 0u);
    for (int count : counts) EXPECT_GT(count, 10);
}

TEST_F(NavigationTest, ThePathStatusAcrossAGapIsPartial) {
    navigation.SetNavMesh(Islands());
    const std::pair<Vector3, Vector3> ends[] = {
        {{1, 0, 1}, {9, 0, 9}}, {{1, 0, 1}, {20, 0, 5}}, {{1, 0, 1}, {12, 0, 5}}};
    const NavMeshPathStatus expected[] = {NavMeshPathStatus::PathComplete, NavMeshPathStatus::PathPartial,
                                          NavMeshPathStatus::PathInvalid};
    NavMeshPath path;
    for (std::size_t i = 0; i < std::size(ends); ++i) {
        EXPECT_EQ(navigation.PathStatus(ends[i].first, ends[i].second, NavAreas::kAllAreas), expected[i]) << i;
        navigation.CalculatePath(ends[i].first, ends[i].second, NavAreas::kAllAreas, path);
        EXPECT_EQ(path.status, expected[i]) << i;
    }
}

// The nearest polygon of a point is Detour's own answer over the whole query box, bit for bit:
// for points on the mesh (where the thin column answers), just above and below it (the climb
// height either side), on polygon corners and edges, on tile sides, far above and off the mesh;
// with no hint, the answer itself as the hint, the answer for the point before, or a polygon
// next to the answer.
TEST_F(NavigationTest, TheNearestPolygonIsTheWholeBoxAnswerEverywhereOnTheBakedMap) {
    NavMeshPtr mesh = BakedLargestMap();
    ASSERT_NE(mesh, nullptr);
    navigation.SetNavMesh(mesh);
    FreshQuery fresh(*mesh);
    const dtNavMesh& detour = mesh->detour();
    const float climb = mesh->settings().agentMaxClimb;
    std::vector<Vector3> probes;
    // Polygon corners and edge middles, at the corner heights.
    for (int t = 0; t < detour.getMaxTiles(); ++t) {
        const dtMeshTile* tile = detour.getTile(t);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; p += 3) {
            const dtPoly& poly = tile->polys[p];
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* a = &tile->verts[poly.verts[v] * 3];
                const float* b = &tile->verts[poly.verts[(v + 1) % poly.vertCount] * 3];
                probes.push_back({a[0], a[1], a[2]});
                probes.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
            }
        }
    }
    testing::SeededRandom random(99);
    auto next = [&random] { return random.Next(); };
    const Vector3 low = mesh->boundsMin(), high = mesh->boundsMax();
    const float tileWidth = detour.getParams()->tileWidth;
    const float* origin = detour.getParams()->orig;
    const float extents[3] = {2, 4, 2};
    for (int i = 0; i < 3000; ++i) {
        Vector3 p{low.x + next() * (high.x - low.x), low.y + next() * (high.y - low.y),
                  low.z + next() * (high.z - low.z)};
        if (i % 3 == 0) p.x = origin[0] + tileWidth * std::floor((p.x - origin[0]) / tileWidth);  // on a tile side
        probes.push_back(p);
        dtPolyRef ref = 0;
        float onMesh[3];
        if (dtStatusFailed(fresh.query->findNearestPoly(&p.x, extents, &fresh.filter, &ref, onMesh)) || !ref) continue;
        const Vector3 found{onMesh[0], onMesh[1], onMesh[2]};
        for (float dy : {0.0f, 0.1f, -0.1f, climb, -climb, climb + 0.01f, -climb - 0.01f, 1.5f, -1.5f, 3.0f, -3.0f})
            probes.push_back(found + Vector3(0, dy, 0));
    }
    int onTheMesh = 0;
    for (int mask : {NavAreas::kAllAreas, NavMesh::AreaMask("Walkable")}) {
        fresh.filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(mask) & 0xffffu));
        std::uint32_t before = 0;
        for (const Vector3& p : probes) {
            dtPolyRef expected = 0;
            float point[3] = {0, 0, 0};
            ASSERT_TRUE(dtStatusSucceed(fresh.query->findNearestPoly(&p.x, extents, &fresh.filter, &expected, point)));
            // A polygon next to the answer, as a target that crossed an edge since the last ask.
            std::uint32_t beside = 0;
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            if (expected && dtStatusSucceed(detour.getTileAndPolyByRef(expected, &tile, &poly)) &&
                poly->firstLink != DT_NULL_LINK)
                beside = tile->links[poly->firstLink].ref;
            for (const std::uint32_t hint : {std::uint32_t{0}, expected, before, beside}) {
                Vector3 nearest{-1, -1, -1};
                const std::uint32_t ref = navigation.NearestPolygon(p, mask, &nearest, hint);
                ASSERT_EQ(ref, expected) << p.x << " " << p.y << " " << p.z << " " << hint;
                if (!ref) continue;
                ++onTheMesh;
                ASSERT_EQ(std::memcmp(&nearest.x, point, sizeof point), 0)
                    << p.x << " " << p.y << " " << p.z << " " << hint;
            }
            if (expected) before = expected;
        }
    }
    EXPECT_GT(onTheMesh, 60000);
    // The hint answers a good share of the probes by itself (more than one in twenty).
    EXPECT_GT(navigation.hintedAnswers() * 20, static_cast<std::uint64_t>(onTheMesh)) << onTheMesh;
}

// The point of a polygon nearest to a position is Detour's own, to the bit, on every baked map:
// for points over the polygon (inside it, on its detail triangles' corners and edges, where two
// triangles hold the point and the first is Detour's), above and below it, and outside it.
TEST(NavigationBakedTest, TheNearestPointOfAPolygonIsDetoursOnEveryBakedMap) {
    int maps = 0;
    long long over = 0, compared = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(GRELL_CONTENT_DIR) + "/resources/NavMeshes")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        auto loaded = NavMesh::Load(bytes.str());
        ASSERT_TRUE(loaded) << entry.path();
        const NavMeshPtr mesh = loaded.value();
        Engine engine;
        Navigation& navigation = Navigation::Of(engine);
        navigation.SetNavMesh(mesh);
        FreshQuery fresh(*mesh);
        const dtNavMesh& detour = mesh->detour();
        testing::SeededRandom random(7);
        ++maps;
        for (int t = 0; t < detour.getMaxTiles(); ++t) {
            const dtMeshTile* tile = detour.getTile(t);
            if (!tile || !tile->header) continue;
            for (int p = 0; p < tile->header->polyCount; ++p) {
                const dtPoly& poly = tile->polys[p];
                const dtPolyDetail& detail = tile->detailMeshes[p];
                const dtPolyRef ref = detour.getPolyRefBase(tile) | static_cast<dtPolyRef>(p);
                std::vector<Vector3> probes;
                for (unsigned int j = 0; j < detail.triCount; ++j) {
                    const unsigned char* tri = &tile->detailTris[(detail.triBase + j) * 4];
                    Vector3 v[3];
                    for (int k = 0; k < 3; ++k) {
                        const float* q = tri[k] < poly.vertCount
                                             ? &tile->verts[poly.verts[tri[k]] * 3]
                                             : &tile->detailVerts[(detail.vertBase + (tri[k] - poly.vertCount)) * 3];
                        v[k] = {q[0], q[1], q[2]};
                    }
                    for (int k = 0; k < 3; ++k) {
                        probes.push_back(v[k]);
                        probes.push_back((v[k] + v[(k + 1) % 3]) * 0.5f);
                    }
                    const float a = random.Next(), b = random.Next() * (1 - a);
                    probes.push_back(v[0] + (v[1] - v[0]) * a + (v[2] - v[0]) * b);
                }
                // Points around the polygon's bounds, inside and out.
                float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, y = 0;
                for (int v = 0; v < poly.vertCount; ++v) {
                    const float* q = &tile->verts[poly.verts[v] * 3];
                    minX = std::min(minX, q[0]), maxX = std::max(maxX, q[0]);
                    minZ = std::min(minZ, q[2]), maxZ = std::max(maxZ, q[2]), y = q[1];
                }
                for (int i = 0; i < 6; ++i)
                    probes.push_back({minX - 1 + random.Next() * (maxX - minX + 2), y,
                                      minZ - 1 + random.Next() * (maxZ - minZ + 2)});
                for (const Vector3& probe : probes) {
                    for (const float dy : {0.0f, 0.5f, -0.5f, 3.0f}) {
                        const Vector3 at = probe + Vector3(0, dy, 0);
                        float expected[3] = {0, 0, 0}, got[3] = {1, 1, 1};
                        bool expectedOver = false, gotOver = true;
                        ASSERT_TRUE(
                            dtStatusSucceed(fresh.query->closestPointOnPoly(ref, &at.x, expected, &expectedOver)));
                        ASSERT_TRUE(navigation.ClosestPointOnPolygon(ref, *tile, poly, &at.x, got, gotOver));
                        ASSERT_EQ(gotOver, expectedOver) << entry.path() << " " << at.x << " " << at.y << " " << at.z;
                        ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0)
                            << entry.path() << " " << at.x << " " << at.y << " " << at.z;
                        over += expectedOver ? 1 : 0;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GE(maps, 8);
    // Most probes stand over their polygon, where the triangles are passed over by their bounds.
    EXPECT_GT(over * 2, compared) << over << " of " << compared;
}

TEST(NavMeshBuildTest, MalformedInputIsAnError) {
    NavMeshInput outOfRange;
    outOfRange.vertices = {{0, 0, 0}, {1, 0, 0}};
    outOfRange.indices = {0, 1, 2};
    NavMeshInput notFinite;
    notFinite.AddTriangle({0, 0, 0}, {0, 0, NAN}, {1, 0, 0});
    NavMeshInput badArea;
    badArea.AddTriangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 9);
    for (const NavMeshInput* input : {&outOfRange, &notFinite, &badArea}) EXPECT_FALSE(NavMesh::Build(*input));
    auto empty = NavMesh::Build(NavMeshInput{});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.value()->polygonCount(), 0);
}

class AgentTest : public NavigationTest {
protected:
    AgentTest() {
        navigation.SetNavMesh(Field());
        body = engine.scene().CreateObject("Raptor");
        body->transform().SetPosition({2, 0, 2});
        agent = body->AddComponent<NavMeshAgent>();
        agent->speed = 4;
        agent->acceleration = 20;
    }
    // Steps until `done` or the frame limit; the frames used.
    template <class F>
    int StepUntil(F done, int limit = 1200) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) return frame;
            engine.Step(kFrame);
        }
        return limit;
    }
    GameObject* body = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(AgentTest, ReachesItsDestinationAndStopsAtTheStoppingDistance) {
    ASSERT_TRUE(agent->isOnNavMesh());
    agent->stoppingDistance = 1.5f;
    const Vector3 goal{15, 0, 12};
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(std::isinf(agent->remainingDistance()) || agent->remainingDistance() > 10);
    engine.Step(kFrame);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    const int frames =
        StepUntil([&] { return Vec3::Magnitude(agent->velocity()) == 0 && engine.clock().frameCount() > 10; });
    EXPECT_LT(frames, 600);
    const float distance = Flat(body->transform().position(), goal);
    EXPECT_NEAR(distance, 1.5f, 0.15f);
    EXPECT_LE(agent->remainingDistance(), 1.5f);
    // It faces the way it walked.
    EXPECT_LT(Vec3::Angle(body->transform().forward(), Vec3::Normalized(Vector3(13, 0, 10))), 15.0f);
    const Vector3 stood = body->transform().position();
    engine.StepFrames(30, kFrame);
    EXPECT_LT(Vec3::Distance(body->transform().position(), stood), 1e-3f);
}

TEST_F(AgentTest, MovingTheObjectWarpsTheAgent) {
    agent->SetDestination({28, 0, 2});
    engine.StepFrames(10, kFrame);
    body->transform().SetPosition({5, 0, 25});
    engine.Step(kFrame);
    EXPECT_LT(Flat(agent->nextPosition(), {5, 0, 25}), 0.2f);
    // It goes on to its destination from there.
    const int frames = StepUntil([&] { return Flat(body->transform().position(), {28, 0, 2}) < 0.2f; });
    EXPECT_LT(frames, 1200);
}

TEST_F(AgentTest, ADisabledAgentIgnoresADestinationAndAStop) {
    agent->SetEnabled(false);
    LogRecorder log;
    EXPECT_FALSE(agent->SetDestination({20, 0, 20}));
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    agent->Stop();
    agent->ResetPath();
    EXPECT_EQ(log.Records().size(), 1u);
    EXPECT_FALSE(agent->isStopped());
    engine.StepFrames(30, kFrame);
    agent->SetEnabled(true);
    engine.StepFrames(30, kFrame);
    EXPECT_LT(Flat(body->transform().position(), {2, 0, 2}), 1e-3f);
    EXPECT_FALSE(agent->hasPath());
}

TEST_F(AgentTest, StopAndResumeAreExplicit) {
    agent->SetDestination({25, 0, 5});
    engine.StepFrames(30, kFrame);
    agent->Stop();
    const Vector3 held = body->transform().position();
    engine.StepFrames(30, kFrame);
    EXPECT_LT(Vec3::Distance(body->transform().position(), held), 1e-3f);
    // Standing still, the agent leaves its object's pose alone.
    const std::uint64_t stamp = body->transform().worldPoseStamp();
    engine.StepFrames(10, kFrame);
    EXPECT_EQ(body->transform().worldPoseStamp(), stamp);
    // A new destination while stopped is kept, but the agent stays put.
    EXPECT_TRUE(agent->SetDestination({5, 0, 25}));
    engine.StepFrames(30, kFrame);
    EXPECT_LT(Vec3::Distance(body->transform().position(), held), 1e-3f);
    agent->Resume();
    const int frames = StepUntil([&] { return Flat(body->transform().position(), {5, 0, 25}) < 0.2f; });
    EXPECT_LT(frames, 1200);
    agent->SetVelocity(Vec3::Zero);
    EXPECT_EQ(Vec3::Magnitude(agent->velocity()), 0);
}

TEST_F(AgentTest, AnAgentOutlivesItsMeshAndIsPlacedOnTheNextOne) {
    agent->SetDestination({20, 0, 5});
    engine.StepFrames(10, kFrame);
    navigation.SetNavMesh(nullptr);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(Vec3::Magnitude(agent->velocity()), 0);
    EXPECT_EQ(agent->remainingDistance(), 0);
    EXPECT_FALSE(agent->pathPending());
    engine.StepFrames(5, kFrame);
    navigation.SetNavMesh(Field());
    engine.Step(kFrame);
    EXPECT_TRUE(agent->isOnNavMesh());
    const int frames = StepUntil([&] { return Flat(body->transform().position(), {20, 0, 5}) < 0.2f; });
    EXPECT_LT(frames, 1200);
}

TEST_F(AgentTest, AnAgentAfterATargetMovedEveryFrameKeepsUpAndArrives) {
    agent->stoppingDistance = 0;
    Vector3 target{6, 0, 4};
    for (int frame = 0; frame < 240; ++frame) {
        target = target + Vector3(0.03f, 0, 0.02f);  // about 2 m/s, half the agent's speed
        ASSERT_TRUE(agent->SetDestination(target));
        engine.Step(kFrame);
        EXPECT_NE(agent->pathStatus(), NavMeshPathStatus::PathInvalid);
        if (frame > 120 && !agent->pathPending()) {
            // On open ground the way left is the straight line to the target's latest place.
            EXPECT_NEAR(agent->remainingDistance(), Flat(agent->nextPosition(), target), 0.3f) << frame;
        }
    }
    EXPECT_LT(Flat(agent->destination(), target), 1e-3f);
    const int frames = StepUntil([&] { return Flat(body->transform().position(), target) < 0.1f; });
    EXPECT_LT(frames, 300);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
}

void StepUntilPlanned(Engine& engine, NavMeshAgent& agent) {
    for (int frame = 0; frame < 60 && (frame < 1 || agent.pathPending()); ++frame) engine.Step(kFrame);
}

TEST_F(NavigationTest, ATargetThatMovesBehindAWallIsPlannedAgain) {
    NavMeshInput input;
    AddFloor(input, 0, 0, 20, 20);
    input.AddBox({10, 0, 0}, {10.3f, 2, 16});  // a thin wall, open at its far end
    navigation.SetNavMesh(NavMesh::Build(input).value());
    GameObject* body = engine.scene().CreateObject("Raptor");
    body->transform().SetPosition({5, 0, 5});
    auto* agent = body->AddComponent<NavMeshAgent>();
    agent->speed = 4;
    agent->acceleration = 20;
    ASSERT_TRUE(agent->SetDestination({9.2f, 0, 5}));
    engine.StepFrames(30, kFrame);
    // Just across the wall: near enough to slide to, but the slide is stopped by the wall.
    const Vector3 across{11, 0, 5};
    ASSERT_LT(Vec3::Distance(across, {9.2f, 0, 5}), NavMeshAgent::kRetargetSlide);
    ASSERT_TRUE(agent->SetDestination(across));
    StepUntilPlanned(engine, *agent);
    // It heads for the open end of the wall, not into it.
    EXPECT_GT(agent->steeringTarget().z, 15.0f);
    int frame = 0;
    for (; frame < 1200 && Flat(body->transform().position(), across) > 0.2f; ++frame) engine.Step(kFrame);
    EXPECT_LT(frame, 1200);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
}

// Sliding the end of a planned path leaves the corridor as Detour's own slide of it would, bit
// for bit: to points inside the last polygon and (about a pillar) in others.
TEST_F(NavigationTest, ASlideLeavesTheCorridorAsDetoursSurfaceWalkDoes) {
    NavMeshInput input;
    AddFloor(input, 0, 0, 30, 20);
    input.AddBox({10, 0, 0}, {10.3f, 2, 16});
    input.AddBox({20, 0, 4}, {20.3f, 2, 20});
    input.AddBox({25.6f, 0, 10.4f}, {26, 2, 10.8f});  // a pillar beside the end
    navigation.SetNavMesh(NavMesh::Build(input).value());
    GameObject* body = engine.scene().CreateObject("Raptor");
    body->transform().SetPosition({5, 0, 5});
    auto* agent = body->AddComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->SetDestination({25, 0, 10}));
    StepUntilPlanned(engine, *agent);
    const dtCrowdAgent* crowdAgent = navigation.crowd()->getAgent(0);
    ASSERT_TRUE(crowdAgent->active);
    int inside = 0;
    // Within kRetargetSlide of the planned end, on either side of the pillar.
    for (const Vector3 moved : {Vector3{25.3f, 0, 10.4f}, Vector3{24.5f, 0, 11}, Vector3{26, 0, 9},
                                Vector3{23.5f, 0, 11}, Vector3{26.5f, 0, 11}, Vector3{25, 0, 8.2f}}) {
        const dtPathCorridor& corridor = crowdAgent->corridor;
        dtPathCorridor expected;
        ASSERT_TRUE(expected.init(256));
        expected.setCorridor(corridor.getTarget(), corridor.getPath(), corridor.getPathCount());
        Vector3 point;
        const std::uint32_t polygon = navigation.NearestPolygon(moved, NavAreas::kAllAreas, &point);
        ASSERT_NE(polygon, 0u);
        if (polygon == corridor.getLastPoly()) ++inside;
        ASSERT_TRUE(expected.moveTargetPosition(&point.x, navigation.query(), &navigation.Filter(NavAreas::kAllAreas)));
        ASSERT_TRUE(agent->SetDestination(moved));
        ASSERT_FALSE(agent->pathPending()) << moved.x << " " << moved.z;  // slid, not planned again
        ASSERT_EQ(corridor.getPathCount(), expected.getPathCount()) << moved.x << " " << moved.z;
        for (int i = 0; i < corridor.getPathCount(); ++i) EXPECT_EQ(corridor.getPath()[i], expected.getPath()[i]);
        EXPECT_EQ(std::memcmp(corridor.getTarget(), expected.getTarget(), 3 * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(crowdAgent->targetPos, &point.x, 3 * sizeof(float)), 0);
    }
    EXPECT_GT(inside, 0);
}

TEST_F(NavigationTest, AFarDestinationSlidesFurtherThanANearOne) {
    // A long strip of floor; the destination is moved 3.5 m across it once the path is planned.
    NavMeshInput input;
    AddFloor(input, 0, 0, 60, 10);
    navigation.SetNavMesh(NavMesh::Build(input).value());
    struct Case {
        const char* what;
        float startX;
        bool slides;
    };
    const Case cases[] = {
        {"48 m away: moved less than its share of the way", 2, true},
        {"10 m away: moved more than kRetargetSlide", 40, false},
    };
    const Vector3 planned{50, 0, 5}, moved{50, 0, 8.5f};
    ASSERT_GT(Vec3::Distance(planned, moved), NavMeshAgent::kRetargetSlide);
    ASSERT_LT(Vec3::Distance(planned, moved), NavMeshAgent::kRetargetSlideShare * (planned.x - 2));
    for (const Case& c : cases) {
        GameObject* body = engine.scene().CreateObject("Raptor");
        body->transform().SetPosition({c.startX, 0, 5});
        auto* agent = body->AddComponent<NavMeshAgent>();
        agent->speed = 8;
        agent->acceleration = 40;
        ASSERT_TRUE(agent->SetDestination(planned)) << c.what;
        StepUntilPlanned(engine, *agent);
        ASSERT_FALSE(agent->pathPending()) << c.what;
        ASSERT_TRUE(agent->SetDestination(moved)) << c.what;
        // A slide is done at once; a new plan is searched for in the crowd's next step.
        EXPECT_EQ(agent->pathPending(), !c.slides) << c.what;
        int frame = 0;
        for (; frame < 1200 && Flat(body->transform().position(), moved) > 0.2f; ++frame) engine.Step(kFrame);
        EXPECT_LT(frame, 1200) << c.what;
        EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete) << c.what;
        Destroy(body);
        engine.Step(kFrame);
    }
}

// An agent turns its object from its heading, which is the object's Euler y angle to the bit (for
// rotations about the up axis, tilted ones, upside down and straight up or down), to a rotation
// about the up axis that is the Euler rotation to the bit.
TEST(AgentHeadingTest, TheHeadingIsTheEulerYAngleAndTheTurnTheEulerRotation) {
    testing::SeededRandom random(5);
    auto next = [&random] { return random.Next(); };
    std::vector<Quaternion> rotations;
    for (float y : {0.0f, 90.0f, 180.0f, 270.0f, 359.99f, -0.001f, 45.0f})
        for (float x : {0.0f, 30.0f, 90.0f, -90.0f, 180.0f}) rotations.push_back(Quat::Euler(x, y, 0));
    for (int i = 0; i < 20000; ++i) {
        const float y = next() * 720 - 360;
        rotations.push_back(i % 2 == 0 ? Quat::Euler(0, y, 0) : Quat::Euler(next() * 360 - 180, y, next() * 360 - 180));
    }
    rotations.push_back(Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    rotations.push_back(Quaternion(2, 0, 1, 0));  // not of unit length
    for (int i = 0; i < 20000; ++i) {
        const float degrees = i < 8 ? static_cast<float>(i) * 45.0f : next() * 1440 - 720;
        const Quaternion turned = NavMeshAgent::Turned(degrees), euler = Quat::Euler(0, degrees, 0);
        ASSERT_EQ(std::memcmp(&turned, &euler, sizeof turned), 0) << degrees;
    }
    for (const Quaternion& q : rotations) {
        const float euler = Quat::EulerAngles(q).y;
        const float heading = NavMeshAgent::Heading(q);
        ASSERT_EQ(std::memcmp(&heading, &euler, sizeof heading), 0) << q.w << " " << q.x << " " << q.y << " " << q.z;
    }
}

TEST_F(AgentTest, TwoAgentsWalkingAtEachOtherKeepApart) {
    body->transform().SetPosition({3, 0, 10});
    agent->Warp({3, 0, 10});
    GameObject* other = engine.scene().CreateObject("Deer");
    other->transform().SetPosition({27, 0, 10});
    auto* second = other->AddComponent<NavMeshAgent>();
    second->speed = 4;
    agent->SetDestination({27, 0, 10});
    second->SetDestination({3, 0, 10});
    float closest = 1e9f;
    for (int frame = 0; frame < 600; ++frame) {
        engine.Step(kFrame);
        closest = std::min(closest, Vec3::Distance(body->transform().position(), other->transform().position()));
    }
    EXPECT_GT(closest, 0.8f);  // radii 0.5 + 0.5, with a little give
    EXPECT_LT(Flat(body->transform().position(), {27, 0, 10}), 0.5f);
    EXPECT_LT(Flat(other->transform().position(), {3, 0, 10}), 0.5f);
}

// One agent walks across the field while idle agents stand along its far side, out of its way;
// `late` of them are placed only after 30 frames. The walker's places, frame by frame.
std::vector<Vector3> WalkBesideACrowd(int idle, int late) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(Field());
    auto place = [&](const Vector3& at) {
        GameObject* body = engine.scene().CreateObject("Deer");
        body->transform().SetPosition(at);
        return body->AddComponent<NavMeshAgent>();
    };
    auto stand = [&](int i) {
        EXPECT_TRUE(place({1.0f + static_cast<float>(i % 28), 0, 24.0f + static_cast<float>(i / 28)})->isOnNavMesh());
    };
    NavMeshAgent* walker = place({2, 0, 2});
    walker->speed = 4;
    walker->SetDestination({28, 0, 8});
    for (int i = 0; i < idle - late; ++i) stand(i);
    std::vector<Vector3> walked;
    for (int frame = 0; frame < 480; ++frame) {
        if (frame == 30)
            for (int i = idle - late; i < idle; ++i) stand(i);
        engine.Step(kFrame);
        walked.push_back(walker->nextPosition());
    }
    EXPECT_LT(Flat(walked.back(), {28, 0, 8}), 0.2f);
    return walked;
}

TEST(CrowdTest, TheCrowdGrowsWhenFullAndItsAgentsGoOnAsTheyWere) {
    // The crowd is made larger while the walker is on its way; it walks exactly as when the
    // crowd was made large before it set out.
    const int idle = Navigation::kFirstCrowdSlots + 4;
    const std::vector<Vector3> early = WalkBesideACrowd(idle, 0);
    const std::vector<Vector3> late = WalkBesideACrowd(idle, 10);
    ASSERT_EQ(early.size(), late.size());
    for (std::size_t i = 0; i < early.size(); ++i) {
        EXPECT_EQ(early[i].x, late[i].x) << i;
        EXPECT_EQ(early[i].z, late[i].z) << i;
    }
}

// A walker crosses the field past an agent standing in its way, another that was sent off and
// stopped, one that arrives and is sent on later, and one whose path is dropped; all agents'
// points and velocities, frame by frame.
std::vector<float> WalkPastAgentsAtRest(bool letRest, std::uint64_t& resting) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetLetAgentsRest(letRest);
    navigation.SetNavMesh(Field());
    std::vector<NavMeshAgent*> agents;
    auto place = [&](const Vector3& at) {
        GameObject* body = engine.scene().CreateObject("Deer");
        body->transform().SetPosition(at);
        agents.push_back(body->AddComponent<NavMeshAgent>());
        return agents.back();
    };
    NavMeshAgent* walker = place({2, 0, 2});
    place({15, 0, 5.2f});  // stands on the walker's line
    NavMeshAgent* stopped = place({3, 0, 16});
    NavMeshAgent* arriving = place({26, 0, 3});
    NavMeshAgent* dropped = place({8, 0, 12});
    walker->SetDestination({28, 0, 8});
    stopped->SetDestination({12, 0, 16});
    arriving->SetDestination({26, 0, 10});
    dropped->SetDestination({18, 0, 14});
    std::vector<float> seen;
    for (int frame = 0; frame < 900; ++frame) {
        if (frame == 40) stopped->Stop();
        if (frame == 60) dropped->ResetPath();
        if (frame == 300) arriving->SetDestination({14, 0, 9});  // back past the walker's end
        if (frame == 330) stopped->SetDestination({27, 0, 27});  // a long way, kept while stopped
        if (frame == 360) stopped->Resume();
        if (frame >= 380 && frame < 700 && frame % 20 == 0)
            stopped->SetDestination({27.0f - static_cast<float>(frame - 380) * 0.01f, 0, 27});
        engine.Step(kFrame);
        for (const NavMeshAgent* a : agents) {
            const Vector3 p = a->nextPosition();
            const Vector3 v = a->velocity();
            seen.insert(seen.end(), {p.x, p.y, p.z, v.x, v.y, v.z});
        }
    }
    EXPECT_LT(Flat(walker->nextPosition(), {28, 0, 8}), 0.2f);
    EXPECT_LT(Flat(arriving->nextPosition(), {14, 0, 9}), 0.2f);
    EXPECT_LT(Flat(stopped->nextPosition(), stopped->destination()), 0.5f);
    resting = navigation.restingSteps();
    return seen;
}

TEST(CrowdTest, AgentsAtRestSitTheStepOutAndAllGoesOnAsIfTheyHadNot) {
    std::uint64_t rested = 0, without = 0;
    const std::vector<float> resting = WalkPastAgentsAtRest(true, rested);
    const std::vector<float> stepped = WalkPastAgentsAtRest(false, without);
    // The standing agent alone would give nearly that: it sits out two steps of three.
    EXPECT_GT(rested, 600u / Navigation::kCrowdStepFrames);
    EXPECT_EQ(without, 0u);
    ASSERT_EQ(resting.size(), stepped.size());
    EXPECT_EQ(std::memcmp(resting.data(), stepped.data(), resting.size() * sizeof(float)), 0);
    for (std::size_t i = 0; i < resting.size(); ++i) ASSERT_EQ(resting[i], stepped[i]) << i / 30 << " " << i % 30;
}

// A wide plain with two pillars far inside it, so a path across bends around them in open ground.
NavMeshPtr Plain() {
    NavMeshInput input;
    AddFloor(input, 0, 0, 80, 80);
    input.AddBox({30, 0, 30}, {34, 3, 44});
    input.AddBox({48, 0, 36}, {52, 3, 50});
    auto mesh = NavMesh::Build(input);
    EXPECT_TRUE(mesh) << (mesh ? "" : mesh.error());
    return mesh ? mesh.value() : nullptr;
}

struct Walk {
    std::vector<Vector3> points;  // each agent's point, frame by frame
    std::uint64_t coasted = 0;
    std::uint64_t agentSteps = 0;
};

// Agents set off from `from` to `to` (pairwise) on the plain, with or without coasting.
Walk WalkThePlain(bool letCoast, const std::vector<Vector3>& from, const std::vector<Vector3>& to, int frames) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetLetAgentsCoast(letCoast);
    navigation.SetNavMesh(Plain());
    std::vector<NavMeshAgent*> agents;
    for (std::size_t i = 0; i < from.size(); ++i) {
        GameObject* body = engine.scene().CreateObject("Runner");
        body->transform().SetPosition(from[i]);
        NavMeshAgent* agent = body->AddComponent<NavMeshAgent>();
        agent->speed = 8;
        agent->acceleration = 12;
        agent->angularSpeed = 360;
        EXPECT_TRUE(agent->SetDestination(to[i]));
        agents.push_back(agent);
    }
    Walk walk;
    for (int frame = 0; frame < frames; ++frame) {
        engine.Step(kFrame);
        for (const NavMeshAgent* a : agents) walk.points.push_back(a->nextPosition());
    }
    for (std::size_t i = 0; i < agents.size(); ++i) EXPECT_LT(Flat(agents[i]->nextPosition(), to[i]), 0.2f) << i;
    walk.coasted = navigation.coastedSteps();
    walk.agentSteps = navigation.steps() * agents.size();
    return walk;
}

TEST(CrowdTest, AnAgentAloneInOpenGroundCoastsEveryOtherStepAndWalksAsTheCrowdWouldHaveWalkedIt) {
    // Two runners far apart, each bending around a pillar, then out in the open to the end.
    const std::vector<Vector3> from = {{12, 0, 37}, {40, 0, 20}};
    const std::vector<Vector3> to = {{66, 0, 40}, {42, 0, 62}};
    const Walk coasting = WalkThePlain(true, from, to, 600);
    const Walk stepped = WalkThePlain(false, from, to, 600);
    EXPECT_EQ(stepped.coasted, 0u);
    // Out of the pillars' and the plain's edges' reach a runner coasts one step in two: over some
    // 200 steps of running each, with a few of them near a pillar, its path's bend or its end.
    EXPECT_GT(coasting.coasted, 60u);
    EXPECT_LE(coasting.coasted, coasting.agentSteps / 2);
    ASSERT_EQ(coasting.points.size(), stepped.points.size());
    for (std::size_t i = 0; i < coasting.points.size(); ++i) {
        ASSERT_EQ(coasting.points[i].x, stepped.points[i].x) << i;
        ASSERT_EQ(coasting.points[i].z, stepped.points[i].z) << i;
    }
}

TEST(CrowdTest, AgentsNearOthersOrAWallStepWithTheCrowd) {
    // Side by side, 2 m apart, within each other's collision range the whole way; and one
    // running along the plain's edge, its wall always in range.
    const std::vector<Vector3> pair = {{10, 0, 62}, {10, 0, 64}};
    const std::vector<Vector3> pairEnds = {{70, 0, 62}, {70, 0, 64}};
    EXPECT_EQ(WalkThePlain(true, pair, pairEnds, 600).coasted, 0u);
    EXPECT_EQ(WalkThePlain(true, {{10, 0, 2}}, {{70, 0, 2}}, 600).coasted, 0u);
}

// Walking agents take turns in the crowd's path upkeep: each looks for a visible shortcut in one
// step of kShortcutFrames and has its time towards a better run of polygons counted in one step of
// kTopologyFrames, the others in the steps between.
TEST(CrowdTest, WalkingAgentsTendTheirPathsInTurn) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(Field());
    constexpr int kAgents = 8;
    for (int i = 0; i < kAgents; ++i) {
        GameObject* body = engine.scene().CreateObject("Deer");
        const float z = 2.0f + 2.0f * static_cast<float>(i);
        body->transform().SetPosition({2, 0, z});
        body->AddComponent<NavMeshAgent>()->SetDestination({28, 0, z});
    }
    constexpr int kSteps = 48;
    static_assert(kSteps % Navigation::kShortcutFrames == 0 && kSteps % Navigation::kTopologyFrames == 0);
    const struct {
        unsigned char flag;
        int frames;
    } kCadences[] = {{DT_CROWD_OPTIMIZE_VIS, Navigation::kShortcutFrames},
                     {DT_CROWD_OPTIMIZE_TOPO, Navigation::kTopologyFrames}};
    std::vector<int> steps(kAgents * 2, 0);
    for (int step = 0; step < kSteps; ++step) {
        engine.StepFrames(Navigation::kCrowdStepFrames, kFrame);  // one crowd step
        for (int c = 0; c < 2; ++c) {
            int now = 0;
            for (int i = 0; i < navigation.crowdSlots(); ++i) {
                const dtCrowdAgent* a = navigation.crowd()->getAgent(i);
                if (!a->active || !(a->params.updateFlags & kCadences[c].flag)) continue;
                ++now;
                ++steps[static_cast<std::size_t>(c * kAgents + i)];
            }
            EXPECT_EQ(now, kAgents / kCadences[c].frames) << step << " " << c;
        }
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kAgents; ++i)
            EXPECT_EQ(steps[static_cast<std::size_t>(c * kAgents + i)], kSteps / kCadences[c].frames) << c << " " << i;
}

// The crowd steps once every kCrowdStepFrames frames (the first frame at once); in the frames
// between, a walking agent's object is carried on along the step's velocity, so it moves every
// frame by about a frame's walk, while the agent in the crowd stays where the step left it (the
// object's carried move is no warp: the path is not planned again).
TEST_F(AgentTest, TheCrowdStepsEveryOtherFrameAndTheObjectMovesEveryFrame) {
    static_assert(Navigation::kCrowdStepFrames == 2);
    ASSERT_TRUE(agent->SetDestination({28, 0, 20}));
    engine.StepFrames(30, kFrame);  // planned and up to speed
    ASSERT_FALSE(agent->pathPending());
    bool lastStepped = false;  // the first frame stepped, so the 30th was one between steps
    Vector3 last = body->transform().position();
    const dtCrowdAgent* crowdAgent = navigation.crowd()->getAgent(0);
    Vector3 stepped{crowdAgent->npos[0], crowdAgent->npos[1], crowdAgent->npos[2]};
    for (int frame = 0; frame < 60; ++frame) {
        const std::uint64_t stepsNow = navigation.steps();
        engine.Step(kFrame);
        const bool step = navigation.steps() != stepsNow;
        EXPECT_NE(step, lastStepped) << frame;
        lastStepped = step;
        const Vector3 point{crowdAgent->npos[0], crowdAgent->npos[1], crowdAgent->npos[2]};
        EXPECT_EQ(point != stepped, step) << frame;  // the crowd's point moves only at its steps
        stepped = point;
        const float moved = Flat(body->transform().position(), last);
        EXPECT_NEAR(moved, agent->speed * kFrame, 0.25f * agent->speed * kFrame) << frame;
        EXPECT_LT(Flat(agent->nextPosition(), body->transform().position()), 1e-4f) << frame;
        EXPECT_FALSE(agent->pathPending()) << frame;
        last = body->transform().position();
    }
}

// An agent with its end in sight is carried no nearer than its stopping distance; it arrives
// there and halts without going past it or stepping back.
TEST_F(AgentTest, AnAgentCarriedBetweenStepsHaltsAtItsStoppingDistance) {
    const struct {
        float stopping;
        float speed;
    } kCases[] = {{0, 4}, {1.5f, 4}, {0, 8}, {2.5f, 8}, {1, 12}};
    const Vector3 goal{24, 0, 18};
    for (const auto& c : kCases) {
        agent->Warp({3, 0, 3});
        agent->stoppingDistance = c.stopping;
        agent->speed = c.speed;
        agent->acceleration = 4 * c.speed;
        ASSERT_TRUE(agent->SetDestination(goal));
        float nearest = 1e9f;
        int frames = 0;
        for (; frames < 900 && Vec3::Magnitude(agent->velocity()) + (frames < 10 ? 1 : 0) > 0; ++frames) {
            engine.Step(kFrame);
            const float distance = Flat(body->transform().position(), goal);
            EXPECT_LE(distance, nearest + 1e-4f) << c.stopping << " " << c.speed << " " << frames;
            nearest = std::min(nearest, distance);
        }
        EXPECT_LT(frames, 900);
        const float tolerance = c.stopping > 0 ? c.speed * kFrame : 0.1f;
        EXPECT_GE(nearest, c.stopping - tolerance) << c.stopping << " " << c.speed;
        EXPECT_LE(nearest, std::max(c.stopping, 0.05f) + 1e-3f) << c.stopping << " " << c.speed;
        const Vector3 stood = body->transform().position();
        engine.StepFrames(5, kFrame);
        EXPECT_EQ(body->transform().position(), stood) << c.stopping << " " << c.speed;
    }
}

// Asked between the crowd's steps: a new destination is pending at once and taken up by the next
// step, a stop holds the object where it was carried to (the crowd's agent is moved there), and a
// warp or a move of the object by someone else takes the agent along.
TEST_F(AgentTest, RequestsBetweenStepsAreTakenUpByTheNextStep) {
    // Steps one frame or two, so that the last was one between the crowd's steps.
    auto endBetweenSteps = [&] {
        const std::uint64_t steps = navigation.steps();
        engine.Step(kFrame);
        if (navigation.steps() != steps) engine.Step(kFrame);
    };
    const float* point = navigation.crowd()->getAgent(0)->npos;
    ASSERT_TRUE(agent->SetDestination({28, 0, 4}));
    engine.StepFrames(30, kFrame);
    endBetweenSteps();
    ASSERT_GT(Flat(agent->nextPosition(), {point[0], 0, point[2]}), 0.01f);  // carried on
    // A stop holds the object where it stands.
    const Vector3 held = body->transform().position();
    agent->Stop();
    EXPECT_LT(Flat(agent->nextPosition(), held), 1e-3f);
    EXPECT_LT(Flat({point[0], 0, point[2]}, held), 1e-3f);
    engine.StepFrames(4, kFrame);
    EXPECT_LT(Vec3::Distance(body->transform().position(), held), 1e-3f);
    // A new destination asked for between steps is pending until the next step takes it up.
    agent->Resume();
    engine.StepFrames(20, kFrame);
    endBetweenSteps();
    ASSERT_TRUE(agent->SetDestination({4, 0, 26}));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    engine.Step(kFrame);
    StepUntil([&] { return !agent->pathPending(); });
    EXPECT_GT(agent->steeringTarget().z, body->transform().position().z);
    // A warp between steps puts agent and object at the point; the walk goes on from there.
    endBetweenSteps();
    ASSERT_TRUE(agent->Warp({20, 0, 10}));
    EXPECT_LT(Flat(body->transform().position(), {20, 0, 10}), 0.2f);
    EXPECT_LT(Flat(agent->nextPosition(), {20, 0, 10}), 0.2f);
    engine.Step(kFrame);
    EXPECT_LT(Flat(body->transform().position(), {20, 0, 10}), 0.3f);
    // So does moving the object.
    endBetweenSteps();
    body->transform().SetPosition({10, 0, 20});
    engine.Step(kFrame);
    EXPECT_LT(Flat(agent->nextPosition(), {10, 0, 20}), 0.3f);
    EXPECT_LT(StepUntil([&] { return Flat(body->transform().position(), {4, 0, 26}) < 0.2f; }), 1200);
}

// The crowd's step takes the time of the frames since the last one; a frame without time counts
// for nothing (no step, no carried move, and the cadence goes on as if it had not been).
TEST_F(AgentTest, TheCrowdStepTakesTheTimeOfItsFramesAndAFrameWithoutTimeCountsNothing) {
    ASSERT_TRUE(agent->SetDestination({28, 0, 2}));
    // Planned and up to speed; the first frame stepped, and so did the last.
    for (int frame = 0; frame < 59; ++frame) navigation.Step(kFrame);
    const std::uint64_t steps = navigation.steps();
    const float* point = navigation.crowd()->getAgent(0)->npos;
    const Vector3 before{point[0], point[1], point[2]};
    const Vector3 object = body->transform().position();
    navigation.Step(0);
    navigation.Step(0);
    EXPECT_EQ(navigation.steps(), steps);
    EXPECT_EQ(body->transform().position(), object);
    navigation.Step(0.05f);  // a long frame between steps: carried on
    EXPECT_EQ(navigation.steps(), steps);
    EXPECT_NEAR(Flat(body->transform().position(), object), agent->speed * 0.05f, 0.02f);
    navigation.Step(0);
    navigation.Step(0.01f);  // the step: both frames' time
    EXPECT_EQ(navigation.steps(), steps + 1);
    EXPECT_NEAR(Flat({point[0], point[1], point[2]}, before), agent->speed * 0.06f, 0.02f);
    EXPECT_EQ(body->transform().position().x, point[0]);
}

TEST(CrowdTest, AFullCrowdRefusesTheNextAgentWithAWarning) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(Field());
    EXPECT_EQ(navigation.crowdSlots(), Navigation::kFirstCrowdSlots);
    auto place = [&](int i) {
        GameObject* body = engine.scene().CreateObject("Deer");
        body->transform().SetPosition({0.5f + static_cast<float>(i % 29), 0, 0.5f + static_cast<float>(i / 29) * 1.5f});
        return body->AddComponent<NavMeshAgent>();
    };
    for (int i = 0; i < Navigation::kMaxAgents; ++i) ASSERT_TRUE(place(i)->isOnNavMesh()) << i;
    EXPECT_EQ(navigation.crowdSlots(), Navigation::kMaxAgents);
    LogRecorder log;
    EXPECT_FALSE(place(Navigation::kMaxAgents)->isOnNavMesh());
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
}

}  // namespace
}  // namespace grell
