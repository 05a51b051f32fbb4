/*
 * Checks a single gun record: its table of levels, the stats a level puts on the gun, copying,
 * shop prices and the JSON form, and then the rules by gun type and the experience steps. The
 * table is the source of the stats: SetGunLevel copies a row into the gun's fields, and the
 * constructor and CopyFrom end with the same result. A row counts as a level's row only if its
 * position and its level field agree, which several tests probe with gaps and shuffled rows. Most
 * tests start from one sample gun whose values rise with the level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/gun.h"
#include "platform/base/log.h"

namespace grell {
namespace {

// The text logged when a level cannot be applied. The tests search the log for it, so a change of
// wording in the gun code must be made here too.
constexpr std::string_view kMissingLevel = "ne postoji ovaj level! Prvo dodaj gunlevel pa setuj podatke";

// A catalogue gun: level 0 from the constructor, then levels 1..10 with rising values.
GunClass CatalogueGun() {
    GunClass gun(7, "Desert Eagle", "DesertEagle", 120, false, 0, GunType::kSingleShot, 8, 32, 99, 99, 0.4f, 25, 0,
                 "A heavy pistol.", "Weapons/DesertEagle", "Guns/DesertEagle", "Achivements/DesertEagle",
                 "Achivements/DesertEagleLocked", "Audio/muzika/DesertEagle", false, 20);
    // Each column rises by its own rule, so a mixed-up field shows: level 4 costs 400, does 29
    // damage, holds 12 in the clip and 36 spare.
    for (int level = 1; level <= 10; ++level) gun.AddGunLevel(level, 100 * level, 25 + level, 8 + level, 32 + level);
    return gun;
}

TEST(GunClassTest, ValueConstructorAppliesItsLevelRow) {
    const GunClass gun = CatalogueGun();

    // One row comes from the constructor and ten from the loop.
    ASSERT_EQ(gun.gunLevels.size(), 11u);
    EXPECT_EQ(gun.gunLevels[0], GunLevel(7, 0, 120, 25, 8, 32));
    EXPECT_EQ(gun.GunLevel, 0);
    EXPECT_EQ(gun.Cost, 120);
    EXPECT_EQ(gun.Damage, 25);
    EXPECT_EQ(gun.BulletsInClip, 8);
    EXPECT_EQ(gun.BulletsNow, 8);  // the constructor's 99 is overwritten by the row
    EXPECT_EQ(gun.BulletsMax, 32);
    EXPECT_EQ(gun.BulletsMaxDefault, 32);
    // No constructor argument holds the upgrade icons' paths; they are derived, with "Up" set
    // before the file name.
    EXPECT_EQ(gun.iconUpgradePath, "Achivements/UpDesertEagle");
    EXPECT_EQ(gun.iconUpgradePathLocked, "Achivements/UpDesertEagleLocked");
    EXPECT_EQ(gun.strengthMod, std::vector<int>({0, 0}));
    EXPECT_EQ(GunClass().strengthMod, std::vector<int>({0, 0}));
}

TEST(GunClassTest, AddGunLevelOnlyAppends) {
    GunClass gun;
    gun.ID = 3;
    gun.AddGunLevel(0, 10, 1, 1, 1);
    gun.AddGunLevel(0, 99, 9, 9, 9);  // below the row count: ignored
    // Levels may leave a gap, but such a row is out of reach for SetGunLevel: level 5 sits at
    // position 1, and position 5 does not exist.
    gun.AddGunLevel(5, 50, 5, 5, 5);  // appended as the second row, holding level 5
    ASSERT_EQ(gun.gunLevels.size(), 2u);
    EXPECT_EQ(gun.gunLevels[0].cost, 10);
    EXPECT_EQ(gun.gunLevels[1], GunLevel(3, 5, 50, 5, 5, 5));
}

TEST(GunClassTest, SetGunLevel) {
    struct Case {
        const char* name;
        std::vector<int> rowLevels;  // level field of each row, in position order
        int level;
        bool applied;
    };
    const std::vector<Case> cases = {
        {"existing level", {0, 1, 2, 3}, 2, true},
        {"last row", {0, 1, 2, 3}, 3, true},
        {"no row with that level", {0, 1, 2, 3}, 4, false},
        {"negative level", {0, 1, 2, 3}, -1, false},
        {"empty table", {}, 0, false},
        // A row of that level exists, but at another position: the row at the level's own position
        // is not that level's row, or there is none.
        {"level past the end", {0, 3}, 3, false},
        {"out-of-order rows", {0, 2, 1}, 1, false},
        {"out-of-order rows, matching position", {0, 2, 1, 3}, 3, true},
    };
    for (const Case& c : cases) {
        GunClass gun;
        for (std::size_t i = 0; i < c.rowLevels.size(); ++i) {
            const int level = c.rowLevels[i];
            // Each column has its own offset, so a value tells which column it came from: level 2
            // gives 102, 12, 22 and 32.
            gun.gunLevels.emplace_back(1, level, 100 + level, 10 + level, 20 + level, 30 + level);
        }
        gun.GunLevel = 0;
        // No row holds -1, so a field still at -1 shows that a refused level wrote nothing.
        gun.Cost = -1;
        gun.BulletsNow = -1;
        // The recorder is made afresh for each case and before the call, so a message from an
        // earlier case cannot count for this one.
        LogRecorder log;

        gun.SetGunLevel(c.level);

        if (c.applied) {
            EXPECT_EQ(gun.GunLevel, c.level) << c.name;
            EXPECT_EQ(gun.Cost, 100 + c.level) << c.name;
            EXPECT_EQ(gun.Damage, 10 + c.level) << c.name;
            EXPECT_EQ(gun.BulletsInClip, 20 + c.level) << c.name;
            EXPECT_EQ(gun.BulletsNow, 20 + c.level) << c.name;
            EXPECT_EQ(gun.BulletsMax, 30 + c.level) << c.name;
            EXPECT_EQ(gun.BulletsMaxDefault, 30 + c.level) << c.name;
            EXPECT_FALSE(log.Contains(kMissingLevel)) << c.name;
        } else {
            EXPECT_EQ(gun.GunLevel, 0) << c.name;
            EXPECT_EQ(gun.Cost, -1) << c.name;
            EXPECT_EQ(gun.BulletsNow, -1) << c.name;
            EXPECT_TRUE(log.Contains(kMissingLevel, LogType::Log)) << c.name;
        }
    }
}

TEST(GunClassTest, SettingALevelRefillsTheGun) {
    GunClass gun = CatalogueGun();
    gun.BulletsNow = 1;
    gun.BulletsMax = 0;
    gun.SetGunLevel(4);
    // Level 4 gives 8 + 4 = 12 in the clip and 32 + 4 = 36 spare, whatever was left before.
    // Applying a level is thus also a free refill.
    EXPECT_EQ(gun.BulletsNow, 12);
    EXPECT_EQ(gun.BulletsMax, 36);
    EXPECT_EQ(gun.Cost, 400);
}

TEST(GunClassTest, CopyFromCopiesIdentityAndResetsStateFromTheLevelRow) {
    GunClass source = CatalogueGun();
    source.SetGunLevel(3);
    source.Unlocked = true;
    source.isAvailableInThisGame = true;
    source.Experience = 4200;
    source.BoostActive = true;
    source.boostEndTime = "12/31/2026 10:00:00 PM";
    source.RechargeNumber = 4;
    source.SetStrengthMod({5, 6});
    source.SetAtackMod(7);
    source.SetDefenceMod(8);
    source.twoHanded = true;
    source.isShield = true;
    // These three fields are set away from level 3's row on purpose: the copy must show the row's
    // 11, 35 and 300 and not the values given here.
    source.BulletsNow = 2;  // half-empty clip
    source.BulletsMax = 1;
    source.Cost = 9999;  // shop price of the next upgrade

    GunClass copy = GunClass::CopyFrom(source);

    EXPECT_EQ(copy.ID, 7);
    EXPECT_EQ(copy.Name, "Desert Eagle");
    EXPECT_EQ(copy.NameStatic, "DesertEagle");
    EXPECT_TRUE(copy.Unlocked);
    EXPECT_TRUE(copy.isAvailableInThisGame);
    EXPECT_EQ(copy.Type, GunType::kSingleShot);
    EXPECT_FLOAT_EQ(copy.Pause, 0.4f);
    EXPECT_EQ(copy.Description, "A heavy pistol.");
    EXPECT_EQ(copy.PathToPrefab, "Weapons/DesertEagle");
    EXPECT_EQ(copy.PathToIcon, "Guns/DesertEagle");
    EXPECT_EQ(copy.PathToAchivementIcon, "Achivements/DesertEagle");
    EXPECT_EQ(copy.PathToAchivementIconLocked, "Achivements/DesertEagleLocked");
    EXPECT_EQ(copy.PathToWeaponAudio, "Audio/muzika/DesertEagle");
    EXPECT_EQ(copy.iconUpgradePath, "Achivements/UpDesertEagle");
    EXPECT_EQ(copy.Experience, 4200);
    EXPECT_TRUE(copy.BoostActive);
    EXPECT_EQ(copy.BoostCost, 20);
    EXPECT_EQ(copy.gunLevels, source.gunLevels);

    // The level is applied again: a full refill and the level's cost.
    EXPECT_EQ(copy.GunLevel, 3);
    EXPECT_EQ(copy.BulletsNow, 11);
    EXPECT_EQ(copy.BulletsMax, 35);
    EXPECT_EQ(copy.BulletsMaxDefault, 35);
    EXPECT_EQ(copy.Damage, 28);
    EXPECT_EQ(copy.Cost, 300);

    // Not copied.
    EXPECT_EQ(copy.boostEndTime, "");
    EXPECT_EQ(copy.RechargeNumber, 0);
    EXPECT_EQ(copy.strengthMod, std::vector<int>({0, 0}));
    EXPECT_EQ(copy.attackMod, 0);
    EXPECT_EQ(copy.deffenceMod, 0);
    EXPECT_FALSE(copy.twoHanded);
    EXPECT_FALSE(copy.isShield);

    // The copy's table is its own.
    copy.gunLevels[5].cost = 1;
    // Had the two guns shared one table, the source's level 5 cost would have become 1 instead of
    // staying 500.
    EXPECT_EQ(source.gunLevels[5].cost, 500);
}

TEST(GunClassTest, CopyFromNumbersRowsByPosition) {
    GunClass source;
    source.ID = 2;
    source.gunLevels = {GunLevel(2, 0, 10, 1, 1, 1), GunLevel(2, 2, 30, 3, 3, 3), GunLevel(2, 1, 20, 2, 2, 2)};
    // The level is set directly because SetGunLevel(2) would refuse it: position 2 holds level 1
    // in this table.
    source.GunLevel = 2;

    const GunClass copy = GunClass::CopyFrom(source);

    ASSERT_EQ(copy.gunLevels.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.gunLevels[i].level, i);
    EXPECT_EQ(copy.gunLevels[1].cost, 30);  // values stay in their positions
    EXPECT_EQ(copy.GunLevel, 2);
    // Renumbering changes what a level means for a shuffled table: level 2 cost 30 in the source,
    // but in the copy it is the third row, at 20.
    EXPECT_EQ(copy.Cost, 20);  // the row at position 2, now level 2
}

TEST(GunClassTest, CheckGunLevelShopPricesTheNextLevel) {
    GunClass gun = CatalogueGun();
    struct Case {
        int level;
        int cost;
    };
    // The price is that of the row after the given level: 0 gives level 1's 100, 9 gives level
    // 10's 1000, and -1 gives level 0's 120. With no next row, as for 10, 11 and -5, the cost is
    // set to 0.
    for (const Case& c : {Case{0, 100}, Case{9, 1000}, Case{10, 0}, Case{11, 0}, Case{-1, 120}, Case{-5, 0}}) {
        gun.Cost = -1;
        gun.CheckGunLevelShop(c.level);
        EXPECT_EQ(gun.Cost, c.cost) << c.level;
    }
    GunClass empty;
    empty.CheckGunLevelShop(-3);
    EXPECT_EQ(empty.Cost, 0);
}

TEST(GunClassTest, JsonFormReadsBack) {
    GunClass gun = CatalogueGun();
    gun.SetGunLevel(2);
    gun.boostEndTime = "1/2/2027 3:04:05 AM";
    gun.SetStrengthMod({1, 2, 3});

    GunClass read;
    ASSERT_TRUE(FromJson(ToJson(gun), read).ok());
    // The stored form keeps more than CopyFrom does: the boost's end time and the strength values
    // must come back as well.
    EXPECT_EQ(read, gun);

    Json bad = ToJson(gun);
    bad["Damage"] = "lots";
    GunClass partly;
    Status status = FromJson(bad, partly);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error().find("Damage"), std::string::npos);
    // The bad member keeps its default while the rest is read, so a caller that ignores the status
    // gets a gun that is only partly filled.
    EXPECT_EQ(partly.Damage, 0);
    EXPECT_EQ(partly.gunLevels.size(), 11u);
}

TEST(GunTypeTest, WhichTypesCastHitscanRays) {
    for (int type = 0; type <= 22; ++type) {
        const bool noRay = type == 5 || type == 6 || type == 8 || type == 10 || (type >= 15 && type <= 21);
        EXPECT_EQ(GunType::CastsHitscanRays(type), !noRay) << type;
    }
    EXPECT_FALSE(GunType::UsesAmmunition(GunType::kMelee));
    EXPECT_TRUE(GunType::UsesAmmunition(GunType::kThrown));
}

TEST(GunXPTest, LevelsAndProgressBySteps) {
    struct Case {
        int value;
        int level;
        float progress;
    };
    // The levels start at 0, 1000, 4000, 7000 and 10000, and progress is the share of the current
    // step: 2500 is 1500 into a step of 3000, so 0.5. Level 5 is the last, and there progress
    // stays at 1.
    for (const Case& c : {Case{0, 1, 0.0f}, Case{500, 1, 0.5f}, Case{1000, 2, 0.0f}, Case{2500, 2, 0.5f},
                          Case{6999, 3, 2999.0f / 3000.0f}, Case{7000, 4, 0.0f}, Case{9999, 4, 2999.0f / 3000.0f},
                          Case{10000, 5, 1.0f}, Case{50000, 5, 1.0f}}) {
        const GunXP xp(c.value);
        EXPECT_EQ(xp.Level(), c.level) << c.value;
        EXPECT_FLOAT_EQ(xp.Progress(), c.progress) << c.value;
    }
    GunXP xp(900);
    // The result tells whether a level was gained: 900 + 50 = 950 stays at level 1, and the next
    // 50 reach 1000 exactly, which already counts as level 2.
    EXPECT_FALSE(xp.AddExperience(50));
    EXPECT_TRUE(xp.AddExperience(50));
    EXPECT_EQ(xp.Level(), 2);
}

}  // namespace
}  // namespace grell
