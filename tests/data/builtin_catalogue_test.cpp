/*
 * Checks the built-in catalogue of maps, guns, supplements and panel effects against expected
 * values. The tests share one catalogue, built on first use, and mostly fetch a map or gun by its
 * id, because an id is not always the record's position in its list. Some tests walk a whole list
 * and check rules for its records, such as ranges, totals and paths derived from a name. Others
 * compare chosen rows written out by hand, which catches values that fit the rules but belong to
 * another record. A change to the catalogue's data therefore usually needs a matching change here.
 */
#include "data/builtin_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace grell {
namespace {

class BuiltInCatalogueTest : public ::testing::Test {
protected:
    // The local static is built by the first test that asks for it and lives until the process
    // ends, so references to its records stay valid across helpers and tests. It is const, so one
    // test cannot change what the next one reads.
    static const BuiltInCatalogue& catalogue() {
        static const BuiltInCatalogue built = MakeBuiltInCatalogue();
        return built;
    }
    static const Map& MapById(int id) {
        const auto& maps = catalogue().allMapsEver;
        // The search goes by id because maps 70 to 74 do not stand at the index equal to their id.
        auto found = std::find_if(maps.begin(), maps.end(), [&](const Map& m) { return m.id == id; });
        if (found != maps.end()) return *found;
        // A non-fatal failure is used because the fatal GoogleTest assertions only work in
        // functions returning void. The caller gets an empty record and carries on, so one missing
        // id may be followed by further mismatches in the same test.
        ADD_FAILURE() << "no map " << id;
        static const Map none;
        return none;
    }
    // Works like MapById. Gun ids jump from 61 to 82, so gun 97 stands at index 77 and using the
    // id as an index would pick another gun or run past the end.
    static const GunClass& GunById(int id) {
        const auto& guns = catalogue().allGuns;
        auto found = std::find_if(guns.begin(), guns.end(), [&](const GunClass& g) { return g.ID == id; });
        if (found != guns.end()) return *found;
        ADD_FAILURE() << "no gun " << id;
        static const GunClass none;
        return none;
    }
};

TEST_F(BuiltInCatalogueTest, HoldsEveryRecordOnceAndIsTheSameOnEveryBuild) {
    const BuiltInCatalogue& c = catalogue();
    // Fatal, because reading the first and last id of an empty set below would be undefined.
    ASSERT_EQ(c.allMapsEver.size(), 88u);
    std::set<int> mapIds;
    for (const Map& map : c.allMapsEver) mapIds.insert(map.id);
    // 88 distinct ids with 0 as the lowest and 87 as the highest leave no room for a gap, so these
    // three checks together prove the ids are exactly 0 to 87, in whatever order.
    EXPECT_EQ(mapIds.size(), 88u);
    EXPECT_EQ(*mapIds.begin(), 0);
    EXPECT_EQ(*mapIds.rbegin(), 87);

    ASSERT_EQ(c.allGuns.size(), 94u);
    // 62 ids from 0 to 61 and 32 from 82 to 113 make the 94 guns. Comparing vectors rather than
    // sets also fixes the order and exposes duplicates.
    std::vector<int> expectedGunIds;
    for (int id = 0; id <= 61; ++id) expectedGunIds.push_back(id);
    for (int id = 82; id <= 113; ++id) expectedGunIds.push_back(id);
    std::vector<int> gunIds;
    for (const GunClass& gun : c.allGuns) gunIds.push_back(gun.ID);
    EXPECT_EQ(gunIds, expectedGunIds);

    EXPECT_EQ(c.collectableSuplemetsList.size(), 3u);
    // Only the sum is checked here; the split into 3 animations and 7 particles is checked in the
    // last test.
    EXPECT_EQ(c.guiAnimations.size() + c.guiParticles.size(), 10u);

    // Builds the catalogue again and compares it with the shared one, so a builder that kept
    // adding to state left from an earlier call would fail.
    EXPECT_EQ(MakeBuiltInCatalogue().allGuns, c.allGuns);
    EXPECT_EQ(MakeBuiltInCatalogue().allMapsEver, c.allMapsEver);
}

TEST_F(BuiltInCatalogueTest, MapSeventyStandsAfterSeventyFour) {
    const auto& maps = catalogue().allMapsEver;
    for (int position = 0; position < 88; ++position) {
        // Positions 70 to 73 hold maps 71 to 74 and position 74 holds map 70. From 75 on, position
        // and id agree again. Code that indexes the list by id would be wrong for just these five
        // maps.
        int expected = position;
        if (position >= 70 && position <= 73) expected = position + 1;
        if (position == 74) expected = 70;
        EXPECT_EQ(maps[position].id, expected) << "position " << position;
    }
    EXPECT_EQ(maps[74].mapName, "Forest");
}

TEST_F(BuiltInCatalogueTest, EveryMapIsUnlockedWithTwoSecretsAndIconsOfItsKind) {
    for (const Map& map : catalogue().allMapsEver) {
        // Adds the map id to the failure messages below, which otherwise would not tell which of
        // the 88 maps failed.
        SCOPED_TRACE("map " + std::to_string(map.id));
        EXPECT_TRUE(map.unlocked);
        EXPECT_EQ(map.price, 20);
        EXPECT_EQ(map.secretSpots, 2);
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means the path begins with this prefix; otherwise the result is npos.
        EXPECT_EQ(map.texturePath.rfind("Table/", 0), 0u);
        EXPECT_EQ(map.pathToIconPlayAchivment.rfind("Achivements/Play", 0), 0u);
        EXPECT_EQ(map.pathToIconRevealedAchivment.rfind("Achivements/Revealed", 0), 0u);
        EXPECT_EQ(map.pathToIconSecretAchivment.rfind("Achivements/Secret", 0), 0u);
        EXPECT_EQ(map.pathToIconWinAchivment.rfind("Achivements/Win", 0), 0u);
        // Map 70 and the maps from 75 on have no locked icon art; map 37's locked secret icon is
        // misspelt and maps 83 and 85 share a win icon, checked below.
        const bool lockedArt = map.id != 70 && map.id < 75;
        // The locked path is the plain path plus this suffix. Map 10 expects
        // "Achivements/PlaySantasWorkshopLocked", while map 76 expects its locked path to equal
        // the plain "Achivements/PlayPellCathedral".
        const std::string locked = lockedArt ? "Locked" : "";
        EXPECT_EQ(map.pathToIconPlayAchivmentLocked, map.pathToIconPlayAchivment + locked);
        EXPECT_EQ(map.pathToIconRevealedAchivmentLocked, map.pathToIconRevealedAchivment + locked);
        if (map.id != 37) {
            EXPECT_EQ(map.pathToIconSecretAchivmentLocked, map.pathToIconSecretAchivment + locked);
        }
        EXPECT_EQ(map.pathToIconWinAchivmentLocked, map.pathToIconWinAchivment + locked);
    }
}

// Pins whole rows, because the prefix checks above would still pass if two maps had swapped their
// paths. Several rows have names that cannot be derived from one another: map 71 is shown as
// "Kelvo Rivers" and has PlayKelvoRivers as its icon, but its texture is "Table/TwoRiversKz".
TEST_F(BuiltInCatalogueTest, MapRowsFollowTheirKeys) {
    struct Case {
        int id;
        const char* name;
        const char* texture;
        const char* play;
        const char* playLocked;
        const char* win;
        const char* audio;
    };
    const char* nature = "Audio/AudioMaps/Nature/active_Scene";
    const Case cases[] = {
        {10, "Santa's Workshop", "Table/SantasWorkshop", "Achivements/PlaySantasWorkshop",
         "Achivements/PlaySantasWorkshopLocked", "Achivements/WinSantasWorkshop", nature},
        {36, "Winter Night", "Table/WinterParkNight", "Achivements/PlayWinterParkNight",
         "Achivements/PlayWinterParkNightLocked", "Achivements/WinWinterParkNight", nature},
        {27, "Dino World Two Rivers", "Table/DinoWorldTwoRivers", "Achivements/PlayDinoWorldTwoRivers",
         "Achivements/PlayDinoWorldTwoRiversLocked", "Achivements/WinDinoWorldTwoRivers",
         "Audio/AudioMaps/Nature/ambient_main"},
        {71, "Kelvo Rivers", "Table/TwoRiversKz", "Achivements/PlayKelvoRivers", "Achivements/PlayKelvoRiversLocked",
         "Achivements/WinKelvoRivers", nature},
        {74, "Ym Schoolyard", "Table/YmSchoolyardKz", "Achivements/PlayYmSchoolyard",
         "Achivements/PlayYmSchoolyardLocked", "Achivements/WinYmSchoolyard", nature},
        {70, "Forest", "Table/Forest", "Achivements/PlayForest", "Achivements/PlayForest", "Achivements/WinForest",
         nature},
        {76, "Church", "Table/PellCathedral", "Achivements/PlayPellCathedral", "Achivements/PlayPellCathedral",
         "Achivements/WinPellCathedral", "Audio/AudioMaps/Nature/savanaAmbience1"},
        {83, "Low Poly Battle Over Gas", "Table/QuBattleOverGas", "Achivements/PlayQuBattleOverGas",
         "Achivements/PlayQuBattleOverGas", "Achivements/WinSavana", nature},
        {85, "Low Poly Fantasy Valley", "Table/QuFantasyValley", "Achivements/PlayQuFantasyValley",
         "Achivements/PlayQuFantasyValley", "Achivements/WinSavana", nature},
        {87, "Tortuga", "Table/PellTortuga", "Achivements/PlayPellTortuga", "Achivements/PlayPellTortuga",
         "Achivements/WinPellTortuga", nature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.id));
        const Map& map = MapById(c.id);
        EXPECT_EQ(map.mapName, c.name);
        EXPECT_EQ(map.texturePath, c.texture);
        EXPECT_EQ(map.pathToIconPlayAchivment, c.play);
        EXPECT_EQ(map.pathToIconPlayAchivmentLocked, c.playLocked);
        EXPECT_EQ(map.pathToIconWinAchivment, c.win);
        EXPECT_EQ(map.audioPath, c.audio);
    }
    EXPECT_EQ(MapById(37).pathToIconSecretAchivment, "Achivements/SecretBurnedVillage");
    EXPECT_EQ(MapById(37).pathToIconSecretAchivmentLocked, "Achivements/SecretBurnedVillagetLocked");
    // Map 85 has an id above 74, so its locked win icon carries no suffix and equals the plain one
    // it shares with map 83.
    EXPECT_EQ(MapById(85).pathToIconWinAchivmentLocked, "Achivements/WinSavana");
}

TEST_F(BuiltInCatalogueTest, MapSizesAndEnvironments) {
    std::map<mapSize, int> sizes;
    std::map<mapEnvironment, int> environments;
    for (const Map& map : catalogue().allMapsEver) {
        // Indexing creates a missing entry at zero before adding one, so a size or environment
        // outside the expected table shows up as an extra key and fails the comparison.
        ++sizes[map.size];
        ++environments[map.environment];
    }
    // The four sizes add up to 88, and so do the ten environments below, so each map is counted
    // once in both tables. Adding a map or changing its size means adjusting these totals.
    EXPECT_EQ(sizes, (std::map<mapSize, int>{
                         {mapSize::Small, 24}, {mapSize::Medium, 43}, {mapSize::Large, 7}, {mapSize::ExtraLarge, 14}}));
    EXPECT_EQ(environments, (std::map<mapEnvironment, int>{{mapEnvironment::Urban, 20},
                                                           {mapEnvironment::Rural, 12},
                                                           {mapEnvironment::Traditional, 3},
                                                           {mapEnvironment::Dungeon, 5},
                                                           {mapEnvironment::Fantasy, 7},
                                                           {mapEnvironment::Nature, 12},
                                                           {mapEnvironment::Snow, 8},
                                                           {mapEnvironment::Scifi, 13},
                                                           {mapEnvironment::Postapocalyptic, 3},
                                                           {mapEnvironment::Medieval, 5}}));
    // The totals would not change if two maps swapped their values, so a few maps are also checked
    // by id.
    EXPECT_EQ(MapById(27).size, mapSize::ExtraLarge);
    EXPECT_EQ(MapById(27).environment, mapEnvironment::Nature);
    EXPECT_EQ(MapById(73).size, mapSize::Small);
    EXPECT_EQ(MapById(86).environment, mapEnvironment::Medieval);
}

TEST_F(BuiltInCatalogueTest, TwentyFourGunsStartLocked) {
    std::set<int> locked;
    for (const GunClass& gun : catalogue().allGuns) {
        if (!gun.Unlocked) locked.insert(gun.ID);
    }
    // Comparing the ids instead of a count catches one gun becoming locked while another becomes
    // unlocked, and the failure output shows which guns differ.
    EXPECT_EQ(locked, (std::set<int>{2,  3,  8,  9,  10, 11, 12, 13,  14,  29,  31,  34,
                                     40, 41, 53, 55, 93, 94, 95, 100, 103, 108, 111, 112}));
}

// Every gun: eleven level rows in level order, level 0 holding the stats it starts with, every row
// inside the catalogue's ranges, the common starting values and the paths named after the gun.
TEST_F(BuiltInCatalogueTest, EveryGunHasElevenLevelsWithinRangeAndItsPaths) {
    // The set lookup compares floats exactly, so a gun's pause must be the same float value as one
    // of these literals. A gun with a new pause needs its value added here.
    const std::set<float> pauses = {0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f};
    for (const GunClass& gun : catalogue().allGuns) {
        SCOPED_TRACE("gun " + std::to_string(gun.ID));
        // Fatal, because rows 0 to 10 are indexed below. It ends the whole test, so guns after the
        // first one with a wrong table are not checked in that run.
        ASSERT_EQ(gun.gunLevels.size(), 11u);
        for (int level = 0; level <= 10; ++level) {
            const GunLevel& row = gun.gunLevels[level];
            // A row's index must equal its level, which is what lets other tests fetch level 10 as
            // gunLevels[10].
            EXPECT_EQ(row.level, level);
            EXPECT_EQ(row.id, gun.ID);
            // These limits are inclusive and span the whole catalogue, so they catch gross slips
            // only: gun 0 with a damage of 100 would still pass. Exact figures are checked in the
            // table tests below. Gun 36 reaches the upper limit of 244 for bulletsMax at level 10.
            EXPECT_TRUE(row.cost >= 4 && row.cost <= 70) << "level " << level << " cost " << row.cost;
            EXPECT_TRUE(row.damage >= 4 && row.damage <= 207) << "level " << level << " damage " << row.damage;
            EXPECT_TRUE(row.bulletsInClip >= 1 && row.bulletsInClip <= 134) << "level " << level;
            EXPECT_TRUE(row.bulletsMax >= 1 && row.bulletsMax <= 244) << "level " << level;
        }
        // The gun repeats its level 0 figures in its own fields, and the two must agree. Gun 8 has
        // a clip of 20 and a maximum of 30, so BulletsInClip and BulletsNow are both 20, a full
        // clip, and BulletsMax and BulletsMaxDefault are both 30.
        const GunLevel& base = gun.gunLevels[0];
        EXPECT_EQ(gun.GunLevel, 0);
        EXPECT_EQ(gun.Cost, base.cost);
        EXPECT_EQ(gun.Damage, base.damage);
        EXPECT_EQ(gun.BulletsInClip, base.bulletsInClip);
        EXPECT_EQ(gun.BulletsNow, base.bulletsInClip);
        EXPECT_EQ(gun.BulletsMax, base.bulletsMax);
        EXPECT_EQ(gun.BulletsMaxDefault, base.bulletsMax);
        EXPECT_TRUE(pauses.count(gun.Pause)) << gun.Pause;
        EXPECT_EQ(gun.Experience, 0);
        EXPECT_FALSE(gun.BoostActive);
        EXPECT_EQ(gun.BoostCost, 20);
        EXPECT_FALSE(gun.isAvailableInThisGame);
        EXPECT_FALSE(gun.Description.empty());

        // The paths come from NameStatic, not from the display name, so renaming a gun for the
        // player leaves them alone, while changing NameStatic breaks them unless they change too.
        // Gun 105 has the NameStatic "Pell_ColtM1911" and so the prefab path
        // "Weapons/Pell_ColtM1911".
        EXPECT_EQ(gun.PathToPrefab, "Weapons/" + gun.NameStatic);
        EXPECT_EQ(gun.PathToIcon, "Guns/" + gun.NameStatic);
        EXPECT_EQ(gun.iconUpgradePath, "Achivements/Up" + gun.NameStatic);
        EXPECT_EQ(gun.iconUpgradePathLocked, "Achivements/Up" + gun.NameStatic + "Locked");
        EXPECT_EQ(gun.PathToWeaponAudio.rfind("Audio/muzika/", 0), 0u);
        // Gun 97 is left out because its plain icon is "Achivements/Snowball" while its NameStatic
        // is "Egg". Its locked icon does follow the rule and is checked below.
        if (gun.ID != 97) {
            EXPECT_EQ(gun.PathToAchivementIcon, "Achivements/" + gun.NameStatic);
        }
        // From gun 105 on, the locked achievement icon is the same path as the plain one. The
        // upgrade icons above keep their suffix for those guns too.
        const std::string locked = gun.ID >= 105 ? "" : "Locked";
        EXPECT_EQ(gun.PathToAchivementIconLocked, "Achivements/" + gun.NameStatic + locked);
    }
}

TEST_F(BuiltInCatalogueTest, HandTunedGunsKeepTheirTables) {
    struct Case {
        int id;
        int cost;
        float pause;
        int clip;
        int spare;
        int damage;
        GunLevel level1;
        GunLevel level10;
    };
    const Case cases[] = {
        {0, 10, 0.3f, 1, 1, 10, {0, 1, 5, 11, 1, 1}, {0, 10, 13, 26, 1, 1}},
        {8, 39, 0.1f, 20, 30, 17, {8, 1, 20, 19, 21, 32}, {8, 10, 46, 44, 33, 49}},
        {13, 35, 0.7f, 6, 6, 7, {13, 1, 18, 8, 6, 6}, {13, 10, 41, 18, 10, 10}},
        {14, 40, 0.9f, 1, 10, 75, {14, 1, 20, 80, 1, 10}, {14, 10, 47, 148, 1, 16}},
        {36, 56, 0.1f, 50, 150, 10, {36, 1, 28, 11, 52, 158}, {36, 10, 66, 26, 81, 244}},
        {97, 14, 0.05f, 1, 1, 15, {97, 1, 7, 17, 1, 1}, {97, 10, 17, 41, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.id));
        const GunClass& gun = GunById(c.id);
        // Level 0 is put together from the case's own fields, and the order differs: the case
        // lists clip and spare before damage, while GunLevel takes damage first. Gun 8 becomes {8,
        // 0, 39, 17, 20, 30}.
        EXPECT_EQ(gun.gunLevels[0], (GunLevel{c.id, 0, c.cost, c.damage, c.clip, c.spare}));
        EXPECT_FLOAT_EQ(gun.Pause, c.pause);
        EXPECT_EQ(gun.gunLevels[1], c.level1);
        EXPECT_EQ(gun.gunLevels[10], c.level10);
    }
    EXPECT_EQ(GunById(0).Description,
              "The most common weapon used in a fight. Made by mother nature, fist is not as effective as other "
              "weapons, but it is quite handy.");
    EXPECT_EQ(GunById(97).PathToAchivementIcon, "Achivements/Snowball");
    EXPECT_EQ(GunById(97).PathToAchivementIconLocked, "Achivements/EggLocked");
}

TEST_F(BuiltInCatalogueTest, ShortBarreledShotgunShootsLikeTheOtherShotguns) {
    const GunClass& sawnOff = GunById(100);
    EXPECT_EQ(sawnOff.Name, "Short-barreled Shotgun");
    EXPECT_EQ(sawnOff.Type, GunType::kShotgun);
    EXPECT_FLOAT_EQ(sawnOff.Pause, 0.7f);
    EXPECT_EQ(sawnOff.Damage, 7);
    EXPECT_EQ(sawnOff.gunLevels[0].damage, 7);
    EXPECT_EQ(sawnOff.Experience, 0);
    for (const GunClass& gun : catalogue().allGuns) {
        // The rule covers the whole weapon type, so a newly added shotgun must also have a pause
        // of 0.7 and a starting damage of 7 or 9, or this loop fails.
        if (gun.Type != GunType::kShotgun) continue;
        SCOPED_TRACE("gun " + std::to_string(gun.ID));
        EXPECT_FLOAT_EQ(gun.Pause, 0.7f);
        EXPECT_TRUE(gun.Damage == 7 || gun.Damage == 9);
    }
}

TEST_F(BuiltInCatalogueTest, GunsSharingAModelShareItsPathsAndSound) {
    // Each pair gives a gun and the gun whose model it uses. The display names must differ, but
    // NameStatic is shared, and the paths built from it are therefore shared as well.
    const std::pair<int, int> sharing[] = {{39, 36}, {40, 14}, {41, 13}};
    for (auto [id, original] : sharing) {
        SCOPED_TRACE("gun " + std::to_string(id));
        const GunClass& gun = GunById(id);
        const GunClass& model = GunById(original);
        EXPECT_NE(gun.Name, model.Name);
        EXPECT_EQ(gun.NameStatic, model.NameStatic);
        EXPECT_EQ(gun.PathToPrefab, model.PathToPrefab);
        // This holds because both guns of each pair have ids below 105 and so both carry the
        // Locked suffix. A pair with one gun on either side of 105 would differ here.
        EXPECT_EQ(gun.PathToAchivementIconLocked, model.PathToAchivementIconLocked);
        EXPECT_EQ(gun.PathToWeaponAudio, model.PathToWeaponAudio);
    }
    EXPECT_EQ(GunById(87).PathToWeaponAudio, "Audio/muzika/Tesla");
    EXPECT_EQ(GunById(105).PathToAchivementIconLocked, "Achivements/Pell_ColtM1911");
}

// Rows copied from the game's design tables: a slip in any built-in row shows here, not only in
// levels 0, 1 and 10.
TEST_F(BuiltInCatalogueTest, RowsMatchTheDesignTables) {
    // The id and level pick the record to look up, and the row repeats them because they are part
    // of the GunLevel being compared.
    struct GunRow {
        int id;
        int level;
        GunLevel row;
    };
    const GunRow guns[] = {
        {0, 5, {0, 5, 8, 16, 1, 1}},      {2, 5, {2, 5, 9, 16, 15, 15}},     {8, 5, {8, 5, 29, 27, 26, 38}},
        {8, 7, {8, 7, 35, 33, 28, 42}},   {13, 5, {13, 5, 26, 11, 8, 8}},    {14, 5, {14, 5, 29, 105, 1, 13}},
        {14, 7, {14, 7, 35, 120, 1, 14}}, {36, 5, {36, 5, 41, 16, 64, 191}}, {33, 5, {33, 5, 29, 24, 26, 64}},
        {91, 5, {91, 5, 9, 15, 36, 36}},  {97, 5, {97, 5, 11, 25, 1, 1}},    {97, 9, {97, 9, 15, 37, 1, 1}},
    };
    for (const GunRow& g : guns) {
        SCOPED_TRACE("gun " + std::to_string(g.id) + " level " + std::to_string(g.level));
        const GunClass& gun = GunById(g.id);
        // Guards the index on the next line: level 9 needs at least ten rows. The cast keeps the
        // comparison between unsigned values.
        ASSERT_GT(gun.gunLevels.size(), static_cast<std::size_t>(g.level));
        EXPECT_EQ(gun.gunLevels[static_cast<std::size_t>(g.level)], g.row);
    }
    const std::pair<int, const char*> sounds[] = {
        {0, "Fist"},     {3, "Knife"},      {40, "AWP"},   {49, "DesertEagle"}, {87, "Tesla"},
        {105, "Colt45"}, {113, "Thompson"}, {61, "Throw"}, {89, "Earth"},       {27, "Lightsaber"}};
    // The sound key is a separate value and need not match NameStatic: gun 105 has the NameStatic
    // "Pell_ColtM1911" but plays "Audio/muzika/Colt45".
    for (const auto& [id, key] : sounds)
        EXPECT_EQ(GunById(id).PathToWeaponAudio, std::string("Audio/muzika/") + key) << id;

    struct MapRow {
        int id;
        mapSize size;
        mapEnvironment environment;
        const char* audio;
    };
    const char* active = "Audio/AudioMaps/Nature/active_Scene";
    const MapRow maps[] = {
        {0, mapSize::Medium, mapEnvironment::Traditional, active},
        {5, mapSize::Small, mapEnvironment::Urban, active},
        {17, mapSize::Small, mapEnvironment::Dungeon, active},
        {20, mapSize::Large, mapEnvironment::Scifi, active},
        {27, mapSize::ExtraLarge, mapEnvironment::Nature, "Audio/AudioMaps/Nature/ambient_main"},
        {49, mapSize::Medium, mapEnvironment::Rural, active},
        {65, mapSize::Medium, mapEnvironment::Fantasy, active},
        {79, mapSize::Medium, mapEnvironment::Urban, "Audio/AudioMaps/Nature/savanaAmbience1"},
    };
    for (const MapRow& m : maps) {
        SCOPED_TRACE("map " + std::to_string(m.id));
        EXPECT_EQ(MapById(m.id).size, m.size);
        EXPECT_EQ(MapById(m.id).environment, m.environment);
        EXPECT_EQ(MapById(m.id).audioPath, m.audio);
    }
}

TEST_F(BuiltInCatalogueTest, GameVariantSupplementsAndPanelEffects) {
    const BuiltInCatalogue& c = catalogue();
    EXPECT_EQ(c.gameType.id, 0);
    EXPECT_EQ(c.gameType.name, "Grell");
    EXPECT_FALSE(c.gameType.bundleID.empty());
    EXPECT_EQ(c.gameType.backgroundBack, "pozadinskaSlikaNezamagljena");
    EXPECT_TRUE(c.gameType.backgroundFront.empty());

    const std::vector<CollectableSuplements> kinds = {
        {0, "Bullets", 0.5f, "prefabs/bulletSupplement 1", false, "Achivements/Bullets", "Achivements/BulletsLocked"},
        {1, "Coin", 0.7f, "prefabs/CoinSupplement", false, "Achivements/Coins", "Achivements/CoinsLocked"},
        {2, "Medkit", 0.3f, "prefabs/Medikit_01", false, "Achivements/Medkit", "Achivements/MedkitLocked"},
    };
    // Compares complete records in order, so the supplement ids 0 to 2 also serve as their
    // positions in the list.
    EXPECT_EQ(c.collectableSuplemetsList, kinds);

    // Both sizes are fatal checks, because the last element of each list is read by index just
    // below.
    ASSERT_EQ(c.guiAnimations.size(), 3u);
    ASSERT_EQ(c.guiParticles.size(), 7u);
    EXPECT_EQ(c.guiAnimations[2].name, "HorizontalGlowTexture");
    EXPECT_EQ(c.guiParticles[6].name, "TackiceNew");
    // The counter runs on from one list into the next: animations take ids 0 to 2 and particles 3
    // to 9. Adding an animation therefore shifts the id of each particle.
    int expectedId = 0;
    // Loops over pointers to the two lists, which avoids copying them and lets the type check
    // below tell by address which list a record came from.
    for (const auto* list : {&c.guiAnimations, &c.guiParticles}) {
        for (const GUIAnimationHelper& record : *list) {
            EXPECT_EQ(record.id, expectedId++);
            EXPECT_EQ(record.type, list == &c.guiAnimations ? "texture" : "particle");
            EXPECT_EQ(record.time, 0.0f);
            EXPECT_FALSE(record.hasTimer);
        }
    }
}

}  // namespace
}  // namespace grell
