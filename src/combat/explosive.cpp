/*
 * Carries a thrown charge from arming to blast. InitExplosive stores who threw it and how hard it
 * hits, then starts the timer; trigger events meanwhile keep the target list in step with the
 * characters inside the volume. When the wait ends, Detonate hurts the listed characters if a
 * thrower is known and this machine deals the damage, shows the blast either way, and has the
 * object switched off shortly after. Arming has to come first, because Admitted judges each
 * character by the thrower data stored there.
 */
#include "combat/explosive.h"

#include <algorithm>

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/throw_hits.h"
#include "data/constants.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace grell {

namespace N = CombatNames;

GRELL_REGISTER(Explosive, Component) {
    b.Field("userViewId", &Explosive::userViewId);
    b.Field("userTeam", &Explosive::userTeam);
    b.Field("detonationTime", &Explosive::detonationTime);
    b.Field("timerStartsOnCollision", &Explosive::timerStartsOnCollision);
    b.Field("timerRunning", &Explosive::timerRunning);
    b.Field("myType", &Explosive::myType);
    b.Field("myDamage", &Explosive::myDamage);
    b.Field("explosionParticle", &Explosive::explosionParticle);
    b.Field("attacker", &Explosive::attacker);
    b.Field("localPlayer", &Explosive::localPlayer);
    b.Method("InitExplosive", &Explosive::InitExplosive);
    b.Method("StartTimer", &Explosive::StartTimer);
    b.Method("StopTimer", &Explosive::StopTimer);
    b.Method(std::string(N::kStartTimerCoroutine), &Explosive::StartTimerCoroutine);
    b.Method(std::string(N::kDetonate), &Explosive::Detonate);
    b.Method(std::string(N::kDisableObject), &Explosive::DisableObject);
}

void Explosive::InitExplosive(CharConnector* connector, int playerTeam, int explosionType, float damage,
                              const std::string& mAttacker, float time, bool startsOnCollision) {
    // Without a thrower a charge would damage in nobody's name: it stays unarmed.
    targetsToDamage.clear();
    // The old thrower goes before the check, so a reused charge that gets no new one would reach
    // Detonate without a thrower and hurt nobody.
    localPlayer = nullptr;
    if (!connector) {
        Log::Warning("Explosive: no thrower, the charge is not armed", "combat");
        return;
    }
    userViewId = Constants::IS_SINGLE_PLAYER.Of(engine()) ? std::string("-1") : connector->ViewIdText();
    userTeam = playerTeam;
    myType = explosionType;
    myDamage = damage;
    attacker = mAttacker;
    localPlayer = connector;
    detonationTime = time;
    timerStartsOnCollision = startsOnCollision;
    Transform* blast = transform().Find(N::kChildExplosion);
    explosionParticle = blast ? &blast->gameObject() : nullptr;
    StartTimer();
}

void Explosive::StartTimer() {
    // A running wait is dropped first, so a second start begins the full detonationTime again
    // instead of leaving two waits that would each detonate.
    StopTimer();
    StartRoutine(N::kStartTimerCoroutine);
}

void Explosive::StopTimer() {
    StopRoutine(N::kStartTimerCoroutine);
}

Routine Explosive::StartTimerCoroutine() {
    timerRunning = true;
    co_await WaitSeconds{detonationTime};
    Detonate();
}

// In single-player a character counts unless it belongs to the thrower's own object tree. In a
// match, teammates are left out unless it is a deathmatch, and the thrower is left out by view id
// in both cases.
Component* Explosive::Admitted(Collider& other) const {
    if (!other.CompareTag(N::kTagPlayer)) return nullptr;
    Component* health = throw_hits::HealthOn(other.gameObject());
    if (!health) return nullptr;
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) {
        CharConnector* thrower = localPlayer.Get();
        if (thrower && &other.transform().root() == &thrower->transform().root()) return nullptr;
        return health;
    }
    if (!Constants::DEATHMACH.Of(engine()) && throw_hits::TeamOf(*health) == userTeam) return nullptr;
    if (throw_hits::ViewIdText(other.gameObject()) == userViewId) return nullptr;
    return health;
}

void Explosive::OnTriggerEnter(Collider& other) {
    if (Component* health = Admitted(other)) targetsToDamage.emplace_back(health);
}

void Explosive::OnTriggerExit(Collider& other) {
    Component* health = Admitted(other);
    if (!health) return;
    // One exit takes out one entry: a character that entered with two colliders and leaves with
    // one stays listed once.
    auto it = std::find(targetsToDamage.begin(), targetsToDamage.end(), health);
    if (it != targetsToDamage.end()) targetsToDamage.erase(it);
}

void Explosive::OnCollisionEnter(const Collision& collision) {
    if (myType != static_cast<int>(ExplosiveType::Timer)) {
        DisableObject();
        return;
    }
    if (timerStartsOnCollision && !timerRunning) {
        StartTimer();
        GameObject* other = collision.gameObject();
        Log::Error(std::string(N::kLogCollision) + (other ? other->name() : std::string()));
    }
}

void Explosive::Detonate() {
    CharConnector* thrower = localPlayer.Get();
    // The other machines show the blast; the thrower's machine deals its damage.
    if (thrower && throw_hits::DealsDamageHere(thrower)) {
        const int damage = static_cast<int>(myDamage);
        const bool single = Constants::IS_SINGLE_PLAYER.Of(engine());
        const bool local = !single && throw_hits::IsLocalPlayer(*thrower);
        GameManager* gm = local ? throw_hits::Manager(engine()) : nullptr;
        // A copy is walked because a hit can kill or move a character, and a trigger exit during
        // the loop would then erase from the member vector and break its iterators.
        const std::vector<Ref<Component>> targets = targetsToDamage;
        for (const auto& entry : targets) {
            Component* health = entry.Get();
            if (!health) continue;  // the character left the match meanwhile
            // The name goes in before the hit, because the health component reads its stored
            // attacker to decide whether and for whom the hit counts.
            throw_hits::SetAttacker(*health, attacker);
            if (single) {
                throw_hits::HitSinglePlayer(*health, damage, 0);
                continue;
            }
            if (gm) gm->ShowHitCrossLocally(&health->transform(), damage);
            throw_hits::Hit(*health, damage, 0, userViewId);
        }
    }
    timerRunning = false;
    if (explosionParticle) explosionParticle->SetActive(true);
    // The object stays on for 0.7 seconds so the blast can be seen; switching it off at once would
    // hide the child effect with it.
    Invoke(N::kDisableObject, 0.7f);
    if (thrower) thrower->StartShotSound();
}

void Explosive::DisableObject() {
    gameObject().SetActive(false);
    if (explosionParticle) explosionParticle->SetActive(false);
}

}  // namespace grell
