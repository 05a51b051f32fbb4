// Humanoid controllers: elemental and thrown-weapon shots, the grenade throw and the beam routine.
#include <string>

#include "character/character_names.h"
#include "character/humanoid_controller.h"

namespace grell {

namespace N = CharacterNames;

void HumanoidController::RegisterThrows(ClassBuilder<HumanoidController>& b) {
    b.Method(std::string(N::kParticleShoot), &HumanoidController::ParticleShoot);
    b.Method(std::string(N::kBombShoot), &HumanoidController::BombShoot);
}

void HumanoidController::ParticleShoot() {}

void HumanoidController::BombShoot() {}

}  // namespace grell
