#include "throw_fixture.h"

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace grell::throwtest {

GRELL_REGISTER(HealthProbe, Component) {
    b.Field("myTeam", &HealthProbe::myTeam);
    b.Field("myAttacker", &HealthProbe::myAttacker);
    b.Field("playerName", &HealthProbe::playerName);
    b.Method("JustHited", &HealthProbe::JustHited);
    b.Method("JustHitedSinglePlayer", &HealthProbe::JustHitedSinglePlayer);
}

GRELL_REGISTER(MonsterProbe, Component) {
    b.Method("GetDamaged", &MonsterProbe::GetDamaged);
}

void HealthProbe::JustHited(int damage, int side, const std::string& attackerId) {
    hits.push_back({damage, side, attackerId, myAttacker, Time::time()});
}

void HealthProbe::JustHitedSinglePlayer(int damage, int side) {
    hits.push_back({damage, side, "single", myAttacker, Time::time()});
}

GameObject* MakeCharacter(Engine& engine, const std::string& name, const Vector3& at, int team) {
    GameObject* c = engine.scene().CreateObject(name);
    c->SetTag("Player");
    c->transform().SetPosition(at);
    c->AddComponent<BoxCollider>();
    c->AddComponent<CharConnector>();
    auto* h = c->AddComponent<HealthProbe>();
    h->myTeam = team;
    h->playerName = name;
    return c;
}

Json ProjectileTemplate(const std::string& name, int kind, bool force, float blast) {
    Json components = Json::array({
        Json{{"class", "BoxCollider"}, {"fields", {{"size", {0.2, 0.2, 0.2}}}}},
        Json{{"class", "Rigidbody"}, {"fields", {{"isKinematic", kind >= 18}}}},
        Json{{"class", "WeaponBehaviour"}, {"fields", {{"weaponType", kind}, {"force", force}}}},
    });
    Json children = Json::array();
    // From kind 18 up the projectile is a charge: its body is kinematic, its "Explosion" child
    // starts inactive, and `blast` sizes a trigger sphere. Kind 17 would get none of this, and its
    // `blast` is ignored.
    if (kind >= 18) {
        components.push_back(Json{{"class", "Explosive"}});
        children.push_back(Json{{"name", "Explosion"}, {"active", false}});
        children.push_back(Json{
            {"name", "Blast"},
            {"components",
             Json::array({Json{{"class", "SphereCollider"}, {"fields", {{"radius", blast}, {"isTrigger", true}}}}})}});
    }
    return Json{{"name", name}, {"components", components}, {"children", children}};
}

}  // namespace grell::throwtest
