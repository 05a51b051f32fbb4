/*
 * Runs independent scene components: background layers that shift with the gyroscope, an angle
 * held in limits, and lightmap indices given by list position. ParalaxBackground::Start finds the
 * layers and works out the offsets that Update scales every frame; a layer that was not found is
 * skipped.
 */
#include "toolkit/scene_widgets.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/services/device.h"

namespace grell {

GRELL_REGISTER(ParalaxBackground, Component) {}

void ParalaxBackground::Start() {
    if (Transform* back = transform().Find("Background")) backImage = back->gameObject().GetComponent<UiRect>();
    if (Transform* front = transform().Find("BackgroundFront")) frontImage = front->gameObject().GetComponent<UiRect>();
    Device::Of(engine()).SetGyroEnabled(true);
    if (UiRect* back = backImage.Get()) {
        maxOffsetBackX = back->width() * 0.5f;
        maxOffsetBackY = back->height() * 0.5f;
        // Update shifts a panel 1000 wide by at most 1000 * 0.5 * 0.4 = 200, while scaling by 1.5
        // about a centred pivot adds 250 on each side.
        back->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    }
    if (UiRect* front = frontImage.Get()) {
        maxOffsetFrontX = front->width() * 0.2f;
        maxOffsetFrontY = front->height() * 0.2f;
    }
}

void ParalaxBackground::Update() {
    Device& device = Device::Of(engine());
    if (!device.gyroEnabled()) return;
    const Quaternion a = device.gyroAttitude();
    const float cx = Math::Clamp(a.x / 15, -0.4f, 0.4f);
    const float cy = Math::Clamp(a.y / 15, -0.4f, 0.4f);
    if (UiRect* back = backImage.Get()) back->SetAnchoredPosition({-maxOffsetBackX * cx, -maxOffsetBackY * cy});
    if (UiRect* front = frontImage.Get())
        front->SetAnchoredPosition({maxOffsetFrontX * cx, maxOffsetFrontY * Math::Clamp(a.y / 15, -0.4f, 0.0f)});
}

GRELL_REGISTER(ControlY, Component) {
    b.Field("minimumY", &ControlY::minimumY);
    b.Field("maximumY", &ControlY::maximumY);
}

// The clamped value is what gets stored: with a maximum of 90, 80 plus 20 gives 90, and a
// following -5 gives 85 at once.
void ControlY::SetRotationY(float change) {
    rotationY = Math::Clamp(rotationY + change, minimumY, maximumY);
}

GRELL_REGISTER(Lightmaps, Component) {
    b.Field("objekti", &Lightmaps::objekti);
    b.Field("lightmaps", &Lightmaps::lightmaps);
}

void Lightmaps::Start() {
    // One index per texture: a renderer beyond the textures keeps its own.
    const std::size_t n = std::min(objekti.size(), lightmaps.size());
    for (std::size_t i = 0; i < n; ++i)
        if (Renderer* r = objekti[i].Get()) r->lightmapIndex = static_cast<int>(i);
}

}  // namespace grell
