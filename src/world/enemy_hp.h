#pragma once
// The health of a pooled survival monster: damage from weapons (the message "GetDamaged" with an
// int), crushing between a "WallLeft" and a "WallRight" volume, lava; the death clip, the kill
// count, the return to the pool "Monsters" and a new monster from the spawner 3 s later. Only a
// weapon's kill credits the selected gun. A monster goes back to the pool with every mark of its
// last life cleared (walls, lava).
//
// `HealthBarTexture` is a camera-facing bar quad that shows one of the 12 rows of an atlas.
#include <array>
#include <string>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class Camera;
class Collider;
class EnemyAI;
class EnemyGenerator;
class GameManager;
class UiSlider;

class EnemyHp : public Component {
    GRELL_COMPONENT(EnemyHp)
public:
    static constexpr int kFullHealth = 100;
    static constexpr int kCrushDamage = 120;
    static constexpr int kLavaDamage = 5;
    static constexpr float kLavaPeriod = 1.0f;
    static constexpr float kDespawnWait = 0.1f;

    Ref<GameManager> gManager;
    Ref<EnemyAI> enemyAI;
    Ref<EnemyGenerator> eGen;
    bool lavaDeath = false;
    Ref<UiSlider> progressBar;
    int health = kFullHealth;
    bool startedLavaCorutine = false;
    bool left = false;
    bool right = false;
    // The damage that brought the monster down came from a weapon.
    bool killedByWeapon = false;

    int Health() const { return health; }
    void SetHealth(int value);

    void GetDamaged(int damage);
    void DmGByLava();
    void StopDmgByLava();
    void DeathByLava();
    void TurnOnRenderer();
    std::string NameOfTheMob() const;
    Routine LavaDmg();
    Routine MonsterDieing();

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void TakeDamage(int damage, bool byWeapon);
    void Die();
    Routine DeathRoutine();
    void ClearLifeMarks();
    bool Destroyed() const;
    GameManager* Manager();
    Ref<class SkinnedMeshRenderer> renderer_;
};

class HealthBarTexture : public Component {
    GRELL_COMPONENT(HealthBarTexture)
public:
    Ref<Camera> cam;
    Vector2 texPos1{0, 0};
    Vector2 texPos2{0, 0};
    Vector2 texPos3{0, 0};
    Vector2 texPos4{0, 0};
    // The quad's texture coordinates: (left, bottom), (right, bottom), (left, top), (right, top).
    std::array<Vector2, 4> uv{};
    int index = 11;
    int texRes = 256;
    float offset = 2;
    float heightOfOne = 11;
    float widthOfOne = 249;
    float x2 = 0;

    // The texture coordinates of row i (11 full .. 0 empty); every row lies inside the atlas.
    std::array<Vector2, 4> RowCoordinates(int i) const;
    void checkHitP();
    void ResetHealth();
    void SetVisible(bool vis);
    Routine FaceCamera();

    void Start() override;
};

}  // namespace grell
