#include "data/gun.h"

#include "data/json_fields.h"
#include "platform/log.h"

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
    SetUpgradeIconPaths();
    AddGunLevel(tGunLevel, tCost, tDamage, tBulletsInClip, tBulletsMax);
    SetGunLevel(tGunLevel);
}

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
        copy.AddGunLevel(static_cast<int>(position), row.cost, row.damage, row.bulletsInClip, row.bulletsMax);
    }
    copy.SetGunLevel(cloneClass.GunLevel);
    return copy;
}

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
    BulletsMaxDefault = row.bulletsMax;
    BulletsNow = row.bulletsInClip;
    Damage = row.damage;
}

void GunClass::CheckGunLevelShop(int gunLevel) {
    const long long next = static_cast<long long>(gunLevel) + 1;
    const bool hasNext = next >= 0 && next < static_cast<long long>(gunLevels.size());
    Cost = hasNext ? gunLevels[static_cast<std::size_t>(next)].cost : 0;
}

void GunClass::SetUpgradeIconPaths() {
    iconUpgradePath = "Achivements/Up" + NameStatic;
    iconUpgradePathLocked = iconUpgradePath + "Locked";
}

// --- GunXP -----------------------------------------------------------------------------------------

int GunXP::Level() const {
    int level = 1;
    for (std::size_t i = 1; i < kSteps.size(); ++i) {
        if (value_ >= kSteps[i]) level = static_cast<int>(i) + 1;
    }
    return level;
}

float GunXP::Progress() const {
    const int level = Level();
    if (level >= static_cast<int>(kSteps.size())) return 1.0f;
    const int lower = kSteps[level - 1];
    const int upper = kSteps[level];
    if (value_ <= lower) return 0.0f;
    return static_cast<float>(value_ - lower) / static_cast<float>(upper - lower);
}

bool GunXP::AddExperience(int amount) {
    const int before = Level();
    value_ += amount;
    return Level() != before;
}

// --- JSON ------------------------------------------------------------------------------------------

Json ToJson(const GunLevel& row) {
    return Json{{"id", row.id},
                {"level", row.level},
                {"cost", row.cost},
                {"damage", row.damage},
                {"bulletsInClip", row.bulletsInClip},
                {"bulletsMax", row.bulletsMax}};
}

Status FromJson(const Json& json, GunLevel& row) {
    JsonFieldReader r(json, "GunLevel");
    r.Int("id", row.id);
    r.Int("level", row.level);
    r.Int("cost", row.cost);
    r.Int("damage", row.damage);
    r.Int("bulletsInClip", row.bulletsInClip);
    r.Int("bulletsMax", row.bulletsMax);
    return r.status();
}

Json ToJson(const GunClass& g) {
    Json rows = Json::array();
    for (const GunLevel& row : g.gunLevels) rows.push_back(ToJson(row));
    return Json{{"ID", g.ID},
                {"Name", g.Name},
                {"NameStatic", g.NameStatic},
                {"PathToPrefab", g.PathToPrefab},
                {"Cost", g.Cost},
                {"BoostCost", g.BoostCost},
                {"boostEndTime", g.boostEndTime},
                {"Unlocked", g.Unlocked},
                {"isAvailableInThisGame", g.isAvailableInThisGame},
                {"PathToIcon", g.PathToIcon},
                {"PathToAchivementIcon", g.PathToAchivementIcon},
                {"PathToAchivementIconLocked", g.PathToAchivementIconLocked},
                {"RechargeNumber", g.RechargeNumber},
                {"Type", g.Type},
                {"Description", g.Description},
                {"GunLevel", g.GunLevel},
                {"BulletsInClip", g.BulletsInClip},
                {"BulletsMax", g.BulletsMax},
                {"BulletsNow", g.BulletsNow},
                {"BulletsMaxDefault", g.BulletsMaxDefault},
                {"Pause", g.Pause},
                {"Damage", g.Damage},
                {"strengthMod", g.strengthMod},
                {"attackMod", g.attackMod},
                {"deffenceMod", g.deffenceMod},
                {"twoHanded", g.twoHanded},
                {"isShield", g.isShield},
                {"iconUpgradePath", g.iconUpgradePath},
                {"iconUpgradePathLocked", g.iconUpgradePathLocked},
                {"Experience", g.Experience},
                {"BoostActive", g.BoostActive},
                {"PathToWeaponAudio", g.PathToWeaponAudio},
                {"gunLevels", std::move(rows)}};
}

Status FromJson(const Json& json, GunClass& g) {
    JsonFieldReader r(json, "GunClass");
    r.Int("ID", g.ID);
    r.Text("Name", g.Name);
    r.Text("NameStatic", g.NameStatic);
    r.Text("PathToPrefab", g.PathToPrefab);
    r.Int("Cost", g.Cost);
    r.Int("BoostCost", g.BoostCost);
    r.Text("boostEndTime", g.boostEndTime);
    r.Bool("Unlocked", g.Unlocked);
    r.Bool("isAvailableInThisGame", g.isAvailableInThisGame);
    r.Text("PathToIcon", g.PathToIcon);
    r.Text("PathToAchivementIcon", g.PathToAchivementIcon);
    r.Text("PathToAchivementIconLocked", g.PathToAchivementIconLocked);
    r.Int("RechargeNumber", g.RechargeNumber);
    r.Int("Type", g.Type);
    r.Text("Description", g.Description);
    r.Int("GunLevel", g.GunLevel);
    r.Int("BulletsInClip", g.BulletsInClip);
    r.Int("BulletsMax", g.BulletsMax);
    r.Int("BulletsNow", g.BulletsNow);
    r.Int("BulletsMaxDefault", g.BulletsMaxDefault);
    r.Float("Pause", g.Pause);
    r.Int("Damage", g.Damage);
    r.IntList("strengthMod", g.strengthMod);
    r.Int("attackMod", g.attackMod);
    r.Int("deffenceMod", g.deffenceMod);
    r.Bool("twoHanded", g.twoHanded);
    r.Bool("isShield", g.isShield);
    r.Text("iconUpgradePath", g.iconUpgradePath);
    r.Text("iconUpgradePathLocked", g.iconUpgradePathLocked);
    r.Int("Experience", g.Experience);
    r.Bool("BoostActive", g.BoostActive);
    r.Text("PathToWeaponAudio", g.PathToWeaponAudio);
    r.List("gunLevels", g.gunLevels, [](const Json& element, GunLevel& row) { return FromJson(element, row); });
    return r.status();
}

}  // namespace grell
