/*
 * Turns drags on the look area into angles on the local player's body and camera, and turns the
 * options slider into the factor those drags are multiplied by. A look area switches itself off in
 * `Start` if no player exists yet, and `ShooterAlive` switches it on and finds the body and the
 * camera. Each drag step is measured from the previous one. A slider value goes through
 * `SetSensitivity` to the preferences and, in a match, through `HandOut` into the
 * `sensitivityTouch` of the listed look areas.
 */
#include "character/touch_look.h"

#include "character/character_names.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "platform/services/camera.h"
#include "platform/ui/ui_widgets.h"
#include "toolkit/scene_widgets.h"

namespace grell {
namespace {

// The local player's view: the registered main camera, else the avatar's "Main Camera".
Transform* LocalCamera(GameObject* shooter) {
    if (Camera* main = Helpers::GetMainCamera()) return &main->transform();
    if (!shooter) return nullptr;
    for (Camera* c : shooter->GetComponentsInChildren<Camera>(true))
        if (c->name() == CharacterNames::kMainCamera) return &c->transform();
    return nullptr;
}

}  // namespace

void CameraControl::Awake() {
    conY = engine().scene().FindObjectOfType<ControlY>();
}

// Subscribes before looking for an existing player, so the look area works whether the player is
// created before or after it.
void CameraControl::Start() {
    gManager = engine().scene().FindObjectOfType<GameManager>();
    if (GameManager* manager = gManager.Get()) manager->shooterCreated.Add(this, &CameraControl::ShooterAlive);
    if (Helpers::GetShooter()) {
        ShooterAlive();
    } else {
        SetEnabled(false);
    }
}

void CameraControl::ShooterAlive() {
    SetEnabled(true);
    GameObject* shooter = Helpers::GetShooter();
    player = shooter ? &shooter->transform() : nullptr;
    camera = LocalCamera(shooter);
}

void CameraControl::Update() {
    if (!player.Get())
        if (GameObject* shooter = Helpers::GetShooter()) player = &shooter->transform();
}

void CameraControl::OnBeginDrag(const PointerEvent& event) {
    dragging = true;
    dragPos = event.position;
}

// Works on the step since the last event, so the steps of one drag add up. At a sensitivity of
// 0.2, a step of 10 to the right turns the body by 10 * 0.2 * 2 = 4 degrees.
void CameraControl::OnDrag(const PointerEvent& event) {
    // A pointer that has not moved clears the offset and leaves the body and camera angles alone.
    if (event.position == dragPos) {
        offsetVector = {0, 0};
        return;
    }
    offsetVector = event.position - dragPos;
    dragPos = event.position;
    Transform* body = player.Get();
    // The yaw starts from the body's present angle and not from the last `rotationX`, so turns
    // made elsewhere are kept.
    if (body) rotationX = body->localEulerAngles().y + offsetVector.x * sensitivityTouch * 2;
    ControlY* pitch = conY.Get();
    if (pitch) pitch->SetRotationY(offsetVector.y * sensitivityTouch * 2);
    if (body) body->SetLocalEulerAngles({0, rotationX, 0});
    // The tilt is read back from `ControlY` after the step was handed to it, and negated for the
    // camera's x angle. With no `ControlY` the camera is set level.
    if (Transform* view = camera.Get()) view->SetLocalEulerAngles({pitch ? -pitch->RotationY() : 0.0f, 0, 0});
}

void CameraControl::OnEndDrag(const PointerEvent&) {
    dragging = false;
}

float CameraOptions::Sensitivity() const {
    return (sensitivity - 0.05f) * 4;
}

// Takes a slider value, not a sensitivity. Slider 0 gives 0.05 and slider 1 gives 0.3, so the low
// end still turns the view.
void CameraOptions::SetSensitivity(float value) {
    sensitivity = value * 0.25f + 0.05f;
    Prefs::SetFloat(CharacterNames::kSensitivityKey, sensitivity);
    if (inGame) HandOut(sensitivity);
}

void CameraOptions::SensitivityReset() {
    if (UiSlider* slider = _progressBar.Get()) {
        slider->SetValue(CharacterNames::kSliderDefault);
        SetSensitivity(slider->value());
    } else {
        SetSensitivity(CharacterNames::kSliderDefault);
    }
}

void CameraOptions::SliderChangeValue() {
    if (UiSlider* slider = _progressBar.Get()) SetSensitivity(slider->value());
}

// Leaves `sensitivity` and the preferences untouched, which is how `show` = false can bring the
// player's own value back.
void CameraOptions::SniperSensitivity(bool show) {
    HandOut(show ? CharacterNames::kSniperSensitivity : sensitivity);
}

void CameraOptions::ShowSniperSensitivity() {
    HandOut(CharacterNames::kSniperSensitivity);
}

void CameraOptions::HandOut(float value) {
    for (auto& control : controles)
        if (CameraControl* c = control.Get()) c->sensitivityTouch = value;
}

// Scene 0 counts as outside the match: there the value is loaded or stored but not handed out.
// With nothing stored yet, the default slider value is converted and saved.
void CameraOptions::Awake() {
    inGame = engine().activeSceneIndex() != 0;
    if (!Prefs::HasKey(CharacterNames::kSensitivityKey)) {
        SetSensitivity(CharacterNames::kSliderDefault);
        return;
    }
    sensitivity = Prefs::GetFloat(CharacterNames::kSensitivityKey);
    if (inGame) HandOut(sensitivity);
}

void CameraOptions::Start() {
    _progressBar = gameObject().GetComponent<UiSlider>();
    UiSlider* slider = _progressBar.Get();
    if (!slider) return;
    // The slider value of the stored sensitivity is taken before the range is set: the range
    // changes below already store through the listener, and must not lose what was stored.
    const float stored = Sensitivity();
    slider->onValueChanged.AddListener(*this, [this](float) { SliderChangeValue(); });
    slider->SetMinValue(CharacterNames::kSliderMin);
    slider->SetMaxValue(CharacterNames::kSliderMax);
    // Puts the slider back where the stored sensitivity belongs; converting it again yields the
    // same sensitivity, apart from rounding.
    slider->SetValue(stored);
}

void CameraOptions::OnDisable() {
    Analytics::Of(engine()).Design(CharacterNames::kSensitivityEvent);
}

GRELL_REGISTER(CameraControl, Component) {
    b.Field("player", &CameraControl::player);
    b.Field("camera", &CameraControl::camera);
    b.Field("sensitivityTouch", &CameraControl::sensitivityTouch);
    b.Method("ShooterAlive", &CameraControl::ShooterAlive);
}

GRELL_REGISTER(CameraOptions, Component) {
    b.Field("controles", &CameraOptions::controles);
    b.Method("SensitivityReset", &CameraOptions::SensitivityReset);
    b.Method("SliderChangeValue", &CameraOptions::SliderChangeValue);
    b.Method("SniperSensitivity", &CameraOptions::SniperSensitivity);
    b.Method("ShowSniperSensitivity", &CameraOptions::ShowSniperSensitivity);
}

}  // namespace grell
