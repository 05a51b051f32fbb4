// Navigation and animation on the hot paths, side by side with raw Detour on the same mesh:
// path queries on a stand-in for the largest map (one-off and repeated every frame between moving
// ends), the nearest polygon of a destination, 20 agents stepped per frame, 10 agents re-targeted
// every frame, and the animator step of 30 characters. The service steps its crowd once every
// Navigation::kCrowdStepFrames frames and carries the agents' objects on between; the raw crowd
// is stepped every frame, so a frame of each is what a 60 Hz game pays.
//
// Goals: a path query at most 1.3x raw dtNavMeshQuery::findPath; the nearest polygon of a point
// no slower than raw dtNavMeshQuery::findNearestPoly; 20 agents and 30 animators well
// inside a 60 Hz frame.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/animation/animation_service.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"

namespace grell {
namespace {

// Map coordinates run from 0 to kMapSize on both x and z. The ground grid, the boxes and the
// random points are all scaled from this value, so changing it moves them together.
constexpr float kMapSize = 480.0f;  // the extra-large maps are about this wide

// Ground height as a pure function of position. It shapes the mesh and also sets the height of
// query points, so a point made with it lies close to the walkable surface. The two waves add up
// to at most 3.5 m above or below zero. The boxes are not part of it.
float Hills(float x, float z) {
    return 2.0f * std::sin(x * 0.03f) * std::cos(z * 0.025f) + 1.5f * std::sin(x * 0.011f + z * 0.017f);
}

// Small repeatable generator: the same seed gives the same sequence, which lets a service
// benchmark and its raw counterpart draw the same points. The state wraps modulo 2^32 by unsigned
// arithmetic.
struct Lcg {
    std::uint32_t state = 12345;
    float Next() {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, because the low bits of such a generator repeat in short
        // cycles. A float holds 24 bits exactly, so the result lies in [0, 1) and is never rounded
        // up to 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// Rolling ground with 400 rocks and houses on it; the match scenes hold no geometry yet, so the
// largest map is stood in for by one of its size.
NavMeshInput LargestMapStandIn() {
    NavMeshInput input;
    // 160 cells over 480 m makes cells of 3 m, with 161 x 161 vertices and 51200 ground triangles.
    const int n = 160;
    const float cell = kMapSize / static_cast<float>(n);
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            const float wx = static_cast<float>(x) * cell, wz = static_cast<float>(z) * cell;
            input.vertices.push_back({wx, Hills(wx, wz), wz});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Vertices lie row by row along x, n + 1 to a row, so adding n + 1 moves one step in
            // z. For x = 2, z = 1: a = 163, b = 324, c = 325, d = 164.
            const int a = z * (n + 1) + x, b = a + (n + 1), c = b + 1, d = a + 1;
            // The winding makes both triangles face up: for the first, (0,0,1) x (1,0,1) =
            // (0,1,0). Swapping two indices would turn the ground upside down.
            input.indices.insert(input.indices.end(), {a, b, c, a, c, d});
        }
    Lcg rng;
    for (int i = 0; i < 400; ++i) {
        // x and z are the low corner of the box, from 10 up to 470. With sides of 3 to 12 m, a box
        // can reach at most 2 m past the far edge of the map.
        const float x = 10 + rng.Next() * (kMapSize - 20), z = 10 + rng.Next() * (kMapSize - 20);
        const float w = 3 + rng.Next() * 9, d = 3 + rng.Next() * 9;
        const float y = Hills(x, z);
        // The height is sampled at the low corner only: the box runs from 1 m below the ground
        // there to 4 m above it, so that it starts in the ground and does not float over it.
        input.AddBox({x, y - 1, z}, {x + w, y + 4, z + d});
    }
    return input;
}

// Builds the mesh on the first call and keeps it for the whole process, so the benchmarks share
// one mesh and its polygon references hold between them. Each benchmark calls it in its setup,
// which keeps the build out of the timed loop.
const NavMesh& Map() {
    static NavMeshPtr mesh = [] {
        auto built = NavMesh::Build(LargestMapStandIn());
        if (!built) Log::Error(built.error());
        return built ? built.value() : nullptr;
    }();
    return *mesh;
}

// The points are already snapped onto the polygons named by the references, so they can go
// straight to findPath. The references belong to the mesh of Map().
struct Pair {
    Vector3 from, to;
    dtPolyRef fromRef, toRef;
};

// Long complete paths across the map (start and end at least half the map apart).
const std::vector<Pair>& Pairs(dtNavMeshQuery& query, const dtQueryFilter& filter) {
    // Filled by the first caller's query and filter; later calls ignore their arguments and get
    // the same list. This works because the callers use RawQuery, which gives each the same mesh
    // and the same filter settings.
    static std::vector<Pair> pairs = [&] {
        std::vector<Pair> out;
        Lcg rng{777};
        // Half sizes, as Detour takes them: the search box reaches 2 m to each side and 4 m up and
        // down.
        const float extents[3] = {2, 4, 2};
        std::vector<dtPolyRef> polys(4096);
        while (out.size() < 64) {
            // Braced initialisers are evaluated left to right, so the draws come in a fixed order:
            // a.x, a.z, b.x, b.z. Rejected candidates use up draws too, so another rejection rule
            // gives other pairs from there on.
            Vector3 a{rng.Next() * kMapSize, 0, rng.Next() * kMapSize},
                b{rng.Next() * kMapSize, 0, rng.Next() * kMapSize};
            // Both heights are still 0 here, so this is the flat distance, and pairs nearer than
            // 240 m are dropped before the costlier queries.
            if (Vec3::Distance(a, b) < kMapSize * 0.5f) continue;
            a.y = Hills(a.x, a.z), b.y = Hills(b.x, b.z);
            Pair p{};
            float na[3], nb[3];
            // findNearestPoly reports success even when the box holds no polygon and then leaves
            // the reference 0, so the status and the reference both need a check. Passing &a.x
            // relies on x, y and z lying next to each other in Vector3.
            if (dtStatusFailed(query.findNearestPoly(&a.x, extents, &filter, &p.fromRef, na)) || !p.fromRef) continue;
            if (dtStatusFailed(query.findNearestPoly(&b.x, extents, &filter, &p.toRef, nb)) || !p.toRef) continue;
            p.from = {na[0], na[1], na[2]}, p.to = {nb[0], nb[1], nb[2]};
            int count = 0;
            dtStatus s = query.findPath(p.fromRef, p.toRef, na, nb, &filter, polys.data(), &count, 4096);
            // A partial result still counts as success in Detour: the path then ends at the
            // polygon nearest the goal that the search reached. Such pairs are dropped so that the
            // timed queries reach their goal.
            if (dtStatusFailed(s) || dtStatusDetail(s, DT_PARTIAL_RESULT)) continue;
            out.push_back(p);
        }
        return out;
    }();
    return pairs;
}

// Owns a Detour query on the shared mesh, with a filter that accepts any polygon flag and uses the
// area costs of NavAreas. The destructor frees the query, so an instance must not be copied.
struct RawQuery {
    RawQuery() {
        query = dtAllocNavMeshQuery();
        // The second argument is the size of the search node pool. A search that runs out of nodes
        // returns a partial path, so the pool has to be ample for ways across the whole map.
        query->init(&Map().detour(), 16384);
        filter.setIncludeFlags(0xffff);
        for (std::size_t i = 0; i < NavAreas::kCosts.size(); ++i)
            filter.setAreaCost(static_cast<int>(i), NavAreas::kCosts[i]);
    }
    ~RawQuery() { dtFreeNavMeshQuery(query); }
    dtNavMeshQuery* query;
    dtQueryFilter filter;
};

// Times the polygon search alone: the end polygons come ready from Pairs() and no corners are
// computed.
void BM_PathQueryRawFindPath(benchmark::State& state) {
    RawQuery raw;
    const auto& pairs = Pairs(*raw.query, raw.filter);
    // Allocated once outside the loop, so that no allocation is timed. Its size must match the
    // 4096 passed as the limit to findPath.
    std::vector<dtPolyRef> polys(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        // Cycles through the 64 pairs, so the reported time is an average over long paths of
        // different shape.
        const Pair& p = pairs[i++ % pairs.size()];
        int count = 0;
        benchmark::DoNotOptimize(
            raw.query->findPath(p.fromRef, p.toRef, &p.from.x, &p.to.x, &raw.filter, polys.data(), &count, 4096));
        benchmark::DoNotOptimize(count);
    }
    state.counters["polygons"] = Map().polygonCount();
    state.counters["tiles"] = Map().tileCount();
}
BENCHMARK(BM_PathQueryRawFindPath)->Unit(benchmark::kMicrosecond);

// Raw Detour with the corners too (what a path object holds).
void BM_PathQueryRawWithCorners(benchmark::State& state) {
    RawQuery raw;
    const auto& pairs = Pairs(*raw.query, raw.filter);
    std::vector<dtPolyRef> polys(4096);
    // Three floats for each of the 1024 corners that findStraightPath may write.
    std::vector<float> straight(1024 * 3);
    std::size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i++ % pairs.size()];
        int count = 0, sc = 0;
        raw.query->findPath(p.fromRef, p.toRef, &p.from.x, &p.to.x, &raw.filter, polys.data(), &count, 4096);
        // The two null arguments are the optional corner flags and corner polygons, which are not
        // wanted here.
        raw.query->findStraightPath(&p.from.x, &p.to.x, polys.data(), count, straight.data(), nullptr, nullptr, &sc,
                                    1024);
        benchmark::DoNotOptimize(sc);
    }
}
BENCHMARK(BM_PathQueryRawWithCorners)->Unit(benchmark::kMicrosecond);

// Ours: nearest polygons of both ends, the path, its corners and its status.
void BM_PathQueryCalculatePath(benchmark::State& state) {
    RawQuery raw;
    const auto& pairs = Pairs(*raw.query, raw.filter);
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    // The mesh belongs to the static in Map(), so the shared pointer gets a deleter that does
    // nothing; an ordinary one would free the mesh under the benchmarks that follow. The
    // const_cast is there because SetNavMesh takes a pointer to a mutable mesh.
    navigation.SetNavMesh(std::shared_ptr<NavMesh>(const_cast<NavMesh*>(&Map()), [](NavMesh*) {}));
    NavMeshPath path;
    std::size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(navigation.CalculatePath(p.from, p.to, NavAreas::kAllAreas, path));
    }
    // The corner count of the last path computed, not an average over the run.
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_PathQueryCalculatePath)->Unit(benchmark::kMicrosecond);

// The nearest polygon of points at a character's feet and a metre above them, as destinations
// are given: raw dtNavMeshQuery::findNearestPoly over the same box, and ours.
const std::vector<Vector3>& DestinationPoints() {
    static std::vector<Vector3> points = [] {
        std::vector<Vector3> out;
        Lcg rng{4242};
        for (int i = 0; i < 512; ++i) {
            const float x = rng.Next() * kMapSize, z = rng.Next() * kMapSize;
            // Even entries lie at ground height and odd ones 1 m above it. Points are not checked
            // against the boxes, so some may fall inside one. BM_NearestPolygonHinted relies on
            // this alternation.
            out.push_back({x, Hills(x, z) + (i % 2 == 0 ? 0.0f : 1.0f), z});
        }
        return out;
    }();
    return points;
}

void BM_NearestPolygonRaw(benchmark::State& state) {
    RawQuery raw;
    const auto& points = DestinationPoints();
    // Taken from the service's own constants, so a change to its search box carries over to the
    // raw side.
    const float extents[3] = {Navigation::kQueryExtents.x, Navigation::kQueryExtents.y, Navigation::kQueryExtents.z};
    std::size_t i = 0;
    for (auto _ : state) {
        dtPolyRef ref = 0;
        float nearest[3];
        raw.query->findNearestPoly(&points[i++ % points.size()].x, extents, &raw.filter, &ref, nearest);
        benchmark::DoNotOptimize(ref);
    }
}
BENCHMARK(BM_NearestPolygonRaw);

void BM_NearestPolygon(benchmark::State& state) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(std::shared_ptr<NavMesh>(const_cast<NavMesh*>(&Map()), [](NavMesh*) {}));
    const auto& points = DestinationPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        Vector3 nearest;
        benchmark::DoNotOptimize(navigation.NearestPolygon(points[i++ % points.size()], NavAreas::kAllAreas, &nearest));
    }
}
BENCHMARK(BM_NearestPolygon);

// A target moving 10 cm between asks, the last answer given as the hint (an agent's destination):
// 64 tracks of 64 asks on the ground.
void BM_NearestPolygonHinted(benchmark::State& state) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(std::shared_ptr<NavMesh>(const_cast<NavMesh*>(&Map()), [](NavMesh*) {}));
    std::vector<Vector3> track;
    const auto& points = DestinationPoints();
    // Steps by two to pick the even points, those at ground height: 64 starts. Each track then
    // runs 6.3 m along x, with the height taken anew at each step.
    for (std::size_t t = 0; t < 128; t += 2)
        for (int k = 0; k < 64; ++k) {
            const float x = points[t].x + 0.1f * static_cast<float>(k), z = points[t].z;
            track.push_back({x, Hills(x, z), z});
        }
    std::size_t i = 0;
    // 0 is Detour's null polygon reference, so the first ask goes in without a hint.
    std::uint32_t hint = 0;
    for (auto _ : state) {
        Vector3 nearest;
        // The answer becomes the next hint. After each 64 asks the track changes and the hint
        // comes from a distant place, so the run also includes hints that do not fit.
        hint = navigation.NearestPolygon(track[i++ % track.size()], NavAreas::kAllAreas, &nearest, hint);
        benchmark::DoNotOptimize(hint);
    }
    // Share of the asks that the service counts as answered from the hint. The lower bound of 1
    // keeps the division defined if the loop made no ask.
    state.counters["hinted"] =
        static_cast<double>(navigation.hintedAnswers()) / static_cast<double>(std::max<std::size_t>(i, 1));
}
BENCHMARK(BM_NearestPolygonHinted);

// A follower asking for the way to a target every frame, as a bodyguard does: both ends move a
// few centimetres between queries. 16 walks of 120 frames along long ways across the map.
struct Walk {
    // The follower's position comes first, the target's second, in frame order within a walk.
    std::vector<std::pair<Vector3, Vector3>> queries;
};

// True only if both ends have a polygon near them and the path found ends on the target's polygon
// without being partial.
bool Complete(dtNavMeshQuery& query, const dtQueryFilter& filter, const Vector3& from, const Vector3& to) {
    const float extents[3] = {2, 4, 2};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    query.findNearestPoly(&from.x, extents, &filter, &startRef, start);
    query.findNearestPoly(&to.x, extents, &filter, &endRef, end);
    if (!startRef || !endRef) return false;
    std::vector<dtPolyRef> polys(4096);
    int count = 0;
    const dtStatus s = query.findPath(startRef, endRef, start, end, &filter, polys.data(), &count, 4096);
    // The order matters: count > 0 has to be tested before polys[count - 1] is read.
    return dtStatusSucceed(s) && !dtStatusDetail(s, DT_PARTIAL_RESULT) && count > 0 && polys[count - 1] == endRef;
}

// The point `distance` along the corners.
Vector3 Along(const std::vector<Vector3>& corners, float distance) {
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const float leg = Vec3::Distance(corners[i - 1], corners[i]);
        // The test for leg > 0 skips repeated corners, where distance / leg would be 0 / 0.
        if (distance <= leg && leg > 0) return corners[i - 1] + (corners[i] - corners[i - 1]) * (distance / leg);
        distance -= leg;
    }
    return corners.back();
}

const Walk& FollowerWalk(dtNavMeshQuery& query, const dtQueryFilter& filter) {
    // As with Pairs(), the first caller's query and filter build the list and later calls return
    // it unchanged.
    static Walk walk = [&] {
        Walk out;
        const auto& pairs = Pairs(query, filter);
        std::vector<dtPolyRef> polys(4096);
        std::vector<float> straight(1024 * 3);
        for (std::size_t i = 0; i < 16; ++i) {
            // Both walk the way between a pair of far points: the target 60 m ahead, the follower
            // after it a little faster.
            const Pair& p = pairs[i];
            int count = 0, sc = 0;
            query.findPath(p.fromRef, p.toRef, &p.from.x, &p.to.x, &filter, polys.data(), &count, 4096);
            query.findStraightPath(&p.from.x, &p.to.x, polys.data(), count, straight.data(), nullptr, nullptr, &sc,
                                   1024);
            std::vector<Vector3> way;
            for (int c = 0; c < sc; ++c) way.push_back({straight[c * 3], straight[c * 3 + 1], straight[c * 3 + 2]});
            for (int frame = 0; frame < 120; ++frame) {
                // 0.1 m a frame is 6 m/s at 60 Hz, and the target's 0.08 m is 4.8 m/s. Over 120
                // frames the gap along the way shrinks from 60 m to about 57.6 m, so consecutive
                // queries differ very little.
                const Vector3 follower = Along(way, static_cast<float>(frame) * 0.1f);
                const Vector3 target = Along(way, 60.0f + static_cast<float>(frame) * 0.08f);
                // Points between corners lie on a straight line and can be off the rolling ground.
                // Frames without a complete path are left out, so the list may hold fewer than 16
                // x 120 = 1920 queries.
                if (Complete(query, filter, follower, target)) out.queries.emplace_back(follower, target);
            }
        }
        return out;
    }();
    return walk;
}

void BM_RepeatedPathQueryRaw(benchmark::State& state) {
    RawQuery raw;
    const Walk& walk = FollowerWalk(*raw.query, raw.filter);
    const float extents[3] = {2, 4, 2};
    std::vector<dtPolyRef> polys(4096);
    std::vector<float> straight(1024 * 3);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [from, to] = walk.queries[i++ % walk.queries.size()];
        dtPolyRef startRef = 0, endRef = 0;
        float start[3], end[3];
        // The nearest polygons are looked up inside the loop, unlike in BM_PathQueryRawFindPath,
        // because CalculatePath is given bare points and the two should cover the same work.
        raw.query->findNearestPoly(&from.x, extents, &raw.filter, &startRef, start);
        raw.query->findNearestPoly(&to.x, extents, &raw.filter, &endRef, end);
        int count = 0, sc = 0;
        raw.query->findPath(startRef, endRef, start, end, &raw.filter, polys.data(), &count, 4096);
        raw.query->findStraightPath(start, end, polys.data(), count, straight.data(), nullptr, nullptr, &sc, 1024);
        benchmark::DoNotOptimize(sc);
    }
}
BENCHMARK(BM_RepeatedPathQueryRaw)->Unit(benchmark::kMicrosecond);

void BM_RepeatedPathQueryCalculatePath(benchmark::State& state) {
    RawQuery raw;
    const Walk& walk = FollowerWalk(*raw.query, raw.filter);
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(std::shared_ptr<NavMesh>(const_cast<NavMesh*>(&Map()), [](NavMesh*) {}));
    NavMeshPath path;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [from, to] = walk.queries[i++ % walk.queries.size()];
        benchmark::DoNotOptimize(navigation.CalculatePath(from, to, NavAreas::kAllAreas, path));
    }
    state.counters["queries"] = static_cast<double>(walk.queries.size());
    // The service's search count divided by the queries asked. A value below 1 means that some
    // queries did not add a search.
    state.counters["searched"] =
        static_cast<double>(navigation.pathSearches()) / static_cast<double>(std::max<std::size_t>(i, 1));
}
BENCHMARK(BM_RepeatedPathQueryCalculatePath)->Unit(benchmark::kMicrosecond);

// Keeps 5 m away from the map edges. The point can still fall on or in a box, so callers check for
// a polygon.
Vector3 RandomPoint(Lcg& rng) {
    const float x = 5 + rng.Next() * (kMapSize - 10), z = 5 + rng.Next() * (kMapSize - 10);
    return {x, Hills(x, z), z};
}

// 20 agents stepped per frame, each sent to a new far point every 5 s.
void BM_Agents20(benchmark::State& state) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(std::shared_ptr<NavMesh>(const_cast<NavMesh*>(&Map()), [](NavMesh*) {}));
    Lcg rng{99};
    std::vector<NavMeshAgent*> agents;
    while (agents.size() < 20) {
        GameObject* body = engine.scene().CreateObject("Bot");
        // The position is set before the agent is added, so that isOnNavMesh() below speaks of
        // this point and not of where the object was created.
        body->transform().SetPosition(RandomPoint(rng));
        auto* agent = body->AddComponent<NavMeshAgent>();
        agent->speed = 8;
        if (!agent->isOnNavMesh()) {
            // A body that landed off the mesh is removed and a new point drawn, so the loop ends
            // with exactly 20 agents that are on it.
            Destroy(body);
            continue;
        }
        agent->SetDestination(RandomPoint(rng));
        agents.push_back(agent);
    }
    int frame = 0;
    for (auto _ : state) {
        // 300 frames at 60 Hz are 5 s. The increment comes first, so the first change falls on
        // frame 300; until then the destinations from the setup hold. The new requests are part of
        // the measured time.
        if (++frame % 300 == 0)
            for (NavMeshAgent* agent : agents) agent->SetDestination(RandomPoint(rng));
        navigation.Step(1.0f / 60.0f);
    }
    // Counts one item per agent and frame, so the item rate can be compared between benchmarks
    // with different numbers of agents.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 20);
}
BENCHMARK(BM_Agents20)->Unit(benchmark::kMicrosecond);

void BM_Agents20RawCrowd(benchmark::State& state) {
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(Navigation::kMaxAgents, Navigation::kMaxAgentRadius, const_cast<dtNavMesh*>(&Map().detour()));
    // Filter 0 is the one the agents use, since their zeroed parameters leave queryFilterType at
    // 0.
    crowd->getEditableFilter(0)->setIncludeFlags(0xffff);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    const float extents[3] = {2, 4, 2};
    // The seed and the order of draws match BM_Agents20, so both runs get the same points as long
    // as they turn down the same ones.
    Lcg rng{99};
    auto target = [&](int index) {
        Vector3 p = RandomPoint(rng);
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&p.x, extents, crowd->getFilter(0), &ref, nearest);
        // A point without a polygon is dropped and the agent keeps its earlier target.
        if (ref) crowd->requestMoveTarget(index, ref, nearest);
    };
    std::vector<int> agents;
    while (agents.size() < 20) {
        Vector3 p = RandomPoint(rng);
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&p.x, extents, crowd->getFilter(0), &ref, nearest);
        if (!ref) continue;
        // The zeroed start matters: fields not set below, such as separationWeight, stay 0.
        dtCrowdAgentParams params{};
        params.radius = 0.5f, params.height = 2, params.maxAcceleration = 8, params.maxSpeed = 8;
        // With a radius of 0.5 these are 12 and 30 times the radius.
        params.collisionQueryRange = 6, params.pathOptimizationRange = 15;
        params.updateFlags =
            DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
        params.obstacleAvoidanceType = 3;
        const int index = crowd->addAgent(nearest, &params);
        agents.push_back(index);
        target(index);
    }
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 300 == 0)
            for (int index : agents) target(index);
        crowd->update(1.0f / 60.0f, nullptr);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 20);
    // The crowd is a plain Detour allocation, so it has to be released by hand once the loop is
    // done.
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_Agents20RawCrowd)->Unit(benchmark::kMicrosecond);

// 10 pairs: in each, one agent stands halted (as a shooting bot does) while the other walks back
// and forth past it, so each has someone in range to avoid. Ours, then the raw crowd with every
// agent avoiding.
constexpr int kPairs = 10;

// Lays the pairs out in two rows of five, 90 m apart in x and 200 m in z, too far for one pair to
// disturb another. Pair 7 stands at x = 40 + 2 * 90 = 220, z = 60 + 200 = 260; the integer
// division picks the row.
Vector3 PairHome(int pair) {
    const float x = 40 + static_cast<float>(pair % 5) * 90, z = 60 + static_cast<float>(pair / 5) * 200;
    return {x, Hills(x, z), z};
}

// The ends lie 8 m to either side of the stander and 1.5 m off its line, so the walker passes
// close by. They swap every 240 frames: side 0 gives -8 at frame 0 and +8 at frame 240, and side 1
// the opposite. The 16 m take about 2.7 s at speed 6, within the 4 s between swaps.
Vector3 PairEnd(int pair, int frame, int side) {
    const Vector3 home = PairHome(pair);
    const float x = home.x + ((frame / 240 + side) % 2 == 0 ? -8.0f : 8.0f), z = home.z + 1.5f;
    return {x, Hills(x, z), z};
}

void BM_Agents20HalfHalted(benchmark::State& state) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(std::shared_ptr<NavMesh>(const_cast<NavMesh*>(&Map()), [](NavMesh*) {}));
    std::vector<NavMeshAgent*> walkers;
    for (int pair = 0; pair < kPairs; ++pair) {
        GameObject* stander = engine.scene().CreateObject("Bot");
        stander->transform().SetPosition(PairHome(pair));
        auto* halted = stander->AddComponent<NavMeshAgent>();
        halted->SetDestination(PairEnd(pair, 0, 0));
        // Called after SetDestination(), so the agent is halted while it has somewhere to go,
        // rather than merely idle.
        halted->Stop();
        GameObject* body = engine.scene().CreateObject("Bot");
        // Side 1 is the end opposite to the walker's first target, so the first walk already leads
        // past the stander.
        body->transform().SetPosition(PairEnd(pair, 0, 1));
        auto* walker = body->AddComponent<NavMeshAgent>();
        walker->speed = 6;
        walkers.push_back(walker);
    }
    int frame = 0;
    for (auto _ : state) {
        // The increment comes after the test, so the first frame gives the walkers their first
        // target; the setup gave them none. PairEnd() then sees 1, 241 and so on, which divide to
        // 0, 1 and so on and flip the end each time.
        if (frame++ % 240 == 0)
            for (int pair = 0; pair < kPairs; ++pair)
                walkers[static_cast<std::size_t>(pair)]->SetDestination(PairEnd(pair, frame, 0));
        navigation.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kPairs);
}
BENCHMARK(BM_Agents20HalfHalted)->Unit(benchmark::kMicrosecond);

void BM_Agents20HalfHaltedRawCrowd(benchmark::State& state) {
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(Navigation::kMaxAgents, Navigation::kMaxAgentRadius, const_cast<dtNavMesh*>(&Map().detour()));
    crowd->getEditableFilter(0)->setIncludeFlags(0xffff);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    const float extents[3] = {2, 4, 2};
    // Snaps the point to the mesh and returns the crowd's index for the new agent, which later
    // requests need. The parameters are those of BM_Agents20RawCrowd but for the lower top speed,
    // which matches the walkers of the service run.
    auto add = [&](const Vector3& at) {
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&at.x, extents, crowd->getFilter(0), &ref, nearest);
        dtCrowdAgentParams params{};
        params.radius = 0.5f, params.height = 2, params.maxAcceleration = 8, params.maxSpeed = 6;
        params.collisionQueryRange = 6, params.pathOptimizationRange = 15;
        params.updateFlags =
            DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
        params.obstacleAvoidanceType = 3;
        return crowd->addAgent(nearest, &params);
    };
    std::vector<int> walkers;
    const float zero[3] = {0, 0, 0};
    for (int pair = 0; pair < kPairs; ++pair) {
        // A request for zero velocity keeps the stander in the crowd, where it still takes part in
        // avoidance, without a target to walk to.
        crowd->requestMoveVelocity(add(PairHome(pair)), zero);
        walkers.push_back(add(PairEnd(pair, 0, 1)));
    }
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 240 == 0)
            for (int pair = 0; pair < kPairs; ++pair) {
                const Vector3 p = PairEnd(pair, frame, 0);
                dtPolyRef ref = 0;
                float nearest[3];
                query->findNearestPoly(&p.x, extents, crowd->getFilter(0), &ref, nearest);
                if (ref) crowd->requestMoveTarget(walkers[static_cast<std::size_t>(pair)], ref, nearest);
            }
        crowd->update(1.0f / 60.0f, nullptr);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kPairs);
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_Agents20HalfHaltedRawCrowd)->Unit(benchmark::kMicrosecond);

// 10 agents each after its own moving target, given the target's new place every frame (chasing
// bots do this): ours, then the raw crowd asked for a new move target every frame.
Vector3 Chased(const Vector3& home, int frame, int index) {
    const float angle = static_cast<float>(frame) * 0.01f + static_cast<float>(index);
    const Vector3 p = home + Vector3(std::cos(angle), 0, std::sin(angle)) * 20.0f;
    return {p.x, Hills(p.x, p.z), p.z};
}

std::vector<Vector3> ChaseHomes() {
    Lcg rng{4242};
    std::vector<Vector3> homes;
    for (int i = 0; i < 10; ++i) {
        // The margin of 40 m keeps the 20 m circle of Chased() on the map.
        const float x = 40 + rng.Next() * (kMapSize - 80), z = 40 + rng.Next() * (kMapSize - 80);
        homes.push_back({x, Hills(x, z), z});
    }
    return homes;
}

void BM_Agents10RetargetedEveryFrame(benchmark::State& state) {
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(std::shared_ptr<NavMesh>(const_cast<NavMesh*>(&Map()), [](NavMesh*) {}));
    const std::vector<Vector3> homes = ChaseHomes();
    std::vector<NavMeshAgent*> agents;
    for (std::size_t i = 0; i < homes.size(); ++i) {
        GameObject* body = engine.scene().CreateObject("Bot");
        // Each agent starts at the centre of its target's circle and gets its first destination in
        // the first frame.
        body->transform().SetPosition(homes[i]);
        auto* agent = body->AddComponent<NavMeshAgent>();
        agent->speed = 6;
        agents.push_back(agent);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // The new destinations are set before the step, so that each step has this frame's targets
        // to work with.
        for (std::size_t i = 0; i < agents.size(); ++i)
            agents[i]->SetDestination(Chased(homes[i], frame, static_cast<int>(i)));
        navigation.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10);
}
BENCHMARK(BM_Agents10RetargetedEveryFrame)->Unit(benchmark::kMicrosecond);

void BM_Agents10RetargetedEveryFrameRawCrowd(benchmark::State& state) {
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(Navigation::kMaxAgents, Navigation::kMaxAgentRadius, const_cast<dtNavMesh*>(&Map().detour()));
    crowd->getEditableFilter(0)->setIncludeFlags(0xffff);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    const float extents[3] = {2, 4, 2};
    const std::vector<Vector3> homes = ChaseHomes();
    std::vector<int> agents;
    for (const Vector3& home : homes) {
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&home.x, extents, crowd->getFilter(0), &ref, nearest);
        dtCrowdAgentParams params{};
        params.radius = 0.5f, params.height = 2, params.maxAcceleration = 8, params.maxSpeed = 6;
        params.collisionQueryRange = 6, params.pathOptimizationRange = 15;
        params.updateFlags =
            DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
        params.obstacleAvoidanceType = 3;
        agents.push_back(crowd->addAgent(nearest, &params));
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const Vector3 p = Chased(homes[i], frame, static_cast<int>(i));
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(&p.x, extents, crowd->getFilter(0), &ref, nearest);
            // The lookup and the request both belong to the timed frame. Detour treats each
            // request as a new target and plans for it in the following update, even if the
            // polygon is the same as before.
            if (ref) crowd->requestMoveTarget(agents[i], ref, nearest);
        }
        crowd->update(1.0f / 60.0f, nullptr);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10);
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_Agents10RetargetedEveryFrameRawCrowd)->Unit(benchmark::kMicrosecond);

// 30 characters on the human animator, their movement parameters driven each frame as the
// controllers do (damped direction, speed, move), with the upper-body layer on for a third.
void BM_Animators30(benchmark::State& state) {
    // Unlike the navigation benchmarks, this one needs the content directory, because the
    // controller is loaded through the engine's resources.
    Engine engine(EngineOptions{GRELL_CONTENT_DIR});
    AnimationService& animation = AnimationService::Of(engine);
    std::vector<Animator*> animators;
    for (int i = 0; i < 30; ++i) {
        auto* animator = engine.scene().CreateObject("Avatar")->AddComponent<Animator>();
        animator->SetController(LoadAnimatorController(engine.resources(), "Animators/Humanoid"));
        // Layer 1 is on for i = 0, 3, 6 and so on, 10 of the 30. The same test selects who fires
        // below.
        animator->SetLayerWeight(1, i % 3 == 0 ? 1.0f : 0.0f);
        animators.push_back(animator);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < 30; ++i) {
            Animator* a = animators[static_cast<std::size_t>(i)];
            // Switches every 90 frames, 1.5 s at 60 Hz. Adding i puts neighbours in opposite
            // states, so 15 characters move while 15 stand, and at each switch all 30 change
            // direction and speed.
            const bool moving = (frame / 90 + i) % 2 == 0;
            a->SetFloat("Direction", moving ? 1.0f : -1.0f, 0.25f, 1.0f / 60.0f);
            a->SetFloat("Speed", moving ? 1.0f : 0.0f);
            a->SetBool("move", moving);
            // Fire turns on and off every 30 frames, and only for characters whose layer 1 has
            // weight: at frame 15 it is on, at frame 45 off.
            a->SetBool("fire", i % 3 == 0 && (frame / 30) % 2 == 0);
        }
        animation.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 30);
    // The service's figure as it stands after the loop, not divided by frames, so it grows with
    // the number of iterations.
    state.counters["events"] = static_cast<double>(animation.deliveredEvents());
}
BENCHMARK(BM_Animators30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace grell
