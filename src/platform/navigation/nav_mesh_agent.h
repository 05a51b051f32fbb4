#pragma once
// A navigation agent: moves its object over the navigation mesh towards a destination, at its
// speed and acceleration, turning at its angular speed, avoiding the other agents, and stopping
// within its stopping distance. Stop and resume are explicit: a destination set while stopped is
// kept (and its path status known) but the agent does not move until resumed. Setting the
// object's position warps the agent there. A disabled agent ignores a destination (with a
// warning) and a stop (silently).
//
// Scene data: {"class": "NavMeshAgent", "fields": {"speed": 3.5, "angularSpeed": 120,
// "acceleration": 8, "stoppingDistance": 0, "radius": 0.5, "height": 2, "baseOffset": 0,
// "areaMask": -1, "avoidancePriority": 50, "updatePosition": true, "updateRotation": true}}.
#include <cstdint>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/navigation/navigation.h"

struct dtCrowdAgent;

namespace grell {

class NavMeshAgent final : public Component {
    GRELL_COMPONENT(NavMeshAgent)
public:
    float speed = 3.5f;          // units per second
    float angularSpeed = 120;    // degrees per second
    float acceleration = 8;      // units per second squared
    float stoppingDistance = 0;  // stops this far from the destination
    float radius = 0.5f;
    float height = 2;
    float baseOffset = 0;  // the object stands this far above the agent's point on the mesh
    int areaMask = NavAreas::kAllAreas;
    int avoidancePriority = 50;  // 0 most important .. 99 least
    bool updatePosition = true;
    bool updateRotation = true;

    // False (with a warning) when disabled, off the mesh, or the destination is not near it.
    // A destination moved from where the path was last planned to by at most kRetargetSlide, or
    // by at most kRetargetSlideShare of the agent's distance from there (a far end can move
    // further unseen), slides the end of the path along the mesh instead of planning it again
    // (an agent after a moving target gets a new destination every frame); one further away, or
    // that cannot be reached by sliding, plans the path again.
    bool SetDestination(const Vector3& target);
    static constexpr float kRetargetSlide = 2.0f;
    static constexpr float kRetargetSlideShare = 0.1f;
    // The turn of a rotation about the up axis in degrees, in [0, 360), to the bit what
    // Quat::EulerAngles(rotation).y gives (the agent turns its object from there), without the
    // other two angles.
    static float Heading(const Quaternion& rotation);
    // The rotation about the up axis by `degrees`, to the bit Quat::Euler(0, degrees, 0).
    static Quaternion Turned(float degrees);
    const Vector3& destination() const { return destination_; }

    bool isStopped() const { return stopped_; }
    void SetIsStopped(bool stopped);
    void Stop() { SetIsStopped(true); }
    void Resume() { SetIsStopped(false); }

    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 desiredVelocity() const;
    // Along the path to the destination; infinity while the path is being found, 0 without one.
    float remainingDistance() const;
    NavMeshPathStatus pathStatus() const { return status_; }
    bool hasPath() const;
    bool pathPending() const;
    void ResetPath();
    // Moves the agent (and its object) to the nearest mesh point; false when there is none.
    bool Warp(const Vector3& position);
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }
    bool CalculatePath(const Vector3& target, NavMeshPath& path);
    // The status CalculatePath(target, path) would give the path, without working the path out.
    NavMeshPathStatus PathStatus(const Vector3& target);
    // The point the agent stands on, and the corner it is steering to.
    Vector3 nextPosition() const;
    Vector3 steeringTarget() const;

    void OnEnable() override;
    void OnDisable() override;

    // The mesh is being replaced: the agent is in no crowd until placed again.
    void LeaveCrowd() { crowdIndex_ = -1; }
    // The navigation step (Navigation::Step calls these around the crowd's update).
    void BeforeCrowd(Navigation& navigation);
    void AfterCrowd(Navigation& navigation, float dt);

private:
    bool Place(Navigation& navigation, const Vector3& at);
    void Leave(Navigation& navigation);
    void Request(Navigation& navigation);
    bool Slide(Navigation& navigation);
    std::uint32_t NearestTo(Navigation& navigation, const Vector3& target, Vector3& point);
    void HaltAt(Navigation& navigation);
    // Moves the agent in the crowd to the point its object was carried on to since the crowd's
    // last step (before its motion is changed between steps: a halt, a new velocity, a dropped path).
    void Settle(Navigation& navigation);
    bool Carry(const dtCrowdAgent& agent, float dt);  // true when carried up to the stop
    bool Pending(Navigation& navigation) const;

    int crowdIndex_ = -1;
    std::uint64_t generation_ = 0;    // of the mesh the agent was placed on
    std::uint64_t triedPlacing_ = 0;  // the mesh generation a failed placement was tried on
    std::uint32_t targetPolygon_ = 0;
    Vector3 destination_{0, 0, 0};
    Vector3 planned_{0, 0, 0};  // the destination the path was last planned to
    // The last destination asked for and its nearest mesh point (a repeat needs no search).
    Vector3 asked_{0, 0, 0};
    Vector3 askedPoint_{0, 0, 0};
    std::uint32_t askedPolygon_ = 0;
    std::uint64_t askedGeneration_ = 0;
    int askedMask_ = 0;
    Vector3 lastWritten_{0, 0, 0};
    // How far the object was carried on from the agent's point since the crowd's last step.
    Vector3 carried_{0, 0, 0};
    bool wrote_ = false;
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool stopped_ = false;
    bool added_ = false;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathComplete;
    float appliedParams_[7] = {};
};

}  // namespace grell
