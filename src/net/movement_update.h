#pragma once
// Movement replication of a network-instantiated character: the owning machine sends the pose
// ("updateMovement", mode others) whenever it has moved at least 0.1 units or turned at least
// 1 degree since the pose last sent, at most two messages a frame; every other machine's copy is
// switched off and snaps to each pose it receives (remote calls reach a disabled component).
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace grell {

class Transform;

class MovementUpdate : public Component {
    GRELL_COMPONENT(MovementUpdate)
public:
    static constexpr double kMinDistance = 0.1;
    static constexpr float kMinAngle = 1.0f;

    Vector3 lastPosition{0, 0, 0};
    // All four components 0: its angle to any rotation counts as 180 degrees, so the first frame
    // always sends once for the rotation.
    Quaternion lastRotation{0, 0, 0, 0};
    Ref<Transform> myTransform;

    void OnEnable() override;
    void Update() override;

    // The remote procedure: the copy takes the owner's pose at once.
    void updateMovement(const Vector3& newPosition, const Quaternion& newRotation);
    // The single-player form; the component only ever passes the object's own pose.
    void updateMovementSingle(const Vector3&, const Quaternion&) {}

    // Angle in degrees between two rotations as the thresholds read it: 2 acos(min(|dot|, 1)).
    static float AngleBetween(const Quaternion& a, const Quaternion& b);

private:
    void Send();
    bool started_ = false;
    // The pose sent, kept for its storage: the owner sends up to twice a frame.
    Args sendArgs_;
};

}  // namespace grell
