// Humanoid controllers: hit resolution and damage rules, death and respawn.
#include <string>

#include "character/character_names.h"
#include "character/humanoid_controller.h"

namespace grell {

namespace N = CharacterNames;

void HumanoidController::RegisterHits(ClassBuilder<HumanoidController>& b) {
    b.Method(std::string(N::kMakeDamageWithDamage), &HumanoidController::MakeDamageWithDamage);
    b.Method(std::string(N::kSomeoneDied), &HumanoidController::SomeoneDied);
    b.Method(std::string(N::kMovePlayerToStartingPos), &HumanoidController::MovePlayerToStartingPos);
}

void HumanoidController::MakeDamageWithDamage() {}

void HumanoidController::SomeoneDied(std::string /*netviewId*/, std::string /*destroyedPlayer*/,
                                     std::string /*attacker*/) {}

void HumanoidController::MovePlayerToStartingPos() {}

void SurvivalPlayer::RespawnPlayer() {}

}  // namespace grell
