#include "combat/char_connector.h"

#include "toolkit/camera_audio.h"

namespace grell {

void RegisterNameplateMembers(ClassBuilder<CharConnector>& b);

GRELL_REGISTER(CharConnector, Component) {
    b.Field("cameraAudio", &CharConnector::cameraAudio);
    RegisterNameplateMembers(b);
}

}  // namespace grell
