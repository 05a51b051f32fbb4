#pragma once
// Small scene components of the menus and the maps: the two-layer background that shifts with the
// phone's gyroscope, the holder of the camera pitch, and the assignment of baked lightmaps.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/services/render.h"
#include "platform/ui/ui.h"

namespace grell {

// On a background panel with the children "Background" (moves against the tilt) and
// "BackgroundFront" (moves with it, and only downwards).
class ParalaxBackground : public Component {
    GRELL_COMPONENT(ParalaxBackground)
public:
    Ref<UiRect> backImage;
    Ref<UiRect> frontImage;
    float maxOffsetBackX = 0;
    float maxOffsetBackY = 0;
    float maxOffsetFrontX = 0;
    float maxOffsetFrontY = 0;

    void Start() override;
    void Update() override;
};

// The camera pitch of a match, in degrees, kept between `minimumY` and `maximumY`.
class ControlY : public Component {
    GRELL_COMPONENT(ControlY)
public:
    float minimumY = -90;
    float maximumY = 90;
    float rotationY = 0;

    float RotationY() const { return rotationY; }
    // Adds `change` (one drag step's pitch change) and keeps the result in range.
    void SetRotationY(float change);
};

// Gives each renderer of `objekti` the lightmap index of its position, as far as there are
// lightmap textures for them.
class Lightmaps : public Component {
    GRELL_COMPONENT(Lightmaps)
public:
    std::vector<Ref<Renderer>> objekti;
    std::vector<std::shared_ptr<Texture>> lightmaps;

    void Start() override;
};

}  // namespace grell
