#pragma once
// Touch look: `CameraControl` is the HUD's look area (a horizontal drag turns the local player's
// body, a vertical one tilts its camera through the scene's `ControlY`); `CameraOptions` is the
// sensitivity slider of the options panel, which stores the sensitivity under "Sensitivity"
// (slider x 0.25 + 0.05), hands it to the look areas and lowers it while the sniper scope is up.
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_events.h"

namespace grell {

class ControlY;
class GameManager;
class Transform;
class UiSlider;

class CameraControl : public Component, public BeginDragListener, public DragListener, public EndDragListener {
    GRELL_COMPONENT(CameraControl)
public:
    Ref<GameManager> gManager;
    Ref<Transform> player;
    Ref<Transform> camera;
    Ref<ControlY> conY;
    float sensitivityTouch = 0.2f;
    float rotationX = 0;
    bool dragging = false;
    Vector2 dragPos{0, 0};
    Vector2 offsetVector{0, 0};

    float Sensitivity() const { return sensitivityTouch; }
    void SetSensitivity(float value) { sensitivityTouch = value; }
    // The local player exists: the look area works from now on.
    void ShooterAlive();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
};

class CameraOptions : public Component {
    GRELL_COMPONENT(CameraOptions)
public:
    Ref<UiSlider> _progressBar;
    float sensitivity = 0;
    std::vector<Ref<CameraControl>> controles;
    bool inGame = true;

    // The slider value of the stored sensitivity, and setting it from a slider value.
    float Sensitivity() const;
    void SetSensitivity(float value);
    void SensitivityReset();
    void SliderChangeValue();
    void SniperSensitivity(bool show);
    void ShowSniperSensitivity();

    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    void HandOut(float value);
};

}  // namespace grell
