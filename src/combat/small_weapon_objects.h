#pragma once
// Small components of weapon templates: the sticky or proximity bomb, the bullet-hole mark that
// hides itself, the flickering muzzle flash, and two marker components without behaviour.
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Collider;
class FixedJoint;
class Rigidbody;

class BombController : public Component {
    GRELL_COMPONENT(BombController)
public:
    bool isSticky = false;
    bool canDetonate = false;  // set: an enemy entering does not start the detonation
    Ref<Rigidbody> ownerRigidbody;
    int ownerTeam = -1;
    Ref<Rigidbody> myRigidbody;
    bool inExplosion = false;
    int bombDamage = 100;
    Ref<FixedJoint> myJoint;
    float strength = 5;
    std::vector<Ref<Component>> allEnemiesInRadius;  // health components

    void SetBomb(Rigidbody* owner, int team, bool sticky, bool detonateByHand);
    void Detonate();
    void Throw();
    void InvokeMe();

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    Component* Enemy(Collider& other) const;
};

class BulletHole : public Component {
    GRELL_COMPONENT(BulletHole)
public:
    void HideMe();
    void OnEnable() override;
};

class MuzzleFlashAnimate : public Component {
    GRELL_COMPONENT(MuzzleFlashAnimate)
public:
    float scaleParam = 10.5f;
    Vector3 scaleVector{1, 1, 1};

    void Start() override;
    void Update() override;
};

class Bullet : public Component {
    GRELL_COMPONENT(Bullet)
public:
    Ref<Rigidbody> holle;
};

class Bomb : public Component {
    GRELL_COMPONENT(Bomb)
};

}  // namespace grell
