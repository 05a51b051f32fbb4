#pragma once
// Installs the headless engine services of this layer on an engine at start: the display, the
// device, input, the retained interface (pointer routing), the immediate-mode GUI, audio,
// rendering state, cameras, analytics, rewarded video and local notifications. Each of them can
// also be reached (and is then made) through its own Of(engine); installing them up front keeps
// their frame steps in a fixed order (input before the interface, so a touch reaches the
// interface in the frame it happens) and keeps any of them from being made inside another's
// frame step.
namespace grell {

class Engine;
class InputService;
class UiSystem;
class Display;

void InstallPlatformServices(Engine& engine);

// Hands every pointer change of the input service (mouse button 0, each finger) to the retained
// interface, and keeps the interface's screen size that of the display. InstallPlatformServices
// does this; call it when the interface service was added some other way.
void ConnectPointerToUi(InputService& input, Display& display, UiSystem& ui);

}  // namespace grell
