/*
 * Turns the shared stick vector into walking, climbing and looking for characters steered from
 * this machine. Awake settles whether a component runs at all, and Update then feeds the motor
 * each frame. The Ladder trigger callbacks set inLadder, which Update reads to choose between
 * walking and climbing; they also change the motor's gravity and fall speed, which the exit
 * callback has to put back.
 */
#include "character/movement_input.h"

#include <algorithm>

#include "character/character_names.h"
#include "character/joystick.h"
#include "data/constants.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace grell {
namespace {

// Whether the object is steered from this machine: no network view, or our own view.
bool SteeredHere(const GameObject& object) {
    const auto* view = object.GetComponent<NetworkView>();
    return !view || view->isMine();
}

// The movement input of a player steered from this machine, with its motor; none otherwise.
MobileFPSInputController* LocalInput(Collider& other, CharacterMotor*& motor) {
    if (!other.CompareTag("Player")) return nullptr;
    GameObject& object = other.gameObject();
    auto* input = object.GetComponent<MobileFPSInputController>();
    motor = object.GetComponent<CharacterMotor>();
    // The enabled check is what filters out characters steered elsewhere, since Awake disables
    // their input component.
    if (!input || !motor || !input->enabled()) return nullptr;
    return input;
}

}  // namespace

Vector3 MobileFPSInputController::MoveDirection(const Vector3& stick) {
    Vector3 d{stick.x, 0, stick.z};
    // A centred stick returns here, before the division by its length.
    if (d == Vec3::Zero) return d;
    const float length = Vec3::Magnitude(d);
    const float scaled = std::min(1.0f, length);
    // Squaring the length makes small deflections gentler: a stick of (0.3, 0.4) has length 0.5
    // and gives (0.15, 0.2), length 0.25.
    return d / length * (scaled * scaled);
}

void MobileFPSInputController::SetCanUseTeleport(bool value) {
    canUseTeleport = value;
    // The reset is called by name, so ResetTeleport has to stay registered below. Writing false at
    // 0 and again at 3 seconds still frees the teleport at 5, through the first call. Writing true
    // cancels no pending reset.
    if (!value) Invoke(CharacterNames::kResetTeleport, CharacterNames::kTeleportCooldown);
}

void MobileFPSInputController::ResetLadder() {
    if (CharacterMotor* m = motor.Get()) m->grounded = true;
}

void MobileFPSInputController::Awake() {
    // In single-player the component stays on even when a network view says the object is not
    // ours.
    if (SteeredHere(gameObject()) || Constants::IS_SINGLE_PLAYER.Of(engine())) {
        motor = gameObject().GetComponent<CharacterMotor>();
    } else {
        SetEnabled(false);
    }
    gManager = engine().scene().FindObjectOfType<GameManager>();
}

void MobileFPSInputController::Update() {
    const Vector3 stick = JoystickZui::GetJoystickPositions();
    h = stick.x;
    v = stick.z;
    CharacterMotor* m = motor.Get();
    if (!m) return;
    // The stick is relative to the character, so the body's rotation turns it into a world
    // direction.
    const Vector3 direction = transform().rotation() * MoveDirection(stick);
    m->inputMoveDirection = direction;
    if (inLadder) {
        // Cleared every frame on the ladder so that the motor does not treat the climber as
        // standing; ResetLadder sets it again on leaving.
        m->grounded = false;
        m->onLadder = true;
        if (auto* controller = gameObject().GetComponent<CharacterController>()) {
            const float dt = engine().clock().deltaTime();
            // Stick forward goes into the y axis and so becomes climbing, while sideways stays
            // sideways. The raw deflection is used here, not the squared one: half a stick climbs
            // at half speed.
            controller->Move(transform().TransformDirection(Vector3{h, v, 0}) * dt * CharacterNames::kLadderClimbSpeed,
                             false);
        }
    } else {
        m->onLadder = false;
        m->inputMoveDirection = direction;
    }
}

// The values are written again on each call while the player is inside, so a change made to them
// in between does not last.
void Ladder::OnTriggerStay(Collider& other) {
    CharacterMotor* motor = nullptr;
    MobileFPSInputController* input = LocalInput(other, motor);
    if (!input) return;
    input->inLadder = true;
    motor->movement.gravity = 0;
    motor->movement.maxFallSpeed = 0;
}

void Ladder::OnTriggerExit(Collider& other) {
    CharacterMotor* motor = nullptr;
    MobileFPSInputController* input = LocalInput(other, motor);
    if (!input) return;
    input->inLadder = false;
    input->ResetLadder();
    // The motor's earlier values are not remembered: after a ladder, gravity and the fall limit
    // both equal this constant.
    motor->movement.gravity = CharacterNames::kLadderExitGravity;
    motor->movement.maxFallSpeed = CharacterNames::kLadderExitGravity;
}

void MobileMouseLook::Awake() {
    if (!SteeredHere(gameObject())) SetEnabled(false);
}

void MobileMouseLook::Start() {
    // Keeps physics contacts from turning the body against the look rotation.
    if (auto* body = gameObject().GetComponent<Rigidbody>()) body->freezeRotation = true;
}

void MobileMouseLook::Update() {
    const Vector3 stick = JoystickZui::GetJoystickPositions();
    // The joystick keeps its forward axis in z: the vertical look input is always 0.
    const Vector2 input{stick.x, stick.y};
    // MouseX adds a relative turn and leaves the other angles alone. The other modes write
    // absolute angles with zero roll, taking the pitch from rotationY, which is clamped before
    // use.
    switch (axes) {
        case MouseX: transform().Rotate(Vector3{0, input.x * sensitivityX, 0}); break;
        case MouseY: {
            rotationY = std::clamp(rotationY + input.y * sensitivityY, minimumY, maximumY);
            transform().SetLocalEulerAngles({-rotationY, transform().localEulerAngles().y, 0});
            break;
        }
        default: {
            const float yaw = transform().localEulerAngles().y + input.x * sensitivityX;
            rotationY = std::clamp(rotationY + input.y * sensitivityY, minimumY, maximumY);
            transform().SetLocalEulerAngles({-rotationY, yaw, 0});
            break;
        }
    }
}

GRELL_REGISTER(MobileFPSInputController, Component) {
    b.Field("joystickID", &MobileFPSInputController::joystickID);
    b.Field("canUseTeleport", &MobileFPSInputController::canUseTeleport);
    b.Method("SetCanUseTeleport", &MobileFPSInputController::SetCanUseTeleport);
    b.Method("ResetTeleport", &MobileFPSInputController::ResetTeleport);
    b.Method("ResetLadder", &MobileFPSInputController::ResetLadder);
}

GRELL_REGISTER(Ladder, Component) {
    b.Field("canJump", &Ladder::canJump);
}

GRELL_REGISTER(MobileMouseLook, Component) {
    b.Field("axes", &MobileMouseLook::axes);
    b.Field("sensitivityX", &MobileMouseLook::sensitivityX);
    b.Field("sensitivityY", &MobileMouseLook::sensitivityY);
    b.Field("minimumX", &MobileMouseLook::minimumX);
    b.Field("maximumX", &MobileMouseLook::maximumX);
    b.Field("minimumY", &MobileMouseLook::minimumY);
    b.Field("maximumY", &MobileMouseLook::maximumY);
}

}  // namespace grell
