#pragma once
// The third-person camera: on the object "Camera_TPS" under the local avatar's "Main Camera",
// active while the third-person view is on. Late in each frame it orbits the avatar from the look
// input, moves in over the right shoulder while the player aims, and pulls in towards the player
// when the level would come between them. While aiming it draws a crosshair.
#include <memory>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Camera;
class CharConnector;
class ControlY;
class GameManager;
class Texture;
class Transform;

class ThirdPersonOrbitCam : public Component {
    GRELL_COMPONENT(ThirdPersonOrbitCam)
public:
    enum RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

    Ref<Transform> player;
    std::shared_ptr<Texture> crosshair;
    Ref<GameManager> gManager;
    Ref<CharConnector> cC;
    Ref<ControlY> conY;
    float sensitivityTouch = 0.2f;
    float rotationX = 0;
    RotationAxes axes = MouseXAndY;
    Vector3 pivotOffset{0, 1, 0};
    Vector3 camOffset{0, 0.7f, -3};
    float smooth = 10;
    Vector3 aimPivotOffset{0, 1.7f, -0.3f};
    Vector3 aimCamOffset{0.8f, 0, -1};
    Ref<Transform> cam;
    // The length of the wall-check rays; measured from the player once it is known.
    float relCameraPosMag = 0;
    Vector3 smoothPivotOffset{0, 0, 0};
    Vector3 smoothCamOffset{0, 0, 0};
    Vector3 targetPivotOffset{0, 0, 0};
    Vector3 targetCamOffset{0, 0, 0};
    float defaultFOV = 60;
    float targetFOV = 0;

    // How far the pivot may be from the aiming pivot for the crosshair to show.
    static constexpr float kCrosshairReach = 0.05f;
    // The step of the pull-in, from the wanted offset towards the pivot.
    static constexpr float kPullInStep = 0.5f;

    float Sensitivity() const { return sensitivityTouch; }
    void SetSensitivity(float value) { sensitivityTouch = value; }

    // Whether a camera at `checkPos` sees the player both ways.
    bool DoubleViewingPosCheck(const Vector3& checkPos);
    bool ViewingPosCheck(const Vector3& checkPos, float deltaPlayerHeight);
    bool ReverseViewingPosCheck(const Vector3& checkPos, float deltaPlayerHeight);
    // Whether the crosshair is drawn this frame.
    bool ShowsCrosshair() const;

    void Awake() override;
    void LateUpdate() override;
    void OnGUI() override;

private:
    // The local player's hub and the ray length, from the player once it is there.
    void FindPlayerParts();
    float HalfPlayerHeight() const;
    bool BelongsTo(const GameObject* hit, const Transform* owner) const;
    // The local player's first-person camera is on (the third-person view is not in use).
    bool FirstPersonOn() const;
    Camera* OwnCamera() const;

    bool measured_ = false;
};

}  // namespace grell
