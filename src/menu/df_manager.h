#pragma once
// The main menu's manager, one per menu scene, found by type. Only what the toolkit reaches of it is
// here so far; the full class comes with the menus.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class CameraAudioMainMenu;

class DfManager : public Component {
    GRELL_COMPONENT(DfManager)
public:
    // The scene's menu sound hub (none when the scene has none); the slideshow clicks through it.
    Ref<CameraAudioMainMenu> cm;
};

}  // namespace grell
