/*
 * Takes a pooled monster from its first wound to its next life, and draws a row-by-row health bar.
 * Weapon hits, crushing and lava ticks pass through TakeDamage into SetHealth, which calls Die at
 * zero or below; DeathByLava goes straight to the death routine. DeathRoutine waits out the clip,
 * then MonsterDieing counts the kill, resets the object, returns it to its pool and calls the
 * spawner. The destroyed flag of EnemyAI is the shared gate: it is set before a death begins, so
 * later damage can't begin another. HealthBarTexture works on its own.
 */
#include "world/enemy_hp.h"

#include <string_view>

#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"
#include "platform/ui/ui_widgets.h"
#include "toolkit/pool.h"
#include "world/enemy_ai.h"
#include "world/enemy_generator.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

// LavaDmg and MonsterDieing are started by name, so the names registered here must match the
// WorldNames constants used in those calls.
GRELL_REGISTER(EnemyHp, Component) {
    b.Field("progressBar", &EnemyHp::progressBar);
    b.Field("health", &EnemyHp::health);
    b.Method(std::string(W::kGetDamaged), &EnemyHp::GetDamaged);
    b.Method("DmGByLava", &EnemyHp::DmGByLava);
    b.Method("StopDmgByLava", &EnemyHp::StopDmgByLava);
    b.Method("DeathByLava", &EnemyHp::DeathByLava);
    b.Method("TurnOnRenderer", &EnemyHp::TurnOnRenderer);
    b.Method(std::string(W::kLavaDmg), &EnemyHp::LavaDmg);
    b.Method(std::string(W::kMonsterDieing), &EnemyHp::MonsterDieing);
}

GRELL_REGISTER(HealthBarTexture, Component) {
    b.Field("cam", &HealthBarTexture::cam);
    b.Field("index", &HealthBarTexture::index);
    b.Method("checkHitP", &HealthBarTexture::checkHitP);
    b.Method("ResetHealth", &HealthBarTexture::ResetHealth);
    b.Method("SetVisible", &HealthBarTexture::SetVisible);
}

GameManager* EnemyHp::Manager() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

// Fills only the references that are still empty, so a monster enabled again keeps those it has
// already found.
void EnemyHp::OnEnable() {
    if (!enemyAI) enemyAI = gameObject().GetComponent<EnemyAI>();
    if (!eGen) eGen = engine().scene().FindObjectOfType<EnemyGenerator>();
    if (!renderer_) renderer_ = gameObject().GetComponentInChildren<SkinnedMeshRenderer>(true);
    Manager();
}

bool EnemyHp::Destroyed() const {
    return enemyAI && enemyAI->destroyed;
}

void EnemyHp::SetHealth(int value) {
    health = value;
    if (progressBar) progressBar->SetValue(static_cast<float>(value));
    // Without an EnemyAI no value leads to a death. The value isn't clamped: a crush at full
    // health stores 100 - 120 = -20.
    if (value <= 0 && enemyAI && !enemyAI->destroyed) Die();
}

void EnemyHp::GetDamaged(int damage) {
    TakeDamage(damage, true);
}

void EnemyHp::TakeDamage(int damage, bool byWeapon) {
    if (!enemyAI) enemyAI = gameObject().GetComponent<EnemyAI>();
    if (!enemyAI) return;
    // Must come before SetHealth, which may mark the monster destroyed. Hits after death leave the
    // flag alone, so the killing blow decides the credit: a lava tick after a weapon's kill
    // doesn't take it away.
    if (!enemyAI->destroyed) killedByWeapon = byWeapon;
    SetHealth(health - damage);
}

void EnemyHp::Update() {
    // The crush damage exceeds full health, so one frame between both walls kills.
    if (left && right) TakeDamage(kCrushDamage, false);
}

void EnemyHp::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(W::kWallLeftTag)) left = true;
    if (other.CompareTag(W::kWallRightTag)) right = true;
}

void EnemyHp::OnTriggerExit(Collider& other) {
    if (other.CompareTag(W::kWallLeftTag)) left = false;
    if (other.CompareTag(W::kWallRightTag)) right = false;
}

void EnemyHp::DmGByLava() {
    // EnviromentalDamage calls this on every trigger stay; without the flag each call would start
    // another loop and the ticks would pile up.
    if (startedLavaCorutine) return;
    Log::Info(W::kLavaStarted);
    startedLavaCorutine = true;
    StartRoutine(W::kLavaDmg);
}

void EnemyHp::StopDmgByLava() {
    if (!startedLavaCorutine) return;
    Log::Info(W::kLavaStopped);
    StopRoutine(W::kLavaDmg);
    startedLavaCorutine = false;
}

Routine EnemyHp::LavaDmg() {
    while (true) {
        // The loop has no end of its own: StopDmgByLava or ClearLifeMarks stops it by name. From
        // full health 100 / 5 = 20 ticks kill, the last about 19 seconds after the first.
        TakeDamage(kLavaDamage, false);
        co_await WaitSeconds{kLavaPeriod};
    }
}

void EnemyHp::DeathByLava() {
    if (!enemyAI) enemyAI = gameObject().GetComponent<EnemyAI>();
    if (!enemyAI || enemyAI->destroyed) return;
    // Health isn't touched on this path. The marks are set before the routine starts because
    // DeathRoutine reads lavaDeath before its first wait.
    enemyAI->destroyed = true;
    lavaDeath = true;
    killedByWeapon = false;
    StartRoutine(DeathRoutine());
}

void EnemyHp::Die() {
    // Relies on SetHealth having checked enemyAI; any new caller must do the same.
    enemyAI->destroyed = true;
    if (NavMeshAgent* agent = gameObject().GetComponent<NavMeshAgent>(); agent && agent->enabled()) agent->Stop();
    StartRoutine(DeathRoutine());
}

Routine EnemyHp::DeathRoutine() {
    float wait = 0;
    if (Animation* clips = gameObject().GetComponent<Animation>()) {
        if (!lavaDeath) clips->Play(W::kClipDeath);
        // The clip's length is waited out even after a lava death, when the clip isn't played.
        // With no Animation or no death clip the wait stays 0.
        if (const AnimationState* death = clips->State(W::kClipDeath)) wait = death->length();
    }
    co_await WaitSeconds{wait};
    StartRoutine(W::kMonsterDieing);
}

void EnemyHp::ClearLifeMarks() {
    // A monster comes back from the pool with nothing of its last life: not between walls, not
    // in lava (its pooled copy hears no exits while it is away).
    left = false;
    right = false;
    // The flag has to be read before it is cleared, since it tells whether there is a loop to
    // stop.
    if (startedLavaCorutine) StopRoutine(W::kLavaDmg);
    startedLavaCorutine = false;
    lavaDeath = false;
}

Routine EnemyHp::MonsterDieing() {
    if (renderer_) renderer_->SetEnabled(false);
    if (Animation* clips = gameObject().GetComponent<Animation>()) {
        if (AnimationState* death = clips->State(W::kClipDeath)) {
            death->speed = -1;
            death->time = 0;
        }
    }
    if (progressBar) {
        if (Pool* bars =
                PoolManager::ContainsPool(W::kProgressBarsPool) ? PoolManager::GetPool(W::kProgressBarsPool) : nullptr)
            bars->Despawn(&progressBar->gameObject());
    }
    if (GameManager* gm = Manager()) {
        gm->SetTempMonsterKills(gm->TempMonsterKills() + 1);  // also the HUD counter
        // Only a weapon's kill counts for the selected gun.
        if (killedByWeapon) gm->gameObject().SendMessage(W::kIncreaseWeaponKills, SendOptions::DontRequireReceiver);
    }
    co_await WaitSeconds{kDespawnWait};
    // No wait follows from here on: the monster is fully reset before the pool can hand it out
    // again, and the spawner is called only after the return.
    if (enemyAI) enemyAI->ResetMe();
    ClearLifeMarks();
    killedByWeapon = false;
    // Full health is above zero, so this can't start a death, whatever the destroyed flag holds by
    // now.
    SetHealth(kFullHealth);
    if (Pool* monsters =
            PoolManager::ContainsPool(W::kMonstersPool) ? PoolManager::GetPool(W::kMonstersPool) : nullptr) {
        monsters->Despawn(&gameObject());
    }
    if (!eGen) eGen = engine().scene().FindObjectOfType<EnemyGenerator>();
    if (eGen) eGen->Spawning();
}

void EnemyHp::TurnOnRenderer() {
    // Makes the monster visible again after MonsterDieing has hidden it.
    if (!renderer_) renderer_ = gameObject().GetComponentInChildren<SkinnedMeshRenderer>(true);
    if (renderer_ && !renderer_->enabled()) renderer_->SetEnabled(true);
}

std::string EnemyHp::NameOfTheMob() const {
    // The first match in list order wins and case counts: "zombie_enemy" gives "zombie", while
    // "Zombie" gives an empty string.
    for (std::string_view kind : {"Pauk", "DarkMan", "yeti", "zombie", "enemy"})
        if (gameObject().name().find(kind) != std::string::npos) return std::string(kind);
    Log::Info(W::kNoSuchMob);
    return {};
}

// --- the health bar --------------------------------------------------------------------------------

std::array<Vector2, 4> HealthBarTexture::RowCoordinates(int i) const {
    // The row pitch is 2 + 11 = 13 texels and v grows upwards. With the default sizes row 0 spans
    // 243 to 254 of 256 and row 11 spans 100 to 111, while u runs from 2 to 251 in both.
    const float res = static_cast<float>(texRes);
    const float left = offset / res;
    const float right = (offset + widthOfOne) / res;
    // Row i sits one row pitch lower than i + 1, the empty bar (row 0) at the top of the atlas.
    const float bottom = (res - static_cast<float>(i + 1) * (offset + heightOfOne)) / res;
    const float top = bottom + heightOfOne / res;
    return {Vector2{left, bottom}, Vector2{right, bottom}, Vector2{left, top}, Vector2{right, top}};
}

void HealthBarTexture::checkHitP() {
    // index holds the row to show next; -1 means that row 0 has been shown, and further calls keep
    // it. After ResetHealth shows row 11, eleven more calls lead down to row 0.
    if (index == -1) return;
    uv = RowCoordinates(index);
    texPos1 = uv[0];
    texPos2 = uv[1];
    texPos3 = uv[2];
    texPos4 = uv[3];
    --index;
}

void HealthBarTexture::SetVisible(bool vis) {
    if (Renderer* r = gameObject().GetComponent<Renderer>()) r->SetEnabled(vis);
}

void HealthBarTexture::ResetHealth() {
    index = 11;
    SetVisible(false);
    x2 = (offset + widthOfOne) / static_cast<float>(texRes);
    checkHitP();
}

void HealthBarTexture::Start() {
    SetVisible(false);
    x2 = (offset + widthOfOne) / static_cast<float>(texRes);
    // Shows the row stored in index, a registered field, and so doesn't always begin with the full
    // one.
    checkHitP();
    StartRoutine(FaceCamera());
}

Routine HealthBarTexture::FaceCamera() {
    co_await NextFrame{};
    while (true) {
        if (Camera* c = cam.Get()) {
            Vector3 dir = c->transform().position() - transform().position();
            // A direction of no length gives no rotation to look along, so within 0.0001 units of
            // the camera (1e-8 squared) the bar keeps its present one.
            if (Vec3::SqrMagnitude(dir) > 1e-8f) transform().SetRotation(Quat::LookRotation(dir));
        } else {
            // A camera found here is first used on the next pass, half a second later.
            cam = Camera::main();
        }
        co_await WaitSeconds{0.5f};
    }
}

}  // namespace grell
