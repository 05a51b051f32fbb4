// Humanoid controllers: firing by gun type, reloading and weapon switching.
#include <string>

#include "character/character_names.h"
#include "character/humanoid_controller.h"

namespace grell {

namespace N = CharacterNames;

void HumanoidController::RegisterFiring(ClassBuilder<HumanoidController>& b) {
    b.Method(std::string(N::kEndShoot), &HumanoidController::EndShoot);
    b.Method(std::string(N::kChangeWeaponWhenHit), &HumanoidController::ChangeWeaponWhenHit);
    b.Method("ShootOver", &HumanoidController::ShootOver);
}

void HumanoidController::Shoot() {}

void HumanoidController::ReloadWeapon() {}

void HumanoidController::EndShoot() {}

void HumanoidController::ChangeWeaponWhenHit(std::string /*attackerNetViewID*/) {}

void HumanoidController::ShootOver(bool /*shootOver*/) {}

}  // namespace grell
