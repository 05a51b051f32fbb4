// Humanoid controllers: hit resolution and damage rules, death and respawn.
#include <fmt/format.h>

#include <exception>
#include <string>

#include "character/character_names.h"
#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/gun.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"

namespace grell {

namespace N = CharacterNames;

// Binds the names that timed and by-name calls use to their methods. The respawn name leads to
// RespawnBot for every kind of controller, and RespawnBot itself passes a SurvivalPlayer on to
// RespawnPlayer. Renaming a constant here also changes what the Invoke calls below look for.
void HumanoidController::RegisterHits(ClassBuilder<HumanoidController>& b) {
    b.Method(std::string(N::kMakeDamageWithDamage), &HumanoidController::MakeDamageWithDamage);
    b.Method(std::string(N::kSomeoneDied), &HumanoidController::SomeoneDied);
    b.Method(std::string(N::kMovePlayerToStartingPos), &HumanoidController::MovePlayerToStartingPos);
    b.Method(std::string(N::kRespawnPlayer), &HumanoidController::RespawnBot);
    b.Method("ShootRay", &HumanoidController::ShootRay);
    b.Method("ApplyDamage", &HumanoidController::ApplyDamage);
    b.Method("Die", &HumanoidController::Die);
    b.Method(std::string(N::kIAmOtherAndNotDead), &HumanoidController::IAmOtherAndNotDead);
}

// The volatile store rounds the product to float before the cast, so extra register precision
// cannot change the whole number. The cast cuts the fraction off: if the increment were 1.5, a
// damage of 25 would give 37.5 and return 37.
int HumanoidController::HeadDamage(int damage) {
    const volatile float product = static_cast<float>(damage) * Constants::HEAD_SHOT_INCREMENT;
    return static_cast<int>(product);
}

namespace {

// Prefers the reference the controller holds and searches the scene only when that is empty. The
// result can still be null, so callers test it.
GameManager* ManagerOf(const HumanoidController& c) {
    if (GameManager* gm = c.gManager.Get()) return gm;
    return c.engine().scene().FindObjectOfType<GameManager>();
}

// Reads the controller's own policy, not the global IS_SINGLE_PLAYER flag. DealHit needs both to
// agree before this variant does damage.
bool SinglePlayerVariant(const HumanoidController& c) {
    return c.policy().damage == DamageEntry::SinglePlayer;
}

}  // namespace

// Decides whether a hit counts and passes it to the victim. A refused hit returns false before the
// victim is touched. Outside deathmatch, teammates are spared, but without an own HealthAndDamage
// there is no team to compare and the hit goes on.
bool HumanoidController::HitRule(HealthAndDamage& victim, int damage, int side, const std::string& attackerId) {
    CharConnector* hub = Hub();
    HealthAndDamage* own = hDamage.Get();
    if (!Constants::DEATHMACH && own && victim.myTeam == own->myTeam) return false;
    // A guard partner is never hurt by the one it is paired with. For another victim the partner
    // is told to defend against that victim, and this happens only after the team test has let the
    // hit through.
    if (CharConnector* partner = hub ? hub->MyGuardCharConnector.Get() : nullptr) {
        if (victim.connector.Get() == partner) return false;
        partner->ExecuteDeffend(victim.networkViewID);
    }
    // The attacker's name is written first so that it is already in place while JustHited runs.
    victim.myAttacker = hub ? hub->gameObject().name() : gameObject().name();
    victim.JustHited(damage, side, attackerId);
    return true;
}

// Shared exit for swings and bot shots. The single-player variant skips HitRule, so neither team
// nor guard partner is considered, and it passes a fixed side of 1. Other variants work out the
// side from the two transforms and send the hub's view id as attacker, or an empty text without a
// hub.
void HumanoidController::DealHit(HealthAndDamage& victim, int damage, const Transform& victimTransform) {
    CharConnector* hub = Hub();
    if (SinglePlayerVariant(*this)) {
        if (!Constants::IS_SINGLE_PLAYER) return;
        victim.myAttacker = hub ? hub->gameObject().name() : gameObject().name();
        victim.JustHitedSinglePlayer(damage, 1);
        return;
    }
    HitRule(victim, damage, GameManager::GetHited(transform(), victimTransform),
            hub ? hub->ViewIdText() : std::string());
}

// Only the machine that owns the character deals the swing, and a character waiting for its
// respawn (destroyed is set) deals nothing.
void HumanoidController::MakeDamageWithDamage() {
    CharConnector* hub = Hub();
    if (!hub || !hub->isMine || destroyed) return;
    Transform* target = player.Get();
    if (!target) return;
    // A bot's swing hits once per attack (its attack deals it; the clip's moment may follow).
    if (hub->isAI && meleeHitFor == attackTime) return;
    // A missing component or gun ends the swing with a log line instead of an exception reaching
    // the caller. The try also covers whatever DealHit throws.
    try {
        // Every variant tests the reach of the swing.
        if (Vec3::Distance(target->position(), transform().position()) > attackFromMelee - N::kMeleeClipReachOffset)
            return;
        auto* victim = target->gameObject().GetComponent<HealthAndDamage>();
        if (!victim) throw std::runtime_error("the target has no health");
        if (!hub->gunSelected) throw std::runtime_error("no gun in hand");
        // The attack is marked as spent only after the reach, health and gun tests, so a swing
        // that failed one of them can still land later in the same attack.
        if (hub->isAI) meleeHitFor = attackTime;
        DealHit(*victim, hub->gunSelected->Damage, *target);
    } catch (const std::exception& e) {
        Log::Info(std::string(N::kGreska) + e.what());
    }
}

// A swing aimed with the camera instead of at a chosen target: a ray goes through the accuracy
// spot on the screen, and the tag of what it meets decides how damage is dealt.
void HumanoidController::HitByMelee() {
    CharConnector* hub = Hub();
    GameManager* gm = ManagerOf(*this);
    GameObject* cameraObject = Helpers::GetMainCameraGO();
    Camera* camera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr;
    if (!hub || !gm || !camera || !hub->gunSelected) return;
    const Vector2 spot = gm->GetSpotByAccuracy();
    const Ray ray = camera->RayThroughScreenPoint({spot.x, spot.y, 0});
    RaycastHit struck;
    // The mask lets the ray meet every layer except layer 2. The branches below also require a
    // distance under maxDistance, so the real reach is the smaller of the two limits.
    if (!Physics::Of(engine()).Raycast(ray, struck, attackToDealDmg, ~(1 << 2))) return;
    GameObject* object = struck.gameObject();
    if (!object) return;
    GameObject& own = hub->gameObject();
    GameObject* shooter = Helpers::GetShooter();
    const bool survival = SinglePlayerVariant(*this);
    const int damage = hub->gunSelected->Damage;
    // These objects take damage by message and not through HealthAndDamage, and one without a
    // GetDamaged handler is ignored quietly.
    if (object->CompareTag("Enemy") && !survival) {
        if (struck.distance < maxDistance)
            object->SendMessage("GetDamaged", Args{damage}, SendOptions::DontRequireReceiver);
        return;
    }
    if (object->CompareTag("Player")) {
        // The character to leave out is the shooter object in the single-player variant and the
        // hub's own object in the others.
        GameObject* excluded = survival ? shooter : &own;
        if (object == excluded || !(struck.distance < maxDistance)) return;
        if (auto* victim = object->GetComponent<HealthAndDamage>()) {
            if (survival) {
                DealHit(*victim, damage, object->transform());
            } else if (shooter) {
                // The side is measured from the shooter object, not from this controller's
                // transform, so without a shooter no damage is dealt.
                HitRule(*victim, damage, GameManager::GetHited(shooter->transform(), object->transform()),
                        hub->ViewIdText());
            }
        }
        return;
    }
    // This collider is a child of the character, so the health component and the test against
    // hitting oneself both use its parent.
    if (object->CompareTag("TemeColider")) {
        Transform* parent = object->transform().parent();
        if (!parent || &parent->gameObject() == &own || !(struck.distance < maxDistance)) return;
        if (auto* victim = parent->gameObject().GetComponent<HealthAndDamage>()) {
            if (survival) {
                DealHit(*victim, HeadDamage(damage), *parent);
            } else if (shooter) {
                HitRule(*victim, HeadDamage(damage), GameManager::GetHited(shooter->transform(), object->transform()),
                        hub->ViewIdText());
            }
        }
        gm->ChickNotification(Constants::HEAD_SHOT);
    }
}

// Casts the bot's shot and leaves the result in the member hit, which HitEnemy and
// HitEnemyHeadShot read. Those two therefore have to run after a successful ray, before another
// one overwrites it.
void HumanoidController::ShootRay() {
    Transform* target = player.Get();
    if (!target) return;
    // Between the two bodies (a bot's body is its trigger box, which the ray has to meet).
    if (!BotRay(BodyPoint(transform()), BodyPoint(*target), attackToDealDmg, hit)) return;
    GameObject* struck = hit.gameObject();
    if (!struck) return;
    // Without a hub, the controller's own object stands for the shooter in the tests against
    // hitting oneself.
    GameObject& own = Hub() ? Hub()->gameObject() : gameObject();
    if (struck->CompareTag("Player") && struck != &own) {
        HitEnemy();
    } else if (struck->CompareTag("TemeColider")) {
        Transform* parent = struck->transform().parent();
        if (parent && &parent->gameObject() != &own) HitEnemyHeadShot();
    }
}

// The shot is announced over the network before damage is dealt, and even when the struck object
// has no health. The single-player variant makes no such call.
void HumanoidController::HitEnemy() {
    CharConnector* hub = Hub();
    GameObject* struck = hit.gameObject();
    if (!hub || !struck || !hub->gunSelected) return;
    if (!SinglePlayerVariant(*this)) hub->Call("ShootOverNetwork");
    // The damage goes to the character the ray met.
    if (auto* victim = struck->GetComponent<HealthAndDamage>())
        DealHit(*victim, hub->gunSelected->Damage, struck->transform());
}

void HumanoidController::HitEnemyHeadShot() {
    CharConnector* hub = Hub();
    GameObject* struck = hit.gameObject();
    Transform* parent = struck ? struck->transform().parent() : nullptr;
    if (!hub || !parent || !hub->gunSelected) return;
    // The effect object and the timer that stops it are chosen by two separate policy settings, so
    // the owner of one need not be the owner of the other.
    GameObject* sparkle = policy().parts == PartsOwner::Hub ? hub->sparcleEffect.Get() : sparcleEffect.Get();
    if (sparkle) sparkle->SetActive(true);
    if (!SinglePlayerVariant(*this)) hub->Call("ShootOverNetwork");
    if (policy().sparkleScheduledOnHub)
        hub->Invoke("StopSparcleEffect", 0.15f);
    else
        Invoke("StopSparcleEffect", 0.15f);
    if (auto* victim = parent->gameObject().GetComponent<HealthAndDamage>())
        DealHit(*victim, HeadDamage(hub->gunSelected->Damage), *parent);
    if (GameManager* gm = ManagerOf(*this)) gm->ChickNotification(hub->gameObject().name() + std::string(N::kHeadShot));
}

// Makes the character more aggressive and takes no health. Speed and chase range add up while the
// look distance is simply set: three calls add 0.6 and 12 in total, and lookAtDistance is still
// 25.
void HumanoidController::ApplyDamage() {
    lookAtDistance = 25;
    moveSpeed += 0.2f;
    chaseRange += 4;
}

// --- death and respawn -------------------------------------------------------------------------

void HumanoidController::Retarget(Transform* dead) {
    // Controllers chasing somebody else keep their target, and a null dead changes nothing, so
    // SomeoneDied can call this on every controller.
    if (!dead || player.Get() != dead) return;
    CharConnector* hub = Hub();
    GameManager* gm = ManagerOf(*this);
    Transform* next = gm ? gm->GetEnemyForMeExclude(dead, hub ? hub->MyGuardCharConnector.Get() : nullptr,
                                                    hDamage ? hDamage->myTeam : 0)
                         : nullptr;
    // Never oneself, never the dead.
    Transform& self = hub ? hub->transform() : transform();
    if (next == &self || next == dead) next = nullptr;
    player = next;
    // The flag belonged to the old target, so it is cleared even when no replacement was found.
    isEnemyInWay = false;
}

// Equal names mean a suicide: "A" and "A" give "A" plus the suicide text, while victim "A" and
// attacker "B" give "B", the kill text, then "A".
std::string HumanoidController::KillNoticeText(const std::string& destroyedPlayer, const std::string& attacker) {
    return destroyedPlayer == attacker ? destroyedPlayer + std::string(CombatNames::kSuicide)
                                       : attacker + std::string(CombatNames::kKilled) + destroyedPlayer;
}

void HumanoidController::SomeoneDied(std::string netviewId, std::string destroyedPlayer, std::string attacker) {
    GameManager* gm = ManagerOf(*this);
    Transform* dead = nullptr;
    if (gm) {
        // An unknown id or an empty entry leaves dead null. No controller retargets then, but the
        // notice is still shown.
        if (auto it = gm->allPlayers.find(netviewId); it != gm->allPlayers.end() && it->second)
            dead = &it->second->transform();
    }
    // Every controller chasing the dead one picks another target (this call reaches the victim's
    // own controller only).
    for (HumanoidController* other : engine().scene().FindObjectsOfType<HumanoidController>()) other->Retarget(dead);
    if (gm) gm->GlobalNotification(KillNoticeText(destroyedPlayer, attacker), true);
}

namespace {
// Switches only the meshes and the weapon model. The character's object stays active, so a hidden
// body is still present in the scene.
void ShowBody(CharConnector& hub, bool shown) {
    for (const auto& mesh : hub.avatarMeshes)
        if (SkinnedMeshRenderer* m = mesh.Get()) m->SetEnabled(shown);
    if (GameObject* model = hub.weaponInHand.Get()) model->SetActive(shown);
}
}  // namespace

// First half of the respawn: hides the body, moves it to a spawn point and schedules the return.
// The destroyed flag set here stays until RespawnBot or RespawnPlayer clears it as its last step.
void HumanoidController::MovePlayerToStartingPos() {
    CharConnector* hub = Hub();
    if (!hub) return;
    ShowBody(*hub, false);
    destroyed = true;
    Transform& body = hub->transform();
    // Aiming the agent at the spot where it stands stops it from walking on to its old target.
    destinationPoint = body.position();
    if (NavMeshAgent* a = agent.Get()) a->SetDestination(destinationPoint);
    inRotation = false;
    StopRoutine(N::kChangeSniperTarget);
    int team = hDamage ? hDamage->myTeam : 0;
    // The random team only picks the spawn point. The team stored in the health component is
    // unchanged.
    if (Constants::DEATHMACH && policy().kind == MyAiBehaviour::AnimationController)
        team = engine().random().Range(1, 3);
    GameManager* gm = ManagerOf(*this);
    if (gm) body.SetPosition(gm->GetSpawnPositionAsFarAsCan(&body, team));
    // Once the match is over no return is scheduled, so the body stays hidden and destroyed stays
    // set.
    if (gm && gm->IsGameFinished()) return;
    // The players who joined the roster count, not the links (a link that never joined is none).
    const int players = RosterLink::Current().JoinedPlayers();
    if (players <= N::kRespawnConnectionLimit) {
        Invoke(N::kRespawnPlayer, N::kRespawnDelay);
        return;
    }
    // Past the connection cap the bot does not come back: it leaves the match, and every
    // machine's roster, for good.
    Log::Warning(fmt::format("{} does not come back: {} connections", body.gameObject().name(), players));
    // The roster entry goes first, because the id is read from the hub that is about to be
    // destroyed.
    RosterLink::Current().RemoveBot(hub->ViewIdText());
    // A connected object with a network view is destroyed through the network, otherwise only in
    // the local scene.
    if (auto* view = body.gameObject().GetComponent<NetworkView>(); view && Network::Of(engine()).isConnected())
        Network::Of(engine()).Destroy(view->viewID());
    else
        engine().scene().Destroy(&body.gameObject());
}

void HumanoidController::RespawnBot() {
    // The cast relies on this kind being used by SurvivalPlayer objects alone.
    if (policy().kind == MyAiBehaviour::SurvivalPlayer) {
        static_cast<SurvivalPlayer&>(*this).RespawnPlayer();
        return;
    }
    CharConnector* hub = Hub();
    GameManager* gm = ManagerOf(*this);
    // A return still pending when the match ended is dropped.
    if (!hub || (gm && gm->IsGameFinished())) return;
    ShowBody(*hub, true);
    isEnemyInWay = false;
    if (HealthAndDamage* health = hDamage.Get()) health->SetMaxHealth();
    // Slot 2 gets a newly chosen gun at each return. If none was chosen, the weapon change is
    // skipped.
    hub->weapons[2] = GunDefinition::ShooseAIWepon();
    if (hub->weapons[2]) hub->ChangeWeapon(hub->weapons[2]);
    const bool legacy = policy().kind == MyAiBehaviour::AnimationController;
    // The old target is dropped here because the search below may be skipped, which would
    // otherwise leave it in place.
    if (legacy) player = nullptr;
    if (hub->animType != 4 && gm) {
        Transform* next =
            gm->GetEnemyForMeExclude(&hub->transform(), hub->MyGuardCharConnector.Get(), hDamage ? hDamage->myTeam : 0);
        // If the search returns the bot itself, the result is ignored and player keeps the value
        // it had.
        if (next != &hub->transform()) player = next;
    }
    if (hub->isMine) state = HumanoidState::Chase;
    if (Transform* target = player.Get()) {
        destinationPoint = target->position();
        if (NavMeshAgent* a = agent.Get()) {
            // The agent is enabled before it is given a destination.
            if (legacy) a->SetEnabled(true);
            a->SetDestination(destinationPoint);
        }
    }
    destroyed = false;
}

// Unlike a bot, this player keeps its gun in slot 2 and its target, and picks its spawn point at
// the moment of return. The connector's manager is tried first, then the scene.
void SurvivalPlayer::RespawnPlayer() {
    CharConnector* hub = Hub();
    GameManager* gm = connector ? connector->gManager.Get() : nullptr;
    if (!gm) gm = engine().scene().FindObjectOfType<GameManager>();
    if (!hub || (gm && gm->IsGameFinished())) return;
    ShowBody(*hub, true);
    isEnemyInWay = false;
    if (HealthAndDamage* health = hDamage.Get()) health->SetMaxHealth();
    // The move comes before the object is activated, so it becomes active at the new place.
    if (gm) hub->transform().SetPosition(gm->GetSpawnPosition(engine().random().Range(1, 3)));
    hub->gameObject().SetActive(true);
    if (hub->weapons[2]) hub->ChangeWeapon(hub->weapons[2]);
    if (Transform* target = player.Get()) {
        destinationPoint = target->position();
        if (NavMeshAgent* a = agent.Get()) a->SetDestination(destinationPoint);
    }
    destroyed = false;
}

// Plays the death pose and sets iAmOtherAndDead, which keeps UpdateHuman from playing movement
// clips over it on machines that do not own the character. The timer at the end lifts the block.
void HumanoidController::Die() {
    iAmOtherAndDead = true;
    CharConnector* hub = Hub();
    const int type = hub ? hub->animType : 0;
    if (policy().animation == AnimationBackend::StateMachine) {
        if (Animator* a = animator.Get()) a->SetBool("Death", true);
    } else if (Animation* clips = anim.Get()) {
        const bool survival = policy().kind == MyAiBehaviour::SurvivalPlayer;
        // The weapon type picks the clip: 6 plays the one-handed death, 15 the two-handed one, and
        // 9 none. Types 18 and 19 play the two-handed clip except for the survival player. Without
        // a hub the type is 0 and no clip starts.
        if (type == 1 || type == 6)
            clips->CrossFade("Death Onehanded");
        else if ((type >= 2 && type <= 5) || type == 7 || type == 8 || type == 15 || type == 16 ||
                 (!survival && (type == 18 || type == 19)))
            clips->CrossFade("Death Twohanded");
    }
    Invoke(N::kIAmOtherAndNotDead, N::kDeathPoseSeconds);
}

// Called by the timer from Die. From then on UpdateHuman animates the character from its movement
// again.
void HumanoidController::IAmOtherAndNotDead() {
    iAmOtherAndDead = false;
}

}  // namespace grell
