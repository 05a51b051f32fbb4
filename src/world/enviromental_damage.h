#pragma once
// The ticking damage volume of the maps (fire, gas, fences, electricity and the like) and of the
// short-lived zones the elemental weapons leave behind. A character tagged "Player" that enters
// becomes the victim: it loses `damageDealt` health at once and again every `loopTime` seconds
// (the routine "DealDamageX") until a "Player" leaves, the victim dies or the victim is the zone's
// own thrower (`PlayerOwner`). A monster tagged "Enemy" that touches the volume dies at once.
//
// `KillName` is the vocabulary of environmental killers: its member names travel as the attacker
// name of a hazard's damage through the health code and the kill notices. Its order is fixed (the
// elemental zones set it by number: Toxic 8, Fart 10, Earth 11, Water 12).
#include <cstdint>
#include <string>
#include <string_view>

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
// The damage loop, started and stopped by this name.
inline constexpr std::string_view kDealDamageX = "DealDamageX";
inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kEnemyTag = "Enemy";
}  // namespace EnviromentalDamageNames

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
    // The current victim: the last "Player" that entered; none while no damage runs.
    Ref<GameObject> player;
    bool canGetDamage = false;
    // Seconds between two ticks, and the health taken per tick (map hazards set their own).
    float loopTime = 1.0f;
    int damageDealt = 10;

    void RepeatDamage() { canGetDamage = true; }
    // Ticks at once, then every `loopTime` seconds, for as long as it runs.
    Routine DealDamageX();

    void Start() override;
    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    // One tick of `damage` on the current victim.
    void Tick(int damage);
    // Ends every loop of this volume and clears the victim.
    void StopTakingDamage();
    HealthAndDamage* VictimHealth() const;
    void FindManager();
};

}  // namespace grell
