/*
 * Runs the projectile copies of a match, which lie inactive in per-kind lists until a throw
 * switches one on. Start must fill the lists first. A local throw goes through GetBomb and then
 * SetupAndShootLocal; a received record goes through SetBombOn, SetBombOnFrom and SetupAndShoot.
 * The two paths meet in Activate and Launch, so both machines use the same physics settings. The
 * copies' active state is the only mark of use: a copy becomes available again once it is
 * inactive.
 */
#include "combat/bomb_pool.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "combat/bomb_record.h"
#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/explosive.h"
#include "combat/projectile_content.h"
#include "combat/throw_hits.h"
#include "combat/weapon_behaviour.h"
#include "data/constants.h"
#include "data/gun.h"
#include "data/gun_definition.h"
#include "match/game_manager.h"
#include "net/message_set.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/render.h"

namespace grell {

namespace N = CombatNames;

namespace {

constexpr std::string_view kTag = "combat";
constexpr std::string_view kEggMaterials = "EggMaterials";

// Passed to Instantiate so that each pool copy comes out inactive, which is what FreeCopy takes
// for free. The static object outlives the call, so the returned reference stays valid.
const PrepareCopy& Inactive() {
    static const PrepareCopy prepare = [](GameObject& copy) { copy.SetActive(false); };
    return prepare;
}

void Drop(std::string_view why) {
    Log::Error(fmt::format("SetBombOnNetwork dropped: {}", why), kTag);
}

}  // namespace

GRELL_REGISTER(BombPool, Component) {
    b.Field("nMax", &BombPool::nMax);
    b.Method(std::string(NetNames::kBombPoolSetBombOn), &BombPool::SetBombOn);
}

// Works in two passes: the first makes one copy per kind and maps gun ids to kinds, the second
// clones those copies. Cloning after the catalogue is read means a kind shared by several guns is
// filled only once.
void BombPool::Start() {
    serverCtrl = FindServerControl();
    gManager = throw_hits::Manager(engine());
    Resources& resources = engine().resources();
    Scene& scene = gameObject().scene();
    const std::vector<GunPtr> guns = GunDefinition::allGuns.Of(engine());
    for (const GunPtr& gun : guns) {
        if (!gun) continue;
        // Stays 0 when the gun has no template path, the template does not load, or its copy has
        // no WeaponBehaviour. GetThrowableID then answers 0, which differs from its -1 for an
        // unknown id.
        int kind = 0;
        if (const std::optional<std::string> path = ProjectileTemplatePath(*gun)) {
            if (auto tmpl = resources.Load<Template>(*path)) {
                // The kind is read from the WeaponBehaviour of an instance, so a copy is made
                // before it is known whether the kind is new. If two guns share kind 3, the first
                // copy opens list 3; the second gun is mapped to 3 as well and its copy is
                // destroyed.
                GameObject* copy =
                    scene.Instantiate(*tmpl, Vector3{0, 0, 0}, Quaternion{1, 0, 0, 0}, &transform(), Inactive());
                auto* wb = copy ? copy->GetComponent<WeaponBehaviour>() : nullptr;
                if (wb && !allTrowables.contains(wb->weaponType)) {
                    kind = wb->weaponType;
                    allTrowables[kind].emplace_back(copy);
                } else if (copy) {
                    // One list per kind: a second template of a kind serves from the first one's.
                    if (wb)
                        kind = wb->weaponType;
                    else
                        Log::Error(fmt::format("BombPool: {} has no projectile behaviour", *path), kTag);
                    scene.DestroyImmediate(copy);
                }
            }
        }
        // try_emplace keeps the first entry, so a gun id listed twice holds on to the kind found
        // first.
        allTypesEasyAccess.try_emplace(gun->ID, kind);
    }
    for (auto& [kind, copies] : allTrowables) {
        GameObject* first = copies.front().Get();
        if (!first) continue;
        // Counting starts at 1 because the template's copy is already in the list: with nMax 80
        // the loop runs from 1 to 79 and the list ends at 80. An nMax of 1 or less leaves that
        // single copy.
        for (int i = 1; i < nMax; ++i) {
            GameObject* copy =
                scene.Instantiate(*first, Vector3{0, 0, 0}, Quaternion{1, 0, 0, 0}, &transform(), Inactive());
            if (copy) copies.emplace_back(copy);
        }
    }
}

int BombPool::GetThrowableID(int idOfGun) const {
    auto it = allTypesEasyAccess.find(idOfGun);
    return it == allTypesEasyAccess.end() ? -1 : it->second;
}

// Scans the list in order and reserves nothing. Until the copy returned is activated, a second
// call for the same kind returns it again, so a throw has to be launched before the next one is
// taken.
GameObject* BombPool::FreeCopy(int kind) const {
    auto it = allTrowables.find(kind);
    if (it == allTrowables.end()) return nullptr;
    for (const auto& copy : it->second)
        if (copy && !copy->activeInHierarchy()) return copy.Get();
    return nullptr;
}

// The order matters: the copy is placed first, and the record is then read back from its
// transform, so that it holds the final position, including a move to the aim point.
GameObject* BombPool::GetBomb(int bType, const Vector3& bombPos, const Vector3& bombRotation, const Vector3& target,
                              const std::string& netId, int indexForEggMaterial, std::optional<int> throwerDamage) {
    GameObject* bomb = FreeCopy(bType);
    // With no free copy nothing is sent either, so the other machines do not replay a throw that
    // this one never made.
    if (!bomb) return nullptr;
    bomb->transform().SetPosition(bombPos);
    bomb->transform().SetEulerAngles(bombRotation);
    auto* wb = bomb->GetComponent<WeaponBehaviour>();
    // A placed copy lies at the aim point on every machine, the thrower's included; without an
    // aim point it lies where it was taken (it is still placed, not thrown).
    if (wb && !wb->force && target != Vector3{0, 0, 0}) bomb->transform().SetPosition(target);

    BombRecord record;
    record.position = bomb->transform().position();
    record.rotation = bomb->transform().eulerAngles();
    record.type = bType;
    record.indexForEggMaterial = indexForEggMaterial;
    record.damage = throwerDamage;
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) return bomb;
    Send(WriteBombRecord(record), netId);
    return bomb;
}

// Looks on the server core object first and only then through the active objects of the scene. The
// component is matched by class name, so its type need not be known here.
Component* BombPool::FindServerControl() const {
    const Scene& scene = gameObject().scene();
    if (GameObject* core = scene.Find(N::kServerCore))
        if (Component* c = core->GetComponent(N::kServerControlClass)) return c;
    for (const auto& object : scene.objects())
        if (object && object->activeInHierarchy())
            if (Component* c = object->GetComponent(N::kServerControlClass)) return c;
    return nullptr;
}

// Tries the control component first and the network view second. The early return after a call
// that ran keeps the record from going out twice.
void BombPool::Send(const std::string& record, const std::string& netId) {
    // Looked up again because the component may not have existed at Start, or may have gone since.
    if (!serverCtrl) serverCtrl = FindServerControl();
    if (Component* ctrl = serverCtrl.Get()) {
        if (ctrl->Call(N::kCallSetBombOn, {record, netId}) == CallResult::Ran) return;
    }
    // The record travels on the view of the scene object that carries the networking component.
    GameObject* core = gameObject().scene().Find(N::kServerCore);
    auto* view = core ? core->GetComponent<NetworkView>() : nullptr;
    if (!view) {
        Log::Error("BombPool: no ServerCore view, the throw is not sent", kTag);
        return;
    }
    // Sent to the others only, because the thrower launches its own copy through
    // SetupAndShootLocal.
    view->RPC(NetNames::kSetBombOnNetwork, net::SendMode::Others, {record, netId});
}

// Must run before Launch, which uses the body and the box without checking for them. Both are
// added only when absent, so a reused copy does not collect duplicates.
void BombPool::Activate(GameObject& bomb) {
    bomb.SetActive(true);
    if (!bomb.GetComponent<BoxCollider>()) bomb.AddComponent<BoxCollider>();
    if (!bomb.GetComponent<Rigidbody>()) bomb.AddComponent<Rigidbody>();
    if (auto* wb = bomb.GetComponent<WeaponBehaviour>()) wb->SetEnabled(true);
}

bool BombPool::Launch(GameObject& bomb, int kind, CharConnector* thrower, int team, const std::string& name,
                      int damage) {
    auto* body = bomb.GetComponent<Rigidbody>();
    auto* box = bomb.GetComponent<BoxCollider>();
    auto* wb = bomb.GetComponent<WeaponBehaviour>();
    // A reused copy can still carry the velocity of its last flight, which would add to the new
    // push.
    body->SetVelocity({0, 0, 0});
    body->useGravity = true;
    box->SetEnabled(true);
    box->SetTrigger(true);
    // The default for kinds without a branch of their own: the strongest push, and no gravity, so
    // the shot flies straight.
    float push = kShotPush;
    if (WeaponBehaviour::IsCharge(kind)) {
        auto* charge = bomb.GetComponent<Explosive>();
        if (!charge) return false;
        box->SetTrigger(false);
        // Armed before the test for a push, so a charge that is placed rather than thrown is armed
        // too. It then returns true without any force.
        charge->InitExplosive(thrower, team, static_cast<int>(ExplosiveType::Timer), static_cast<float>(damage), name,
                              kChargeDetonationTime, false);
        if (!wb || !wb->force) return true;
        push = kChargePush;
    } else if (kind == WeaponBehaviour::egg) {
        box->SetTrigger(false);
        push = kEggPush;
    } else if (kind == WeaponBehaviour::snowball) {
        push = kSnowballPush;
    } else {
        body->useGravity = false;
    }
    // The direction comes from the copy's rotation, so the caller has to set the angles before
    // launching. GetBomb does this for a local throw, SetupAndShoot for a replay.
    body->AddForce(bomb.transform().forward() * push, ForceMode::Force);
    return true;
}

void BombPool::SetupAndShootLocal(GameObject* bomb, int typeOfThrowable, int indexForEggMaterial,
                                  CharConnector* connector) {
    // Accepts null, so the result of GetBomb can be passed on directly even when the pool was
    // exhausted.
    if (!bomb) return;
    Activate(*bomb);
    if (auto* wb = bomb->GetComponent<WeaponBehaviour>()) wb->SetAnimController(connector);
    // Team -1 and an empty name stand for a thrower that is absent or has no health component.
    int team = -1;
    std::string name;
    if (connector) {
        if (Component* health = throw_hits::HealthOn(connector->gameObject())) {
            team = throw_hits::TeamOf(*health);
            name = throw_hits::PlayerNameOf(*health);
        }
    }
    const int damage = connector ? throw_hits::ThrowerDamage(*connector) : 0;
    if (!Launch(*bomb, typeOfThrowable, connector, team, name, damage)) return;
    if (typeOfThrowable == WeaponBehaviour::egg) PaintEgg(*bomb, indexForEggMaterial);
}

// Outside a network message currentMessage gives no info, and SetBombOnFrom then skips the
// ownership test.
void BombPool::SetBombOn(const std::string& bombData, const std::string& netId) {
    SetBombOnFrom(bombData, netId, Network::Of(engine()).currentMessage());
}

void BombPool::SetBombOnFrom(const std::string& bombData, const std::string& netId, const MessageInfo* info) {
    Network& net = Network::Of(engine());
    if (info) {
        auto id = ParseNetworkViewId(netId);
        NetworkView* view = id ? net.FindView(*id) : nullptr;
        if (!view) return Drop("the thrower is unknown");
        // The view named in the record must belong to the sender: if player 3 sends the view id of
        // player 2's character, the throw is dropped before its record is even parsed.
        if (view->owner() != info->sender) return Drop(fmt::format("player {} threw for another", info->sender.index));
    }
    std::string problem;
    std::optional<BombRecord> record = ReadBombRecord(bombData, &problem);
    if (!record) return Drop(problem);
    if (!allTrowables.contains(record->type)) return Drop(fmt::format("no projectile of kind {}", record->type));
    // -1 means that no material was given and passes. With five materials, 0 to 4 pass too, while
    // 5 and -2 are dropped.
    if (record->type == WeaponBehaviour::egg && record->indexForEggMaterial != -1 &&
        (record->indexForEggMaterial < 0 || record->indexForEggMaterial >= EggMaterialCount()))
        return Drop(fmt::format("egg material {} is not one of ours", record->indexForEggMaterial));
    GameObject* bomb = FreeCopy(record->type);
    if (!bomb) return;
    SetupAndShoot(bomb, record->position, record->rotation, netId, record->type, record->indexForEggMaterial);
}

void BombPool::SetupAndShoot(GameObject* bomb, const Vector3& pos, const Vector3& rot, const std::string& netId,
                             int typeOfThrowable, int indexForEggMaterial) {
    if (!bomb) return;
    GameManager* gm = gManager.Get();
    if (!gm) {
        gManager = throw_hits::Manager(engine());
        gm = gManager.Get();
    }
    // Tested before Activate, so that without a manager the copy stays inactive and free for the
    // next throw.
    if (!gm) return;
    Activate(*bomb);
    auto* wb = bomb->GetComponent<WeaponBehaviour>();
    CharConnector* thrower = nullptr;
    if (auto it = gm->allPlayers.find(netId); it != gm->allPlayers.end() && it->second)
        thrower = it->second->GetComponent<CharConnector>();
    if (wb) {
        // A copy never keeps the thrower of its previous use.
        wb->SetAnimController(thrower);
        if (thrower && !wb->force) wb->SetEnviroLocal(thrower->isMine);
    }
    // Set before Launch, which pushes along the copy's forward axis.
    bomb->transform().SetEulerAngles(rot);
    bomb->transform().SetPosition(pos);
    int team = -1;
    std::string name;
    if (thrower) {
        if (Component* health = throw_hits::HealthOn(thrower->gameObject())) {
            team = throw_hits::TeamOf(*health);
            name = throw_hits::PlayerNameOf(*health);
        }
    }
    if (WeaponBehaviour::IsCharge(typeOfThrowable) && !thrower) {
        // Without its thrower a replayed charge cannot be armed; it is shown lying where it was thrown.
        auto* body = bomb->GetComponent<Rigidbody>();
        // Gravity on and the trigger off let the charge fall and come to rest on solid ground. The
        // return comes before Launch, so it is neither armed nor pushed.
        body->SetVelocity({0, 0, 0});
        body->useGravity = true;
        bomb->GetComponent<BoxCollider>()->SetTrigger(false);
        return;
    }
    if (!Launch(*bomb, typeOfThrowable, thrower, team, name, thrower ? throw_hits::ThrowerDamage(*thrower) : 0)) return;
    if (typeOfThrowable == WeaponBehaviour::egg) PaintEgg(*bomb, indexForEggMaterial);
}

int BombPool::EggMaterialCount() const {
    return static_cast<int>(engine().resources().LoadAll<Material>(kEggMaterials).size());
}

std::shared_ptr<Material> BombPool::EggMaterial(int index) const {
    auto materials = engine().resources().LoadAll<Material>(kEggMaterials);
    if (index < 0 || index >= static_cast<int>(materials.size())) return nullptr;
    return materials[static_cast<std::size_t>(index)];
}

void BombPool::PaintEgg(GameObject& bomb, int index) const {
    auto material = EggMaterial(index);
    if (!material) return;  // no egg materials, or none of that index: the template's stays
    // The renderer to paint sits on a named child, not on the root. Without that child or its
    // renderer the egg keeps its look.
    Transform* egg = bomb.transform().Find(N::kChildEgg);
    auto* renderer = egg ? egg->gameObject().GetComponent<Renderer>() : nullptr;
    if (renderer) renderer->SetMaterial(material);
}

}  // namespace grell
