#include "combat/char_connector.h"

#include "combat/combat_names.h"

#include "toolkit/camera_audio.h"

namespace grell {

GRELL_REGISTER(CharConnector, Component) {
    b.Field("cameraAudio", &CharConnector::cameraAudio);
    // Explosion hits and beam weapons.
    b.Method("ExplosionPosition", &CharConnector::ExplosionPosition);
    b.Method("CallReceiveExplosionHit", &CharConnector::CallReceiveExplosionHit);
    b.Method(std::string(CombatNames::kReceiveExplosionHit), &CharConnector::ReceiveExplosionHit).Remote();
    b.Method("ShootTesla", &CharConnector::ShootTesla);
    b.Method("ShootLightning", &CharConnector::ShootLightning);
    b.Method("ShootThunderSword", &CharConnector::ShootThunderSword);
    b.Method("ShootThunderSwordBot", &CharConnector::ShootThunderSwordBot);
    b.Method("CallTeslaFollow", &CharConnector::CallTeslaFollow);
    b.Method("CallLightningFollow", &CharConnector::CallLightningFollow);
    b.Method(std::string(CombatNames::kTeslaFollow), &CharConnector::TeslaFollow).Remote();
    b.Method(std::string(CombatNames::kLightningFollow), &CharConnector::LightningFollow).Remote();
}

}  // namespace grell
