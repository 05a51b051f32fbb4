#include "platform/navigation/nav_mesh_agent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace grell {

GRELL_REGISTER(NavMeshAgent, Component) {
    b.Field("speed", &NavMeshAgent::speed);
    b.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    b.Field("acceleration", &NavMeshAgent::acceleration);
    b.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    b.Field("radius", &NavMeshAgent::radius);
    b.Field("height", &NavMeshAgent::height);
    b.Field("baseOffset", &NavMeshAgent::baseOffset);
    b.Field("areaMask", &NavMeshAgent::areaMask);
    b.Field("avoidancePriority", &NavMeshAgent::avoidancePriority);
    b.Field("updatePosition", &NavMeshAgent::updatePosition);
    b.Field("updateRotation", &NavMeshAgent::updateRotation);
    b.Method("Stop", &NavMeshAgent::Stop);
    b.Method("Resume", &NavMeshAgent::Resume);
    b.Method("ResetPath", &NavMeshAgent::ResetPath);
}

namespace {

// Closer than this counts as arrived when the stopping distance is smaller.
constexpr float kArrivalDistance = 0.05f;
// A new destination this close to the current one does not ask for a new path.
constexpr float kSameDestination = 0.01f;

Vector3 V(const float* p) {
    return {p[0], p[1], p[2]};
}

bool PendingState(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool IsZero(const float* v) {
    return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

// False when the crowd's step will want no velocity of the agent: halted (a zero velocity asked
// for), or without a target and its wanted velocity and speed left at zero. The crowd's avoidance
// samples around the wanted velocity within the wanted speed, so it could only give zero then.
bool WantsToMove(const dtCrowdAgent& agent) {
    if (agent.targetState == DT_CROWDAGENT_TARGET_VELOCITY) return !IsZero(agent.targetPos);
    if (agent.targetState == DT_CROWDAGENT_TARGET_NONE) return !IsZero(agent.dvel) || agent.desiredSpeed != 0;
    return true;
}

// Whether the point lies inside the corridor's last polygon across the ground (as Detour's
// surface walk tells it) and that polygon comes nowhere earlier in the corridor: sliding the end
// there then walks no polygon and keeps the corridor as it is.
bool InsideFirstAtTheEnd(const Navigation& navigation, const dtPathCorridor& corridor, const Vector3& point) {
    const int count = corridor.getPathCount();
    const dtPolyRef last = corridor.getLastPoly();
    for (int i = 0; i + 1 < count; ++i)
        if (corridor.getPath()[i] == last) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(navigation.navMesh()->detour().getTileAndPolyByRef(last, &tile, &poly))) return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    for (int i = 0; i < poly->vertCount; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return dtPointInPolygon(&point.x, verts, poly->vertCount);
}

}  // namespace

float NavMeshAgent::Heading(const Quaternion& q) {
    const glm::mat3 m = glm::mat3_cast(Quat::Normalize(q));
    const Vector3 right = m[0];
    const Vector3 forward = m[2];
    const float horizontal = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    const float y = horizontal > 1e-6f ? std::atan2(forward.x, forward.z) : std::atan2(-right.z, right.x);
    const float wrapped = Math::Repeat(y * Math::Rad2Deg, 360.0f);
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

Quaternion NavMeshAgent::Turned(float degrees) {
    // Quat::Euler's product, the turns about the two other axes (by 0) worked out once.
    static const Quaternion kNoPitch = glm::angleAxis(0.0f * Math::Deg2Rad, Vec3::Right);
    static const Quaternion kNoRoll = glm::angleAxis(0.0f * Math::Deg2Rad, Vec3::Forward);
    return glm::angleAxis(degrees * Math::Deg2Rad, Vec3::Up) * kNoPitch * kNoRoll;
}

void NavMeshAgent::OnEnable() {
    Navigation& navigation = Navigation::Of(engine());
    if (!added_) {
        added_ = true;
        navigation.Add(*this);
    }
    triedPlacing_ = 0;
    Place(navigation, transform().position() - Vector3(0, baseOffset, 0));
}

void NavMeshAgent::OnDisable() {
    Leave(Navigation::Of(engine()));
    hasDestination_ = false;
    arrived_ = false;
}

void NavMeshAgent::Leave(Navigation& navigation) {
    if (crowdIndex_ >= 0 && generation_ == navigation.meshGeneration() && navigation.crowd())
        navigation.crowd()->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
}

bool NavMeshAgent::Place(Navigation& navigation, const Vector3& at) {
    Leave(navigation);
    dtCrowd* crowd = navigation.crowd();
    if (!crowd) return false;
    Vector3 point;
    if (!navigation.NearestPolygon(at, areaMask, &point)) {
        if (triedPlacing_ != navigation.meshGeneration())
            Log::Warning(fmt::format("Navigation agent on '{}' is not near the navigation mesh", gameObject().name()));
        triedPlacing_ = navigation.meshGeneration();
        return false;
    }
    dtCrowdAgentParams params{};
    params.radius = radius;
    params.height = height;
    params.maxAcceleration = acceleration;
    params.maxSpeed = speed;
    params.collisionQueryRange = radius * 12.0f;
    params.pathOptimizationRange = radius * 30.0f;
    params.separationWeight = 0;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    params.obstacleAvoidanceType = Navigation::kAvoidanceType;
    params.queryFilterType = static_cast<unsigned char>(navigation.CrowdFilterSlot(areaMask));
    const int index = navigation.AddToCrowd(point, params);
    if (index < 0) {
        Log::Warning(fmt::format("Navigation agent on '{}': the crowd is full ({} agents)", gameObject().name(),
                                 Navigation::kMaxAgents));
        return false;
    }
    crowdIndex_ = index;
    generation_ = navigation.meshGeneration();
    carried_ = Vec3::Zero;
    const float applied[7] = {radius, height, acceleration, speed, static_cast<float>(areaMask), 0, 0};
    std::copy(std::begin(applied), std::end(applied), appliedParams_);
    return true;
}

void NavMeshAgent::Request(Navigation& navigation) {
    if (crowdIndex_ < 0 || !targetPolygon_) return;
    navigation.crowd()->requestMoveTarget(crowdIndex_, targetPolygon_, &destination_.x);
    planned_ = destination_;
}

bool NavMeshAgent::Slide(Navigation& navigation) {
    if (crowdIndex_ < 0 || !targetPolygon_) return false;
    dtCrowd* crowd = navigation.crowd();
    dtCrowdAgent* agent = crowd->getEditableAgent(crowdIndex_);
    if (!agent || !agent->active) return false;
    const float slide = std::max(kRetargetSlide, kRetargetSlideShare * Vec3::Distance(V(agent->npos), planned_));
    if (Vec3::Distance(destination_, planned_) > slide) return false;
    // A path still being planned to the same polygon takes the new point when it is done.
    if ((agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) &&
        agent->targetRef == targetPolygon_) {
        dtVcopy(agent->targetPos, &destination_.x);
        return true;
    }
    dtPathCorridor& corridor = agent->corridor;
    if (agent->targetState != DT_CROWDAGENT_TARGET_VALID || agent->partial || corridor.getPathCount() == 0 ||
        corridor.getLastPoly() != agent->targetRef)
        return false;
    // Keep the path as it was in case the slide does not get there.
    const int count = corridor.getPathCount();
    std::vector<dtPolyRef>& kept = navigation.scratchPolygons();
    kept.assign(corridor.getPath(), corridor.getPath() + count);
    float keptTarget[3];
    dtVcopy(keptTarget, corridor.getTarget());
    if (corridor.getLastPoly() == targetPolygon_ && InsideFirstAtTheEnd(navigation, corridor, destination_)) {
        // A point inside the path's last polygon: the slide ends there, over no other polygon.
        corridor.setCorridor(&destination_.x, kept.data(), count);
        dtVcopy(agent->targetPos, &destination_.x);
        return true;
    }
    const dtQueryFilter* filter = crowd->getFilter(agent->params.queryFilterType);
    if (corridor.moveTargetPosition(&destination_.x, navigation.query(), filter) &&
        corridor.getLastPoly() == targetPolygon_ && dtVdist2DSqr(corridor.getTarget(), &destination_.x) < 1e-6f) {
        // The slide moves the end across the surface; the end is the exact point asked for.
        kept.assign(corridor.getPath(), corridor.getPath() + corridor.getPathCount());
        corridor.setCorridor(&destination_.x, kept.data(), static_cast<int>(kept.size()));
        agent->targetRef = targetPolygon_;
        dtVcopy(agent->targetPos, &destination_.x);
        return true;
    }
    corridor.setCorridor(keptTarget, kept.data(), count);
    return false;
}

std::uint32_t NavMeshAgent::NearestTo(Navigation& navigation, const Vector3& target, Vector3& point) {
    if (askedPolygon_ && askedGeneration_ == navigation.meshGeneration() && askedMask_ == areaMask &&
        target.x == asked_.x && target.y == asked_.y && target.z == asked_.z) {
        point = askedPoint_;
        return askedPolygon_;
    }
    // The last answer is the likely one (a target moves a little between asks).
    const std::uint32_t hint =
        askedGeneration_ == navigation.meshGeneration() && askedMask_ == areaMask ? askedPolygon_ : 0;
    const std::uint32_t polygon = navigation.NearestPolygon(target, areaMask, &point, hint);
    asked_ = target;
    askedPoint_ = point;
    askedPolygon_ = polygon;
    askedGeneration_ = navigation.meshGeneration();
    askedMask_ = areaMask;
    return polygon;
}

void NavMeshAgent::Settle(Navigation& navigation) {
    if (carried_.x == 0 && carried_.z == 0) return;
    const Vector3 carried = carried_;
    carried_ = Vec3::Zero;
    if (crowdIndex_ < 0) return;
    dtCrowd* crowd = navigation.crowd();
    dtCrowdAgent* agent = crowd->getEditableAgent(crowdIndex_);
    if (!agent || !agent->active || agent->state != DT_CROWDAGENT_STATE_WALKING) return;
    const Vector3 to = V(agent->npos) + carried;
    // The crowd's own move along the surface, as its step would have made it.
    if (agent->corridor.movePosition(&to.x, navigation.query(), crowd->getFilter(agent->params.queryFilterType)))
        dtVcopy(agent->npos, agent->corridor.getPos());
}

void NavMeshAgent::HaltAt(Navigation& navigation) {
    if (crowdIndex_ < 0) return;
    Settle(navigation);
    const float zero[3] = {0, 0, 0};
    navigation.crowd()->requestMoveVelocity(crowdIndex_, zero);
    if (dtCrowdAgent* agent = navigation.crowd()->getEditableAgent(crowdIndex_)) {
        dtVset(agent->vel, 0, 0, 0);
        dtVset(agent->nvel, 0, 0, 0);
        dtVset(agent->dvel, 0, 0, 0);
    }
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!isActiveAndEnabled()) {
        Log::Warning(
            fmt::format("Navigation agent on '{}' is disabled: its destination is ignored", gameObject().name()));
        return false;
    }
    Navigation& navigation = Navigation::Of(engine());
    if (crowdIndex_ < 0 || generation_ != navigation.meshGeneration()) navigation.FollowScene();
    if (crowdIndex_ < 0 || generation_ != navigation.meshGeneration()) {
        crowdIndex_ = -1;
        Place(navigation, transform().position() - Vector3(0, baseOffset, 0));
    }
    if (crowdIndex_ < 0) {
        Log::Warning(fmt::format("Navigation agent on '{}' is not on the navigation mesh: its destination is ignored",
                                 gameObject().name()));
        return false;
    }
    Vector3 point;
    const std::uint32_t polygon = NearestTo(navigation, target, point);
    if (!polygon) {
        status_ = NavMeshPathStatus::PathInvalid;
        return false;
    }
    const bool moving = hasDestination_ && !arrived_;
    const bool same = moving && Vec3::Distance(point, destination_) < kSameDestination;
    destination_ = point;
    targetPolygon_ = polygon;
    hasDestination_ = true;
    if (same) return true;
    arrived_ = false;
    if (!stopped_ && !(moving && Slide(navigation))) Request(navigation);
    return true;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (!isActiveAndEnabled()) return;
    if (stopped == stopped_) return;
    stopped_ = stopped;
    Navigation& navigation = Navigation::Of(engine());
    if (stopped_)
        HaltAt(navigation);
    else if (hasDestination_ && !arrived_)
        Request(navigation);
}

Vector3 NavMeshAgent::velocity() const {
    if (crowdIndex_ < 0) return Vec3::Zero;
    const dtCrowdAgent* agent = Navigation::Of(engine()).crowd()->getAgent(crowdIndex_);
    return agent ? V(agent->vel) : Vec3::Zero;
}

void NavMeshAgent::SetVelocity(const Vector3& value) {
    if (crowdIndex_ < 0) return;
    Settle(Navigation::Of(engine()));
    if (dtCrowdAgent* agent = Navigation::Of(engine()).crowd()->getEditableAgent(crowdIndex_)) {
        dtVcopy(agent->vel, &value.x);
        dtVcopy(agent->nvel, &value.x);
    }
}

Vector3 NavMeshAgent::desiredVelocity() const {
    if (crowdIndex_ < 0) return Vec3::Zero;
    const dtCrowdAgent* agent = Navigation::Of(engine()).crowd()->getAgent(crowdIndex_);
    return agent ? V(agent->dvel) : Vec3::Zero;
}

bool NavMeshAgent::Pending(Navigation& navigation) const {
    if (crowdIndex_ < 0 || !hasDestination_ || arrived_ || stopped_) return false;
    const dtCrowdAgent* agent = navigation.crowd()->getAgent(crowdIndex_);
    return agent && PendingState(agent->targetState);
}

bool NavMeshAgent::pathPending() const {
    return Pending(Navigation::Of(engine()));
}

bool NavMeshAgent::hasPath() const {
    return hasDestination_ && crowdIndex_ >= 0 && status_ != NavMeshPathStatus::PathInvalid;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_ || crowdIndex_ < 0) return 0;
    Navigation& navigation = Navigation::Of(engine());
    const dtCrowdAgent* agent = navigation.crowd()->getAgent(crowdIndex_);
    if (!agent) return 0;
    const Vector3 position = V(agent->npos) + carried_;
    if (arrived_ || stopped_ || agent->targetState != DT_CROWDAGENT_TARGET_VALID || agent->ncorners == 0) {
        if (Pending(navigation)) return NavMeshHit::kInfinity;
        return Vec3::Distance(position, destination_);
    }
    float distance = 0;
    Vector3 from = position;
    for (int i = 0; i < agent->ncorners; ++i) {
        const Vector3 corner = V(&agent->cornerVerts[i * 3]);
        distance += Vec3::Distance(from, corner);
        from = corner;
    }
    if (!(agent->cornerFlags[agent->ncorners - 1] & DT_STRAIGHTPATH_END))
        distance += Vec3::Distance(from, destination_);
    return distance;
}

void NavMeshAgent::ResetPath() {
    if (!isActiveAndEnabled()) return;
    hasDestination_ = false;
    arrived_ = false;
    Navigation& navigation = Navigation::Of(engine());
    if (crowdIndex_ >= 0) {
        Settle(navigation);
        navigation.crowd()->resetMoveTarget(crowdIndex_);
    }
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!isActiveAndEnabled()) return false;
    Navigation& navigation = Navigation::Of(engine());
    navigation.FollowScene();
    triedPlacing_ = 0;
    if (!Place(navigation, position)) return false;
    const Vector3 placed = V(navigation.crowd()->getAgent(crowdIndex_)->npos);
    transform().SetPosition(placed + Vector3(0, baseOffset, 0));
    lastWritten_ = transform().position();
    wrote_ = true;
    if (hasDestination_ && !arrived_ && !stopped_) Request(navigation);
    return true;
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) {
    return Navigation::Of(engine()).CalculatePath(nextPosition(), target, areaMask, path);
}

NavMeshPathStatus NavMeshAgent::PathStatus(const Vector3& target) {
    return Navigation::Of(engine()).PathStatus(nextPosition(), target, areaMask);
}

Vector3 NavMeshAgent::nextPosition() const {
    if (crowdIndex_ >= 0)
        if (const dtCrowdAgent* agent = Navigation::Of(engine()).crowd()->getAgent(crowdIndex_))
            return V(agent->npos) + carried_;
    return transform().position() - Vector3(0, baseOffset, 0);
}

Vector3 NavMeshAgent::steeringTarget() const {
    if (crowdIndex_ >= 0)
        if (const dtCrowdAgent* agent = Navigation::Of(engine()).crowd()->getAgent(crowdIndex_);
            agent && agent->ncorners > 0)
            return V(agent->cornerVerts);
    return nextPosition();
}

void NavMeshAgent::BeforeCrowd(Navigation& navigation) {
    if (generation_ != navigation.meshGeneration()) crowdIndex_ = -1;
    if (crowdIndex_ < 0) {
        if (triedPlacing_ == navigation.meshGeneration() || !navigation.crowd()) return;
        if (!Place(navigation, transform().position() - Vector3(0, baseOffset, 0))) return;
        wrote_ = false;
        if (hasDestination_) {
            // The destination's polygon belongs to the mesh it was set on.
            targetPolygon_ = navigation.NearestPolygon(destination_, areaMask, &destination_);
            if (!targetPolygon_) {
                hasDestination_ = false;
                status_ = NavMeshPathStatus::PathInvalid;
            } else if (!stopped_ && !arrived_) {
                Request(navigation);
            }
        }
    }
    // Someone moved the object: the agent goes with it.
    if (wrote_ && Vec3::Distance(transform().position(), lastWritten_) > 1e-3f) {
        if (!Warp(transform().position() - Vector3(0, baseOffset, 0))) return;
    }
    const float wanted[7] = {radius, height, acceleration, speed, static_cast<float>(areaMask), 0, 0};
    if (!std::equal(std::begin(wanted), std::end(wanted), appliedParams_)) {
        dtCrowdAgentParams params = navigation.crowd()->getAgent(crowdIndex_)->params;
        params.radius = radius;
        params.height = height;
        params.maxAcceleration = acceleration;
        params.maxSpeed = speed;
        params.collisionQueryRange = radius * 12.0f;
        params.pathOptimizationRange = radius * 30.0f;
        params.queryFilterType = static_cast<unsigned char>(navigation.CrowdFilterSlot(areaMask));
        navigation.crowd()->updateAgentParameters(crowdIndex_, &params);
        std::copy(std::begin(wanted), std::end(wanted), appliedParams_);
    }
    if (!navigation.crowdStepping()) return;
    // This step's work for the crowd: avoiding others only with another agent or a wall in range
    // at the last step (alone, the sampled velocity is the wanted one) and only when the agent
    // wants to move at all (a halted agent's samples are all the zero velocity it wants), and a
    // shortcut check and a share of the path's topology upkeep in turn.
    dtCrowdAgent* agent = navigation.crowd()->getEditableAgent(crowdIndex_);
    unsigned char flags = DT_CROWD_ANTICIPATE_TURNS;
    if ((agent->nneis > 0 || agent->boundary.getSegmentCount() > 0) && WantsToMove(*agent))
        flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    const std::uint64_t turn = navigation.steps() + static_cast<std::uint64_t>(crowdIndex_);
    if (turn % Navigation::kShortcutFrames == 0) flags |= DT_CROWD_OPTIMIZE_VIS;
    if (turn % Navigation::kTopologyFrames == 0) flags |= DT_CROWD_OPTIMIZE_TOPO;
    agent->params.updateFlags = flags;
}

// Between the crowd's steps, an agent on its way carries its object on along the velocity the last
// step gave it: across the ground (the crowd's velocity has no height; the object keeps the
// step's height, set right at the next step), and when the end of its path is in sight, no
// further than its stopping distance short of it (where it then arrives).
bool NavMeshAgent::Carry(const dtCrowdAgent& agent, float dt) {
    if (dt <= 0 || !hasDestination_ || stopped_ || arrived_ || agent.state != DT_CROWDAGENT_STATE_WALKING) return false;
    if (agent.targetState == DT_CROWDAGENT_TARGET_NONE || agent.targetState == DT_CROWDAGENT_TARGET_FAILED ||
        agent.targetState == DT_CROWDAGENT_TARGET_VELOCITY || !WantsToMove(agent))
        return false;
    const float speed = std::sqrt(agent.vel[0] * agent.vel[0] + agent.vel[2] * agent.vel[2]);
    if (speed == 0) return false;
    float length = speed * dt;
    bool toTheStop = false;
    if (agent.targetState == DT_CROWDAGENT_TARGET_VALID && agent.ncorners > 0 &&
        (agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END)) {
        const float left = std::max(remainingDistance() - std::max(stoppingDistance, kArrivalDistance), 0.0f);
        if (left <= length) {
            length = left;
            toTheStop = true;
        }
    }
    carried_ += Vector3(agent.vel[0], 0, agent.vel[2]) * (length / speed);
    return toTheStop;
}

void NavMeshAgent::AfterCrowd(Navigation& navigation, float dt) {
    if (crowdIndex_ < 0 || generation_ != navigation.meshGeneration()) return;
    const dtCrowdAgent* agent = navigation.crowd()->getAgent(crowdIndex_);
    if (!agent) return;
    // Carried up to its stopping distance, an agent arrives there.
    bool carriedToTheStop = false;
    if (navigation.crowdStepping())
        carried_ = Vec3::Zero;
    else
        carriedToTheStop = Carry(*agent, dt);
    if (hasDestination_ && !stopped_ && !arrived_) {
        if (agent->targetState == DT_CROWDAGENT_TARGET_FAILED)
            status_ = NavMeshPathStatus::PathInvalid;
        else if (agent->targetState == DT_CROWDAGENT_TARGET_VALID)
            status_ = agent->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
        if (agent->targetState == DT_CROWDAGENT_TARGET_VALID && agent->ncorners > 0 &&
            (agent->cornerFlags[agent->ncorners - 1] & DT_STRAIGHTPATH_END) &&
            (carriedToTheStop || remainingDistance() <= std::max(stoppingDistance, kArrivalDistance))) {
            arrived_ = true;
            HaltAt(navigation);
        }
    }
    const Vector3 position = V(agent->npos) + carried_;
    if (updatePosition) {
        // An agent that stood still leaves its object's pose untouched (nothing that follows the
        // object has to look at it again).
        const Vector3 placed = position + Vector3(0, baseOffset, 0);
        if (transform().position() != placed) transform().SetPosition(placed);
        lastWritten_ = transform().position();
        wrote_ = true;
    }
    const Vector3 v = V(agent->vel);
    if (updateRotation && dt > 0 && v.x * v.x + v.z * v.z > 0.01f) {
        const float current = Heading(transform().rotation());
        const float wanted = std::atan2(v.x, v.z) * Math::Rad2Deg;
        transform().SetRotation(Turned(Math::MoveTowardsAngle(current, wanted, angularSpeed * dt)));
    }
}

}  // namespace grell
