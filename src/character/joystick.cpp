/*
 * Turns touches and held movement keys into the shared stick vector and moves the knob to match.
 * Pointer events pass through Steer and keys through Update; both end in SetStick, while Release
 * zeroes the vector and centres the knob. The keysSteer_ flag records whether the keys own the
 * stick, so a frame without keys does not cancel a finger's deflection.
 */
#include "character/joystick.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/services/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"

namespace grell {

UiRect* JoystickZui::BackRect() const {
    return gameObject().GetComponent<UiRect>();
}

UiRect* JoystickZui::KnobRect() const {
    UiImage* knob = joystickImg.Get();
    return knob ? knob->gameObject().GetComponent<UiRect>() : nullptr;
}

void JoystickZui::Start() {
    bgImg = gameObject().GetComponent<UiImage>();
    if (transform().childCount() > 0) joystickImg = transform().GetChild(0)->gameObject().GetComponent<UiImage>();
    MakeMeScaleable();
}

void JoystickZui::MakeMeScaleable() {
    UiRect* back = BackRect();
    if (!back) return;
    // Both sizes are read before the anchors change, since a rect's size can depend on its
    // anchors.
    const Vector2 backSize{back->width(), back->height()};
    UiRect* knob = KnobRect();
    const Vector2 knobSize = knob ? Vector2{knob->width(), knob->height()} : Vector2{0, 0};

    auto* fitter = gameObject().GetComponent<UiAspectFitter>();
    if (!fitter) fitter = gameObject().AddComponent<UiAspectFitter>();
    if (fitter) {
        fitter->mode = UiAspectFitter::Mode::WidthControlsHeight;
        fitter->aspectRatio = 1;
    }
    back->SetPivot({1, 0});
    back->SetAnchorMin({0, 0});
    back->SetAnchorMax({0, 0});
    back->SetSize(backSize);
    // The pivot is the lower right corner, so a 200 by 200 background has its right edge at 220
    // and its left and lower edges at 20.
    back->SetAnchoredPosition({1.1f * backSize.x, 0.1f * backSize.y});
    if (fitter) fitter->Apply();

    if (knob) {
        knob->SetAnchorMin({0.5f, 0.5f});
        knob->SetAnchorMax({0.5f, 0.5f});
        knob->SetSize(knobSize);
    }
}

void JoystickZui::Steer(Vector2 screen) {
    UiRect* back = BackRect();
    if (!back) return;
    Vector2 p;
    if (!back->ScreenPointToLocal(screen, p)) return;
    const float width = back->width();
    const float height = back->height();
    if (width <= 0 || height <= 0) return;
    p.x /= width;
    p.y /= height;
    // With that pivot, local x runs from -width to 0 and y from 0 to height. The centre (-0.5,
    // 0.5) maps to no deflection and the right edge, x = 0, to 1.
    Vector3 stick{2 * p.x + 1, 0, 2 * p.y - 1};
    if (Vec3::Magnitude(stick) > 1) stick = Vec3::Normalized(stick);
    SetStick(stick);
}

void JoystickZui::SetStick(Vector3 stick) {
    inputVector = stick;
    UiRect* back = BackRect();
    // Full deflection moves the knob a third of the background's size: 80 units on a width of 240.
    if (UiRect* knob = KnobRect(); knob && back)
        knob->SetAnchoredPosition({stick.x * back->width() / 3, stick.z * back->height() / 3});
}

void JoystickZui::Update() {
    auto held = [](std::string_view key, std::string_view arrow) {
        return Input::KeyHeld(key) || Input::KeyHeld(arrow);
    };
    // Keys typed into a text field (the chat) steer nothing.
    const UiSystem* ui = engine().Service<UiSystem>();
    const bool typing = ui && ui->focus();
    // Opposite keys cancel to 0, which counts as no key held.
    const float x = typing ? 0.0f : (held("d", "right") ? 1.0f : 0.0f) - (held("a", "left") ? 1.0f : 0.0f);
    const float z = typing ? 0.0f : (held("w", "up") ? 1.0f : 0.0f) - (held("s", "down") ? 1.0f : 0.0f);
    if (x != 0 || z != 0) {
        // A finger on the stick keeps it; the keys take it only while it is free or theirs.
        if (const Vector3 now = inputVector; !keysSteer_ && Vec3::Magnitude(now) > 0) return;
        keysSteer_ = true;
        SetStick(Vec3::Normalized(Vector3{x, 0, z}));
    } else if (keysSteer_) {
        keysSteer_ = false;
        Release();
    }
}

// If a movement key is still down when a finger lifts, the next Update finds a zero vector and
// lets the keys take over.
void JoystickZui::Release() {
    inputVector = Vector3{0, 0, 0};
    if (UiRect* knob = KnobRect()) knob->SetAnchoredPosition({0, 0});
}

void JoystickZui::OnPointerUp(const PointerEvent&) {
    Release();
}

GRELL_REGISTER(JoystickZui, Component) {
    b.Field("bgImg", &JoystickZui::bgImg);
    b.Field("joystickImg", &JoystickZui::joystickImg);
    b.Method("MakeMeScaleable", &JoystickZui::MakeMeScaleable);
}

}  // namespace grell
