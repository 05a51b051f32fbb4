#include "combat/char_connector.h"

#include "character/anim_connector.h"
#include "combat/combat_names.h"
#include "data/gun.h"
#include "toolkit/camera_audio.h"

namespace grell {

GRELL_REGISTER(CharConnector, Component) {
    b.Field("cameraAudio", &CharConnector::cameraAudio);
}

void CharConnector::Start() {
    FirstFrameSetUp();
}

void CharConnector::FirstFrameSetUp() {}

void CharConnector::ChangeWeaponTo(const GunPtr& gun) {
    if (!gun) return;
    gunSelected = gun;
    animType = gun->Type;
}

}  // namespace grell
