#pragma once
// Movement replication of a network-instantiated character: the owning machine sends the pose
// whenever it has moved at least 0.1 units or turned at least 1 degree since the pose last sent,
// at most two messages a frame; every other machine's copy is switched off and snaps to each pose
// it takes. The pose travels as the view's state (position and packed rotation, 26 bytes with the
// message's head) on the movement channel: unreliable, nothing acknowledged or held back, and a
// copy takes only a pose newer than the last it took, so a lost or late one never moves it back.
// The remote call "updateMovement" (mode others) stays for a machine that sends the pose as a call.
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"
#include "platform/net/wire.h"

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
    // A copy's reading of the owner's state.
    void Take(net::StateStream& state);
    bool started_ = false;
};

}  // namespace grell
