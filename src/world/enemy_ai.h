#pragma once
// The pooled monster of single-player survival (tagged "Enemy"): it carries one weapon chosen when
// it is first enabled (a gun from a distance or a melee weapon), looks for the local player every
// 0.5 s, turns to him, walks to him on the navigation mesh and attacks at most once a second. Its
// health and death are `EnemyHp`. The target is always the local player, looked up again whenever
// the one it had is gone.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/physics/physics.h"

namespace grell {

class Animation;
class AudioSource;
class EnemyHp;
class GameManager;
class GameObject;
class NavMeshAgent;
class Transform;

class EnemyAI : public Component {
    GRELL_COMPONENT(EnemyAI)
public:
    Ref<GameManager> gManager;
    Ref<EnemyHp> enemyHp;
    Ref<NavMeshAgent> agent;
    bool range = false;
    RaycastHit hit;
    Ref<GameObject> sparcleEffect;
    Ref<GameObject> Glock;
    Ref<GameObject> Lightsaber;
    Ref<GameObject> onlyWeapon;
    Ref<Transform> player;
    bool destroyed = false;
    bool ifOnlyOneShootFromDistance = false;
    float distancePlayer = 0;
    float chaseRange = 8;
    float damping = 6;
    bool iSeeYou = false;
    float attackFromMelee = 2;
    float attackFromRange = 11;
    int meleeAttackRepeatTime = 1;
    int rangeAttackRepeatTime = 1;
    float attackTime = 0;
    int damage = 10;
    // Height above the feet that sight and shots are cast from and aimed at.
    static constexpr float kEyeHeight = 1.0f;
    static constexpr float kSightPeriod = 0.5f;
    static constexpr float kRayLength = 100.0f;

    Routine ISeeYou();
    void ResetMe();
    void HitEnemy();
    void AttackSound(bool melee);
    // The clip event's form of the same (an event carries a whole number: 1 melee).
    void AttackSoundFromClip(int melee) { AttackSound(melee != 0); }
    void StopSparcleEffect();
    // What the last frames did, for the HUD's tests and the logs: attacks made so far.
    int attacksMade = 0;

    void Start() override;
    void Update() override;

private:
    void ChooseWeapon();
    Transform* Target();
    void Turn(const Vector3& towards);
    void Chase();
    void AttackNow();
    void ShootOnce();
    void StopAgent();
    GameManager* Manager();
};

}  // namespace grell
