#pragma once
// A gun and its level table. The catalogue holds one record per gun; the player's own guns are
// copies made with GunClass::CopyFrom.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

// The gun type codes (the `Type` of a gun) that every subsystem switches on.
struct GunType {
    static constexpr int kSingleShot = 1;        // pistols, revolvers, single-shot rifles: one hitscan ray
    static constexpr int kShotgun = 2;           // six hitscan pellets of 50 units
    static constexpr int kAutomatic = 3;         // assault rifles and submachine guns
    static constexpr int kSniper = 4;            // scope and zoom; a refill puts 1 bullet in the clip
    static constexpr int kUnused5 = 5;           // tested by the shot code, carried by no gun
    static constexpr int kThrown = 6;            // thrown stars and snowballs
    static constexpr int kMachineGun = 7;        // continuous firing sound
    static constexpr int kUnused8 = 8;           // tested by the shot code, carried by no gun
    static constexpr int kMelee = 10;            // no ammunition
    static constexpr int kTesla = 15;            // chain beam at every target within reach
    static constexpr int kForceLightning = 16;   // beam; firing uses no bullets
    static constexpr int kElementalSword = 17;   // elemental shot through the controller; uses a bullet
    static constexpr int kEffectSword = 18;      // effect played by the controller
    static constexpr int kUnused19 = 19;         // tested by the shot code, carried by no gun
    static constexpr int kThrownExplosive = 20;  // grenade, dynamite
    static constexpr int kEgg = 21;              // thrown bomb with an egg material

    // Whether a shot of this type also casts hitscan rays on the shooter's machine: every type but
    // 5, 6, 8, 10 and 15 to 21.
    static constexpr bool CastsHitscanRays(int type) {
        return type != kUnused5 && type != kThrown && type != kUnused8 && type != kMelee &&
               !(type >= kTesla && type <= kEgg);
    }
    // Melee weapons carry no ammunition: refills, ammunition purchases and pick-ups skip them.
    static constexpr bool UsesAmmunition(int type) { return type != kMelee; }
};

// One row of a gun's level table.
struct GunLevel {
    int id = 0;  // the gun's ID
    int level = 0;
    int cost = 0;  // coins to reach this level; for level 0 the purchase price
    int damage = 0;
    int bulletsInClip = 0;
    int bulletsMax = 0;  // spare-bullet capacity

    GunLevel() = default;
    GunLevel(int tId, int tLevel, int tCost, int tDamage, int tBulletsInClip, int tBulletsMax)
        : id(tId),
          level(tLevel),
          cost(tCost),
          damage(tDamage),
          bulletsInClip(tBulletsInClip),
          bulletsMax(tBulletsMax) {}

    bool operator==(const GunLevel&) const = default;
};

class GunClass {
public:
    int ID = 0;
    std::string Name;
    std::string NameStatic;  // fixed key: model and weapon-list item name, base of the icon paths
    std::string PathToPrefab;
    int Cost = 0;  // the current level's cost, or after an upgrade the price of the next one
    int BoostCost = 0;
    std::string boostEndTime;  // end date-time of the running boost; empty when none
    bool Unlocked = false;     // the player owns the gun
    bool isAvailableInThisGame = false;
    std::string PathToIcon;
    std::string PathToAchivementIcon;
    std::string PathToAchivementIconLocked;
    int RechargeNumber = 0;
    int Type = 0;  // a GunType code
    std::string Description;
    int GunLevel = 0;  // current level, 0 to 10
    int BulletsInClip = 0;
    int BulletsMax = 0;         // spare bullets carried now
    int BulletsNow = 0;         // bullets in the clip now
    int BulletsMaxDefault = 0;  // spare-bullet capacity at the current level
    float Pause = 0.0f;         // seconds between two shots
    int Damage = 0;
    std::vector<int> strengthMod = std::vector<int>(2, 0);
    int attackMod = 0;
    int deffenceMod = 0;
    bool twoHanded = false;
    bool isShield = false;
    std::string iconUpgradePath;
    std::string iconUpgradePathLocked;
    int Experience = 0;
    bool BoostActive = false;
    std::string PathToWeaponAudio;
    std::vector<grell::GunLevel> gunLevels;  // position in the list = level

    GunClass() = default;
    // Stores the values, adds the level row (tGunLevel, tCost, tDamage, tBulletsInClip, tBulletsMax)
    // and applies it; tBulletsNow and tBulletsMaxDefault are then overwritten from that row.
    GunClass(int tid, std::string tName, std::string tNameStatic, int tCost, bool tActivate, int tGunLevel, int tType,
             int tBulletsInClip, int tBulletsMax, int tBulletsNow, int tBulletsMaxDefault, float tPause, int tDamage,
             int tExperience, std::string tDescription, std::string tPathToPrefab, std::string tPathToIcon,
             std::string tPathToAchivementIcon, std::string tPathToAchivementIconLocked, std::string tPathToWeaponAudio,
             bool tBoost, int tBoostCost);

    // The player's copy of a gun: identity, paths, flags, damage, experience and boost flag, a fresh
    // level table (row n gets level n, the source's values) and then the source's level applied, which
    // refills the ammunition and sets the cost. The boost end time, the recharge number, the modifiers,
    // twoHanded and isShield are not copied. (The C++ copy constructor copies every field.)
    static GunClass CopyFrom(const GunClass& cloneClass);

    // Appends a row with this gun's ID when `lvl` is not below the number of rows; otherwise nothing.
    void AddGunLevel(int lvl, int tCost, int tDamage, int tBulletsInClip, int tBulletsMax);
    // Applies the row of level `lvl` (a full refill). The row at position `lvl` must hold that level;
    // otherwise the log line "ne postoji ovaj level! Prvo dodaj gunlevel pa setuj podatke" is written
    // and nothing changes.
    void SetGunLevel(int lvl);
    // Cost = the cost of the row after `gunLevel`, or 0 when there is no such row.
    void CheckGunLevelShop(int gunLevel);

    void SetStrengthMod(std::vector<int> sMods) { strengthMod = std::move(sMods); }
    void SetAtackMod(int aValue) { attackMod = aValue; }
    void SetDefenceMod(int dValue) { deffenceMod = dValue; }

    static constexpr std::string_view kMissingLevelMessage =
        "ne postoji ovaj level! Prvo dodaj gunlevel pa setuj podatke";

    bool operator==(const GunClass&) const = default;

private:
    void SetUpgradeIconPaths();
};

// Experience levels of a gun by fixed steps: level n is held from the n-th step on (5 beyond the
// last step).
class GunXP {
public:
    static constexpr std::array<int, 5> kSteps = {0, 1000, 4000, 7000, 10000};

    explicit GunXP(int value = 0) : value_(value) {}

    int Value() const { return value_; }
    int Level() const;
    // Progress within the current level, 0 to 1; 1 at the last level.
    float Progress() const;
    // Adds experience; true when the level changed.
    bool AddExperience(int amount);

private:
    int value_;
};

// JSON form of a gun and of a level row: the fields by name in declaration order. Reading takes an
// object; missing or null members keep their default, a member of another type is an error (the
// other members are still read).
Json ToJson(const GunLevel& row);
Json ToJson(const GunClass& gun);
Status FromJson(const Json& json, GunLevel& out);
Status FromJson(const Json& json, GunClass& out);

}  // namespace grell
