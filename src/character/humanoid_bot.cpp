// Humanoid controllers: the bots' behaviour (state machine, weapon choice, aimed shooting).
#include <string>

#include "character/character_names.h"
#include "character/humanoid_controller.h"

namespace grell {

namespace N = CharacterNames;

void HumanoidController::RegisterBots(ClassBuilder<HumanoidController>& b) {
    b.Method(std::string(N::kAttack), &HumanoidController::Attack);
    b.Method("EnemyJoined", &HumanoidController::EnemyJoined);
    b.Method("EnemyLeaved", &HumanoidController::EnemyLeaved);
}

void HumanoidController::Attack() {}

void HumanoidController::EnemyJoined(Transform* /*enemy*/) {}

void HumanoidController::EnemyLeaved(Transform* /*enemy*/) {}

void HumanoidController::UpdateBot() {}

}  // namespace grell
