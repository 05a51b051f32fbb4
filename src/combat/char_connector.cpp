#include "combat/char_connector.h"

#include "toolkit/camera_audio.h"

namespace grell {

GRELL_REGISTER(CharConnector, Component) {
    b.Field("cameraAudio", &CharConnector::cameraAudio);
    CharConnector::RegisterWeapon(b);
}

}  // namespace grell
