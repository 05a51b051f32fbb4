/*
 * Keeps a lightning bolt pointed at one enemy and deals its damage in timed ticks. SetEnemy stores
 * the enemy, its health and the gun, then StartMe finds the child objects and starts the skill.
 * Each Update measures the distance, moves the target point and asks SkillTimeTrial whether a tick
 * is due; the second due tick switches the bolt off. A tick counts whether or not it dealt damage,
 * so a bolt out of reach ends on the same schedule.
 */
#include "combat/thunderbolt.h"

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/throw_hits.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace grell {

namespace N = CombatNames;

GRELL_REGISTER(Thunderbolt, Component) {
    b.Field("timeTrial1", &Thunderbolt::timeTrial1);
    b.Field("delayTime", &Thunderbolt::delayTime);
    b.Field("isDoneLocaly", &Thunderbolt::isDoneLocaly);
    b.Method("StartMe", &Thunderbolt::StartMe);
    b.Method("RunSkill", &Thunderbolt::RunSkill);
    b.Method("StopSkill", &Thunderbolt::StopSkill);
}

// Only a bolt whose grandparent has this name disables itself; one with a shorter chain of parents
// keeps running.
void Thunderbolt::Start() {
    Transform* parent = transform().parent();
    Transform* grand = parent ? parent->parent() : nullptr;
    if (grand && grand->gameObject().name() == N::kModelParent) SetEnabled(false);
}

// A null enemy is allowed: the bolt still runs its two ticks, with its target point on itself and
// no damage. `isLocal` decides whether this copy may deal damage.
void Thunderbolt::SetEnemy(GameObject* enems, const GunPtr& gun, bool isLocal) {
    weapon = gun;
    isDoneLocaly = isLocal;
    gameObject().SetActive(true);
    enemy = enems;
    healthMultiplayer = enems ? throw_hits::HealthOn(*enems) : nullptr;
    StartMe();
}

// The children are looked up again at each start. delayTime is not reset, so when it already lies
// in the past the first tick falls on the next Update.
void Thunderbolt::StartMe() {
    gameObject().SetActive(true);
    Transform* e = transform().Find(N::kChildEmitter);
    emitter = e ? &e->gameObject() : nullptr;
    target = transform().Find(N::kChildTarget);
    if (emitter) emitter->SetActive(true);
    skillInProgress = true;
}

void Thunderbolt::Update() {
    if (GameObject* e = enemy.Get()) {
        const Vector3 at = e->transform().position();
        // The test is strict: at exactly kReach the enemy is out of reach, and the target point
        // falls back to the bolt itself.
        degradeHealth = Vec3::Distance(transform().position(), at) < kReach;
        if (Transform* t = target.Get()) t->SetPosition(degradeHealth ? at : transform().position());
    } else {
        degradeHealth = false;
        if (!target && transform().childCount() > 1) target = transform().GetChild(1);
        if (Transform* t = target.Get()) t->SetPosition(transform().position());
    }
    // damageTimer holds the current time, not a countdown; delayTime is the moment after which the
    // next tick is due.
    damageTimer = Time::time();
    // With timeTrial1 at 0.3, a first tick at 5.0 s sets onlyOnce, and the first frame after 5.3 s
    // clears it again and switches the bolt off.
    if (skillInProgress && SkillTimeTrial()) {
        if (!onlyOnce) {
            onlyOnce = true;
        } else {
            onlyOnce = false;
            gameObject().SetActive(false);
        }
    }
}

bool Thunderbolt::SkillTimeTrial() {
    if (damageTimer <= delayTime) return false;
    Component* health = healthMultiplayer.Get();
    if (degradeHealth && isDoneLocaly && health && enemy && weapon) {
        const int damage = weapon->Damage;
        GameObject& shooterRoot = transform().root().gameObject();
        // The shooter is the root of the bolt's own hierarchy, so the bolt has to sit under the
        // shooter when it ticks. Without a health there, the root object's name serves as the
        // attacker.
        Component* shooterHealth = throw_hits::HealthOn(shooterRoot);
        const std::string shooterName = shooterHealth ? throw_hits::PlayerNameOf(*shooterHealth) : shooterRoot.name();
        const int side = target ? GetHited(transform(), *target) : 4;
        if (Constants::IS_SINGLE_PLAYER.Of(engine())) {
            throw_hits::SetAttacker(*health, shooterName);
            throw_hits::HitSinglePlayer(*health, damage, 0);
        } else {
            auto* hub = shooterRoot.GetComponent<CharConnector>();
            // A bot's bolt is credited to the bot's own object. Any other bolt that deals damage
            // here is credited to this machine's local player, with that player's view id.
            if (hub && hub->isAI) {
                throw_hits::SetAttacker(*health, shooterName);
                throw_hits::Hit(*health, damage, side, throw_hits::ViewIdText(shooterRoot));
            } else {
                Engine::Scope scope(engine());
                GameObject* local = Helpers::GetShooter();
                throw_hits::SetAttacker(*health, local ? local->name() : shooterRoot.name());
                throw_hits::Hit(*health, damage, side, Helpers::NetViewID());
            }
        }
    }
    // Counted from now and not from the previous due time, so a slow frame delays the next tick
    // and missed ticks are not made up.
    delayTime = Time::time() + timeTrial1;
    return true;
}

int Thunderbolt::GetHited(const Transform& myCamera, const Transform& hitedMan) {
    return throw_hits::HitSide(myCamera, hitedMan);
}

}  // namespace grell
