// Humanoid controllers: elemental and thrown-weapon shots, the grenade throw and the beam routine.
#include <string>

#include "character/character_names.h"
#include "character/humanoid_controller.h"
#include "combat/bomb_pool.h"
#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/throw_hits.h"
#include "combat/weapon_behaviour.h"
#include "combat/weapon_pos.h"
#include "data/constants.h"
#include "data/gun.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "platform/services/render.h"

namespace grell {

namespace N = CharacterNames;
namespace C = CombatNames;

namespace {

// How far a camera's throw ray reaches, and the push and lifetime of a thrown hand weapon.
constexpr float kAimReach = 1000.0f;
constexpr float kGrenadePush = 900.0f;
constexpr float kThrownCloneLifetime = 10.0f;
constexpr std::string_view kEggName = "Egg";

// Any missing link, from the hand object to the egg child's renderer, ends the call with nothing
// painted, so callers pass what they have without checking it.
void PaintHandEgg(GameObject* hand, const BombPool& pool, int index) {
    if (!hand) return;
    auto material = pool.EggMaterial(index);
    if (!material) return;  // no egg materials (or none of that index): the egg keeps its own
    Transform* egg = hand->transform().Find(C::kChildEgg);
    auto* renderer = egg ? egg->gameObject().GetComponent<Renderer>() : nullptr;
    if (renderer) renderer->SetMaterial(material);
}

}  // namespace

void HumanoidController::RegisterThrows(ClassBuilder<HumanoidController>& b) {
    b.Method(std::string(N::kParticleShoot), &HumanoidController::ParticleShoot);
    b.Method(std::string(N::kBombShoot), &HumanoidController::BombShoot);
    b.Method(std::string(C::kShootControllerForTesla), &HumanoidController::ShootControllerForTesla);
}

// The pool is kept in allBombs after the first search. An empty reference, or one to an object of
// another type, fails the cast and is replaced by the search result. That result can be null, in
// which case the next call searches again.
BombPool* HumanoidController::ThrowablePool() {
    if (auto* pool = dynamic_cast<BombPool*>(allBombs.Get())) return pool;
    auto* pool = gameObject().scene().FindObjectOfType<BombPool>();
    allBombs = pool;
    return pool;
}

// One shot runs in a fixed order: aim, take a bomb from the pool, spend ammunition, launch, then
// choose the next egg skin. Each early return comes before ammunition is touched, so a shot that
// is given up there costs nothing.
void HumanoidController::ParticleShoot() {
    CharConnector* hub = Hub();
    if (!hub || !hub->gunSelected) return;
    const GunPtr gun = hub->gunSelected;
    const MyAiBehaviour kind = policy().kind;
    // This stays the zero vector when the camera ray finds no usable hit, and GetBomb then
    // receives it together with the orientation.
    Vector3 aim{0, 0, 0};
    Vector3 orientation{0, 0, 0};
    GameObject* shooter = nullptr;
    {
        Engine::Scope scope(engine());
        shooter = Helpers::GetShooter();
    }
    // Roots are compared, not the objects themselves, so the shooter may sit anywhere in the same
    // hierarchy as the hub.
    if (shooter && &shooter->transform().root() == &hub->transform().root()) {
        Engine::Scope scope(engine());
        GameObject* mainCamera = Helpers::GetMainCameraGO();
        Camera* camera = nullptr;
        // The default is the screen centre, halved in whole pixels: a width of 1335 gives 667. In
        // third person the manager's accuracy spot replaces it; without a manager the centre
        // stays.
        Vector3 point{static_cast<float>(Display::Of(engine()).width() / 2),
                      static_cast<float>(Display::Of(engine()).height() / 2), 0};
        if (mainCamera) {
            if (Constants::TPS_CAMERA) {
                Transform* tps = mainCamera->transform().Find(N::kCameraTps);
                camera = tps ? tps->gameObject().GetComponent<Camera>() : nullptr;
                if (GameManager* gm = gManager.Get()) {
                    const Vector2 spot = gm->GetSpotByAccuracy();
                    point = {spot.x, spot.y, 0};
                }
            } else {
                camera = mainCamera->GetComponent<Camera>();
            }
            // The angles come from the main camera object even in third person, where the ray
            // itself is cast through its child camera.
            orientation = mainCamera->transform().eulerAngles();
        }
        RaycastHit hit;
        if (camera && Physics::Of(engine()).ScreenPointCast(*camera, point, hit, kAimReach) && hit.collider) {
            const std::string& tag = hit.collider->tag();
            // Untagged objects give no aim point, and neither do elemental bullets, so a shot
            // already in flight does not become the target of the next one.
            if (tag != C::kTagUntagged && tag != C::kTagElementalBullet) aim = hit.point;
        }
    } else {
        Transform* target = player.Get();
        if (!target) return;  // a bot without target throws nothing
        aim = target->position();
        orientation = hub->transform().eulerAngles();
    }
    const std::string id = kind == MyAiBehaviour::SurvivalPlayer ? std::string("-1") : hub->ViewIdText();
    GameObject* hand = hub->CheckHand(gun->NameStatic);
    const bool eggInHand = hand && gun->NameStatic == kEggName;
    BombPool* pool = ThrowablePool();
    if (!pool) return;
    // The hand egg is painted with the same skin index that GetBomb and SetupAndShootLocal receive
    // below, so the egg thrown and the egg held agree.
    if (eggInHand) PaintHandEgg(hand, *pool, EggRandomSkinIndex);
    const int throwKind = pool->GetThrowableID(gun->ID);
    const Vector3 from = hub->bulletSpawn ? hub->bulletSpawn->transform().position() : hub->transform().position();
    GameObject* bomb = pool->GetBomb(throwKind, from, orientation, aim, id, EggRandomSkinIndex, gun->Damage);
    // Other gun types, and other controller kinds, throw without lowering the count.
    if (gun->Type == GunType::kThrownExplosive &&
        (kind == MyAiBehaviour::AnimationController || kind == MyAiBehaviour::SurvivalPlayer)) {
        // Never below nothing; only the local player's own throw refreshes its ammunition label.
        if (gun->BulletsNow > 0) --gun->BulletsNow;
        if (IsLocalPlayersCharacter())
            if (GameManager* gm = gManager.Get()) gm->ShowBullets();
    }
    if (eggInHand) PaintHandEgg(hand, *pool, EggRandomSkinIndex);
    if (bomb) {
        auto* wb = bomb->GetComponent<WeaponBehaviour>();
        // The bomb's own weapon type wins; the kind looked up from the gun serves only when the
        // bomb has no WeaponBehaviour.
        pool->SetupAndShootLocal(bomb, wb ? wb->weaponType : throwKind, EggRandomSkinIndex, hub);
        if (wb && !wb->force) wb->SetEnviroLocal(hub->isMine);
    }
    if (!(kind == MyAiBehaviour::AnimationController &&
          (hub->animType == GunType::kThrownExplosive || hub->animType == GunType::kEgg)))
        hub->StartShotSound();
    if (eggInHand) {
        const int count = pool->EggMaterialCount();
        // The index changes last because everything above belongs to the egg just thrown; the new
        // one is for the next throw. Without egg materials it falls back to 0 instead of drawing
        // from an empty range.
        EggRandomSkinIndex = count > 0 ? Random::Range(0, count) : 0;
        PaintHandEgg(hand, *pool, EggRandomSkinIndex);
    }
}

// Throws a copy of the object in bulletSpawn and hides the original, which stays in the hierarchy.
// If the copy cannot be made, the method leaves before hiding anything, so the weapon remains in
// the hand.
void HumanoidController::BombShoot() {
    if (!policy().bombShootHasEffect) return;
    GameObject* hand = bulletSpawn.Get();
    if (!hand) return;
    Scene& scene = gameObject().scene();
    GameObject* clone = scene.Instantiate(*hand, hand->transform().position(), hand->transform().rotation());
    if (!clone) return;
    // The hand weapon is drawn on its own layer; the thrown one on the world's.
    if (auto* pos = clone->GetComponent<WeaponPos>(); pos && pos->vrh) pos->vrh->gameObject().SetLayer(0);
    hand->SetActive(false);
    // The thrown object bears the hand object's own name, which sets its blast radius.
    clone->SetName(hand->name());
    // This makes the clone active whatever state the hand object was in when it was copied.
    clone->SetActive(true);
    if (auto* wb = clone->GetComponent<WeaponBehaviour>()) {
        // The behaviour is switched on for the clone alone; the one on the hand object is left as
        // it was.
        wb->SetEnabled(true);
        wb->SetAnimController(Hub());
    }
    auto* body = clone->GetComponent<Rigidbody>();
    if (!body) body = clone->AddComponent<Rigidbody>();
    // Starting from rest makes the forward push the only source of the throw's speed, including
    // when the clone brought its own Rigidbody along.
    body->SetVelocity({0, 0, 0});
    body->AddForce(clone->transform().forward() * kGrenadePush, ForceMode::Force);
    // A thrown grenade is not kept for ever.
    scene.Destroy(clone, kThrownCloneLifetime);
    if (IsLocalPlayersCharacter())
        if (GameManager* gm = gManager.Get()) gm->CallCanShootFromCharacter();
}

// With waitTimer 0.5 and timer 4 the flag comes back 4.5 seconds after the start.
// ThunderSwordVolley has already cleared it by then; a start from elsewhere leaves it unchanged
// through the first wait.
Routine HumanoidController::ShootControllerForTesla(float timer, float waitTimer) {
    co_await WaitSeconds{waitTimer};
    canShootForTesla = false;
    co_await WaitSeconds{timer};
    canShootForTesla = true;
}

// The next volley is possible after the sum of both waits, between 3.25 and 9 seconds. The hub is
// checked before the flag is cleared, because only the routine started at the end sets it again.
void HumanoidController::ThunderSwordVolley() {
    if (!canShootForTesla) return;
    CharConnector* hub = Hub();
    if (!hub) return;
    // The rest starts with the volley: one volley per rest, not one per frame of the first wait.
    canShootForTesla = false;
    hub->ShootThunderSwordBot();
    const float timer = Random::Range(3.0f, 8.0f);
    const float waitTimer = Random::Range(0.25f, 1.0f);
    StartRoutine(ShootControllerForTesla(timer, waitTimer));
}

}  // namespace grell
