/*
 * Turns triangles and box volumes into a tiled Detour mesh, writes such a mesh to bytes and reads
 * it back. NavMeshInput collects the geometry; NavMesh::Build checks it, sorts the triangles into
 * square tiles and takes each tile that has some through the Recast steps, from voxels to
 * polygons, before Detour gets the result. Save and Load avoid that work by copying the finished
 * tile data, which Load checks before Detour takes it. Area numbers are shifted by one while
 * Recast holds them and shifted back before a tile is made.
 */
#include "platform/navigation/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/log.h"

namespace grell {
namespace {

// Recast area ids are our area index + 1 (0 is "no surface", 63 "walkable, not yet named").
unsigned char RecastArea(int area) {
    return area == NavAreas::kNotWalkable ? RC_NULL_AREA : static_cast<unsigned char>(area + 1);
}

// Frees a Recast object at the end of its scope, so that Build's early returns and continues
// release what a tile had allocated. Copying is deleted because two owners would free the same
// pointer twice.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* pointer) : p(pointer) {}
    ~Owned() { Free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// The smallest power of two not below v: 12 gives 16, 16 stays 16, and anything up to 1 gives 1.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The logarithm rounded down, which is exact for the powers of two Build passes in: 16 gives 4, 1
// gives 0.
int Log2(int v) {
    int r = 0;
    while ((1 << (r + 1)) <= v) ++r;
    return r;
}

// The stored form: a header, the mesh parameters, the settings, then every tile's data.
constexpr char kMagic[4] = {'G', 'N', 'A', 'V'};
// Load refuses any other number, so this is what tells stored forms with different layouts apart.
constexpr std::uint32_t kVersion = 1;

// Save and Load copy this struct as raw memory, so its layout is the file format. Adding or
// reordering a field here or in NavMeshBuildSettings changes where the tiles begin in the stored
// bytes.
struct SavedHeader {
    char magic[4];
    std::uint32_t version;
    std::uint32_t tileCount;
    dtNavMeshParams params;
    NavMeshBuildSettings settings;
    float boundsMin[3];
    float boundsMax[3];
};

// The size of a tile's data as Detour lays it out from the counts in its header; -1 when a count
// is negative. A stored tile must be exactly that long.
long long TileSize(const dtMeshHeader& h) {
    // The cap of 2^24 on a count also gives -1, and the sums are done in 64 bits, so a huge count
    // cannot wrap round to a plausible size.
    const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return -1;
    // Each section is padded to a multiple of 4 bytes: 13 becomes 16, 16 stays. The factor 12
    // below is three floats per vertex, and 4 is the four bytes of a detail triangle.
    auto align = [](long long n) { return (n + 3) & ~3LL; };
    return align(sizeof(dtMeshHeader)) + align(12LL * h.vertCount) +
           align(static_cast<long long>(sizeof(dtPoly)) * h.polyCount) +
           align(static_cast<long long>(sizeof(dtLink)) * h.maxLinkCount) +
           align(static_cast<long long>(sizeof(dtPolyDetail)) * h.detailMeshCount) + align(12LL * h.detailVertCount) +
           align(4LL * h.detailTriCount) + align(static_cast<long long>(sizeof(dtBVNode)) * h.bvNodeCount) +
           align(static_cast<long long>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
}

// Build divides by the cell sizes and the tile size, so zero must not get through. The finite
// checks also turn away NaN. A slope limit below 90 degrees keeps vertical faces from counting as
// ground.
bool Valid(const NavMeshBuildSettings& s) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    return positive(s.agentRadius) && positive(s.agentHeight) && std::isfinite(s.agentMaxClimb) &&
           s.agentMaxClimb >= 0 && std::isfinite(s.agentMaxSlope) && s.agentMaxSlope >= 0 && s.agentMaxSlope < 90 &&
           positive(s.cellSize) && positive(s.cellHeight) && s.tileSize >= 8 && s.tileSize <= 1024;
}

}  // namespace

void NavMeshInput::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, int area) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    // Recast takes triangles wound clockwise seen from above (y up).
    indices.insert(indices.end(), {base, base + 1, base + 2});
    // The area list stays empty while every triangle is walkable. The first other area fills in
    // the earlier ones: two plain triangles followed by water give 0, 0, 3. The new triangle's
    // indices are already stored, hence the count minus one.
    if (!areas.empty() || area != NavAreas::kWalkable) {
        areas.resize(static_cast<std::size_t>(triangleCount() - 1), NavAreas::kWalkable);
        areas.push_back(static_cast<std::uint8_t>(area));
    }
}

// The quad is split along the diagonal from a to c, and both halves keep its winding, so they face
// the same way.
void NavMeshInput::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, int area) {
    AddTriangle(a, b, c, area);
    AddTriangle(a, c, d, area);
}

void NavMeshInput::AddBox(const Vector3& mn, const Vector3& mx, int area) {
    const Vector3 p[8] = {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mn.y, mx.z}, {mn.x, mn.y, mx.z},
                          {mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}};
    // The winding decides which way a face points. Only the top faces up and can become ground;
    // the bottom and the sides are still rasterised and act as obstacles.
    AddQuad(p[4], p[7], p[6], p[5], area);  // top, facing up
    AddQuad(p[0], p[1], p[2], p[3], area);  // bottom
    AddQuad(p[0], p[4], p[5], p[1], area);
    AddQuad(p[1], p[5], p[6], p[2], area);
    AddQuad(p[2], p[6], p[7], p[3], area);
    AddQuad(p[3], p[7], p[4], p[0], area);
}

void NavMeshInput::Append(const NavMeshInput& other) {
    const int base = static_cast<int>(vertices.size());
    // Taken before the indices grow, because the area list below must first be filled up to the
    // old triangle count.
    const int before = triangleCount();
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    // The other input's indices count from its own first vertex. With 4 vertices already here, its
    // index 2 becomes 6.
    for (int i : other.indices) indices.push_back(i + base);
    // If either side names areas, the joined list needs one for each triangle, so the side without
    // a list is filled with walkable.
    if (!areas.empty() || !other.areas.empty()) {
        areas.resize(static_cast<std::size_t>(before), NavAreas::kWalkable);
        if (other.areas.empty())
            areas.resize(static_cast<std::size_t>(triangleCount()), NavAreas::kWalkable);
        else
            areas.insert(areas.end(), other.areas.begin(), other.areas.end());
    }
    volumes.insert(volumes.end(), other.volumes.begin(), other.volumes.end());
}

// Also runs when Build or Load gives up halfway. The tiles added so far go with the mesh, since
// they were added with DT_TILE_FREE_DATA.
NavMesh::~NavMesh() {
    dtFreeNavMesh(mesh_);
}

int NavMesh::tileCount() const {
    int count = 0;
    const dtNavMesh& m = *mesh_;
    // Detour keeps a fixed pool of tile slots, and a slot without a header is unused. The walk
    // therefore covers the whole pool, not just the first few.
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (tile && tile->header && tile->dataSize > 0) ++count;
    }
    return count;
}

int NavMesh::polygonCount() const {
    int count = 0;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (tile && tile->header) count += tile->header->polyCount;
    }
    return count;
}

int NavMesh::GetAreaFromName(std::string_view name) {
    for (std::size_t i = 0; i < NavAreas::kNames.size(); ++i)
        if (NavAreas::kNames[i] == name) return static_cast<int>(i);
    Log::Warning(fmt::format("No navigation area named '{}'", name));
    return -1;
}

// "Water" has index 3 and gives the mask 8, the same bit Build sets in the flags of water
// polygons.
int NavMesh::AreaMask(std::string_view name) {
    return MaskOfArea(GetAreaFromName(name));
}

Result<NavMeshPtr> NavMesh::Build(const NavMeshInput& input, const NavMeshBuildSettings& s) {
    // Recast gets raw pointers and follows the indices without knowing where they came from, so
    // indices, coordinates and area numbers are all checked before any work starts.
    if (!Valid(s)) return Error{"Navigation mesh: bad build settings"};
    if (input.indices.size() % 3 != 0) return Error{"Navigation mesh: the index count is not a multiple of 3"};
    const int vertexCount = static_cast<int>(input.vertices.size());
    for (int i : input.indices)
        if (i < 0 || i >= vertexCount) return Error{"Navigation mesh: an index is out of range"};
    for (const Vector3& v : input.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Error{"Navigation mesh: a vertex is not finite"};
    if (!input.areas.empty() && static_cast<int>(input.areas.size()) != input.triangleCount())
        return Error{"Navigation mesh: one area per triangle is needed"};
    for (std::uint8_t a : input.areas)
        if (a >= NavAreas::kNames.size()) return Error{fmt::format("Navigation mesh: unknown area {}", a)};
    for (const NavAreaVolume& v : input.volumes)
        if (v.area < 0 || v.area >= static_cast<int>(NavAreas::kNames.size()))
            return Error{fmt::format("Navigation mesh: a volume has the unknown area {}", v.area)};

    // The constructor is private, so std::make_shared cannot reach it.
    NavMeshPtr result(new NavMesh());
    result->settings_ = s;
    result->mesh_ = dtAllocNavMesh();
    if (!result->mesh_) return Error{"Navigation mesh: out of memory"};

    // Recast reads the vertices as one flat float array, which relies on Vector3 being exactly
    // three packed floats.
    const float* verts = input.vertices.empty() ? nullptr : &input.vertices[0].x;
    // Without vertices the bounds stay a unit box, so the tile counts and the mesh setup still
    // work and the result is a mesh without tiles.
    float bmin[3] = {0, 0, 0}, bmax[3] = {1, 1, 1};
    if (vertexCount > 0) rcCalcBounds(verts, vertexCount, bmin, bmax);
    result->boundsMin_ = {bmin[0], bmin[1], bmin[2]};
    result->boundsMax_ = {bmax[0], bmax[1], bmax[2]};

    int gridW = 0, gridH = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &gridW, &gridH);
    const int ts = s.tileSize;
    // Rounded up, so a partly filled last tile counts. 100 world units at a cell size of 0.25 are
    // 400 cells, and with 128 cells to a tile (400 + 127) / 128 gives 4 tiles. At least one tile
    // is kept for flat or tiny input.
    const int tilesX = std::max(1, (gridW + ts - 1) / ts);
    const int tilesZ = std::max(1, (gridH + ts - 1) / ts);
    const float tileWorld = static_cast<float>(ts) * s.cellSize;
    // A polygon reference packs the tile and polygon numbers together, and 22 bits are shared
    // between them here. A map of 4 by 3 tiles needs 12 slots, rounded up to 16, so 4 bits go to
    // tiles and 18 to polygons. More tiles therefore mean fewer polygons allowed in each.
    const int tileBits = std::min(Log2(NextPow2(tilesX * tilesZ)), 14);
    if ((1 << tileBits) < tilesX * tilesZ) return Error{"Navigation mesh: the map needs too many tiles"};
    const int polyBits = 22 - tileBits;

    dtNavMeshParams params{};
    // Detour counts tile coordinates from this origin, so it must be the same corner the tile
    // bounds below are measured from.
    rcVcopy(params.orig, bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    if (dtStatusFailed(result->mesh_->init(&params))) return Error{"Navigation mesh: cannot set up the tiles"};

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes against the agent: height and radius up, climb down. At a cell height of 0.2,
    // an agent 1.9 tall needs 10 cells of headroom, and a climb of 0.5 allows only 2 cells.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The settings give the side of a square, while Recast wants an area in cells: a side of 8
    // becomes 64.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = ts;
    // Each tile is built with a margin of its neighbours' geometry. Without it, erosion and region
    // building would treat the tile's edge as the end of the world, and neighbouring tiles would
    // not meet. With the default settings the radius is 2 cells, the border 5 and the field 128 +
    // 10 = 138 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // A distance of 0 turns off Recast's height sampling for the detail mesh.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;

    // Triangles by the tiles they may touch (with the border around each tile).
    const int triCount = input.triangleCount();
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(tilesX * tilesZ));
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    for (int t = 0; t < triCount; ++t) {
        float mnx = 1e30f, mnz = 1e30f, mxx = -1e30f, mxz = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const Vector3& v =
                input.vertices[static_cast<std::size_t>(input.indices[static_cast<std::size_t>(t * 3 + k)])];
            mnx = std::min(mnx, v.x), mxx = std::max(mxx, v.x), mnz = std::min(mnz, v.z), mxz = std::max(mxz, v.z);
        }
        // Widening by the border puts a triangle into each tile whose margin it may touch. With
        // tiles of 32 and a border of 1.25, one spanning x from 31 to 31.5 past the origin goes to
        // tiles 0 and 1. The clamp catches the far edge: at 128 with 4 tiles the division gives 4,
        // which becomes 3.
        const int x0 = std::clamp(static_cast<int>(std::floor((mnx - border - bmin[0]) / tileWorld)), 0, tilesX - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((mxx + border - bmin[0]) / tileWorld)), 0, tilesX - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((mnz - border - bmin[2]) / tileWorld)), 0, tilesZ - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((mxz + border - bmin[2]) / tileWorld)), 0, tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) buckets[static_cast<std::size_t>(z * tilesX + x)].push_back(t);
    }

    // False switches off the context's logging and timers.
    rcContext ctx(false);
    std::vector<int> tris;
    std::vector<unsigned char> triAreas;
    for (int tz = 0; tz < tilesZ; ++tz) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const auto& bucket = buckets[static_cast<std::size_t>(tz * tilesX + tx)];
            if (bucket.empty()) continue;
            rcConfig tc = cfg;
            // The bounds grow by the border on x and z only and must match the cell counts in cfg:
            // 138 cells of 0.25 are 34.5 units, a tile of 32 plus 1.25 on either side.
            tc.bmin[0] = bmin[0] + static_cast<float>(tx) * tileWorld - border;
            tc.bmin[1] = bmin[1];
            tc.bmin[2] = bmin[2] + static_cast<float>(tz) * tileWorld - border;
            tc.bmax[0] = bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
            tc.bmax[1] = bmax[1];
            tc.bmax[2] = bmin[2] + static_cast<float>(tz + 1) * tileWorld + border;

            // These indices still point into the full vertex array, and entry i of triAreas
            // belongs to triangle bucket[i].
            tris.clear();
            for (int t : bucket)
                for (int k = 0; k < 3; ++k) tris.push_back(input.indices[static_cast<std::size_t>(t * 3 + k)]);
            const int n = static_cast<int>(bucket.size());
            // Recast only marks the triangles that are flat enough, so the rest must start out as
            // no surface.
            triAreas.assign(static_cast<std::size_t>(n), RC_NULL_AREA);
            rcMarkWalkableTriangles(&ctx, tc.walkableSlopeAngle, verts, vertexCount, tris.data(), n, triAreas.data());
            for (int i = 0; i < n; ++i) {
                // A triangle that is too steep stays unwalkable whatever area it was given.
                if (triAreas[static_cast<std::size_t>(i)] == RC_NULL_AREA) continue;
                const int area = input.areas.empty()
                                     ? NavAreas::kWalkable
                                     : input.areas[static_cast<std::size_t>(bucket[static_cast<std::size_t>(i)])];
                triAreas[static_cast<std::size_t>(i)] = RecastArea(area);
            }

            Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
            if (!rcCreateHeightfield(&ctx, *solid, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch))
                return Error{"Navigation mesh: out of memory for a height field"};
            if (!rcRasterizeTriangles(&ctx, verts, vertexCount, tris.data(), triAreas.data(), n, *solid,
                                      tc.walkableClimb))
                return Error{"Navigation mesh: cannot rasterise the triangles"};
            // The order matters: low obstacles an agent can step onto become walkable first, then
            // the other two filters take away ledges and places without headroom, including any
            // just gained.
            rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *solid);

            Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
            if (!rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *solid, *chf))
                return Error{"Navigation mesh: cannot build a compact height field"};
            // Pulls the walkable surface back from walls and drops by the agent's radius, so a
            // path for the agent's centre keeps its body clear.
            if (!rcErodeWalkableArea(&ctx, tc.walkableRadius, *chf)) return Error{"Navigation mesh: cannot erode"};
            // Volumes are painted after the erosion, so a not walkable box cuts out its own extent
            // without an added radius. Recast changes only cells that still have a surface: a
            // later volume overrides an earlier one but cannot bring back what was removed.
            for (const NavAreaVolume& v : input.volumes) {
                const float vmin[3] = {v.min.x, v.min.y, v.min.z};
                const float vmax[3] = {v.max.x, v.max.y, v.max.z};
                rcMarkBoxArea(&ctx, vmin, vmax, RecastArea(v.area), *chf);
            }
            // The region step partitions the surface by this field, so it has to come first.
            if (!rcBuildDistanceField(&ctx, *chf)) return Error{"Navigation mesh: cannot build the distance field"};
            if (!rcBuildRegions(&ctx, *chf, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea))
                return Error{"Navigation mesh: cannot build regions"};

            Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
            if (!rcBuildContours(&ctx, *chf, tc.maxSimplificationError, tc.maxEdgeLen, *cset))
                return Error{"Navigation mesh: cannot build contours"};
            // A tile without surface is normal, not an error; its slot in the mesh just stays
            // unused.
            if (cset->nconts == 0) continue;
            Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
            if (!rcBuildPolyMesh(&ctx, *cset, tc.maxVertsPerPoly, *pmesh))
                return Error{"Navigation mesh: cannot build polygons"};
            Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
            if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, tc.detailSampleDist, tc.detailSampleMaxError, *dmesh))
                return Error{"Navigation mesh: cannot build the detail mesh"};
            if (pmesh->npolys == 0) continue;
            if (pmesh->nverts >= 0xffff) return Error{"Navigation mesh: a tile has too many vertices"};
            // A polygon number above this limit would not fit into the bits left for it in a
            // reference.
            if (pmesh->npolys > params.maxPolys) return Error{"Navigation mesh: a tile has too many polygons"};

            // Undoes RecastArea's shift: water comes out of Recast as 4, becomes area 3 again and
            // gets the flag 1 << 3 = 8. Query filters test these flags, so they must agree with
            // MaskOfArea.
            for (int i = 0; i < pmesh->npolys; ++i) {
                const unsigned char r = pmesh->areas[i];
                const int area = (r == RC_WALKABLE_AREA || r == 0) ? NavAreas::kWalkable : r - 1;
                pmesh->areas[i] = static_cast<unsigned char>(area);
                pmesh->flags[i] = static_cast<unsigned short>(1u << area);
            }

            dtNavMeshCreateParams cp{};
            cp.verts = pmesh->verts;
            cp.vertCount = pmesh->nverts;
            cp.polys = pmesh->polys;
            cp.polyAreas = pmesh->areas;
            cp.polyFlags = pmesh->flags;
            cp.polyCount = pmesh->npolys;
            cp.nvp = pmesh->nvp;
            cp.detailMeshes = dmesh->meshes;
            cp.detailVerts = dmesh->verts;
            cp.detailVertsCount = dmesh->nverts;
            cp.detailTris = dmesh->tris;
            cp.detailTriCount = dmesh->ntris;
            // Detour takes the agent's sizes in world units, not in the cell counts given to
            // Recast.
            cp.walkableHeight = s.agentHeight;
            cp.walkableRadius = s.agentRadius;
            cp.walkableClimb = s.agentMaxClimb;
            cp.tileX = tx;
            // Detour's second tile coordinate runs along z.
            cp.tileY = tz;
            cp.tileLayer = 0;
            // The polygon mesh's own bounds no longer include the border, unlike those in tc, so
            // they match the tile's place in the grid.
            rcVcopy(cp.bmin, pmesh->bmin);
            rcVcopy(cp.bmax, pmesh->bmax);
            cp.cs = tc.cs;
            cp.ch = tc.ch;
            cp.buildBvTree = true;
            unsigned char* data = nullptr;
            int size = 0;
            if (!dtCreateNavMeshData(&cp, &data, &size)) return Error{"Navigation mesh: cannot make the tile data"};
            // With DT_TILE_FREE_DATA the mesh owns the data once the tile is added. When adding
            // fails, ownership stays here and the data has to be freed.
            if (dtStatusFailed(result->mesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                return Error{"Navigation mesh: cannot add a tile"};
            }
        }
    }
    return result;
}

std::string NavMesh::Save() const {
    SavedHeader header{};
    std::memcpy(header.magic, kMagic, 4);
    header.version = kVersion;
    header.params = *mesh_->getParams();
    header.settings = settings_;
    header.boundsMin[0] = boundsMin_.x, header.boundsMin[1] = boundsMin_.y, header.boundsMin[2] = boundsMin_.z;
    header.boundsMax[0] = boundsMax_.x, header.boundsMax[1] = boundsMax_.y, header.boundsMax[2] = boundsMax_.z;
    std::string tiles;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (!tile || !tile->header || tile->dataSize <= 0) continue;
        // Counted while the tiles are gathered, which is why the header is turned into bytes last
        // even though it comes first in the output.
        ++header.tileCount;
        // Each tile is preceded by its length in four bytes, which is how Load finds the next one.
        const std::uint32_t size = static_cast<std::uint32_t>(tile->dataSize);
        tiles.append(reinterpret_cast<const char*>(&size), sizeof size);
        tiles.append(reinterpret_cast<const char*>(tile->data), size);
    }
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    return out + tiles;
}

Result<NavMeshPtr> NavMesh::Load(std::string_view bytes) {
    SavedHeader header{};
    if (bytes.size() < sizeof header) return Error{"Navigation mesh data is too short"};
    // Copied out instead of read in place, because the bytes may not be aligned for the struct.
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, kMagic, 4) != 0 || header.version != kVersion)
        return Error{"Not navigation mesh data, or of another version"};
    // The stored settings must pass the same test as Build's, and there cannot be more tiles than
    // the mesh has slots.
    if (!Valid(header.settings) || header.params.maxTiles <= 0 || header.params.maxPolys <= 0 ||
        header.tileCount > static_cast<std::uint32_t>(header.params.maxTiles))
        return Error{"Navigation mesh data has bad parameters"};
    NavMeshPtr result(new NavMesh());
    result->settings_ = header.settings;
    result->boundsMin_ = {header.boundsMin[0], header.boundsMin[1], header.boundsMin[2]};
    result->boundsMax_ = {header.boundsMax[0], header.boundsMax[1], header.boundsMax[2]};
    result->mesh_ = dtAllocNavMesh();
    if (!result->mesh_ || dtStatusFailed(result->mesh_->init(&header.params)))
        return Error{"Navigation mesh data has bad parameters"};
    std::size_t at = sizeof header;
    for (std::uint32_t i = 0; i < header.tileCount; ++i) {
        std::uint32_t size = 0;
        // The position never passes the end, so this subtraction cannot wrap, whereas adding an
        // untested size to the position might.
        if (bytes.size() - at < sizeof size) return Error{"Navigation mesh data is cut short"};
        std::memcpy(&size, bytes.data() + at, sizeof size);
        at += sizeof size;
        if (size < sizeof(dtMeshHeader) || bytes.size() - at < size) return Error{"Navigation mesh data is cut short"};
        dtMeshHeader tileHeader{};
        std::memcpy(&tileHeader, bytes.data() + at, sizeof tileHeader);
        // Detour finds a tile's sections from the counts in its header. Requiring the computed
        // size to equal the stored one keeps those sections inside the copied data.
        if (tileHeader.magic != DT_NAVMESH_MAGIC || tileHeader.version != DT_NAVMESH_VERSION ||
            TileSize(tileHeader) != size)
            return Error{"Navigation mesh data has a bad tile"};
        // The mesh releases its tiles with dtFree, so the copy must come from Detour's allocator.
        // A copy is needed because the caller keeps the bytes.
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!data) return Error{"Navigation mesh: out of memory"};
        std::memcpy(data, bytes.data() + at, size);
        at += size;
        if (dtStatusFailed(result->mesh_->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return Error{"Navigation mesh data has a bad tile"};
        }
    }
    if (at != bytes.size()) return Error{"Navigation mesh data has bytes after its end"};
    return result;
}

}  // namespace grell
