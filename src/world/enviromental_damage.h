#pragma once
// The ticking damage volume of the maps (fire, gas, fences, electricity and the like) and of the
// short-lived zones the elemental weapons leave behind. Each character tagged "Player" inside is a
// victim of its own: it loses `damageDealt` health at once and again every `loopTime` seconds (a
// routine "DealDamageX" per victim) until it leaves, dies, or is the zone's own thrower
// (`PlayerOwner`). A character touching the volume with several colliders is one victim; a leave
// stops only the leaver's damage. A monster tagged "Enemy" that touches the volume dies at once.
//
// Damage is dealt only on the machine that owns the victim (the local player; bots and creatures
// on the hosting machine), so a hazard hurts once however many machines show it. A lethal tick
// credits the zone's thrower (by its view id), and nobody for a map hazard.
//
// `KillName` is the vocabulary of environmental killers: its member names travel as the attacker
// name of a hazard's damage through the health code and the kill notices. Its order is fixed (the
// elemental zones set it by number: Toxic 8, Fart 10, Earth 11, Water 12).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class Collider;
class GameManager;
class GameObject;
class HealthAndDamage;

// Names of the damage volume that cross subsystems.
namespace EnviromentalDamageNames {
// The class the elemental zones add by name.
inline constexpr std::string_view kClass = "EnviromentalDamage";
// The damage loop of one victim, started by this name (stopping by the name ends every loop).
inline constexpr std::string_view kDealDamageX = "DealDamageX";
inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kEnemyTag = "Enemy";
}  // namespace EnviromentalDamageNames

// Whether a hazard's damage to this character is dealt on this machine: always in single player,
// in a hosted game only on the machine that owns the character.
bool HazardActsHere(const HealthAndDamage& victim);
// The view id text of a character object (its network view), empty without one.
std::string CharacterViewId(const GameObject* character);

class EnviromentalDamage : public Component {
    GRELL_COMPONENT(EnviromentalDamage)
public:
    enum class KillName : std::int32_t {
        Ghost = 0,
        Fire = 1,
        Fence = 2,
        Geyser = 3,
        Gas = 4,
        Cactus = 5,
        Electricity = 6,
        Icicle = 7,
        Toxic = 8,
        Lava = 9,
        Fart = 10,
        Earth = 11,
        Water = 12,
    };

    // True exactly when `test` is the name of a `KillName` member (case-sensitive).
    static bool contains(std::string_view test);
    // The member name of `name` ("" for a number outside the enumeration).
    static std::string_view NameOf(KillName name);

    std::string _value;
    // The character object of the player whose weapon made this volume; none for a map hazard.
    Ref<GameObject> PlayerOwner;
    bool isSetByPlayer = false;
    KillName killName = KillName::Ghost;
    Ref<GameManager> gManager;
    // The last "Player" that entered while any damage runs; none once no damage runs.
    Ref<GameObject> player;
    bool canGetDamage = false;
    // Seconds between two ticks, and the health taken per tick (map hazards set their own).
    float loopTime = 1.0f;
    int damageDealt = 10;

    void RepeatDamage() { canGetDamage = true; }
    // The loop of the victim that has just entered (`player`): a tick at once, then one every
    // `loopTime` seconds for as long as it runs.
    Routine DealDamageX();

    // Characters touching the volume, and whether each one's damage is running.
    int VictimCount() const { return static_cast<int>(victims_.size()); }
    bool IsDamaging(const GameObject& victim) const;

    void Start() override;
    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    struct Victim {
        Ref<GameObject> who;
        int colliders = 0;  // colliders of this character inside the volume
        RoutineHandle loop;
    };
    // One tick of `damage` on `victim`; false when its damage ends.
    bool Tick(GameObject* victim, int damage);
    Victim* Find(const GameObject* who);
    void EndDamage(Victim& victim);
    // `player` after a change: the latest victim whose damage runs, else none.
    void PickCurrentVictim();
    HealthAndDamage* HealthOf(GameObject* who) const;
    void FindManager();

    std::vector<Victim> victims_;
};

}  // namespace grell
