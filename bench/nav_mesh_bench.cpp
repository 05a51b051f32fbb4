// The baked mesh of the largest map under the crowd's every-frame work: twenty agents for a minute
// of game time, half of them after a target circling a point of the map (its place given every
// frame, twice, as chasing bots do), half sent to a new far point every 8 s. What it costs depends on the mesh: the
// polygons a corridor crosses (corners, boundaries) and the detail triangles of a polygon (height
// and nearest-point queries). Printed beside it: polygons, detail triangles and the mean corridor
// of 400 paths between random points, in polygons.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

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

    for (auto _ : state) {
        Engine engine;
        Navigation& navigation = Navigation::Of(engine);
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
    }
    state.counters["polygons"] = mesh->polygonCount();
    state.counters["detail_tris"] = static_cast<double>(tris);
    state.counters["corridor"] = paths ? static_cast<double>(corridor) / static_cast<double>(paths) : 0;
    dtFreeNavMeshQuery(query);
}
BENCHMARK(BM_BakedMapTwentyAgents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace grell
