#pragma once
// The local player's movement: `MobileFPSInputController` feeds the shared joystick vector to the
// character motor, climbs ladders and keeps the teleport cooldown; `Ladder` is the trigger volume
// that switches climbing on and off; `MobileMouseLook` turns a body or camera from the same
// vector. All of it acts on this machine's own character only.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class CharacterMotor;
class GameManager;

class MobileFPSInputController : public Component {
    GRELL_COMPONENT(MobileFPSInputController)
public:
    Ref<GameManager> gManager;
    std::string joystickID = "LeftJoystick";
    float h = 0;
    float v = 0;
    Ref<CharacterMotor> motor;
    bool inLadder = false;
    bool canUseTeleport = true;

    // The motor input for a stick deflection: same direction, length min(1, |stick|) squared.
    static Vector3 MoveDirection(const Vector3& stick);

    // A teleporter may move the character now. Writing false starts a 5 s cooldown; every such
    // write schedules its own "ResetTeleport", and the first one due makes it true again.
    bool CanUseTeleport() const { return canUseTeleport; }
    void SetCanUseTeleport(bool value);
    void ResetTeleport() { canUseTeleport = true; }
    // Off a ladder: the character stands again.
    void ResetLadder();

    void Awake() override;
    void Update() override;
};

// A ladder: while this machine's player stands in the volume, its motor has no gravity and the
// stick climbs; leaving gives gravity and fall speed back. Characters not steered from this
// machine (bots, other players' copies) pass through unchanged.
class Ladder : public Component {
    GRELL_COMPONENT(Ladder)
public:
    bool canJump = false;

    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

class MobileMouseLook : public Component {
    GRELL_COMPONENT(MobileMouseLook)
public:
    enum RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

    RotationAxes axes = MouseXAndY;
    float sensitivityX = 15;
    float sensitivityY = 15;
    float minimumX = -360;
    float maximumX = 360;
    float minimumY = -60;
    float maximumY = 60;
    float rotationY = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace grell
