#pragma once
// What the throwables, zones, charges, bolts and explosions share to reach a character: its health
// component and the operations and fields it is reached by, by name (so any health class that
// answers them serves), the hit-side table, and whose machine deals the damage of a throw.
#include <string>
#include <string_view>

#include "platform/base/math.h"
#include "platform/core/value.h"

namespace grell {

class CharConnector;
class Component;
class Engine;
class GameManager;
class GameObject;
class Transform;

namespace throw_hits {

// The health component of a character object: the first component whose class answers
// "JustHited" (HealthAndDamage, or a stand-in that answers the same). None for an object without
// one.
Component* HealthOn(const GameObject& object);
// The health's fields "myTeam" (-1 when it has none), "playerName" and "networkViewID".
int TeamOf(const Component& health);
std::string PlayerNameOf(const Component& health);
// Sets the health's "myAttacker" before a hit.
void SetAttacker(Component& health, const std::string& attackerName);
// JustHited (damage, side, attacker view id text) and JustHitedSinglePlayer (damage, side).
void Hit(Component& health, int damage, int side, const std::string& attackerViewId);
void HitSinglePlayer(Component& health, int damage, int side);

// The screen side 0..7 a hit came from: d = yaw of `from` minus yaw of `to` (degrees, plus 360
// when negative): [22.5, 67.5) 5, [67.5, 112.5) 6, [112.5, 157.5) 7, [157.5, 202.5) 0,
// [202.5, 247.5) 1, [247.5, 292.5) 2, [292.5, 337.5) 3, anything else 4.
int HitSide(float yawDifference);
int HitSide(const Transform& from, const Transform& to);

// The text of an object's network view id; "-1" for an object without view.
std::string ViewIdText(const GameObject& object);
// The damage of a throw is dealt on the machine that owns the thrower (always in single player).
bool DealsDamageHere(const CharConnector* thrower);
// The thrower is this machine's local player.
bool IsLocalPlayer(const CharConnector& thrower);
// The match manager of the engine's scene, or none.
GameManager* Manager(Engine& engine);
// Damage of the thrower's selected gun (0 without one).
int ThrowerDamage(const CharConnector& thrower);

}  // namespace throw_hits
}  // namespace grell
