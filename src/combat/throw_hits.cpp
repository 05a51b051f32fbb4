/*
 * Gives weapons one way to find a character's health, read its team and name, and deliver a hit.
 * Health is recognised by a method it answers and not by its type; reads try the known class first
 * and then go through registered fields, while hits are calls by name. The remaining helpers work
 * out the side of a hit, which machine may deal the damage, and whether the thrower is the local
 * player. Callers set the attacker before the hit, as the hit itself carries only a view id or
 * nothing about who dealt it.
 */
#include "combat/throw_hits.h"

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"

namespace grell::throw_hits {
namespace {

// Gives a null JSON value for a class without the field, so callers check the type of the result
// before they read it.
Json ReadField(const Component& c, std::string_view name) {
    const FieldInfo* field = c.GetClass().FindField(name);
    if (!field) return nullptr;
    SaveContext ctx;
    return field->save(c, ctx);
}

// A class without the field is left untouched and no error is reported.
void WriteField(Component& c, std::string_view name, const Json& value) {
    const FieldInfo* field = c.GetClass().FindField(name);
    if (!field) return;
    LoadContext ctx;
    ctx.where = "health of " + c.gameObject().name();
    field->load(c, value, ctx);
}

}  // namespace

// Looks only at the object itself, not at its parents or children, so a caller holding a limb's
// collider has to pass the root. A destroyed object yields none even if its components are still
// listed.
Component* HealthOn(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (c && c->GetClass().HasMethod(CombatNames::kJustHited) && !object.destroyed()) return c.get();
    }
    return nullptr;
}

int TeamOf(const Component& health) {
    if (auto* h = dynamic_cast<const HealthAndDamage*>(&health)) return h->myTeam;
    Json v = ReadField(health, "myTeam");
    return v.is_number_integer() ? v.get<int>() : -1;
}

std::string PlayerNameOf(const Component& health) {
    if (auto* h = dynamic_cast<const HealthAndDamage*>(&health)) return h->playerName;
    Json v = ReadField(health, "playerName");
    return v.is_string() ? v.get<std::string>() : std::string();
}

void SetAttacker(Component& health, const std::string& attackerName) {
    WriteField(health, "myAttacker", attackerName);
}

void Hit(Component& health, int damage, int side, const std::string& attackerViewId) {
    health.Call(CombatNames::kJustHited, {damage, side, attackerViewId});
}

void HitSinglePlayer(Component& health, int damage, int side) {
    health.Call(CombatNames::kJustHitedSinglePlayer, {damage, side});
}

// One added turn is enough for the difference of two yaws in [0, 360). From yaw 10 to yaw 280, d
// is -270, becomes 90 and gives side 6; equal yaws give 4, and opposite ones (180) give 0.
int HitSide(float d) {
    if (d < 0) d += 360;
    if (d >= 22.5f && d < 67.5f) return 5;
    if (d >= 67.5f && d < 112.5f) return 6;
    if (d >= 112.5f && d < 157.5f) return 7;
    if (d >= 157.5f && d < 202.5f) return 0;
    if (d >= 202.5f && d < 247.5f) return 1;
    if (d >= 247.5f && d < 292.5f) return 2;
    if (d >= 292.5f && d < 337.5f) return 3;
    return 4;
}

int HitSide(const Transform& from, const Transform& to) {
    return HitSide(from.eulerAngles().y - to.eulerAngles().y);
}

std::string ViewIdText(const GameObject& object) {
    auto* view = object.GetComponent<NetworkView>();
    return view ? ToString(view->viewID()) : std::string("-1");
}

// The order matters: single player wins over any ownership, a network view wins over the isMine
// field, and the field counts only for a thrower without a view.
bool DealsDamageHere(const CharConnector* thrower) {
    if (!thrower) return false;
    if (Constants::IS_SINGLE_PLAYER.Of(thrower->engine())) return true;
    if (auto* view = thrower->gameObject().GetComponent<NetworkView>()) return view->isMine();
    return thrower->isMine;
}

bool IsLocalPlayer(const CharConnector& thrower) {
    // GetShooter takes no engine, so the thrower's engine is made current while it is asked.
    Engine::Scope scope(thrower.engine());
    GameObject* shooter = Helpers::GetShooter();
    if (!shooter) return false;
    if (&shooter->transform().root() == &thrower.transform().root()) return true;
    const std::string id = ViewIdText(thrower.gameObject());
    // Without the "-1" test, two objects that both lack a view would count as the same player.
    return id != "-1" && ViewIdText(*shooter) == id;
}

GameManager* Manager(Engine& engine) {
    return engine.scene().FindObjectOfType<GameManager>();
}

int ThrowerDamage(const CharConnector& thrower) {
    return thrower.gunSelected ? thrower.gunSelected->Damage : 0;
}

}  // namespace grell::throw_hits
