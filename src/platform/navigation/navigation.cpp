#include "platform/navigation/navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/scene_geometry.h"

namespace grell {
namespace {

constexpr int kQueryNodes = 16384;
constexpr int kMaxPathPolygons = 4096;
constexpr int kMaxStraightPath = 1024;

// The nearest polygon of a box as Detour's nearest-polygon query finds it: the first, in the order
// the box hands the polygons over, of those at the least distance (the distance of a polygon the
// point is over being how far it is above or below beyond the tile's climb height). The polygons
// are measured nearest bounds first, and one whose bounds lie, across the ground, at least as far
// from the point as the nearest distance found (less a millimetre) is not measured: it can only be
// further. Any order gives the same answer, as ties go to the one handed over first.
class NearestPolygonQuery final : public dtPolyQuery {
public:
    NearestPolygonQuery(Navigation& navigation, const float* center) : navigation_(navigation), center_(center) {}

    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            if (waitingCount_ == kWaiting) Measure();
            waiting_[waitingCount_++] = {refs[i], tile, polys[i], Across(*tile, *polys[i]), handed_++};
        }
    }
    // Measures the polygons still waiting; then the answer is there.
    void Measure() {
        // Equally far bounds in the order handed over: of two polygons the point is over alike,
        // the first handed over is measured, and kept, first.
        std::sort(waiting_, waiting_ + waitingCount_, [](const Candidate& a, const Candidate& b) {
            return a.across < b.across || (a.across == b.across && a.handed < b.handed);
        });
        for (int i = 0; i < waitingCount_; ++i) {
            const Candidate& c = waiting_[i];
            if (c.across >= nearest_) break;
            float closest[3];
            bool over = false;
            navigation_.ClosestPointOnPolygon(c.ref, *c.tile, *c.poly, center_, closest, over);
            float diff[3];
            dtVsub(diff, center_, closest);
            float d;
            if (over) {
                d = dtAbs(diff[1]) - c.tile->header->walkableClimb;
                d = d > 0 ? d * d : 0;
            } else {
                d = dtVlenSqr(diff);
            }
            if (d < nearest_ || (d == nearest_ && c.handed < handedNearest_)) {
                dtVcopy(point_, closest);
                nearest_ = d;
                ref_ = c.ref;
                handedNearest_ = c.handed;
            }
        }
        waitingCount_ = 0;
    }
    dtPolyRef ref() const { return ref_; }
    const float* point() const { return point_; }

private:
    static constexpr float kSlack = 0.001f;
    static constexpr int kWaiting = 32;
    struct Candidate {
        dtPolyRef ref;
        const dtMeshTile* tile;
        const dtPoly* poly;
        float across;
        int handed;
    };

    // The square of the distance across the ground from the point to the polygon's bounds.
    float Across(const dtMeshTile& tile, const dtPoly& poly) const {
        float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
        for (int v = 0; v < poly.vertCount; ++v) {
            const float* p = &tile.verts[poly.verts[v] * 3];
            minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
            minZ = std::min(minZ, p[2]), maxZ = std::max(maxZ, p[2]);
        }
        const float dx = std::max({minX - kSlack - center_[0], center_[0] - maxX - kSlack, 0.0f});
        const float dz = std::max({minZ - kSlack - center_[2], center_[2] - maxZ - kSlack, 0.0f});
        return dx * dx + dz * dz;
    }

    Navigation& navigation_;
    const float* center_;
    Candidate waiting_[kWaiting];
    int waitingCount_ = 0;
    int handed_ = 0;
    dtPolyRef ref_ = 0;
    int handedNearest_ = 0;
    float nearest_ = FLT_MAX;
    float point_[3] = {0, 0, 0};
};

bool IsZero(const float* v) {
    return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

// An agent the crowd's step has nothing to do for but to leave it where it stands: halted (a zero
// velocity asked for) or without a target, at zero velocity, wanted velocity and speed, not
// avoiding, and with its corridor down to the polygon it stands on, at its point.
bool AtRest(const dtCrowdAgent& a) {
    if (!a.active || a.state != DT_CROWDAGENT_STATE_WALKING) return false;
    const bool halted = a.targetState == DT_CROWDAGENT_TARGET_VELOCITY && IsZero(a.targetPos);
    if (!halted && a.targetState != DT_CROWDAGENT_TARGET_NONE) return false;
    return IsZero(a.vel) && IsZero(a.dvel) && IsZero(a.nvel) && a.desiredSpeed == 0 &&
           !(a.params.updateFlags & (DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION)) &&
           a.corridor.getPathCount() == 1 && a.corridor.getFirstPoly() != 0 &&
           std::memcmp(a.npos, a.corridor.getPos(), sizeof(a.npos)) == 0;
}

// A margin that keeps the test for other agents in range on the safe side of the crowd's own.
constexpr float kRestSlack = 0.01f;
// How much further from where its corners could change a coasting agent must stay.
constexpr float kCoastSlack = 0.1f;

// No other agent within the agent's collision range (across the ground) at less than half their
// heights apart (up and down), with a margin: the crowd would find it no neighbour.
bool AloneInCrowd(const dtCrowdAgent* agents, int slots, int index) {
    const dtCrowdAgent& a = agents[index];
    const float range = a.params.collisionQueryRange + kRestSlack;
    for (int j = 0; j < slots; ++j) {
        const dtCrowdAgent& b = agents[j];
        if (!b.active || j == index) continue;
        if (std::fabs(a.npos[1] - b.npos[1]) >= (a.params.height + b.params.height) / 2.0f + kRestSlack) continue;
        if (dtVdist2DSqr(a.npos, b.npos) > range * range) continue;
        return false;
    }
    return true;
}

// No other agent near enough for the crowd to pair the two (within either's collision range, or
// touching, across the ground, at less than half their heights apart), with a margin.
bool FarFromAll(const dtCrowdAgent* agents, int slots, int index) {
    const dtCrowdAgent& a = agents[index];
    for (int j = 0; j < slots; ++j) {
        const dtCrowdAgent& b = agents[j];
        if (!b.active || j == index) continue;
        if (std::fabs(a.npos[1] - b.npos[1]) >= (a.params.height + b.params.height) / 2.0f + kRestSlack) continue;
        const float range =
            std::max({a.params.collisionQueryRange, b.params.collisionQueryRange, a.params.radius + b.params.radius}) +
            kRestSlack;
        if (dtVdist2DSqr(a.npos, b.npos) > range * range) continue;
        return false;
    }
    return true;
}

// Whether the crowd's step would do no more for a walking agent than steer it for the corners it
// has and move it (see Navigation::kCoastCornerDistance).
bool CanCoast(const dtCrowdAgent& a, float dt) {
    if (!a.active || a.state != DT_CROWDAGENT_STATE_WALKING || a.targetState != DT_CROWDAGENT_TARGET_VALID)
        return false;
    constexpr unsigned char kUpkeep = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS;
    if ((a.params.updateFlags & kUpkeep) || !(a.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS)) return false;
    // A step that counts towards its topology upkeep must not bring that upkeep due.
    if ((a.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO) && !(a.topologyOptTime + dt < Navigation::kTopologyDue))
        return false;
    if (a.nneis != 0 || a.boundary.getSegmentCount() != 0 || a.ncorners <= 0) return false;
    if (a.corridor.getPathCount() == 0 || a.corridor.getLastPoly() != a.targetRef) return false;
    for (int i = 0; i < a.ncorners; ++i)
        if (a.cornerFlags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) return false;
    // Its wall segments would not be looked for again.
    const float reach = a.params.collisionQueryRange * 0.25f * (1 - kRestSlack);
    if (dtVdist2DSqr(a.npos, a.boundary.getCenter()) >= reach * reach) return false;
    // Its first corner stays ahead, and the end of its path (where it would slow down) is not near.
    const float travel = std::max(dtVlen(a.vel), a.params.maxSpeed) * dt;
    const float clear = std::max(Navigation::kCoastCornerDistance, a.params.radius * 2) + travel;
    if (dtVdist2DSqr(a.npos, a.cornerVerts) <= clear * clear) return false;
    if ((a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END) &&
        dtVdist2DSqr(a.npos, &a.cornerVerts[(a.ncorners - 1) * 3]) <= clear * clear)
        return false;
    // The path bends at its first corner (the second is hidden behind it) and the step cannot
    // carry the agent across the line through the two, where the second would come in sight.
    if (a.ncorners >= 2) {
        const float* c0 = a.cornerVerts;
        const float* c1 = &a.cornerVerts[3];
        const float ex = c1[0] - c0[0], ez = c1[2] - c0[2];
        const float edge = std::sqrt(ex * ex + ez * ez);
        const float side = std::fabs(ex * (a.npos[2] - c0[2]) - ez * (a.npos[0] - c0[0]));
        if (!(edge > 0.01f) || side <= (travel + kCoastSlack) * edge) return false;
    }
    return true;
}

// The crowd's step for a coasting agent: it steers for its first corner bent away from the second
// by half its distance from the first (the turn anticipated), at full speed; with no avoidance the
// new velocity is that one, taken on within the agent's acceleration; it moves by that velocity
// (nothing pushes it) and then along its corridor over the mesh surface.
void CoastAlong(dtCrowdAgent& a, float dt, dtNavMeshQuery* query, const dtQueryFilter* filter) {
    const float* first = a.cornerVerts;
    const float* second = &a.cornerVerts[std::min(1, a.ncorners - 1) * 3];
    float toFirst[3];
    float toSecond[3];
    dtVsub(toFirst, first, a.npos);
    dtVsub(toSecond, second, a.npos);
    toFirst[1] = 0;
    toSecond[1] = 0;
    const float firstDistance = dtVlen(toFirst);
    const float secondDistance = dtVlen(toSecond);
    if (secondDistance > 0.001f) dtVscale(toSecond, toSecond, 1.0f / secondDistance);
    float steer[3] = {toFirst[0] - toSecond[0] * firstDistance * 0.5f, 0,
                      toFirst[2] - toSecond[2] * firstDistance * 0.5f};
    dtVnormalize(steer);
    a.desiredSpeed = a.params.maxSpeed;
    dtVscale(a.dvel, steer, a.desiredSpeed);
    dtVcopy(a.nvel, a.dvel);
    float change[3];
    dtVsub(change, a.nvel, a.vel);
    const float most = a.params.maxAcceleration * dt;
    const float size = dtVlen(change);
    if (size > most) dtVscale(change, change, most / size);
    dtVadd(a.vel, a.vel, change);
    if (dtVlen(a.vel) > 0.0001f)
        dtVmad(a.npos, a.npos, a.vel, dt);
    else
        dtVset(a.vel, 0, 0, 0);
    // The crowd adds each agent's push from its neighbours, here none; the sum is kept, as it
    // writes a negative zero as a positive one.
    const float noPush[3] = {0, 0, 0};
    dtVadd(a.npos, a.npos, noPush);
    a.corridor.movePosition(a.npos, query, filter);
    dtVcopy(a.npos, a.corridor.getPos());
}

void SetUp(dtQueryFilter& filter, int areaMask) {
    filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
    filter.setExcludeFlags(0);
    for (std::size_t i = 0; i < NavAreas::kCosts.size(); ++i)
        filter.setAreaCost(static_cast<int>(i), NavAreas::kCosts[i]);
}

}  // namespace

float NavMeshPath::Length() const {
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) length += Vec3::Distance(corners[i - 1], corners[i]);
    return length;
}

Navigation::Navigation(Engine& engine)
    : engine_(engine),
      filter_(std::make_unique<dtQueryFilter>()),
      geometry_([](Scene& scene) { return SceneNavMeshInput(scene); }) {
    engine.OnPhase(Phase::Navigation, [this] { Step(engine_.clock().deltaTime()); });
}

Navigation::~Navigation() {
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
}

void Navigation::SetNavMesh(NavMeshPtr mesh) {
    // The agents' places in the old crowd go with it.
    for (const Ref<NavMeshAgent>& agent : agents_)
        if (NavMeshAgent* a = agent.Get()) a->LeaveCrowd();
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    crowd_ = nullptr;
    query_ = nullptr;
    crowdFilterMasks_.clear();
    remembered_.clear();
    rests_.clear();
    steered_.clear();
    mesh_ = std::move(mesh);
    ++meshGeneration_;
    sceneIndex_ = engine_.activeSceneIndex();
    sinceSceneLoad_ = engine_.clock().timeSinceLevelLoad();
    if (!mesh_) return;
    query_ = dtAllocNavMeshQuery();
    if (query_ && dtStatusSucceed(query_->init(&mesh_->detour(), kQueryNodes))) crowd_ = MakeCrowd(kFirstCrowdSlots);
    if (!crowd_) {
        Log::Error("Navigation: cannot set up the path queries of the navigation mesh");
        dtFreeNavMeshQuery(query_);
        query_ = nullptr;
    }
}

dtCrowd* Navigation::MakeCrowd(int slots) const {
    dtCrowd* crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(slots, kMaxAgentRadius, &mesh_->detour())) {
        dtFreeCrowd(crowd);
        return nullptr;
    }
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(kAvoidanceType);
    avoidance.adaptiveDivs = kAvoidanceDivisions;
    avoidance.adaptiveRings = kAvoidanceRings;
    avoidance.adaptiveDepth = kAvoidanceDepth;
    crowd->setObstacleAvoidanceParams(kAvoidanceType, &avoidance);
    for (std::size_t i = 0; i < crowdFilterMasks_.size(); ++i)
        SetUp(*crowd->getEditableFilter(static_cast<int>(i)), crowdFilterMasks_[i]);
    return crowd;
}

int Navigation::crowdSlots() const {
    return crowd_ ? crowd_->getAgentCount() : 0;
}

int Navigation::AddToCrowd(const Vector3& position, const dtCrowdAgentParams& params) {
    if (!crowd_) return -1;
    int index = crowd_->addAgent(&position.x, &params);
    if (index < 0 && crowd_->getAgentCount() < kMaxAgents && GrowCrowd())
        index = crowd_->addAgent(&position.x, &params);
    // A new agent has not rested yet, whoever had its place before.
    if (index >= 0 && static_cast<std::size_t>(index) < rests_.size()) rests_[static_cast<std::size_t>(index)] = Rest{};
    if (index >= 0 && static_cast<std::size_t>(index) < steered_.size())
        steered_[static_cast<std::size_t>(index)] = Steered{};
    return index;
}

bool Navigation::GrowCrowd() {
    const int slots = crowd_->getAgentCount();
    dtCrowd* grown = MakeCrowd(std::min(kMaxAgents, slots * 2));
    if (!grown) return false;
    // Every agent keeps its place (its index) and goes on as it was: its path, its boundary, its
    // velocities and its target. A path still being searched is asked for again of the new crowd
    // (the same search, from the same end of the same corridor).
    for (int i = 0; i < slots; ++i) {
        const dtCrowdAgent& from = *crowd_->getAgent(i);
        if (grown->addAgent(from.npos, &from.params) != i) {
            dtFreeCrowd(grown);
            return false;
        }
        dtCrowdAgent& to = *grown->getEditableAgent(i);
        to.corridor.reset(from.corridor.getFirstPoly(), from.corridor.getPos());
        if (from.corridor.getPathCount() > 0)
            to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(), from.corridor.getPathCount());
        std::memcpy(static_cast<void*>(&to.boundary), static_cast<const void*>(&from.boundary), sizeof(to.boundary));
        to.state = from.state == DT_CROWDAGENT_STATE_OFFMESH ? static_cast<unsigned char>(DT_CROWDAGENT_STATE_WALKING)
                                                             : from.state;
        to.partial = from.partial;
        to.topologyOptTime = from.topologyOptTime;
        std::copy(std::begin(from.neis), std::end(from.neis), std::begin(to.neis));
        to.nneis = from.nneis;
        to.desiredSpeed = from.desiredSpeed;
        dtVcopy(to.npos, from.npos);
        dtVcopy(to.disp, from.disp);
        dtVcopy(to.dvel, from.dvel);
        dtVcopy(to.nvel, from.nvel);
        dtVcopy(to.vel, from.vel);
        std::copy(std::begin(from.cornerVerts), std::end(from.cornerVerts), std::begin(to.cornerVerts));
        std::copy(std::begin(from.cornerFlags), std::end(from.cornerFlags), std::begin(to.cornerFlags));
        std::copy(std::begin(from.cornerPolys), std::end(from.cornerPolys), std::begin(to.cornerPolys));
        to.ncorners = from.ncorners;
        to.targetState = from.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH
                             ? static_cast<unsigned char>(DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE)
                             : from.targetState;
        to.targetRef = from.targetRef;
        dtVcopy(to.targetPos, from.targetPos);
        to.targetPathqRef = DT_PATHQ_INVALID;
        to.targetReplan = from.targetReplan;
        to.targetReplanTime = from.targetReplanTime;
    }
    for (int i = 0; i < slots; ++i)
        if (!crowd_->getAgent(i)->active) grown->removeAgent(i);
    dtFreeCrowd(crowd_);
    crowd_ = grown;
    rests_.clear();
    return true;
}

void Navigation::FollowScene() {
    // A scene load sets the time since the last load back to 0.
    const int index = engine_.activeSceneIndex();
    const float since = engine_.clock().timeSinceLevelLoad();
    const bool loaded = index != sceneIndex_ || since < sinceSceneLoad_;
    sinceSceneLoad_ = since;
    if (loaded) LoadSceneMesh();
}

void Navigation::LoadSceneMesh() {
    const int index = engine_.activeSceneIndex();
    if (index <= 0) {
        SetNavMesh(nullptr);
        return;
    }
    const std::string name = engine_.SceneName(index);
    if (auto baked = engine_.resources().Load<TextAsset>(BakedPath(name))) {
        auto mesh = NavMesh::Load(baked->text());
        if (mesh) {
            SetNavMesh(std::move(mesh.value()));
            return;
        }
        Log::Error(fmt::format("Navigation mesh of scene '{}' is unreadable: {}", name, mesh.error()));
    }
    Log::Warning(
        fmt::format("Navigation mesh of scene '{}' is not baked: building it from the scene's geometry", name));
    NavMeshInput input = geometry_ ? geometry_(engine_.scene()) : NavMeshInput{};
    auto mesh = NavMesh::Build(input);
    if (!mesh) {
        Log::Error(fmt::format("Navigation mesh of scene '{}': {}", name, mesh.error()));
        SetNavMesh(nullptr);
        return;
    }
    SetNavMesh(std::move(mesh.value()));
}

const dtQueryFilter& Navigation::Filter(int areaMask) {
    SetUp(*filter_, areaMask);
    return *filter_;
}

int Navigation::CrowdFilterSlot(int areaMask) {
    if (!crowd_) return 0;
    for (std::size_t i = 0; i < crowdFilterMasks_.size(); ++i)
        if (crowdFilterMasks_[i] == areaMask) return static_cast<int>(i);
    if (crowdFilterMasks_.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Log::Warning(fmt::format("Navigation: too many different area masks; mask {} walks with mask {}", areaMask,
                                 crowdFilterMasks_[0]));
        return 0;
    }
    const int slot = static_cast<int>(crowdFilterMasks_.size());
    crowdFilterMasks_.push_back(areaMask);
    SetUp(*crowd_->getEditableFilter(slot), areaMask);
    return slot;
}

std::uint32_t Navigation::NearestPolygon(const Vector3& position, int areaMask, Vector3* nearest, std::uint32_t hint) {
    if (!query_) return 0;
    const dtQueryFilter& filter = Filter(areaMask);
    for (int step = 0; hint && step < kHintSteps; ++step) {
        std::uint32_t next = 0;
        if (StandsOnlyOver(hint, position, filter, nearest, next)) {
            ++hintedAnswers_;
            return hint;
        }
        hint = next;
    }
    NearestPolygonQuery query(*this, &position.x);
    if (dtStatusFailed(query_->queryPolygons(&position.x, &kQueryExtents.x, &filter, &query))) return 0;
    query.Measure();
    const dtPolyRef ref = query.ref();
    const float* point = query.point();
    if (ref && nearest) *nearest = {point[0], point[1], point[2]};
    return ref;
}

namespace {

// The filter takes a polygon with any flag it includes and none it excludes.
bool Passes(const dtPoly& poly, const dtQueryFilter& filter) {
    return (poly.flags & filter.getIncludeFlags()) != 0 && (poly.flags & filter.getExcludeFlags()) == 0;
}

// The box query's measure of a polygon (as NearestPolygonQuery takes it): how far the point is
// above or below beyond the climb when over it, squared, else the square of its distance.
float Measured(Navigation& navigation, const dtMeshTile& tile, const dtPoly& poly, std::uint32_t ref,
               const float* position, float* closest, bool& over) {
    if (!navigation.ClosestPointOnPolygon(ref, tile, poly, position, closest, over)) return -1;
    float diff[3];
    dtVsub(diff, position, closest);
    if (!over) return dtVlenSqr(diff);
    const float d = dtAbs(diff[1]) - tile.header->walkableClimb;
    return d > 0 ? d * d : 0;
}

}  // namespace

// The box query measures every polygon it is handed and keeps the first at the least distance: for
// a polygon the point stands over, how far it is above or below beyond the climb height (0 within
// it), for any other, how far it is from the polygon. Standing over the hinted polygon, more than
// kClearOfEdges inside it across the ground, the point lies off every polygon that does not
// overlap the hinted one across the ground (by more than Detour's overlap tolerance, under half
// that margin), at least its clearance from the edges away from each, across the ground alone.
// When its height beyond the climb is less than that clearance (less a margin), all those lie
// further; the polygons that share ground with the hinted one are measured, across the ground
// when the point is outside them (as far away as the clearance asks) and as the box query does
// when it is over them (strictly further). The box, which holds the point and reaches further up
// and down than that height, hands the hinted one over, so it is the answer, with the point
// measured on it.
bool Navigation::StandsOnlyOver(std::uint32_t ref, const Vector3& position, const dtQueryFilter& filter,
                                Vector3* nearest, std::uint32_t& next) {
    constexpr float kClearOfEdges = 0.001f;
    next = 0;
    const dtNavMesh& mesh = mesh_->detour();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly)) || poly->getType() != DT_POLYTYPE_GROUND ||
        !Passes(*poly, filter))
        return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    float edge[DT_VERTS_PER_POLYGON];
    float along[DT_VERTS_PER_POLYGON];
    const int count = poly->vertCount;
    for (int i = 0; i < count; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    int nearestEdge = 0;
    const bool inside = dtDistancePtPolyEdgesSqr(&position.x, verts, count, edge, along);
    float clearance = FLT_MAX;
    for (int i = 0; i < count; ++i)
        if (edge[i] < clearance) clearance = edge[i], nearestEdge = i;
    if (!inside) {
        // The polygon beyond the nearest edge (one of them where the edge is split).
        for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
            if (tile->links[k].edge == nearestEdge) {
                next = tile->links[k].ref;
                break;
            }
        return false;
    }
    clearance = std::sqrt(clearance) - kClearOfEdges;
    const Ground::Sharer* sharers = nullptr;
    int sharerCount = 0;
    if (clearance <= kClearOfEdges || !SharersOf(ref, sharers, sharerCount)) return false;
    float closest[3];
    bool over = false;
    const float measured = Measured(*this, *tile, *poly, ref, &position.x, closest, over);
    if (!over) return false;
    const float rise = dtAbs(position.y - closest[1]);
    const float beyond = rise - tile->header->walkableClimb;
    if (beyond >= clearance - kClearOfEdges || rise >= kQueryExtents.y - kClearOfEdges) return false;
    const float reach = std::max(beyond, 0.0f) + 2 * kClearOfEdges;
    for (int s = 0; s < sharerCount; ++s) {
        const Ground::Sharer& sharer = sharers[s];
        // Further off than the hinted polygon's measure by its bounds alone: across the ground, or
        // up or down beyond its climb.
        const float dx = std::max({sharer.minX - position.x, position.x - sharer.maxX, 0.0f});
        const float dz = std::max({sharer.minZ - position.z, position.z - sharer.maxZ, 0.0f});
        const float dy = std::max({sharer.low - position.y, position.y - sharer.high, 0.0f});
        const dtMeshTile* otherTile = nullptr;
        const dtPoly* other = nullptr;
        mesh.getTileAndPolyByRef(sharer.ref, &otherTile, &other);
        if (dx * dx + dz * dz > reach * reach || dy - otherTile->header->walkableClimb > reach) continue;
        if (!Passes(*other, filter)) continue;
        float otherVerts[DT_VERTS_PER_POLYGON * 3];
        for (int i = 0; i < other->vertCount; ++i) dtVcopy(&otherVerts[i * 3], &otherTile->verts[other->verts[i] * 3]);
        if (!dtDistancePtPolyEdgesSqr(&position.x, otherVerts, other->vertCount, edge, along)) {
            float away = FLT_MAX;
            for (int i = 0; i < other->vertCount; ++i) away = std::min(away, edge[i]);
            if (std::sqrt(away) - kClearOfEdges > std::max(beyond, 0.0f) + kClearOfEdges) continue;
            return false;
        }
        float otherClosest[3];
        bool otherOver = false;
        const float d = Measured(*this, *otherTile, *other, sharer.ref, &position.x, otherClosest, otherOver);
        if (!otherOver || !(d > measured)) return false;
    }
    if (nearest) *nearest = {closest[0], closest[1], closest[2]};
    return true;
}

// Detour finds the height over a polygon on the first of its detail triangles that holds the point
// (a triangle holds the points of its closed outline, as its barycentric test tells), after the
// point is found inside the polygon's outline; a point over no triangle (degenerate ones) is
// measured by Detour itself. Only the triangles are passed over here, each one whose bounds leave
// the point out by more than kOutside: float rounding cannot put so far a point inside it. A point
// outside the outline goes to the nearest point of the detail edges on it, of equally near edges
// the first in the order of the triangles and of each one's edges (from its third corner on).
bool Navigation::ClosestPointOnPolygon(std::uint32_t ref, const dtMeshTile& tile, const dtPoly& poly,
                                       const float* position, float* closest, bool& over) {
    constexpr float kOutside = 0.01f;
    over = false;
    if (poly.getType() != DT_POLYTYPE_GROUND || !tile.detailMeshes || !dtVisfinite(position))
        return dtStatusSucceed(query_->closestPointOnPoly(ref, position, closest, &over));
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int count = poly.vertCount;
    for (int i = 0; i < count; ++i) dtVcopy(&verts[i * 3], &tile.verts[poly.verts[i] * 3]);
    const DetailBounds& bounds = DetailBoundsOfMesh();
    const dtNavMesh& mesh = mesh_->detour();
    const unsigned int index = mesh.decodePolyIdPoly(ref);
    const DetailBounds::Polygon& polygon =
        bounds.polygons[static_cast<std::size_t>(bounds.tileBase[mesh.decodePolyIdTile(ref)]) + index];
    if (!dtPointInPolygon(position, verts, count)) {
        if (polygon.edgeCount == 0) return dtStatusSucceed(query_->closestPointOnPoly(ref, position, closest, &over));
        const DetailBounds::Edge* edges = bounds.edges.data() + polygon.firstEdge;
        float nearest = FLT_MAX, along = 0;
        const DetailBounds::Edge* best = edges;
        for (int e = 0; e < polygon.edgeCount; ++e) {
            float t = 0;
            const float d = dtDistancePtSegSqr2D(position, edges[e].from, edges[e].to, t);
            if (d < nearest) nearest = d, along = t, best = &edges[e];
        }
        dtVlerp(closest, best->from, best->to, along);
        return true;
    }
    const dtPolyDetail& detail = tile.detailMeshes[index];
    const DetailBounds::Box* boxes = bounds.boxes.data() + polygon.firstBox;
    const float x = position[0], z = position[2];
    for (unsigned int j = 0; j < detail.triCount; ++j) {
        const DetailBounds::Box& box = boxes[j];
        if (x < box.minX - kOutside || x > box.maxX + kOutside || z < box.minZ - kOutside || z > box.maxZ + kOutside)
            continue;
        const unsigned char* t = &tile.detailTris[(detail.triBase + j) * 4];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = t[k] < count ? &tile.verts[poly.verts[t[k]] * 3]
                                : &tile.detailVerts[(detail.vertBase + (t[k] - count)) * 3];
        float h = 0;
        if (dtClosestHeightPointTriangle(position, v[0], v[1], v[2], h)) {
            dtVcopy(closest, position);
            closest[1] = h;
            over = true;
            return true;
        }
    }
    return dtStatusSucceed(query_->closestPointOnPoly(ref, position, closest, &over));
}

const Navigation::DetailBounds& Navigation::DetailBoundsOfMesh() {
    if (detailBounds_.generation == meshGeneration_) return detailBounds_;
    detailBounds_ = DetailBounds{};
    detailBounds_.generation = meshGeneration_;
    const dtNavMesh& mesh = mesh_->detour();
    detailBounds_.tileBase.assign(static_cast<std::size_t>(mesh.getMaxTiles()), 0);
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        detailBounds_.tileBase[static_cast<std::size_t>(t)] = static_cast<int>(detailBounds_.polygons.size());
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            DetailBounds::Polygon& polygon = detailBounds_.polygons.emplace_back();
            polygon.firstBox = static_cast<int>(detailBounds_.boxes.size());
            polygon.firstEdge = static_cast<int>(detailBounds_.edges.size());
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() != DT_POLYTYPE_GROUND || !tile->detailMeshes) continue;
            const dtPolyDetail& detail = tile->detailMeshes[i];
            for (unsigned int j = 0; j < detail.triCount; ++j) {
                const unsigned char* tri = &tile->detailTris[(detail.triBase + j) * 4];
                const float* v[3];
                DetailBounds::Box box{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
                for (int k = 0; k < 3; ++k) {
                    v[k] = tri[k] < poly.vertCount
                               ? &tile->verts[poly.verts[tri[k]] * 3]
                               : &tile->detailVerts[(detail.vertBase + (tri[k] - poly.vertCount)) * 3];
                    box.minX = std::min(box.minX, v[k][0]), box.maxX = std::max(box.maxX, v[k][0]);
                    box.minZ = std::min(box.minZ, v[k][2]), box.maxZ = std::max(box.maxZ, v[k][2]);
                }
                detailBounds_.boxes.push_back(box);
                for (int k = 0, e = 2; k < 3; e = k++)
                    if (dtGetDetailTriEdgeFlags(tri[3], e) & DT_DETAIL_EDGE_BOUNDARY)
                        detailBounds_.edges.push_back({v[e], v[k]});
            }
            polygon.edgeCount = static_cast<int>(detailBounds_.edges.size()) - polygon.firstEdge;
        }
    }
    return detailBounds_;
}

bool Navigation::SharersOf(std::uint32_t ref, const Ground::Sharer*& sharers, int& sharerCount) {
    const dtNavMesh& mesh = mesh_->detour();
    if (ground_.generation != meshGeneration_) {
        ground_.generation = meshGeneration_;
        ground_.tileBase.assign(static_cast<std::size_t>(mesh.getMaxTiles()), 0);
        int polygons = 0;
        for (int t = 0; t < mesh.getMaxTiles(); ++t) {
            ground_.tileBase[static_cast<std::size_t>(t)] = polygons;
            const dtMeshTile* tile = mesh.getTile(t);
            if (tile && tile->header) polygons += tile->header->polyCount;
        }
        ground_.first.assign(static_cast<std::size_t>(polygons), 0);
        ground_.count.assign(static_cast<std::size_t>(polygons), -1);
        ground_.sharers.clear();
    }
    const std::size_t place =
        static_cast<std::size_t>(ground_.tileBase[mesh.decodePolyIdTile(ref)]) + mesh.decodePolyIdPoly(ref);
    if (ground_.count[place] == -1) {
        ground_.first[place] = static_cast<int>(ground_.sharers.size());
        ground_.count[place] = FindSharers(ref) ? static_cast<int>(ground_.sharers.size()) - ground_.first[place] : -2;
    }
    if (ground_.count[place] < 0) return false;
    sharers = ground_.sharers.data() + ground_.first[place];
    sharerCount = ground_.count[place];
    return true;
}

bool Navigation::FindSharers(std::uint32_t ref) {
    const dtNavMesh& mesh = mesh_->detour();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh.getTileAndPolyByRef(ref, &tile, &poly);
    float verts[DT_VERTS_PER_POLYGON * 3];
    float low[3], high[3];
    dtVcopy(low, &tile->verts[poly->verts[0] * 3]);
    dtVcopy(high, low);
    for (int i = 0; i < poly->vertCount; ++i) {
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
        dtVmin(low, &verts[i * 3]);
        dtVmax(high, &verts[i * 3]);
    }
    // Every polygon whose bounds meet this one's across the ground, at any height.
    class Collect final : public dtPolyQuery {
    public:
        explicit Collect(std::vector<std::uint32_t>& refs) : refs_(refs) {}
        void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
            refs_.insert(refs_.end(), refs, refs + count);
        }

    private:
        std::vector<std::uint32_t>& refs_;
    };
    std::vector<std::uint32_t>& others = scratch_;
    others.clear();
    Collect collect(others);
    const float center[3] = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    const float extents[3] = {(high[0] - low[0]) / 2 + 0.01f, 1e4f, (high[2] - low[2]) / 2 + 0.01f};
    dtQueryFilter any;
    any.setIncludeFlags(0xffff);
    any.setExcludeFlags(0);
    // Detour's overlap test measures along the edges' unscaled normals, so its tolerance across
    // the ground is a ten-thousandth over the edge's length: a polygon with an edge shorter than
    // kShortestEdge (the tolerance then over half the clearance asked of the point) cannot be told
    // apart from the others, and another with one shares ground with it in any case.
    constexpr float kShortestEdge = 0.2f;
    auto shortEdge = [](const float* v, int count) {
        for (int i = 0, j = count - 1; i < count; j = i++)
            if (dtVdist2DSqr(&v[i * 3], &v[j * 3]) < kShortestEdge * kShortestEdge) return true;
        return false;
    };
    if (shortEdge(verts, poly->vertCount) || dtStatusFailed(query_->queryPolygons(center, extents, &any, &collect)))
        return false;
    for (const std::uint32_t other : others) {
        if (other == ref) continue;
        const dtMeshTile* otherTile = nullptr;
        const dtPoly* otherPoly = nullptr;
        mesh.getTileAndPolyByRef(other, &otherTile, &otherPoly);
        float otherVerts[DT_VERTS_PER_POLYGON * 3];
        for (int i = 0; i < otherPoly->vertCount; ++i)
            dtVcopy(&otherVerts[i * 3], &otherTile->verts[otherPoly->verts[i] * 3]);
        if (shortEdge(otherVerts, otherPoly->vertCount) ||
            dtOverlapPolyPoly2D(verts, poly->vertCount, otherVerts, otherPoly->vertCount)) {
            Ground::Sharer sharer;
            sharer.ref = other;
            sharer.minX = sharer.maxX = otherVerts[0];
            sharer.minZ = sharer.maxZ = otherVerts[2];
            sharer.low = sharer.high = otherVerts[1];
            for (int i = 0; i < otherPoly->vertCount; ++i) {
                const float* v = &otherVerts[i * 3];
                sharer.minX = std::min(sharer.minX, v[0]), sharer.maxX = std::max(sharer.maxX, v[0]);
                sharer.minZ = std::min(sharer.minZ, v[2]), sharer.maxZ = std::max(sharer.maxZ, v[2]);
                sharer.low = std::min(sharer.low, v[1]), sharer.high = std::max(sharer.high, v[1]);
            }
            const dtPolyDetail& detail = otherTile->detailMeshes[mesh.decodePolyIdPoly(other)];
            for (unsigned int i = 0; i < detail.vertCount; ++i) {
                const float h = otherTile->detailVerts[(detail.vertBase + i) * 3 + 1];
                sharer.low = std::min(sharer.low, h), sharer.high = std::max(sharer.high, h);
            }
            ground_.sharers.push_back(sharer);
        }
    }
    return true;
}

Navigation::RememberedPath* Navigation::FindRemembered(std::uint32_t startPolygon, std::uint32_t endPolygon,
                                                       int areaMask, const Vector3& from, const Vector3& to) {
    const float drift = kPathReuseDrift * kPathReuseDrift;
    for (RememberedPath& r : remembered_)
        if (r.generation == meshGeneration_ && r.startPolygon == startPolygon && r.endPolygon == endPolygon &&
            r.areaMask == areaMask && Vec3::SqrMagnitude(from - r.from) <= drift &&
            Vec3::SqrMagnitude(to - r.to) <= drift)
            return &r;
    return nullptr;
}

void Navigation::Remember(std::uint32_t startPolygon, std::uint32_t endPolygon, int areaMask, const Vector3& from,
                          const Vector3& to, const std::vector<std::uint32_t>& polygons, int count) {
    if (remembered_.size() < kRememberedPaths) remembered_.emplace_back();
    // An empty slot, one of an older mesh, or else the least recently used.
    RememberedPath* slot = &remembered_.front();
    for (RememberedPath& r : remembered_) {
        if (r.generation != meshGeneration_) {
            slot = &r;
            break;
        }
        if (r.lastUse < slot->lastUse) slot = &r;
    }
    slot->generation = meshGeneration_;
    slot->startPolygon = startPolygon;
    slot->endPolygon = endPolygon;
    slot->areaMask = areaMask;
    slot->from = from;
    slot->to = to;
    slot->polygons.assign(polygons.begin(), polygons.begin() + count);
    slot->lastUse = ++pathUses_;
}

bool Navigation::CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) {
    FollowScene();
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    Vector3 start, end;
    const dtPolyRef startRef = NearestPolygon(from, areaMask, &start);
    const dtPolyRef endRef = startRef ? NearestPolygon(to, areaMask, &end) : 0;
    if (!startRef || !endRef) return false;
    const dtQueryFilter& filter = *filter_;  // set up by NearestPolygon
    int count = 0;
    bool partial = false;
    Vector3 goal = end;
    const std::uint32_t* polygons = nullptr;
    if (RememberedPath* known = FindRemembered(startRef, endRef, areaMask, start, end)) {
        known->lastUse = ++pathUses_;
        polygons = known->polygons.data();
        count = static_cast<int>(known->polygons.size());
    } else {
        ++pathSearches_;
        path.polygons_.resize(kMaxPathPolygons);  // grows once; a path's storage is kept
        const dtStatus status = query_->findPath(startRef, endRef, &start.x, &end.x, &filter, path.polygons_.data(),
                                                 &count, kMaxPathPolygons);
        if (dtStatusFailed(status) || count == 0) return false;
        partial =
            dtStatusDetail(status, DT_PARTIAL_RESULT) || path.polygons_[static_cast<std::size_t>(count - 1)] != endRef;
        if (partial) {
            float closest[3];
            if (dtStatusSucceed(query_->closestPointOnPoly(path.polygons_[static_cast<std::size_t>(count - 1)], &end.x,
                                                           closest, nullptr)))
                goal = {closest[0], closest[1], closest[2]};
        } else if (!dtStatusDetail(status, DT_OUT_OF_NODES)) {
            Remember(startRef, endRef, areaMask, start, end, path.polygons_, count);
        }
        polygons = path.polygons_.data();
    }
    float straight[kMaxStraightPath * 3];
    int straightCount = 0;
    if (dtStatusFailed(query_->findStraightPath(&start.x, &goal.x, polygons, count, straight, nullptr, nullptr,
                                                &straightCount, kMaxStraightPath)))
        return false;
    path.corners.reserve(static_cast<std::size_t>(straightCount));
    for (int i = 0; i < straightCount; ++i)
        path.corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

NavMeshPathStatus Navigation::PathStatus(const Vector3& from, const Vector3& to, int areaMask) {
    FollowScene();
    // The ends as CalculatePath finds them.
    const dtPolyRef startRef = NearestPolygon(from, areaMask, nullptr);
    const dtPolyRef endRef = startRef ? NearestPolygon(to, areaMask, nullptr) : 0;
    if (!startRef || !endRef) return NavMeshPathStatus::PathInvalid;
    const Parts& parts = PartsOf(areaMask);
    if (!parts.usable) {
        NavMeshPath path;
        CalculatePath(from, to, areaMask, path);
        return path.status;
    }
    const dtNavMesh& mesh = mesh_->detour();
    auto place = [&](dtPolyRef ref) {
        return static_cast<std::size_t>(parts.tileBase[mesh.decodePolyIdTile(ref)]) + mesh.decodePolyIdPoly(ref);
    };
    // With room for every polygon, the search reaches the end's polygon whenever it can be walked
    // to, and then the path is complete.
    return parts.part[place(startRef)] == parts.part[place(endRef)] ? NavMeshPathStatus::PathComplete
                                                                    : NavMeshPathStatus::PathPartial;
}

const Navigation::Parts& Navigation::PartsOf(int areaMask) {
    for (const Parts& p : parts_)
        if (p.generation == meshGeneration_ && p.areaMask == areaMask) return p;
    std::erase_if(parts_, [&](const Parts& p) { return p.generation != meshGeneration_; });
    Parts& parts = parts_.emplace_back();
    parts.generation = meshGeneration_;
    parts.areaMask = areaMask;
    const dtNavMesh& mesh = mesh_->detour();
    const dtQueryFilter& filter = Filter(areaMask);
    std::vector<dtPolyRef> refs;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        parts.tileBase.push_back(static_cast<int>(refs.size()));
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i)
            refs.push_back(mesh.getPolyRefBase(tile) | static_cast<dtPolyRef>(i));
    }
    // A search keeps every polygon it reaches and every polygon of its path only within its room.
    if (refs.size() > static_cast<std::size_t>(kMaxPathPolygons)) return parts;
    auto place = [&](dtPolyRef ref) {
        return static_cast<std::size_t>(parts.tileBase[mesh.decodePolyIdTile(ref)]) + mesh.decodePolyIdPoly(ref);
    };
    auto passes = [&](dtPolyRef ref, const dtMeshTile*& tile, const dtPoly*& poly) {
        // The filter takes a polygon with any flag it includes and none it excludes.
        return dtStatusSucceed(mesh.getTileAndPolyByRef(ref, &tile, &poly)) &&
               (poly->flags & filter.getIncludeFlags()) != 0 && (poly->flags & filter.getExcludeFlags()) == 0;
    };
    auto linksTo = [](const dtMeshTile& tile, const dtPoly& poly, dtPolyRef to) {
        for (unsigned l = poly.firstLink; l != DT_NULL_LINK; l = tile.links[l].next)
            if (tile.links[l].ref == to) return true;
        return false;
    };
    parts.part.assign(refs.size(), -1);
    bool bothWays = true;
    int count = 0;
    std::vector<dtPolyRef> open;
    for (const dtPolyRef seed : refs) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (parts.part[place(seed)] >= 0 || !passes(seed, tile, poly)) continue;
        // The polygons walked to from the seed over links into polygons of the mask.
        parts.part[place(seed)] = count;
        open.assign(1, seed);
        while (!open.empty()) {
            const dtPolyRef ref = open.back();
            open.pop_back();
            passes(ref, tile, poly);
            for (unsigned l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
                const dtPolyRef next = tile->links[l].ref;
                const dtMeshTile* nextTile = nullptr;
                const dtPoly* nextPoly = nullptr;
                if (!next || !passes(next, nextTile, nextPoly)) continue;
                if (!linksTo(*nextTile, *nextPoly, ref)) bothWays = false;
                if (parts.part[place(next)] < 0) {
                    parts.part[place(next)] = count;
                    open.push_back(next);
                }
            }
        }
        ++count;
    }
    parts.usable = bothWays;
    return parts;
}

bool Navigation::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask) {
    FollowScene();
    hit = NavMeshHit{};
    if (!query_ || !(maxDistance > 0)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float point[3];
    if (dtStatusFailed(query_->findNearestPoly(&position.x, extents, &Filter(areaMask), &ref, point)) || !ref)
        return false;
    const Vector3 found{point[0], point[1], point[2]};
    const float distance = Vec3::Distance(found, position);
    if (distance > maxDistance) return false;
    unsigned char area = 0;
    mesh_->detour().getPolyArea(ref, &area);
    hit.position = found;
    hit.normal = Vec3::Up;
    hit.distance = distance;
    hit.mask = NavMesh::MaskOfArea(area);
    hit.hit = true;
    return true;
}

bool Navigation::Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit, int areaMask) {
    FollowScene();
    hit = NavMeshHit{};
    Vector3 start;
    const dtPolyRef startRef = NearestPolygon(from, areaMask, &start);
    if (!startRef) {
        // Not on the mesh: stopped at once.
        hit.hit = true;
        return true;
    }
    float t = 0;
    float normal[3] = {0, 0, 0};
    dtPolyRef visited[256];
    int visitedCount = 0;
    if (dtStatusFailed(
            query_->raycast(startRef, &start.x, &to.x, filter_.get(), &t, normal, visited, &visitedCount, 256))) {
        hit.hit = true;
        return true;
    }
    const bool blocked = t <= 1.0f;
    const Vector3 end = blocked ? start + (to - start) * t : to;
    Vector3 onMesh = end;
    if (visitedCount > 0) {
        float h = 0;
        if (dtStatusSucceed(query_->getPolyHeight(visited[visitedCount - 1], &end.x, &h))) onMesh.y = h;
        unsigned char area = 0;
        mesh_->detour().getPolyArea(visited[visitedCount - 1], &area);
        hit.mask = NavMesh::MaskOfArea(area);
    }
    hit.position = onMesh;
    hit.normal = {normal[0], normal[1], normal[2]};
    hit.distance = Vec3::Distance(start, onMesh);
    hit.hit = blocked;
    return blocked;
}

void Navigation::Add(NavMeshAgent& agent) {
    agents_.emplace_back(&agent);
}

void Navigation::Step(float dt) {
    FollowScene();
    std::erase_if(agents_, [](const Ref<NavMeshAgent>& a) { return a.IsNone(); });
    const std::size_t count = agents_.size();
    if (!crowd_) {
        framesToStep_ = 1;
        sinceStep_ = 0;
    } else if (dt > 0) {
        sinceStep_ += dt;
    }
    stepping_ = crowd_ && dt > 0 && framesToStep_ <= 1;
    for (std::size_t i = 0; i < count; ++i)
        if (NavMeshAgent* agent = agents_[i].Get(); agent && agent->isActiveAndEnabled()) agent->BeforeCrowd(*this);
    if (stepping_) {
        const float stepTime = sinceStep_;
        if (letAgentsRest_) SetRestingAside(stepTime);
        if (letAgentsCoast_) SetCoastingAside(stepTime);
        crowd_->update(stepTime, nullptr);
        if (letAgentsCoast_) NoteSteering();
        if (letAgentsRest_) TakeRestingBack();
        if (letAgentsCoast_) Coast(stepTime);
        ++steps_;
        framesToStep_ = kCrowdStepFrames;
        sinceStep_ = 0;
    } else if (crowd_ && dt > 0) {
        --framesToStep_;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (NavMeshAgent* agent = agents_[i].Get(); agent && agent->isActiveAndEnabled()) agent->AfterCrowd(*this, dt);
    stepping_ = false;
}

// The crowd's step leaves an agent at rest as it was when nothing reaches it: it has no
// neighbours to be pushed by (none within its collision range at the step's start, where the
// crowd looks), its wall segments are not looked for again (it stands within a quarter of its
// range of where they were, the crowd's own rule, and the mesh does not change) and its move
// along the mesh starts from the very point, polygon and corridor the last step's did, which left
// it there. Such an agent is marked off the mesh for the step (the crowd then skips it but keeps
// it in its grid, so the others see it as before) and walks again afterwards.
void Navigation::SetRestingAside(float dt) {
    resting_.clear();
    const int slots = crowd_->getAgentCount();
    if (rests_.size() != static_cast<std::size_t>(slots)) rests_.assign(static_cast<std::size_t>(slots), Rest{});
    dtCrowdAgent* agents = crowd_->getEditableAgent(0);  // the crowd's places are one array
    for (int i = 0; i < slots; ++i) {
        dtCrowdAgent& a = agents[i];
        Rest& r = rests_[static_cast<std::size_t>(i)];
        r.still = AtRest(a);
        if (!r.still) {
            r.settled = false;
            continue;
        }
        const bool same = std::memcmp(r.position, a.npos, sizeof(r.position)) == 0 &&
                          r.polygon == a.corridor.getFirstPoly() && r.radius == a.params.radius &&
                          r.height == a.params.height && r.range == a.params.collisionQueryRange &&
                          r.filter == a.params.queryFilterType;
        const float reach = a.params.collisionQueryRange * 0.25f * (1 - kRestSlack);
        if (r.settled && same && dtVdist2DSqr(a.npos, a.boundary.getCenter()) < reach * reach &&
            AloneInCrowd(agents, slots, i)) {
            a.state = DT_CROWDAGENT_STATE_INVALID;
            a.nneis = 0;
            dtVset(a.disp, 0, 0, 0);
            a.targetReplanTime += dt;  // the crowd's clock of a walking agent's path runs on
            resting_.push_back(i);
            continue;
        }
        dtVcopy(r.position, a.npos);
        r.polygon = a.corridor.getFirstPoly();
        r.radius = a.params.radius;
        r.height = a.params.height;
        r.range = a.params.collisionQueryRange;
        r.filter = a.params.queryFilterType;
        r.settled = false;
    }
}

void Navigation::TakeRestingBack() {
    dtCrowdAgent* agents = crowd_->getEditableAgent(0);
    for (const int i : resting_) agents[i].state = DT_CROWDAGENT_STATE_WALKING;
    restingSteps_ += resting_.size();
    // An agent at rest that the step, with no neighbour, left at its point has settled there.
    for (std::size_t i = 0; i < rests_.size(); ++i) {
        Rest& r = rests_[i];
        if (!r.still || r.settled) continue;
        const dtCrowdAgent& a = agents[i];
        r.settled = AtRest(a) && a.nneis == 0 && std::memcmp(r.position, a.npos, sizeof(r.position)) == 0 &&
                    r.polygon == a.corridor.getFirstPoly();
    }
}

// An agent coasting through the step is marked off the mesh for the crowd's update, as one at
// rest, so the crowd keeps it in its grid (the others see it where it stood, with its velocities,
// as they would in the update) and leaves it alone; it is moved after the update, as the update
// moves every agent after steering them all. Its path clock runs on.
void Navigation::SetCoastingAside(float dt) {
    coasting_.clear();
    const int slots = crowd_->getAgentCount();
    dtCrowdAgent* agents = crowd_->getEditableAgent(0);
    for (int i = 0; i < slots; ++i) {
        dtCrowdAgent& a = agents[i];
        if (static_cast<std::size_t>(i) >= steered_.size()) break;
        const Steered& steered = steered_[static_cast<std::size_t>(i)];
        // A new end matters only when the corners the agent has reach the end of its path.
        const bool endMoved =
            !steered.known || std::memcmp(steered.end, a.corridor.getTarget(), sizeof(steered.end)) != 0;
        if ((endMoved && (a.ncorners <= 0 || (a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END))) ||
            !CanCoast(a, dt) || !FarFromAll(agents, slots, i))
            continue;
        a.state = DT_CROWDAGENT_STATE_INVALID;
        coasting_.push_back(i);
    }
}

// What each walking agent's corners were found for at this step: the end of its corridor (the
// crowd looks for them from the agent's point, the end and the corridor's polygons; only a new
// end set between steps, or a new path, changes the last two).
void Navigation::NoteSteering() {
    const int slots = crowd_->getAgentCount();
    if (steered_.size() != static_cast<std::size_t>(slots)) steered_.assign(static_cast<std::size_t>(slots), Steered{});
    const dtCrowdAgent* agents = crowd_->getAgent(0);
    for (int i = 0; i < slots; ++i) {
        const dtCrowdAgent& a = agents[i];
        Steered& steered = steered_[static_cast<std::size_t>(i)];
        if (a.state == DT_CROWDAGENT_STATE_INVALID) continue;  // set aside: what it had stays
        steered.known =
            a.active && a.state == DT_CROWDAGENT_STATE_WALKING && a.targetState == DT_CROWDAGENT_TARGET_VALID;
        if (steered.known) dtVcopy(steered.end, a.corridor.getTarget());
    }
}

void Navigation::Coast(float dt) {
    dtCrowdAgent* agents = crowd_->getEditableAgent(0);
    for (const int i : coasting_) {
        dtCrowdAgent& a = agents[i];
        a.state = DT_CROWDAGENT_STATE_WALKING;
        a.targetReplanTime += dt;
        if (a.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO) a.topologyOptTime += dt;
        a.nneis = 0;
        CoastAlong(a, dt, query_, crowd_->getFilter(a.params.queryFilterType));
    }
    coastedSteps_ += coasting_.size();
}

}  // namespace grell
