/*
 * Holds a gun's state and the table of levels behind it, and works out experience levels from
 * fixed steps. Rows enter through AddGunLevel, and SetGunLevel copies one row's cost, damage and
 * ammunition into the gun's own fields, so a row has to be added before its level can be applied.
 * Construction and CopyFrom both follow that order. The JSON functions at the end pass plain field
 * lists to shared read and write helpers.
 */
#include "data/gun.h"

#include "data/json_fields.h"
#include "platform/base/log.h"

namespace grell {

GunClass::GunClass(int tid, std::string tName, std::string tNameStatic, int tCost, bool tActivate, int tGunLevel,
                   int tType, int tBulletsInClip, int tBulletsMax, int tBulletsNow, int tBulletsMaxDefault,
                   float tPause, int tDamage, int tExperience, std::string tDescription, std::string tPathToPrefab,
                   std::string tPathToIcon, std::string tPathToAchivementIcon, std::string tPathToAchivementIconLocked,
                   std::string tPathToWeaponAudio, bool tBoost, int tBoostCost)
    : ID(tid),
      Name(std::move(tName)),
      NameStatic(std::move(tNameStatic)),
      PathToPrefab(std::move(tPathToPrefab)),
      BoostCost(tBoostCost),
      Unlocked(tActivate),
      PathToIcon(std::move(tPathToIcon)),
      PathToAchivementIcon(std::move(tPathToAchivementIcon)),
      PathToAchivementIconLocked(std::move(tPathToAchivementIconLocked)),
      Type(tType),
      Description(std::move(tDescription)),
      BulletsNow(tBulletsNow),
      BulletsMaxDefault(tBulletsMaxDefault),
      Pause(tPause),
      Experience(tExperience),
      BoostActive(tBoost),
      PathToWeaponAudio(std::move(tPathToWeaponAudio)) {
    // Needs NameStatic, which the initialiser list has already filled.
    SetUpgradeIconPaths();
    // The table is still empty, so this row lands at position 0. SetGunLevel looks for a level at
    // its own position, so the row is applied when tGunLevel is 0.
    AddGunLevel(tGunLevel, tCost, tDamage, tBulletsInClip, tBulletsMax);
    SetGunLevel(tGunLevel);
}

// Starts from a default gun and rebuilds it. ID must be set before the rows are added, because
// AddGunLevel stamps it on each one.
GunClass GunClass::CopyFrom(const GunClass& cloneClass) {
    GunClass copy;
    copy.ID = cloneClass.ID;
    copy.NameStatic = cloneClass.NameStatic;
    copy.Name = cloneClass.Name;
    copy.Unlocked = cloneClass.Unlocked;
    copy.isAvailableInThisGame = cloneClass.isAvailableInThisGame;
    copy.Type = cloneClass.Type;
    copy.BulletsMaxDefault = cloneClass.BulletsMaxDefault;
    copy.BulletsNow = cloneClass.BulletsNow;
    copy.Pause = cloneClass.Pause;
    copy.Description = cloneClass.Description;
    copy.PathToPrefab = cloneClass.PathToPrefab;
    copy.PathToIcon = cloneClass.PathToIcon;
    copy.PathToAchivementIcon = cloneClass.PathToAchivementIcon;
    copy.PathToAchivementIconLocked = cloneClass.PathToAchivementIconLocked;
    copy.Damage = cloneClass.Damage;
    copy.Experience = cloneClass.Experience;
    copy.BoostActive = cloneClass.BoostActive;
    copy.BoostCost = cloneClass.BoostCost;
    copy.PathToWeaponAudio = cloneClass.PathToWeaponAudio;
    copy.SetUpgradeIconPaths();
    const auto& rows = cloneClass.gunLevels;
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const grell::GunLevel& row = rows[position];
        // Numbers the row by its position instead of taking row.level, so every level in the copy
        // sits where SetGunLevel expects it.
        copy.AddGunLevel(static_cast<int>(position), row.cost, row.damage, row.bulletsInClip, row.bulletsMax);
    }
    // Comes last because it needs the rows. On success it replaces the BulletsNow and Damage
    // copied above; if the source's level has no row, those copied values stay and the copy keeps
    // level 0 and Cost 0.
    copy.SetGunLevel(cloneClass.GunLevel);
    return copy;
}

// Add levels in order from 0. With rows 0 and 1 present, level 1 is ignored and level 2 is
// appended at position 2, where SetGunLevel can find it.
void GunClass::AddGunLevel(int lvl, int tCost, int tDamage, int tBulletsInClip, int tBulletsMax) {
    if (lvl < static_cast<int>(gunLevels.size())) return;
    gunLevels.emplace_back(ID, lvl, tCost, tDamage, tBulletsInClip, tBulletsMax);
}

void GunClass::SetGunLevel(int lvl) {
    // The row is taken by position, so the level must be at its own position: a table whose rows are
    // out of order, or a level past the end, would otherwise apply another level's row or none.
    const bool present = lvl >= 0 && lvl < static_cast<int>(gunLevels.size()) && gunLevels[lvl].level == lvl;
    if (!present) {
        Log::Info(kMissingLevelMessage);
        return;
    }
    const grell::GunLevel& row = gunLevels[lvl];
    GunLevel = lvl;
    Cost = row.cost;
    BulletsInClip = row.bulletsInClip;
    BulletsMax = row.bulletsMax;
    // Spare bullets and their capacity come from the same value, so the gun is full after a level
    // change.
    BulletsMaxDefault = row.bulletsMax;
    BulletsNow = row.bulletsInClip;
    Damage = row.damage;
}

// Changes Cost alone. UpgradeById calls it after SetGunLevel, which would otherwise overwrite the
// price with the current level's cost. With three rows, gunLevel 1 gives the cost of row 2, and
// gunLevel 2 gives 0.
void GunClass::CheckGunLevelShop(int gunLevel) {
    // Widened first so that adding 1 to the largest int can't overflow.
    const long long next = static_cast<long long>(gunLevel) + 1;
    const bool hasNext = next >= 0 && next < static_cast<long long>(gunLevels.size());
    Cost = hasNext ? gunLevels[static_cast<std::size_t>(next)].cost : 0;
}

// A NameStatic of "X" gives "Achivements/UpX" and "Achivements/UpXLocked". Call it again whenever
// NameStatic changes.
void GunClass::SetUpgradeIconPaths() {
    iconUpgradePath = "Achivements/Up" + NameStatic;
    iconUpgradePathLocked = iconUpgradePath + "Locked";
}

// --- GunXP -----------------------------------------------------------------------------------------

int GunXP::Level() const {
    // The steps ascend, so the last one reached decides: 4000 passes 1000 and 4000 and gives level
    // 3. Step 0 is never tested, which makes a negative value level 1.
    int level = 1;
    for (std::size_t i = 1; i < kSteps.size(); ++i) {
        if (value_ >= kSteps[i]) level = static_cast<int>(i) + 1;
    }
    return level;
}

float GunXP::Progress() const {
    const int level = Level();
    // The last level has no upper step, and kSteps[level] would read past the array.
    if (level >= static_cast<int>(kSteps.size())) return 1.0f;
    const int lower = kSteps[level - 1];
    const int upper = kSteps[level];
    // Keeps a negative value from giving negative progress. Otherwise 2500 is level 2, between
    // 1000 and 4000, and gives 1500 / 3000 = 0.5.
    if (value_ <= lower) return 0.0f;
    return static_cast<float>(value_ - lower) / static_cast<float>(upper - lower);
}

// Compares levels before and after, so a negative amount that drops a level also returns true.
bool GunXP::AddExperience(int amount) {
    const int before = Level();
    value_ += amount;
    return Level() != before;
}

// --- JSON ------------------------------------------------------------------------------------------

namespace {

constexpr auto kGunLevelFields = [](auto& io, auto& row) {
    io.Int("id", row.id);
    io.Int("level", row.level);
    io.Int("cost", row.cost);
    io.Int("damage", row.damage);
    io.Int("bulletsInClip", row.bulletsInClip);
    io.Int("bulletsMax", row.bulletsMax);
};

// These keys are the stored format, so renaming one cuts off data saved under the old name. Values
// derived from a level row or from NameStatic are listed as ordinary fields and are not recomputed
// here.
constexpr auto kGunClassFields = [](auto& io, auto& g) {
    io.Int("ID", g.ID);
    io.Text("Name", g.Name);
    io.Text("NameStatic", g.NameStatic);
    io.Text("PathToPrefab", g.PathToPrefab);
    io.Int("Cost", g.Cost);
    io.Int("BoostCost", g.BoostCost);
    io.Text("boostEndTime", g.boostEndTime);
    io.Bool("Unlocked", g.Unlocked);
    io.Bool("isAvailableInThisGame", g.isAvailableInThisGame);
    io.Text("PathToIcon", g.PathToIcon);
    io.Text("PathToAchivementIcon", g.PathToAchivementIcon);
    io.Text("PathToAchivementIconLocked", g.PathToAchivementIconLocked);
    io.Int("RechargeNumber", g.RechargeNumber);
    io.Int("Type", g.Type);
    io.Text("Description", g.Description);
    io.Int("GunLevel", g.GunLevel);
    io.Int("BulletsInClip", g.BulletsInClip);
    io.Int("BulletsMax", g.BulletsMax);
    io.Int("BulletsNow", g.BulletsNow);
    io.Int("BulletsMaxDefault", g.BulletsMaxDefault);
    io.Float("Pause", g.Pause);
    io.Int("Damage", g.Damage);
    io.IntList("strengthMod", g.strengthMod);
    io.Int("attackMod", g.attackMod);
    io.Int("deffenceMod", g.deffenceMod);
    io.Bool("twoHanded", g.twoHanded);
    io.Bool("isShield", g.isShield);
    io.Text("iconUpgradePath", g.iconUpgradePath);
    io.Text("iconUpgradePathLocked", g.iconUpgradePathLocked);
    io.Int("Experience", g.Experience);
    io.Bool("BoostActive", g.BoostActive);
    io.Text("PathToWeaponAudio", g.PathToWeaponAudio);
    // Order matters as much as content, since a row's position is its level.
    io.List("gunLevels", g.gunLevels);
};

}  // namespace

Json ToJson(const GunLevel& row) {
    return WriteFields(row, kGunLevelFields);
}
Status FromJson(const Json& json, GunLevel& row) {
    return ReadFields(json, "GunLevel", row, kGunLevelFields);
}
Json ToJson(const GunClass& g) {
    return WriteFields(g, kGunClassFields);
}
Status FromJson(const Json& json, GunClass& g) {
    return ReadFields(json, "GunClass", g, kGunClassFields);
}

}  // namespace grell
