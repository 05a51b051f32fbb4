/*
 * Creates the services in the order their frame steps should run and wires pointer changes and the
 * screen size to the retained interface.
 */
#include "platform/services/platform_services.h"

#include "platform/core/engine.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/services/audio.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "platform/services/input.h"
#include "platform/services/notifications.h"
#include "platform/services/particles.h"
#include "platform/services/render.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui_system.h"

namespace grell {

void ConnectPointerToUi(InputService& input, Display& display, UiSystem& ui) {
    // The handlers keep references to ui and display, so both must outlive their use by the
    // signals. Connecting twice would deliver each pointer change twice.
    input.pointerInput().Add([&ui](const PointerInput& p) {
        switch (p.phase) {
            case PointerPhase::Down: ui.PointerDown(p.position, p.pointerId); break;
            case PointerPhase::Move: ui.PointerMove(p.position, p.pointerId); break;
            case PointerPhase::Up: ui.PointerUp(p.position, p.pointerId); break;
            case PointerPhase::Cancel: ui.PointerCancel(p.position, p.pointerId); break;
        }
    });
    // Set once by hand, because the signal below only reports later changes.
    ui.SetScreenSize(display.size());
    display.sizeChanged().Add([&ui, &display](int, int) { ui.SetScreenSize(display.size()); });
}

void InstallPlatformServices(Engine& engine) {
    Display& display = Display::Of(engine);
    Device::Of(engine);
    InputService& input = InputService::Of(engine);
    // An interface service that is already present is left as it is and not connected here;
    // whoever added it calls ConnectPointerToUi.
    if (!engine.Service<UiSystem>()) ConnectPointerToUi(input, display, engine.AddService<UiSystem>(engine));
    ImmediateGui::Of(engine);
    AudioService::Of(engine);
    RenderService::Of(engine);
    CameraService::Of(engine);
    Analytics::Of(engine);
    RewardedVideo::Of(engine);
    Notifications::Of(engine);
}

}  // namespace grell
