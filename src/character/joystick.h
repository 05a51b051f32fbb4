#pragma once
// The on-screen movement joystick of the match HUD ("Left Thumbstick"): touches that start on its
// background image steer one input vector shared by the whole game (x right, z forward, y always
// 0, length at most 1). The knob is the image on the background's first child.
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/engine_local.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_events.h"

namespace grell {

class UiImage;
class UiRect;

// The shared stick deflection, one per engine (a host and a client in one process steer apart).
struct JoystickInput {
    Vector3 inputVector{0, 0, 0};
};

class JoystickZui : public Component, public PointerDownListener, public DragListener, public PointerUpListener {
    GRELL_COMPONENT(JoystickZui)
public:
    Ref<UiImage> bgImg;
    Ref<UiImage> joystickImg;

    static constexpr EngineLocalField<JoystickInput, Vector3, &JoystickInput::inputVector> inputVector{};

    // The shared input vector.
    static Vector3 GetJoystickPositions() { return inputVector; }
    // Keeps the background square, in the parent's lower-left corner, with the knob at its centre.
    void MakeMeScaleable();

    // The stick as a point on the background steers it (screen pixels, origin bottom left).
    void Steer(Vector2 screen);
    void Release();

    void Start() override;
    // On a machine with a keyboard, W, A, S, D (or the arrow keys) held steer the stick as a
    // finger at its edge would while no finger is on it; letting go of them lets go of the stick.
    void Update() override;
    void OnPointerDown(const PointerEvent& event) override {
        keysSteer_ = false;
        Steer(event.position);
    }
    void OnDrag(const PointerEvent& event) override { Steer(event.position); }
    void OnPointerUp(const PointerEvent& event) override;

private:
    UiRect* BackRect() const;
    UiRect* KnobRect() const;
    void SetStick(Vector3 stick);

    bool keysSteer_ = false;
};

}  // namespace grell
