#pragma once
// Timed charges (the dynamite and stick-grenade throwables): armed by the throwable pool at launch,
// a charge collects the characters standing in its blast volume and damages them all when its timer
// runs out, on the thrower's machine; every machine shows the blast.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class CharConnector;
class Collider;
class GameObject;

// Detonate: the charge vanishes at its first solid contact; Timer: it explodes when its timer runs
// out (the throwable pool always arms charges as Timer).
enum class ExplosiveType { Detonate = 0, Timer = 1 };

class Explosive : public Component {
    GRELL_COMPONENT(Explosive)
public:
    // Health components of the characters inside the blast volume (one entry per entry into it).
    std::vector<Ref<Component>> targetsToDamage;
    std::string userViewId;
    int userTeam = 0;
    float detonationTime = 0;
    bool timerStartsOnCollision = false;
    bool timerRunning = false;
    int myType = static_cast<int>(ExplosiveType::Detonate);
    float myDamage = 0;
    Ref<GameObject> explosionParticle;
    std::string attacker;
    Ref<CharConnector> localPlayer;

    // Arms the charge and starts its timer; a charge without thrower is not armed.
    void InitExplosive(CharConnector* connector, int playerTeam, int explosionType, float damage,
                       const std::string& mAttacker, float detonationTime, bool timerStartsOnCollision);
    void StartTimer();
    void StopTimer();
    Routine StartTimerCoroutine();
    void Detonate();
    void DisableObject();

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    // The health behind `other` when the rule of this charge admits it, else none.
    Component* Admitted(Collider& other) const;
};

}  // namespace grell
