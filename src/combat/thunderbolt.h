#pragma once
// The lightning bolt of the beam weapons: one bolt per enemy, under the muzzle of the weapon in
// hand. A bolt lives for two damage ticks 0.3 s apart, then switches itself off; it deals damage
// only on the shooter's machine (a copy made by a replay only shows it).
#include "data/data_container.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class GameObject;
class Transform;

class Thunderbolt : public Component {
    GRELL_COMPONENT(Thunderbolt)
public:
    static constexpr float kReach = 10.0f;

    float timeTrial1 = 0.3f;
    GunPtr weapon;
    float damageTimer = 0;
    float delayTime = 0;
    bool onlyOnce = false;
    bool skillInProgress = false;
    bool degradeHealth = false;
    bool isDoneLocaly = true;
    Ref<GameObject> emitter;
    Ref<Transform> target;
    Ref<GameObject> enemy;
    Ref<Component> healthMultiplayer;

    void SetEnemy(GameObject* enems, const GunPtr& gun, bool isLocal);
    void StartMe();
    void RunSkill() { skillInProgress = true; }
    void StopSkill() { skillInProgress = false; }
    // Runs one tick when it is due.
    bool SkillTimeTrial();
    static int GetHited(const Transform& myCamera, const Transform& hitedMan);

    void Start() override;
    void Update() override;
};

}  // namespace grell
