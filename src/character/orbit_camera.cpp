/*
 * Keeps a third-person camera at an offset from the followed player, pulls it in when the level
 * blocks the view, and draws a crosshair while aiming. Each LateUpdate finds the player if none is
 * set, turns body and camera from the look input, picks the wanted offsets, shortens the distance
 * until the view checks pass and eases the camera there. The aiming flag is shared through
 * Constants: this code reads it for offsets and crosshair, and clears it when the view no longer
 * suits aiming.
 */
#include "character/orbit_camera.h"

#include "character/character_names.h"
#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "platform/services/input.h"
#include "platform/ui/immediate_gui.h"
#include "toolkit/scene_widgets.h"

namespace grell {

Camera* ThirdPersonOrbitCam::OwnCamera() const {
    return gameObject().GetComponent<Camera>();
}

void ThirdPersonOrbitCam::Awake() {
    cam = &transform();
    gManager = engine().scene().FindObjectOfType<GameManager>();
    conY = engine().scene().FindObjectOfType<ControlY>();
    // The eased offsets begin at their resting values, so the camera does not glide in from the
    // player's position at the start.
    smoothPivotOffset = pivotOffset;
    smoothCamOffset = camOffset;
    // The field of view set on the camera at startup is the one LateUpdate keeps returning to.
    if (Camera* c = OwnCamera()) defaultFOV = c->fieldOfView;
    FindPlayerParts();
}

// Runs from Awake and again each LateUpdate, because the player may only become known later. The
// distance is measured once, the first time a player is present, and stays the ray length of the
// view checks from then on.
void ThirdPersonOrbitCam::FindPlayerParts() {
    Transform* body = player.Get();
    if (!body) return;
    // The hub is the followed player's own (a scene-wide search could answer with a bot's).
    if (!cC.Get()) cC = body->gameObject().GetComponentInParent<CharConnector>();
    if (!measured_) {
        measured_ = true;
        // A camera 3.5 units from the player gives rays of 3 units.
        relCameraPosMag = Vec3::Distance(transform().position(), body->position()) - 0.5f;
        // A camera that starts on the player measures nothing: check as far as the wanted offset.
        if (relCameraPosMag <= 0) relCameraPosMag = Vec3::Magnitude(camOffset) - 0.5f;
    }
}

// The capsule is asked first, then the character controller. With neither the result is 0, and the
// view checks use the body's own position.
float ThirdPersonOrbitCam::HalfPlayerHeight() const {
    const Transform* body = player.Get();
    if (!body) return 0;
    if (const auto* capsule = body->gameObject().GetComponent<CapsuleCollider>()) return capsule->height * 0.5f;
    if (const auto* controller = body->gameObject().GetComponent<CharacterController>())
        return controller->height * 0.5f;
    return 0;
}

// Walks up the parents, so a collider on any child of the owner counts as the owner.
bool ThirdPersonOrbitCam::BelongsTo(const GameObject* hit, const Transform* owner) const {
    if (!hit || !owner) return false;
    for (const Transform* t = &hit->transform(); t; t = t->parent())
        if (t == owner) return true;
    return false;
}

// The view is clear when the ray from the candidate point meets nothing within its length, or
// meets the player first. Having no player also counts as clear.
bool ThirdPersonOrbitCam::ViewingPosCheck(const Vector3& checkPos, float deltaPlayerHeight) {
    const Transform* body = player.Get();
    if (!body) return true;
    const Vector3 target = body->position() + Vec3::Up * deltaPlayerHeight;
    RaycastHit hit;
    // Rays pass through triggers: only solid parts of the level block the view.
    if (Physics::Of(engine()).Raycast(checkPos, target - checkPos, hit, relCameraPosMag))
        return BelongsTo(hit.gameObject(), body);
    return true;
}

// The ray from the player outward can catch a wall that encloses the candidate point, where a ray
// starting inside it may report nothing. Hitting the camera's own object counts as clear.
bool ThirdPersonOrbitCam::ReverseViewingPosCheck(const Vector3& checkPos, float deltaPlayerHeight) {
    const Transform* body = player.Get();
    if (!body) return true;
    const Vector3 origin = body->position() + Vec3::Up * deltaPlayerHeight;
    RaycastHit hit;
    if (Physics::Of(engine()).Raycast(origin, checkPos - body->position(), hit, relCameraPosMag))
        return BelongsTo(hit.gameObject(), body) || BelongsTo(hit.gameObject(), &transform());
    return true;
}

bool ThirdPersonOrbitCam::DoubleViewingPosCheck(const Vector3& checkPos) {
    const float h = HalfPlayerHeight();
    return ViewingPosCheck(checkPos, h) && ReverseViewingPosCheck(checkPos, h);
}

// The hub's first-person camera decides whenever there is one; only without it are the player's
// child cameras searched by name.
bool ThirdPersonOrbitCam::FirstPersonOn() const {
    if (const CharConnector* hub = cC.Get())
        if (const Camera* fps = hub->cameraFPS.Get()) return fps->isActiveAndEnabled();
    GameObject* avatar = nullptr;
    if (const Transform* body = player.Get()) avatar = &body->gameObject();
    if (!avatar) return false;
    for (Camera* c : avatar->GetComponentsInChildren<Camera>(true))
        if (c->name() == CharacterNames::kMainCamera) return c->isActiveAndEnabled();
    return false;
}

void ThirdPersonOrbitCam::LateUpdate() {
    if (!player.Get())
        if (GameObject* shooter = Helpers::GetShooter()) player = &shooter->transform();
    FindPlayerParts();
    GameManager* manager = gManager.Get();
    Transform* body = player.Get();
    // While paused or in the shop the camera holds still, but the aiming check at the end still
    // runs.
    const bool held = manager && (manager->paused || manager->inShop);
    if (body && !held) {
        const float dt = engine().clock().deltaTime();
        ControlY* pitchHolder = conY.Get();
        // Pitch is read back from ControlY after each write, so the value it holds is the one
        // used. Without a ControlY the pitch is 0.
        auto pitch = [&] { return pitchHolder ? pitchHolder->RotationY() : 0.0f; };
        const float lookX = Input::Axis("Mouse X");
        const float lookY = Input::Axis("Mouse Y");
        switch (axes) {
            case MouseX:
                rotationX = body->localEulerAngles().y + lookX * sensitivityTouch * 2;
                body->SetLocalEulerAngles({0, rotationX, 0});
                break;
            case MouseXAndY:
                rotationX = body->localEulerAngles().y + lookX * sensitivityTouch * 2;
                if (pitchHolder) pitchHolder->SetRotationY(lookY * sensitivityTouch * 2);
                body->SetLocalEulerAngles({0, rotationX, 0});
                transform().SetLocalEulerAngles({-pitch(), 0, 0});
                break;
            default:
                if (pitchHolder) pitchHolder->SetRotationY(lookY * sensitivityTouch * 2);
                transform().SetLocalEulerAngles({-pitch(), 0, 0});
                break;
        }
        // The pivot offset turns with yaw only, so looking up or down does not shift it; the
        // camera offset turns with pitch as well and swings around that pivot.
        const Quaternion aimRotation = Quat::Euler(-pitch(), rotationX, 0);
        const Quaternion horizontalRotation = Quat::Euler(0, rotationX, 0);
        transform().SetRotation(aimRotation);

        if (Constants::IS_AIMING.Of(engine())) {
            targetPivotOffset = aimPivotOffset;
            targetCamOffset = aimCamOffset;
        } else {
            targetPivotOffset = pivotOffset;
            targetCamOffset = camOffset;
        }
        targetFOV = defaultFOV;
        if (Camera* c = OwnCamera()) c->fieldOfView = Math::Lerp(c->fieldOfView, targetFOV, dt);

        const Vector3 basePoint = body->position() + horizontalRotation * targetPivotOffset;
        // Tries points ever closer to the pivot, changing only z, and keeps the first with a clear
        // view. z == 0 is accepted unchecked, as the last resort when the others are blocked. To
        // land on it exactly, the offset must be a whole number of steps without rounding, such as
        // -3 in steps of 0.5.
        for (float z = targetCamOffset.z; z <= 0; z += kPullInStep) {
            const Vector3 checkPoint = basePoint + aimRotation * Vector3{targetCamOffset.x, targetCamOffset.y, z};
            if (z == 0 || DoubleViewingPosCheck(checkPoint)) {
                targetCamOffset.z = z;
                break;
            }
        }

        // Each frame covers a share of the remaining gap: with smooth at 10 and a frame of 0.02
        // seconds, a fifth of it.
        smoothPivotOffset = Vec3::Lerp(smoothPivotOffset, targetPivotOffset, smooth * dt);
        smoothCamOffset = Vec3::Lerp(smoothCamOffset, targetCamOffset, smooth * dt);
        transform().SetPosition(body->position() + horizontalRotation * smoothPivotOffset +
                                aimRotation * smoothCamOffset);
    }
    const GameObject* hud = manager ? manager->hud.Get() : nullptr;
    // With a manager present, a hidden or missing HUD ends aiming. Without one, only the
    // first-person camera does.
    if ((manager && !(hud && hud->activeInHierarchy())) || FirstPersonOn()) Constants::IS_AIMING.Of(engine()) = false;
}

// The pivot must have eased to within kCrosshairReach of the aiming offset, so the crosshair waits
// until the camera has nearly arrived.
bool ThirdPersonOrbitCam::ShowsCrosshair() const {
    return Constants::IS_AIMING.Of(engine()) && Vec3::Distance(aimPivotOffset, smoothPivotOffset) < kCrosshairReach;
}

void ThirdPersonOrbitCam::OnGUI() {
    if (!ShowsCrosshair() || !crosshair) return;
    const Display& display = Display::Of(engine());
    const float w = static_cast<float>(crosshair->width);
    const float h = static_cast<float>(crosshair->height);
    // Half the texture is taken off to centre it: a 32-pixel crosshair on an 800-pixel display
    // starts at 384.
    const float x = static_cast<float>(display.width() / 2) - w * 0.5f;
    const float y = static_cast<float>(display.height() / 2) - h * 0.5f;
    ImmediateGui::Of(engine()).DrawTexture(Rect{x, y, w, h}, crosshair);
}

GRELL_REGISTER(ThirdPersonOrbitCam, Component) {
    b.Field("player", &ThirdPersonOrbitCam::player);
    b.Field("crosshair", &ThirdPersonOrbitCam::crosshair);
    b.Field("sensitivityTouch", &ThirdPersonOrbitCam::sensitivityTouch);
    b.Field("axes", &ThirdPersonOrbitCam::axes);
    b.Field("pivotOffset", &ThirdPersonOrbitCam::pivotOffset);
    b.Field("camOffset", &ThirdPersonOrbitCam::camOffset);
    b.Field("smooth", &ThirdPersonOrbitCam::smooth);
    b.Field("aimPivotOffset", &ThirdPersonOrbitCam::aimPivotOffset);
    b.Field("aimCamOffset", &ThirdPersonOrbitCam::aimCamOffset);
}

}  // namespace grell
