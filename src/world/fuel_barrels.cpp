/*
 * Turns a hit on a barrel into one explosion per machine and later stands the barrel up again. A
 * shot or an elapsed timer reaches the registry's BlowBarrel, by message in a network game and by
 * direct call in single player, and the registry hands the blast to the sphere inside that barrel.
 * The registry's blown_ flags and the roots' active state together decide whether a barrel can go
 * off. The sphere keeps its list of occupants from trigger callbacks and reads it at the blast.
 * Waits that must outlast the barrel run on the registry, since the barrel's own object is soon
 * hidden.
 */
#include "world/fuel_barrels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "combat/health_and_damage.h"
#include "combat/player_health.h"
#include "data/constants.h"
#include "net/message_set.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/services/particles.h"
#include "world/enemy_hp.h"
#include "world/enviromental_damage.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

namespace {
constexpr std::string_view kTag = "world";
}  // namespace

// The registered strings are what messages and by-name calls look up, so they must match the names
// passed to Send. The methods marked Remote are the ones Send names.
GRELL_REGISTER(FuelBarrelRPC, Component) {
    b.Field("Barrells", &FuelBarrelRPC::Barrells);
    b.Method("CheckForBarrel", &FuelBarrelRPC::CheckForBarrel);
    b.Method(std::string(NetNames::kBlowBarrel), &FuelBarrelRPC::BlowBarrel).Remote();
    b.Method(std::string(NetNames::kSetBarrelInactive), &FuelBarrelRPC::SetBarrelInactive).Remote();
    b.Method(std::string(NetNames::kSetBarrelActive), &FuelBarrelRPC::SetBarrelActive).Remote();
    b.Method(std::string(NetNames::kRandomTimeExpBarrel), &FuelBarrelRPC::RandomTimeExpBarrel).Remote();
    b.Method("CheckInactiveBarrels", &FuelBarrelRPC::CheckInactiveBarrels);
    b.Method("RestartAllBarrels", &FuelBarrelRPC::RestartAllBarrels);
    b.Method("CallRandomTime", &FuelBarrelRPC::CallRandomTime);
    b.Method(std::string(NetworkEvents::kPlayerJoined), &FuelBarrelRPC::OnPlayerJoined);
}

void FuelBarrelRPC::Awake() {
    DeclareMessageRules();
    // Starts with one cleared flag per listed barrel, so whether a barrel stands at first depends
    // on its root being active.
    blown_.assign(Barrells.size(), false);
}

bool FuelBarrelRPC::Multiplayer() const {
    return !Constants::IS_SINGLE_PLAYER.Of(engine());
}

// Logs and refuses an index outside the list, with `what` naming the dropped action. With 4
// barrels, 0 to 3 pass while -1 and 4 are dropped.
bool FuelBarrelRPC::InRange(int i, const char* what) const {
    if (i >= 0 && i < static_cast<int>(Barrells.size())) return true;
    Log::Warning(fmt::format("Barrels: {} of barrel {} dropped; the map has {}", what, i, Barrells.size()), kTag);
    return false;
}

// Callers do not also run the handler themselves, so the sending machine acts through the same
// message as the others. Without a NetworkView on this object nothing is sent.
void FuelBarrelRPC::Send(std::string_view method, const Args& args) {
    if (auto* view = gameObject().GetComponent<NetworkView>()) view->RPC(method, net::SendMode::All, args);
}

bool FuelBarrelRPC::IsStanding(int i) const {
    if (i < 0 || i >= static_cast<int>(Barrells.size())) return false;
    GameObject* root = Barrells[static_cast<std::size_t>(i)].Get();
    // Both tests are needed. Between the blow and the hide the root is still shown and just the
    // flag says it is spent; on a machine told to hide a barrel it never saw blow, the flag is
    // clear and just the root's state tells. An index past the end of blown_ counts as not blown.
    const bool blown = static_cast<std::size_t>(i) < blown_.size() && blown_[static_cast<std::size_t>(i)];
    return root && root->activeInHierarchy() && !blown;
}

FuelBarrel* FuelBarrelRPC::BlastOf(int i) const {
    if (i < 0 || i >= static_cast<int>(Barrells.size())) return nullptr;
    GameObject* root = Barrells[static_cast<std::size_t>(i)].Get();
    // The blast volume must stay child 0 of the root: it is found by position, not by name.
    Transform* blast = root ? root->transform().GetChild(0) : nullptr;
    return blast ? blast->gameObject().GetComponent<FuelBarrel>() : nullptr;
}

void FuelBarrelRPC::CheckForBarrel(GameObject* Barrel) {
    // An empty entry also yields null, so without this return a null argument would match such
    // entries and blow them.
    if (!Barrel) return;
    for (std::size_t i = 0; i < Barrells.size(); ++i) {
        if (Barrells[i].Get() != Barrel) continue;
        if (Multiplayer())
            Send(NetNames::kBlowBarrel, {static_cast<int>(i)});
        else
            BlowBarrel(static_cast<int>(i));
    }
}

void FuelBarrelRPC::BlowBarrel(int i) {
    if (!InRange(i, "a blow")) return;
    // A barrel blows once: a second blow (another machine's shot, a double shot) before it stands
    // again changes nothing.
    if (!IsStanding(i)) return;
    // Looked up before the flag is set, so a barrel without a blast volume is reported and stays
    // standing instead of being marked as blown.
    FuelBarrel* blast = BlastOf(i);
    if (!blast) {
        Log::Error(fmt::format("Barrels: barrel {} has no blast volume", i), kTag);
        return;
    }
    // Barrells is public and may have grown since Awake sized the flags; the write below needs an
    // element for index i.
    if (blown_.size() < Barrells.size()) blown_.resize(Barrells.size(), false);
    // Marked before the blast runs, so a further blow of the same barrel arriving during the
    // blast's damage calls is turned away by IsStanding.
    blown_[static_cast<std::size_t>(i)] = true;
    blast->BlowBarrel();
    StartRoutine(ReturnAfterBlow(i));
}

// Runs on every machine that blew the barrel. The game mode and the host role are read after the
// wait, so the machine that is host at that moment sends the return, whoever fired the shot.
Routine FuelBarrelRPC::ReturnAfterBlow(int i) {
    co_await WaitSeconds{W::kBarrelReturnDelay};
    if (!Multiplayer()) {
        SetBarrelActive(i);
    } else if (Network::Of(engine()).isHost()) {
        // The hosting machine brings it back everywhere, once.
        Send(NetNames::kSetBarrelActive, {i});
    }
}

// Leaves blown_ alone: the inactive root is already enough for IsStanding to refuse a blow.
void FuelBarrelRPC::SetBarrelInactive(int i) {
    if (!InRange(i, "a hide")) return;
    if (GameObject* root = Barrells[static_cast<std::size_t>(i)].Get()) root->SetActive(false);
    // Drops the occupants listed before the hide, so the barrel does not come back with them still
    // counted as inside.
    if (FuelBarrel* blast = BlastOf(i)) blast->inTrigger.clear();
}

void FuelBarrelRPC::SetBarrelActive(int i) {
    if (!InRange(i, "a return")) return;
    if (blown_.size() < Barrells.size()) blown_.resize(Barrells.size(), false);
    // The flag must be cleared as well as the root shown, or the barrel would be visible yet
    // refuse to blow.
    blown_[static_cast<std::size_t>(i)] = false;
    if (GameObject* root = Barrells[static_cast<std::size_t>(i)].Get()) root->SetActive(true);
}

// Goes to all machines, not just a joiner; those that have the barrel hidden already simply hide
// it again. Barrels that are blown but still in their short visible phase are not sent.
void FuelBarrelRPC::CheckInactiveBarrels() {
    for (std::size_t i = 0; i < Barrells.size(); ++i) {
        GameObject* root = Barrells[i].Get();
        if (root && !root->activeInHierarchy()) Send(NetNames::kSetBarrelInactive, {static_cast<int>(i)});
    }
}

void FuelBarrelRPC::OnPlayerJoined(NetworkPlayer) {
    if (Network::Of(engine()).isHost()) CheckInactiveBarrels();
}

// Covers standing barrels too, for which the return changes nothing.
void FuelBarrelRPC::RestartAllBarrels() {
    for (std::size_t i = 0; i < Barrells.size(); ++i) {
        if (Multiplayer())
            Send(NetNames::kSetBarrelActive, {static_cast<int>(i)});
        else
            SetBarrelActive(static_cast<int>(i));
    }
}

// The delay travels with the index, so the machines wait the same time instead of each drawing its
// own.
void FuelBarrelRPC::CallRandomTime(GameObject* Barrel, float t) {
    for (std::size_t i = 0; i < Barrells.size(); ++i) {
        if (Barrells[i].Get() != Barrel) continue;
        if (Multiplayer())
            Send(NetNames::kRandomTimeExpBarrel, {static_cast<int>(i), t});
        else
            RandomTimeExpBarrel(static_cast<int>(i), t);
    }
}

void FuelBarrelRPC::RandomTimeExpBarrel(int i, float time) {
    if (!InRange(i, "a timed blow")) return;
    // The finite test is needed beside the sign test because NaN < 0 is false. A time of 0 is
    // accepted, -1 is dropped.
    if (!std::isfinite(time) || time < 0) {
        Log::Warning(fmt::format("Barrels: a timed blow of barrel {} after {} s dropped", i, time), kTag);
        return;
    }
    StartRoutine(DetonateAfter(i, time));
}

// In a network game each machine that got the timed message ends its wait by sending its own blow.
// The first to arrive explodes the barrel and BlowBarrel ignores the others while it is down.
Routine FuelBarrelRPC::DetonateAfter(int i, float time) {
    co_await WaitSeconds{time};
    if (Multiplayer())
        Send(NetNames::kBlowBarrel, {i});
    else
        BlowBarrel(i);
}

// Undoes the switching on done in FuelBarrel::BlowBarrel. The Ref is taken by value and resolved
// after the wait, because the bot may be gone by then.
Routine FuelBarrelRPC::LandBot(Ref<GameObject> bot) {
    co_await WaitSeconds{W::kBotFlightSeconds};
    GameObject* flown = bot.Get();
    if (!flown) co_return;
    if (auto* motor = flown->GetComponent<CharacterMotor>()) motor->SetEnabled(false);
    if (auto* controller = flown->GetComponent<CharacterController>()) controller->SetEnabled(false);
}

// --- the blast ----------------------------------------------------------------------------------

GRELL_REGISTER(FuelBarrel, Component) {
    b.Field("killName", &FuelBarrel::killName);
    b.Field("ParticleExplosion", &FuelBarrel::ParticleExplosion);
    b.Field("explosionForce", &FuelBarrel::explosionForce);
    b.Field("explosionDamage", &FuelBarrel::explosionDamage);
    b.Method("BlowBarrel", &FuelBarrel::BlowBarrel);
    b.Method(std::string(W::kSetInactive), &FuelBarrel::SetInactive);
    b.Method("BlowCC", &FuelBarrel::BlowCC);
    b.Method("BlowAI", &FuelBarrel::BlowAI);
}

std::pair<Vector3, float> FuelBarrel::KnockBack(const Vector3& barrel, const Vector3& target, float force) {
    const Vector3 offset = barrel - target;
    const float d = Vec3::Magnitude(offset);
    // Written as a negated comparison so that a NaN distance also lands here, and so the division
    // below never sees zero.
    if (!(d >= W::kBlastNearest)) return {Vector3{0, 1, 0}, 10.0f / W::kBlastNearest * force};
    // The offset points at the barrel, hence the minus. Barrel at (0,0,0), target at (0,0,5),
    // force 3: the offset is (0,0,-5), d is 5, the direction (0,0,1) and the strength 10 / 5 * 3 =
    // 6. At distance 10 the strength is 3.
    return {-offset / d, 10.0f / d * force};
}

void FuelBarrel::Start() {
    coll = gameObject().GetComponent<SphereCollider>();
    // Read once; later knock-backs measure from this point even if the object moves.
    BarrelPos = transform().position();
    if (SphereCollider* sphere = coll.Get()) explosionRadius = sphere->radius;
}

// Keeps an object to one entry however many of its colliders enter or stay, so the blast hits it
// once. Entries whose object is gone are swept out when a new one is added.
void FuelBarrel::Add(GameObject& object) {
    for (const Ref<GameObject>& in : inTrigger)
        if (in.Get() == &object) return;
    std::erase_if(inTrigger, [](const Ref<GameObject>& r) { return !r; });
    inTrigger.emplace_back(&object);
}

void FuelBarrel::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(W::kPlayerTag) || other.CompareTag(W::kEnemyTag)) Add(other.gameObject());
}

void FuelBarrel::OnTriggerStay(Collider& other) {
    if (other.CompareTag(W::kBarrelTag)) Add(other.gameObject());
}

void FuelBarrel::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag) && !other.CompareTag(W::kEnemyTag)) return;
    const GameObject* leaving = &other.gameObject();
    std::erase_if(inTrigger, [&](const Ref<GameObject>& r) { return !r || r.Get() == leaving; });
}

// A target without a motor gets no push; the callers deal damage separately.
void FuelBarrel::BlowCC(GameObject* target) {
    if (!target) return;
    auto* motor = target->GetComponent<CharacterMotor>();
    if (!motor) return;
    const auto [direction, strength] = KnockBack(BarrelPos, target->transform().position(), explosionForce);
    motor->AddImpact(direction, strength);
}

// Expects the layout holder, root, blast, effect: the registry sits two parents up and the
// particles hang under this object's child 0. Without a registry the blast still works, but a
// bot's motor is not switched off again.
void FuelBarrel::BlowBarrel() {
    if (Transform* effect = transform().GetChild(0))
        for (ParticleSystem* particles : effect->gameObject().GetComponentsInChildren<ParticleSystem>())
            particles->Play(false);
    const bool single = Constants::IS_SINGLE_PLAYER.Of(engine());
    FuelBarrelRPC* registry = nullptr;
    if (Transform* root = transform().parent())
        if (Transform* holder = root->parent()) registry = holder->gameObject().GetComponent<FuelBarrelRPC>();
    // A copy of the list: a death inside may change who is listed.
    const std::vector<Ref<GameObject>> members = inTrigger;
    for (const Ref<GameObject>& member : members) {
        GameObject* target = member.Get();
        // Gone, or out of play since it was listed: nothing to blow.
        if (!target || !target->activeInHierarchy()) continue;
        if (target->CompareTag(W::kBarrelTag)) continue;  // barrels do not set each other off
        if (target->CompareTag(W::kPlayerTag)) {
            auto* health = target->GetComponent<HealthAndDamage>();
            // Each character is blown and hurt on the machine that owns it, once.
            if (health && !HazardActsHere(*health)) continue;
            auto* motor = target->GetComponent<CharacterMotor>();
            if (motor && motor->enabled()) {
                BlowCC(target);
                auto* own = single ? target->GetComponent<PlayerHealth>() : nullptr;
                if (own)
                    own->GetDamagedEnvirement(explosionDamage);
                else if (health)
                    health->GetDamagedEnviroment(explosionDamage, killName, std::string());
            } else {
                // A bot, which moves by navigation: it flies with the blast, then walks again.
                if (motor) motor->SetEnabled(true);
                // Motor and controller go on before the push and LandBot turns both off later.
                // This branch also takes a target with no motor: it gets no push and no landing,
                // but is still hurt.
                if (auto* controller = target->GetComponent<CharacterController>()) controller->SetEnabled(true);
                BlowCC(target);
                if (health) health->GetDamagedEnviroment(explosionDamage, killName, std::string());
                // The landing waits on the registry: the barrel's own object goes out of play first.
                if (motor && registry) registry->StartRoutine(registry->LandBot(Ref<GameObject>(target)));
            }
            continue;
        }
        // Whatever reaches this line is neither barrel nor player. A monster dies outright;
        // explosionDamage plays no part.
        if (auto* monster = target->GetComponent<EnemyHp>()) monster->DeathByLava();
    }
    // Hiding is delayed so the particles, which sit below the root, are seen before it goes
    // inactive.
    Invoke(W::kSetInactive, W::kBarrelHideDelay);
}

void FuelBarrel::SetInactive() {
    inTrigger.clear();
    if (Transform* root = transform().parent()) root->gameObject().SetActive(false);
}

}  // namespace grell
