// The baked mesh of the largest map under the crowd's every-frame work: twenty agents for a minute
// of game time, half of them after a target circling a point of the map (its place given every
// frame, twice, as chasing bots do), half sent to a new far point every 8 s. What it costs depends on the mesh: the
// polygons a corridor crosses (corners, boundaries) and the detail triangles of a polygon (height
// and nearest-point queries). Printed beside it: polygons, detail triangles and the mean corridor
// of 400 paths between random points, in polygons, and the share of agent steps that coasted
// (run again with coasting off beside it). Below it, the nearest point of a polygon.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"

namespace grell {
namespace {

NavMeshPtr BakedLargestMap() {
    std::ifstream in(std::string(GRELL_CONTENT_DIR) + "/resources/NavMeshes/DinoWorldTwoRivers.bytes",
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto mesh = NavMesh::Load(bytes.str());
    return mesh ? mesh.value() : nullptr;
}

struct Lcg {
    std::uint32_t state = 12345;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

Lcg* detourRandom = nullptr;
float DetourRandom() {
    return detourRandom->Next();
}

// A point of the mesh drawn uniformly over the mesh's polygons (differs between meshes).
Vector3 RandomPoint(const dtNavMeshQuery& query, const dtQueryFilter& filter, Lcg& rng) {
    detourRandom = &rng;
    dtPolyRef ref = 0;
    float point[3] = {0, 0, 0};
    query.findRandomPoint(&filter, DetourRandom, &ref, point);
    return {point[0], point[1], point[2]};
}

// A point of the map drawn uniformly over its ground and put on the mesh below or above it (the
// same on every mesh of the map, up to the mesh's height there).
Vector3 MapPoint(const NavMesh& mesh, const dtNavMeshQuery& query, const dtQueryFilter& filter, Lcg& rng) {
    const Vector3 low = mesh.boundsMin(), high = mesh.boundsMax();
    for (;;) {
        const float x = low.x + rng.Next() * (high.x - low.x), z = low.z + rng.Next() * (high.z - low.z);
        const float center[3] = {x, (low.y + high.y) / 2, z};
        const float extents[3] = {0.5f, (high.y - low.y) / 2 + 1, 0.5f};
        dtPolyRef ref = 0;
        float point[3];
        if (dtStatusSucceed(query.findNearestPoly(center, extents, &filter, &ref, point)) && ref)
            return {point[0], point[1], point[2]};
    }
}

void BM_BakedMapTwentyAgents(benchmark::State& state) {
    NavMeshPtr mesh = BakedLargestMap();
    if (!mesh) {
        state.SkipWithError("the largest map's baked mesh did not load");
        return;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(&mesh->detour(), 4096);
    dtQueryFilter filter;

    long long tris = 0;
    const dtNavMesh& detour = mesh->detour();
    for (int i = 0; i < detour.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = detour.getTile(i); tile && tile->header) tris += tile->header->detailTriCount;
    Lcg pathRng{777};
    long long corridor = 0, paths = 0;
    std::vector<dtPolyRef> polys(4096);
    for (int i = 0; i < 400; ++i) {
        const Vector3 a = RandomPoint(*query, filter, pathRng), b = RandomPoint(*query, filter, pathRng);
        const float extents[3] = {0.1f, 1, 0.1f};
        dtPolyRef from = 0, to = 0;
        query->findNearestPoly(&a.x, extents, &filter, &from, nullptr);
        query->findNearestPoly(&b.x, extents, &filter, &to, nullptr);
        int count = 0;
        if (!from || !to || dtStatusFailed(query->findPath(from, to, &a.x, &b.x, &filter, polys.data(), &count, 4096)))
            continue;
        corridor += count, ++paths;
    }

    double coasted = 0, agentSteps = 0;
    for (auto _ : state) {
        Engine engine;
        Navigation& navigation = Navigation::Of(engine);
        navigation.SetLetAgentsCoast(state.range(0) != 0);
        navigation.SetNavMesh(mesh);
        Lcg rng{4242};
        std::vector<NavMeshAgent*> agents;
        std::vector<Vector3> homes;
        while (agents.size() < 20) {
            GameObject* body = engine.scene().CreateObject("Bot");
            homes.push_back(MapPoint(*mesh, *query, filter, rng));
            body->transform().SetPosition(homes.back());
            auto* agent = body->AddComponent<NavMeshAgent>();
            agent->speed = 6;
            agents.push_back(agent);
        }
        for (int frame = 0; frame < 3600; ++frame) {
            for (std::size_t i = 0; i < agents.size(); ++i) {
                if (i % 2 == 0) {
                    // A target circling its home 15 m out, as an enemy being chased.
                    const float angle = static_cast<float>(frame) * 0.01f + static_cast<float>(i);
                    const Vector3 target = homes[i] + Vector3(std::cos(angle), 0, std::sin(angle)) * 15.0f;
                    agents[i]->SetDestination(target);
                    agents[i]->SetDestination(target);
                } else if (frame % 480 == static_cast<int>(i) * 10) {
                    agents[i]->SetDestination(MapPoint(*mesh, *query, filter, rng));
                }
            }
            navigation.Step(1.0f / 60.0f);
        }
        coasted = static_cast<double>(navigation.coastedSteps());
        agentSteps = static_cast<double>(navigation.steps() * agents.size());
    }
    state.counters["coasted_share"] = agentSteps > 0 ? coasted / agentSteps : 0;
    state.counters["polygons"] = mesh->polygonCount();
    state.counters["detail_tris"] = static_cast<double>(tris);
    state.counters["corridor"] = paths ? static_cast<double>(corridor) / static_cast<double>(paths) : 0;
    dtFreeNavMeshQuery(query);
}
// Argument 1: agents alone on open ground coast (as in a match); 0: every agent is stepped.
BENCHMARK(BM_BakedMapTwentyAgents)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// The point of a polygon nearest to a position, as the nearest-polygon query measures the
// polygons near a destination: points over, beside and around the largest map's polygons (half
// of them over one), each measured on its own polygon. Raw: Detour's closestPointOnPoly; ours:
// the same answer from the triangles' bounds and the outline's detail edges.
struct PolygonProbe {
    dtPolyRef ref;
    const dtMeshTile* tile;
    const dtPoly* poly;
    Vector3 at;
};

std::vector<PolygonProbe> PolygonProbes(const NavMesh& mesh) {
    std::vector<PolygonProbe> probes;
    Lcg rng{99};
    const dtNavMesh& detour = mesh.detour();
    for (int t = 0; t < detour.getMaxTiles(); ++t) {
        const dtMeshTile* tile = detour.getTile(t);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, y = 0;
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* q = &tile->verts[poly.verts[v] * 3];
                minX = std::min(minX, q[0]), maxX = std::max(maxX, q[0]);
                minZ = std::min(minZ, q[2]), maxZ = std::max(maxZ, q[2]), y = q[1];
            }
            for (int i = 0; i < 4; ++i)
                probes.push_back({detour.getPolyRefBase(tile) | static_cast<dtPolyRef>(p),
                                  tile,
                                  &poly,
                                  {minX - 2 + rng.Next() * (maxX - minX + 4), y + rng.Next() - 0.5f,
                                   minZ - 2 + rng.Next() * (maxZ - minZ + 4)}});
        }
    }
    return probes;
}

void BM_ClosestPointOnPolygonRaw(benchmark::State& state) {
    NavMeshPtr mesh = BakedLargestMap();
    if (!mesh) {
        state.SkipWithError("the largest map's baked mesh did not load");
        return;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(&mesh->detour(), 64);
    const std::vector<PolygonProbe> probes = PolygonProbes(*mesh);
    std::size_t i = 0;
    for (auto _ : state) {
        const PolygonProbe& probe = probes[i++ % probes.size()];
        float closest[3];
        bool over = false;
        query->closestPointOnPoly(probe.ref, &probe.at.x, closest, &over);
        benchmark::DoNotOptimize(closest[1]);
    }
    dtFreeNavMeshQuery(query);
}
BENCHMARK(BM_ClosestPointOnPolygonRaw);

void BM_ClosestPointOnPolygon(benchmark::State& state) {
    NavMeshPtr mesh = BakedLargestMap();
    if (!mesh) {
        state.SkipWithError("the largest map's baked mesh did not load");
        return;
    }
    Engine engine;
    Navigation& navigation = Navigation::Of(engine);
    navigation.SetNavMesh(mesh);
    const std::vector<PolygonProbe> probes = PolygonProbes(*mesh);
    std::size_t i = 0, over = 0;
    for (auto _ : state) {
        const PolygonProbe& probe = probes[i++ % probes.size()];
        float closest[3];
        bool isOver = false;
        navigation.ClosestPointOnPolygon(probe.ref, *probe.tile, *probe.poly, &probe.at.x, closest, isOver);
        over += isOver ? 1 : 0;
        benchmark::DoNotOptimize(closest[1]);
    }
    state.counters["over"] = static_cast<double>(over) / static_cast<double>(std::max<std::size_t>(i, 1));
}
BENCHMARK(BM_ClosestPointOnPolygon);

}  // namespace
}  // namespace grell
