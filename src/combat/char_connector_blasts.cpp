// The hub's explosion hits and beam weapons: the area damage around an exploding projectile of this
// character with the effect shown on the other machines, and the tesla gun, force lightning and
// thunder sword, which hit every enemy in reach with one bolt each and are replayed elsewhere.
#include <fmt/format.h>

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/throw_hits.h"
#include "combat/thunderbolt.h"
#include "combat/weapon_pos.h"
#include "data/constants.h"
#include "match/game_manager.h"
#include "net/message_set.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "toolkit/weapon_audio.h"

namespace grell {

namespace N = CombatNames;

namespace {

constexpr std::string_view kTag = "combat";
// The delay handed to the scene's Destroy when a replayed explosion effect is shown, so the
// effects do not pile up in the scene.
constexpr float kEffectLifetime = 2.0f;

// A remote notice about a character counts only from the machine that owns it.
bool FromOwner(const CharConnector& hub, const MessageInfo& info, std::string_view what) {
    auto* view = hub.gameObject().GetComponent<NetworkView>();
    // The sender is compared with the owner only while a network message is being handled, so a
    // direct call on this machine goes through with whatever info it carries.
    if (!Network::Of(hub.engine()).currentMessage() || !view || view->owner() == info.sender) return true;
    Log::Error(fmt::format("{} dropped: player {} does not own {}", what, info.sender.index, hub.gameObject().name()),
               kTag);
    return false;
}

}  // namespace

// The radius hangs on the exact object name: a name that differs in any way, even by a copy
// suffix, falls through to 2. ExplosionPosition compares it with distances between object
// positions.
float CharConnector::ExplosionRadius(std::string_view objectName) {
    if (objectName == N::kRocketBmfg || objectName == N::kFragGrenade) return 5;
    if (objectName == N::kGrenadeAmo) return 4;
    return 2;
}

// An empty result means that nothing is shown. The flashbang has to stay in the first list,
// because ReceiveExplosionHit returns on an empty effect before it reaches its own flashbang step.
std::string_view CharConnector::ExplosionEffect(std::string_view name) {
    if (name == N::kRocketBmfg || name == N::kGrenadeAmo || name == N::kFragGrenade || name == N::kFlashbang)
        return N::kExplosionEffect;
    if (name == N::kSmokeGrenade) return N::kSmokeEffect;
    return {};
}

// The root of the avatar while that object is alive, otherwise the root above this component. The
// const_cast is needed because the fallback goes through the non-const transform().
GameObject& CharConnector::AvatarRoot() const {
    if (GameObject* a = avatar.Get()) return a->transform().root().gameObject();
    return const_cast<CharConnector*>(this)->transform().root().gameObject();
}

void CharConnector::StartShotSound() {
    if (WeaponAudio* audio = GetWeaponAudio()) audio->StartShooting();
}

// Works in two passes: first the objects in reach are gathered, then each one is hurt and
// reported. In single player a target just gets a damage message; in multiplayer team, guard and
// attacker are settled before the hit.
void CharConnector::ExplosionPosition(GameObject* goHitPoz) {
    if (!goHitPoz) return;
    // The thrower's machine resolves the blast; the other machines only show the projectile.
    if (!throw_hits::DealsDamageHere(this)) return;
    const bool single = Constants::IS_SINGLE_PLAYER.Of(engine());
    const float radius = ExplosionRadius(goHitPoz->name());
    const Vector3 at = goHitPoz->transform().position();
    // Worked out once and used for all targets, so a target at the rim takes as much as one in the
    // centre.
    const int damage = throw_hits::ThrowerDamage(*this);
    Transform& myRoot = transform().root();
    // Held as Refs and filled before anyone is hurt: a hit can run other code that adds or removes
    // scene objects, which would upset a loop over the live list. Targets gone by their turn are
    // skipped by the null check below.
    std::vector<Ref<GameObject>> targets;
    for (const auto& object : gameObject().scene().objects()) {
        if (!object || !object->activeInHierarchy() || object->destroyed()) continue;
        // Monsters, and in multiplayer the characters too.
        if (!object->CompareTag(N::kTagEnemy) && (single || !object->CompareTag(N::kTagPlayer))) continue;
        // Compares roots rather than objects, so the thrower's own tagged child objects are left
        // out as well.
        if (&object->transform().root() == &myRoot) continue;
        // Measured to the object's position, not to its outline, and the rim counts: with a radius
        // of 4 a target at 4.0 is hit and one at 4.1 is not.
        if (Vec3::Distance(object->transform().position(), at) > radius) continue;
        targets.emplace_back(object.get());
    }
    Component* myHealth = throw_hits::HealthOn(gameObject());
    // Without a health component the team is -1, so targets with any other team number count as
    // hostile.
    const int myTeam = myHealth ? throw_hits::TeamOf(*myHealth) : -1;
    CharConnector* guard = MyGuardCharConnector.Get();
    auto* view = gameObject().GetComponent<NetworkView>();
    const std::string bullName = goHitPoz->name();
    for (const auto& ref : targets) {
        GameObject* target = ref.Get();
        if (!target) continue;
        if (single) {
            target->SendMessage(N::kGetDamaged, Value(damage), SendOptions::DontRequireReceiver);
            continue;
        }
        if (Component* h = throw_hits::HealthOn(*target)) {
            // In a deathmatch the team does not matter; otherwise a target of the same team takes
            // no damage.
            if (Constants::DEATHMACH.Of(engine()) || throw_hits::TeamOf(*h) != myTeam) {
                // Compared by root, because the guard's health component may sit on another object
                // of its hierarchy than its CharConnector.
                const bool isGuard = guard && &h->transform().root() == &guard->transform().root();
                if (!isGuard) {
                    // The guard learns the target's view id before the hit lands. The attacker's
                    // name is likewise set ahead of Hit, so it is already in place when the damage
                    // is handled.
                    if (guard) guard->ExecuteDeffend(throw_hits::ViewIdText(h->gameObject()));
                    throw_hits::SetAttacker(*h, gameObject().name());
                    throw_hits::Hit(*h, damage, throw_hits::HitSide(goHitPoz->transform(), target->transform()),
                                    throw_hits::ViewIdText(gameObject()));
                }
            }
        }
        if (view)
            view->RPC(NetNames::kReceiveExplosionHit, net::SendMode::Others,
                      {gameObject().name(), bullName, at.x, at.y, at.z});
    }
}

// Sends the same notice as ExplosionPosition but hurts nobody. The position travels as three
// floats, since the projectile object itself cannot be handed to another machine.
void CharConnector::CallReceiveExplosionHit(GameObject* goHitPoz) {
    if (!goHitPoz) return;
    auto* view = gameObject().GetComponent<NetworkView>();
    if (!view) return;
    const Vector3 at = goHitPoz->transform().position();
    view->RPC(NetNames::kReceiveExplosionHit, net::SendMode::Others,
              {gameObject().name(), goHitPoz->name(), at.x, at.y, at.z});
}

// Only shows the blast: the damage was dealt on the thrower's machine, and dealing it here too
// would count it twice. The attacker's name is part of the message but is not used.
void CharConnector::ReceiveExplosionHit(const std::string& /*attName*/, const std::string& bullName, float x, float y,
                                        float z, const MessageInfo& info) {
    if (bullName.empty() || !FromOwner(*this, info, NetNames::kReceiveExplosionHit)) return;
    const std::string_view effect = ExplosionEffect(bullName);
    if (effect.empty()) return;
    if (auto tmpl = engine().resources().Load<Template>(effect)) {
        if (GameObject* shown = gameObject().scene().Instantiate(*tmpl, Vector3{x, y, z}, Quaternion{1, 0, 0, 0}))
            gameObject().scene().Destroy(shown, kEffectLifetime);
    }
    // Stands outside the template block, so the match manager is told of a flashbang even when its
    // effect could not be loaded.
    if (bullName == N::kFlashbang)
        if (GameManager* gm = throw_hits::Manager(engine())) gm->BombFlashbang();
}

// ---- beams ----

namespace {

// Where the first bolt is looked for: on the muzzle object alone, or on it and its children.
enum class BoltPlace { OnMuzzle, OnOrBelowMuzzle };

// Entry 0 of a bolt list: the bolt on the muzzle of the weapon model in hand (the third-person
// hand for a replay); inactive bolts count, as a bolt is off between hits.
void SetUpBolts(CharConnector& hub, std::vector<Ref<Thunderbolt>>& bolts, BoltPlace place, bool otherHand) {
    // A list whose first bolt is still alive is kept as it is, also after a weapon change. Once
    // that bolt is gone the whole list is dropped and started again from the model now in hand.
    if (!bolts.empty() && bolts.front()) return;
    bolts.clear();
    if (!hub.gunSelected) return;
    const std::string& name = hub.gunSelected->NameStatic;
    // Not a plain look-up: both calls also show the model found, hide the other models under the
    // hand point and set animWeapon and animType.
    GameObject* model = otherHand ? hub.CheckHandOthers(name) : hub.CheckHand(name);
    Thunderbolt* first = nullptr;
    if (model) {
        auto* pos = model->GetComponent<WeaponPos>();
        // A model without a WeaponPos or without a vrh stands in for its own muzzle.
        GameObject* muzzle = pos && pos->vrh ? &pos->vrh->gameObject() : model;
        first = place == BoltPlace::OnMuzzle ? muzzle->GetComponent<Thunderbolt>()
                                             : muzzle->GetComponentInChildren<Thunderbolt>(true);
    }
    if (!first) {
        Log::Warning(fmt::format("{}: no bolt on the weapon {}", hub.gameObject().name(), name), kTag);
        return;
    }
    bolts.emplace_back(first);
    // Entry 0 rests switched off; HitWithBolts puts it to use through SetEnemy.
    first->gameObject().SetActive(false);
}

// Fills the list up to n with copies of entry 0, so that one must be alive. With 1 bolt and 3
// enemies two copies are made; a later shot at 2 enemies makes none and uses the first two.
void GrowBolts(std::vector<Ref<Thunderbolt>>& bolts, std::size_t n) {
    if (bolts.empty() || !bolts.front()) return;
    Thunderbolt& first = *bolts.front();
    Transform& t = first.transform();
    static const PrepareCopy inactive = [](GameObject& copy) { copy.SetActive(false); };
    while (bolts.size() < n) {
        GameObject* copy = first.gameObject().scene().Instantiate(first.gameObject(), t.position(), t.localRotation(),
                                                                  nullptr, inactive);
        if (!copy) return;
        copy->transform().SetParent(t.parent(), true);
        bolts.emplace_back(copy->GetComponent<Thunderbolt>());
    }
}

// Enemy i gets bolt i. If copies could not be made, the enemies beyond the end of the list are
// left out. With no enemies the loop does not run, so no sound starts and no shot is announced.
void HitWithBolts(CharConnector& hub, std::vector<Ref<Thunderbolt>>& bolts, const std::vector<GameObject*>& enemies,
                  bool isLocal) {
    GrowBolts(bolts, enemies.size());
    for (std::size_t i = 0; i < enemies.size() && i < bolts.size(); ++i) {
        if (Thunderbolt* bolt = bolts[i].Get()) bolt->SetEnemy(enemies[i], hub.gunSelected, isLocal);
        // A replay does not announce the shot again.
        if (isLocal) hub.ShootOverNetwork();
        hub.StartShotSound();
    }
}

// The enemies within the bolt's reach, from the match manager.
std::vector<GameObject*> Enemies(CharConnector& hub, int team) {
    GameManager* gm = throw_hits::Manager(hub.engine());
    if (!gm) return {};
    if (Constants::IS_SINGLE_PLAYER.Of(hub.engine()))
        return gm->GetEnemiesForTeslaExcludeMeSinglePlayer(&hub.transform(), hub.MyGuardCharConnector.Get());
    return gm->GetEnemiesForTeslaExcludeMe(&hub.transform(), hub.MyGuardCharConnector.Get(), team);
}

// Called after the player's own beam shots; the bot's shot and the replays leave it out, so they
// do not set off the match manager's automatic fire.
void RearmFire(CharConnector& hub) {
    if (GameManager* gm = throw_hits::Manager(hub.engine())) gm->AutomaticShootFromCharacter();
}

}  // namespace

// Gets the first bolt ready without hitting anyone. The tesla bolt must sit on the muzzle itself,
// while the lightning bolt may also sit on a child of it.
void CharConnector::PrepareBeam(bool teslaBeam) {
    SetUpBolts(*this, teslaBeam ? tesla : lightning, teslaBeam ? BoltPlace::OnMuzzle : BoltPlace::OnOrBelowMuzzle,
               false);
}

// Takes its targets from the caller instead of asking the match manager. It neither rearms the
// fire nor sends a follow notice, but each hit still goes through ShootOverNetwork.
void CharConnector::BeamAt(bool teslaBeam, const std::vector<GameObject*>& enemies) {
    PrepareBeam(teslaBeam);
    HitWithBolts(*this, teslaBeam ? tesla : lightning, enemies, true);
}

// The bolts must be set up before the hits, since GrowBolts copies entry 0. The follow notice goes
// out last and names no targets: the other machines choose them through their own match manager.
void CharConnector::ShootTesla() {
    SetUpBolts(*this, tesla, BoltPlace::OnMuzzle, false);
    HitWithBolts(*this, tesla, Enemies(*this, Constants::TEAM_PLAYER.Of(engine())), true);
    RearmFire(*this);
    if (!Constants::IS_SINGLE_PLAYER.Of(engine())) CallTeslaFollow();
}

void CharConnector::ShootLightning() {
    SetUpBolts(*this, lightning, BoltPlace::OnOrBelowMuzzle, false);
    HitWithBolts(*this, lightning, Enemies(*this, Constants::TEAM_PLAYER.Of(engine())), true);
    RearmFire(*this);
    if (!Constants::IS_SINGLE_PLAYER.Of(engine())) CallLightningFollow();
}

void CharConnector::ShootThunderSword() {
    SetUpBolts(*this, thunderSword, BoltPlace::OnOrBelowMuzzle, false);
    if (gunSelected) {
        if (GameObject* model = CheckHand(gunSelected->NameStatic)) {
            // The bolts may still hang on a model held earlier, because SetUpBolts keeps a living
            // list. Those are moved under the model now in hand, or they would follow the old one.
            for (const auto& bolt : thunderSword)
                if (bolt && bolt->transform().parent() != &model->transform())
                    bolt->transform().SetParent(&model->transform(), true);
        }
    }
    HitWithBolts(*this, thunderSword, Enemies(*this, Constants::TEAM_PLAYER.Of(engine())), true);
    RearmFire(*this);
    // Shares the tesla notice, so the replay on the other machines fills and uses the tesla list
    // there, with the bolt taken from the sword model in hand.
    if (!Constants::IS_SINGLE_PLAYER.Of(engine())) CallTeslaFollow();
}

void CharConnector::ShootThunderSwordBot() {
    SetUpBolts(*this, thunderSword, BoltPlace::OnOrBelowMuzzle, false);
    // In single player the bot's bolts are prepared but hit nobody.
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) return;
    Component* h = throw_hits::HealthOn(gameObject());
    // The bot's team comes from its own health component, as TEAM_PLAYER, used by the shots above,
    // need not be the bot's team.
    HitWithBolts(*this, thunderSword, Enemies(*this, h ? throw_hits::TeamOf(*h) : -1), true);
    CallTeslaFollow();
}

void CharConnector::CallTeslaFollow() {
    if (auto* view = gameObject().GetComponent<NetworkView>()) view->RPC(NetNames::kTeslaFollow, net::SendMode::Others);
}

void CharConnector::CallLightningFollow() {
    if (auto* view = gameObject().GetComponent<NetworkView>())
        view->RPC(NetNames::kLightningFollow, net::SendMode::Others);
}

namespace {

// Uses the third-person hand and the enemies known on this machine. Passing false for isLocal
// keeps HitWithBolts from announcing the shot, which would otherwise send a replay back out.
void Replay(CharConnector& hub, std::vector<Ref<Thunderbolt>>& bolts) {
    SetUpBolts(hub, bolts, BoltPlace::OnOrBelowMuzzle, true);
    if (Constants::IS_SINGLE_PLAYER.Of(hub.engine())) return;
    Component* h = throw_hits::HealthOn(hub.gameObject());
    const std::vector<GameObject*> enemies = Enemies(hub, h ? throw_hits::TeamOf(*h) : -1);
    if (enemies.empty()) return;
    HitWithBolts(hub, bolts, enemies, false);
}

}  // namespace

// Replays tesla shots as well as thunder sword shots, since both are sent under this name.
void CharConnector::TeslaFollow(const MessageInfo& info) {
    if (FromOwner(*this, info, NetNames::kTeslaFollow)) Replay(*this, tesla);
}

void CharConnector::LightningFollow(const MessageInfo& info) {
    if (FromOwner(*this, info, NetNames::kLightningFollow)) Replay(*this, lightning);
}

}  // namespace grell
