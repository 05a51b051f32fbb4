#include "world/enviromental_damage.h"

#include "combat/health_and_damage.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "toolkit/camera_audio.h"
#include "world/enemy_hp.h"

namespace grell {

namespace N = EnviromentalDamageNames;

GRELL_REGISTER(EnviromentalDamage, Component) {
    b.Field("_value", &EnviromentalDamage::_value);
    b.Field("PlayerOwner", &EnviromentalDamage::PlayerOwner);
    b.Field("isSetByPlayer", &EnviromentalDamage::isSetByPlayer);
    b.Field("killName", &EnviromentalDamage::killName);
    b.Field("gManager", &EnviromentalDamage::gManager);
    b.Field("player", &EnviromentalDamage::player);
    b.Field("canGetDamage", &EnviromentalDamage::canGetDamage);
    b.Field("loopTime", &EnviromentalDamage::loopTime);
    b.Field("damageDealt", &EnviromentalDamage::damageDealt);
    b.Method("RepeatDamage", &EnviromentalDamage::RepeatDamage);
    b.Method(std::string(N::kDealDamageX), &EnviromentalDamage::DealDamageX);
}

// The health code keeps the one list of killer names; the enumeration follows its order.
bool EnviromentalDamage::contains(std::string_view test) {
    return IsEnvironmentKillName(test);
}

std::string_view EnviromentalDamage::NameOf(KillName name) {
    const auto index = static_cast<std::size_t>(name);
    return index < kEnvironmentKillNames.size() ? kEnvironmentKillNames[index] : std::string_view{};
}

void EnviromentalDamage::FindManager() {
    gManager = engine().scene().FindObjectOfType<GameManager>();
}

void EnviromentalDamage::Start() {
    FindManager();
}

void EnviromentalDamage::OnEnable() {
    FindManager();
}

HealthAndDamage* EnviromentalDamage::VictimHealth() const {
    GameObject* victim = player.Get();
    return victim ? victim->GetComponent<HealthAndDamage>() : nullptr;
}

void EnviromentalDamage::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(N::kPlayerTag)) {
        GameObject* entering = &other.gameObject();
        // A character reaches the volume with each of its colliders; while its loop runs, the
        // second contact is the same entry and starts no second loop.
        const bool alreadyDamaged = player.Get() == entering && VictimHealth();
        player = entering;
        HealthAndDamage* health = VictimHealth();
        if (health && !health->takEnvDamage && !alreadyDamaged) {
            health->takEnvDamage = true;
            StartRoutine(N::kDealDamageX);
        }
    }
    if (other.CompareTag(N::kEnemyTag))
        if (auto* monster = other.gameObject().GetComponent<EnemyHp>()) monster->DeathByLava();
}

void EnviromentalDamage::OnTriggerStay(Collider& other) {
    if (other.CompareTag(N::kEnemyTag))
        if (auto* monster = other.gameObject().GetComponent<EnemyHp>()) monster->DmGByLava();
}

void EnviromentalDamage::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(N::kPlayerTag) || !player) return;
    if (HealthAndDamage* health = VictimHealth()) health->takEnvDamage = false;
    StopTakingDamage();
}

void EnviromentalDamage::StopTakingDamage() {
    StopRoutine(N::kDealDamageX);
    player = nullptr;
}

Routine EnviromentalDamage::DealDamageX() {
    for (;;) {
        Tick(damageDealt);
        co_await WaitSeconds{loopTime};
    }
}

void EnviromentalDamage::Tick(int damage) {
    GameObject* victim = player.Get();
    if (!victim) return;
    if (victim == Helpers::GetShooter()) {
        GameManager* manager = gManager.Get();
        if (CameraAudio* audio = manager ? manager->cAudio.Get() : nullptr) audio->PlayReciveHit();
    }
    HealthAndDamage* health = VictimHealth();
    if (health) health->takEnvDamage = false;
    GameObject* owner = PlayerOwner.Get();
    if (!health || health->Health() <= 0 || victim == owner) {
        StopTakingDamage();
        return;
    }
    health->GetDamagedEnviroment(damage, std::string(NameOf(killName)), owner ? owner->name() : std::string());
}

}  // namespace grell
