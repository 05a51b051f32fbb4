/*
 * Builds the game's built-in content from fixed tables compiled into the program: the game
 * variant, maps, guns, collectable supplements and panel effects. The map and gun tables hold only
 * what differs between entries, and helper functions derive the rest, such as picture and icon
 * paths, sounds and the ten upgrade levels of a gun. MakeBuiltInCatalogue is the one entry point
 * here; it turns each table row into a finished object and keeps the table order in the lists. The
 * tables are constants and the helpers keep no state between calls, so every call builds a
 * separate catalogue from the same data. Exceptions to the derivation rules are picked by id, so
 * changing an id can also change an entry's icons, sound or upgrade prices.
 */
#include "data/builtin_catalogue.h"

#include <array>
#include <cmath>
#include <string>

namespace grell {
namespace {

// --- the game variant -------------------------------------------------------------------------------

GameTypes MakeGameType() {
    // The bundle id and the background path come from named constants and are copied into strings,
    // while the id and the name are written out here. A field that is not set below keeps whatever
    // GameTypes gives it by default.
    GameTypes gameType;
    gameType.id = 0;
    gameType.name = "Grell";
    gameType.bundleID = std::string(kGameBundleId);
    // Held as the resource path; whoever shows it finds no picture when the resource is missing.
    gameType.backgroundBack = std::string(kBackgroundBackResource);
    return gameType;
}

// --- maps -------------------------------------------------------------------------------------------

struct MapRow {
    // The id is not the position in the table: because 70 stands after 74, kMaps[70] is the row of
    // map 71. Look a map up by comparing ids. The special cases in AchievementKey,
    // HasLockedIconArt, MapAudio and MakeMap also test this number, so a renumbered map would lose
    // its exceptions or pick up those of another.
    int id;
    // Display text only: no path is built from it, so it can be reworded freely here. It may
    // differ a good deal from the key, as with "Winter Night", whose key is "WinterParkNight".
    const char* name;
    // The table picture always uses this key as it stands, while the achievement icons go through
    // AchievementKey first and may use another base. Changing a key therefore moves the picture
    // path and, for most maps, eight icon paths with it.
    const char* key;  // base of the picture and icon names
    mapSize size;
    mapEnvironment environment;
};

// In catalogue order: map 70 was added after 74 and stands there.
constexpr MapRow kMaps[] = {
    {0, "China", "China", mapSize::Medium, mapEnvironment::Traditional},
    {1, "Western", "Western", mapSize::Medium, mapEnvironment::Rural},
    {2, "Subway", "Subway", mapSize::Medium, mapEnvironment::Urban},
    {3, "Garage", "Garage", mapSize::Medium, mapEnvironment::Urban},
    {4, "Abandoned Town", "AbandonedTown", mapSize::Large, mapEnvironment::Urban},
    {5, "Mansion", "Mansion", mapSize::Small, mapEnvironment::Urban},
    {6, "Arabia", "Arabia", mapSize::Medium, mapEnvironment::Medieval},
    {7, "Winter Park", "WinterPark", mapSize::Small, mapEnvironment::Snow},
    {8, "Evox", "Evox", mapSize::Small, mapEnvironment::Nature},
    {9, "Schoolyard", "Schoolyard", mapSize::Medium, mapEnvironment::Urban},
    {10, "Santa's Workshop", "SantasWorkshop", mapSize::Small, mapEnvironment::Fantasy},
    {11, "Luna Park", "LunaPark", mapSize::Medium, mapEnvironment::Fantasy},
    {12, "Candy Village", "CandyVillage", mapSize::Medium, mapEnvironment::Fantasy},
    {13, "Scary House", "ScaryHouse", mapSize::Small, mapEnvironment::Rural},
    {14, "Cemetery", "Cemetery", mapSize::Small, mapEnvironment::Rural},
    {15, "ZooPark", "ZooPark", mapSize::Small, mapEnvironment::Nature},
    {16, "Deserted Village", "DesertedVillage", mapSize::Medium, mapEnvironment::Rural},
    {17, "Catacombes", "Catacombes", mapSize::Small, mapEnvironment::Dungeon},
    {18, "Cathedral", "Cathedral", mapSize::Small, mapEnvironment::Dungeon},
    {19, "Military School", "MilitarySchool", mapSize::Small, mapEnvironment::Dungeon},
    {20, "Mars", "Mars", mapSize::Large, mapEnvironment::Scifi},
    {21, "Ym Village", "YmVillage", mapSize::Medium, mapEnvironment::Scifi},
    {22, "Ym Ship", "YmShip", mapSize::Small, mapEnvironment::Scifi},
    {23, "Ghost City", "GhostCity", mapSize::Large, mapEnvironment::Postapocalyptic},
    {24, "Water Republic", "WaterRepublic", mapSize::ExtraLarge, mapEnvironment::Postapocalyptic},
    {25, "Battle Over Gas", "BattleOverGas", mapSize::Medium, mapEnvironment::Postapocalyptic},
    {26, "Orm Cubetania", "OrmCubetania", mapSize::Large, mapEnvironment::Nature},
    {27, "Dino World Two Rivers", "DinoWorldTwoRivers", mapSize::ExtraLarge, mapEnvironment::Nature},
    {28, "Dino World Archipelago", "DinoWorldArchipelago", mapSize::ExtraLarge, mapEnvironment::Nature},
    {29, "Ym Catacombs", "YmCatacombs", mapSize::Small, mapEnvironment::Scifi},
    {30, "Ym LunaPark", "YmLunaPark", mapSize::Medium, mapEnvironment::Scifi},
    {31, "Desert Temple", "DesertTemple", mapSize::Medium, mapEnvironment::Traditional},
    {32, "Frozen Park", "FrozenPark", mapSize::Small, mapEnvironment::Snow},
    {33, "Green Park", "GreenPark", mapSize::Small, mapEnvironment::Nature},
    {34, "Japanese Temple", "JapaneseTemple", mapSize::Medium, mapEnvironment::Traditional},
    {35, "Ym Temple", "YmTemple", mapSize::Medium, mapEnvironment::Scifi},
    {36, "Winter Night", "WinterParkNight", mapSize::Small, mapEnvironment::Snow},
    {37, "Burned Village", "BurnedVillage", mapSize::Medium, mapEnvironment::Rural},
    {38, "Castle Black", "CastleBlack", mapSize::Medium, mapEnvironment::Medieval},
    {39, "Castle White", "CastleWhite", mapSize::Medium, mapEnvironment::Medieval},
    {40, "Enchanted Village", "EnchantedVillage", mapSize::Medium, mapEnvironment::Rural},
    {41, "Ym Evox", "YmEvox", mapSize::Small, mapEnvironment::Scifi},
    {42, "Ym Metro", "YmMetro", mapSize::Medium, mapEnvironment::Scifi},
    {43, "Cathedral Porta", "CathedralPorta", mapSize::Small, mapEnvironment::Dungeon},
    {44, "Sin City School", "SinCitySchool", mapSize::Small, mapEnvironment::Dungeon},
    {45, "Desert Castle", "DesertCastle", mapSize::Medium, mapEnvironment::Medieval},
    {46, "Princess Castle", "PrincessCastle", mapSize::Medium, mapEnvironment::Fantasy},
    {47, "Sin City Cemetery", "SinCityCemetery", mapSize::Small, mapEnvironment::Rural},
    {48, "Sin City Village", "SinCityVillage", mapSize::Medium, mapEnvironment::Rural},
    {49, "Doctor's Western", "DoctorsWestern", mapSize::Medium, mapEnvironment::Rural},
    {50, "Santa's Place", "SantasNew", mapSize::Small, mapEnvironment::Fantasy},
    {51, "Winter Zoo", "ZooWinter", mapSize::Small, mapEnvironment::Snow},
    {52, "Frozen Orm", "FrozenOrm", mapSize::Large, mapEnvironment::Snow},
    {53, "Mars Fantasy", "MarsFantasy", mapSize::Large, mapEnvironment::Snow},
    {54, "Dino World Valley", "DinoWorldValley", mapSize::ExtraLarge, mapEnvironment::Nature},
    {55, "Space Town", "SpaceTown", mapSize::Large, mapEnvironment::Urban},
    {56, "Dino Frozen Lake", "DinoFrozenLake", mapSize::ExtraLarge, mapEnvironment::Snow},
    {57, "Dino Lake", "DinoLake", mapSize::ExtraLarge, mapEnvironment::Nature},
    {58, "Two Rivers Frozen", "TwoRiversFrozen", mapSize::ExtraLarge, mapEnvironment::Snow},
    {59, "Water Valley", "WaterValley", mapSize::ExtraLarge, mapEnvironment::Rural},
    {60, "Sector 18", "AnakinSkywalkerObiWanKenobi", mapSize::Medium, mapEnvironment::Scifi},
    {61, "Twin Saber", "LukeSkywalkerDarthVader", mapSize::Small, mapEnvironment::Scifi},
    {62, "Obi Wan Qui Gon Gin Darth Maul", "ObiWanQuiGonGinnDarthMaul", mapSize::Medium, mapEnvironment::Scifi},
    {63, "Yoda Palpatine", "YodaPalpatine", mapSize::Medium, mapEnvironment::Scifi},
    {64, "Hacienda", "Hacienda", mapSize::Small, mapEnvironment::Rural},
    {65, "Ym Candy Village", "YmCandyVillage", mapSize::Medium, mapEnvironment::Fantasy},
    {66, "Jango Fett Obi Wan Kenobi", "JangoFettObiWanKenobi", mapSize::ExtraLarge, mapEnvironment::Scifi},
    {67, "Desert Jail", "DesertJail", mapSize::ExtraLarge, mapEnvironment::Rural},
    {68, "Jail Yard", "JailYard", mapSize::Medium, mapEnvironment::Urban},
    {69, "Savannah", "Savana", mapSize::Medium, mapEnvironment::Urban},
    {71, "Kelvo Rivers", "TwoRiversKz", mapSize::ExtraLarge, mapEnvironment::Nature},
    {72, "Kelvo Valley", "DinoValleyKz", mapSize::ExtraLarge, mapEnvironment::Nature},
    {73, "Ym Mansion", "YmMansionKz", mapSize::Small, mapEnvironment::Urban},
    {74, "Ym Schoolyard", "YmSchoolyardKz", mapSize::Medium, mapEnvironment::Urban},
    {70, "Forest", "Forest", mapSize::Medium, mapEnvironment::Urban},
    {75, "Paris Catacombes", "PellCatacombs", mapSize::ExtraLarge, mapEnvironment::Nature},
    {76, "Church", "PellCathedral", mapSize::Medium, mapEnvironment::Urban},
    {77, "Free Republic", "PellWaterRepublic", mapSize::Medium, mapEnvironment::Urban},
    {78, "Low Poly Lake", "QuDinoLake", mapSize::ExtraLarge, mapEnvironment::Nature},
    {79, "Savanna", "QuSavanna", mapSize::Medium, mapEnvironment::Urban},
    {80, "Low Poly Frozen Lake", "QuFrozenLake", mapSize::Medium, mapEnvironment::Urban},
    {81, "Valley", "QuDinoValley", mapSize::Medium, mapEnvironment::Urban},
    {82, "Low Poly Mars", "QuMarsFantasy", mapSize::Medium, mapEnvironment::Urban},
    {83, "Low Poly Battle Over Gas", "QuBattleOverGas", mapSize::Medium, mapEnvironment::Urban},
    {84, "Low Poly Two Rivers", "QuTwoRivers", mapSize::Medium, mapEnvironment::Urban},
    {85, "Low Poly Fantasy Valley", "QuFantasyValley", mapSize::Medium, mapEnvironment::Urban},
    {86, "Pirates Castle", "PellPiratesCastle", mapSize::Medium, mapEnvironment::Medieval},
    {87, "Tortuga", "PellTortuga", mapSize::Medium, mapEnvironment::Fantasy},
};

// Every map has the same price, which is why MapRow has no price column. A map with a price of its
// own would need a new column or a lookup by id like MapAudio.
constexpr int kMapPrice = 20;
// Also shared by all maps and handed to each Map by MakeMap.
constexpr int kMapSecretSpots = 2;
// The default ambience, used for each map that MapAudio does not name.
constexpr const char* kMapAudio = "Audio/AudioMaps/Nature/active_Scene";

// Maps 71 to 74 have pictures of their own but share the achievement icons of their first versions.
std::string AchievementKey(const MapRow& row) {
    // Only the icon names are redirected. Map 71 has the key "TwoRiversKz", so its picture is
    // "Table/TwoRiversKz", but its play icon is "Achivements/PlayKelvoRivers". The text is
    // returned as a new string, so the caller does not depend on the row for it.
    switch (row.id) {
        case 71: return "KelvoRivers";
        case 72: return "KelvoValley";
        case 73: return "YmMansion";
        case 74: return "YmSchoolyard";
        default: return row.key;
    }
}

// Map 70 and the maps from 75 on were made without locked icon art: the locked icons are the
// earned ones.
bool HasLockedIconArt(int id) {
    // The upper limit is open: a map added later with an id of 75 or more is treated as having no
    // locked art until this test is changed. Map 74 gives true, while 70 and 75 give false.
    return id != 70 && id < 75;
}

// Picks the ambience by id and not by key, so renaming a map's key leaves its sound alone. Ids
// without a case of their own, including ones added later, fall through to the default at the end.
std::string MapAudio(int id) {
    if (id == 27) return "Audio/AudioMaps/Nature/ambient_main";
    if (id == 76 || id == 79 || id == 81) return "Audio/AudioMaps/Nature/savanaAmbience1";
    return kMapAudio;
}

// Expands one row into the full argument list of a Map. The icons come in pairs, earned then
// locked, for four kinds: play, revealed, secret and win. The general rule is applied first and
// the few maps that break it are corrected afterwards, so an override must stay below the line
// that computes the value it replaces.
Map MakeMap(const MapRow& row) {
    // Used for icons only; the table picture further down takes row.key directly. Swapping the two
    // would point maps 71 to 74 at the wrong names.
    const std::string key = AchievementKey(row);
    // Decided once for the whole map, so the four locked paths follow the same rule. Map 0 gets
    // "Achivements/PlayChinaLocked" beside "Achivements/PlayChina", while map 75 gets
    // "Achivements/PlayPellCatacombs" for both.
    const std::string locked = HasLockedIconArt(row.id) ? "Locked" : "";
    // The kind goes before the key: "Revealed" with the key "Subway" gives
    // "Achivements/RevealedSubway". The first piece is wrapped in std::string because two plain
    // character pointers cannot be joined with +. The lambda refers to the local key, so it must
    // not outlive this call.
    auto icon = [&](const char* kind) { return std::string("Achivements/") + kind + key; };
    std::string win = icon("Win");
    std::string winLocked = icon("Win") + locked;
    // These two maps use the win icon of map 69, whose key is "Savana". The earned and the locked
    // icon are set to the same path, and the other three kinds still follow the maps' own keys.
    if (row.id == 83 || row.id == 85) win = winLocked = "Achivements/WinSavana";
    std::string secretLocked = icon("Secret") + locked;
    // The path for this map differs by one letter from the one the rule gives,
    // "Achivements/SecretBurnedVillageLocked", so it is written out in full. Only the locked
    // secret icon is affected.
    if (row.id == 37) secretLocked = "Achivements/SecretBurnedVillagetLocked";
    // The arguments are matched by position, and ten of them in a row, from the picture to the
    // locked win icon, are strings of the same kind. The compiler would not notice two of them
    // changing places, so keep each earned path directly before its locked partner.
    return Map(row.id, kMapPrice, row.name, std::string("Table/") + row.key, icon("Play"), icon("Play") + locked,
               icon("Revealed"), icon("Revealed") + locked, icon("Secret"), secretLocked, win, winLocked,
               kMapSecretSpots, MapAudio(row.id), row.size, row.environment);
}

// --- guns -------------------------------------------------------------------------------------------

// Level-0 values of a gun; `now` and `spareDefault` are passed to the gun's constructor, which then
// refills the gun from its level-0 row anyway.
struct GunRow {
    // Ids jump from 61 to 82, so a position is not an id: kGuns[62] is gun 82. The hand-tuned
    // upgrades and the icon exceptions are tied to guns through this number.
    int id;
    // Not unique: "Knife" is the name of guns 1 and 107, and "Luger Pistol" of 103 and 108. Use
    // the id to tell guns apart.
    const char* name;
    // One value feeds the "Weapons/", "Guns/" and "Achivements/" paths, so a change here moves all
    // of them together. It is not unique either: guns 36 and 39 both hold "MiniGun".
    const char* nameStatic;  // model, icon and achievement names
    // Besides being passed to the gun, this code selects the damage growth in CurveUpgrades.
    // Changing a gun to or from the sniper type changes all of its computed damage levels.
    int type;                // a GunType code
    bool unlocked;
    // Only the last part of the path; MakeGun puts the folder in front. "Knife", for example,
    // serves most of the blades, axes and sticks.
    const char* soundKey;  // firing sound under "Audio/muzika/", shared by guns that sound alike
    // Also the base of the upgrade prices for guns without a hand-tuned table. Raising a cost from
    // 40 to 50 moves the first upgrade from 20 to 25 and the later ones in proportion.
    int cost;
    float pause;
    // The level-0 magazine size and the base of its growth. A value of 1 has a special meaning in
    // GrownCapacity: it stays 1 at every level, so changing a 1 to a 2 also switches growth on.
    int clip;
    // Grows separately from the clip, by the same rule. The AWP row shows the two apart: its clip
    // stays at 1 while its spare rises from 10 to 16.
    int spare;
    int now;
    int spareDefault;
    // The level-0 damage. The curve works from this value for each level, so a change here shifts
    // all ten computed levels, but it leaves the levels of a hand-tuned gun as they are.
    int damage;
    const char* description;
};

// In id order. Guns 39, 40 and 41 reuse the models (and so every path) of 36, 14 and 13.
// Gun 100 shoots like the other shotguns: 0.7 s between shots, damage 7, no starting experience.
constexpr GunRow kGuns[] = {
    {0, "Fist", "Fist", 10, true, "Fist", 10, 0.3f, 1, 1, 1, 1, 10,
     "The most common weapon used in a fight. Made by mother nature, fist is not as effective as other weapons, but it "
     "is quite handy."},
    {1, "Knife", "Knife", 10, true, "Knife", 12, 0.3f, 1, 1, 1, 1, 15,
     "A short blade for close combat. Quick, quiet and always at hand."},
    {2, "Glock", "Glock", 1, false, "Glock", 12, 0.3f, 12, 12, 12, 12, 10,
     "A light semi-automatic pistol that never jams. A good friend for the first steps of every hunter."},
    {3, "Varnelalibur", "Varnelalibur", 10, false, "Knife", 55, 0.5f, 1, 1, 1, 1, 45,
     "A legendary blade forged for champions. Its edge cuts through armour as if it were paper."},
    {4, "Katana Genji", "KatanaGenji", 10, true, "Knife", 40, 0.3f, 1, 1, 1, 1, 30,
     "A finely balanced katana made for swift strikes. Light in the hand and deadly in skilled hands."},
    {5, "Katana", "Katana", 10, true, "Knife", 30, 0.3f, 1, 1, 1, 1, 25,
     "The classic sword of the samurai. A long, sharp blade that rewards speed and precision."},
    {6, "Katana Bended", "KatanaBended", 10, true, "Knife", 35, 0.3f, 1, 1, 1, 1, 27,
     "A katana with a deeper curve for sweeping cuts. Every swing covers a wider arc."},
    {7, "Shuriken", "Shuriken", 6, true, "Knife", 20, 0.3f, 10, 20, 10, 20, 12,
     "Sharp throwing stars that fly without a sound. Hit the enemy from a distance before it gets close."},
    {8, "AK47", "AK47", 3, false, "AK47", 39, 0.1f, 20, 30, 30, 30, 17,
     "The best known assault rifle in the world. Cheap, tough and deadly at any range."},
    {9, "M5", "M5", 3, false, "M5", 42, 0.1f, 30, 60, 30, 60, 15,
     "A compact submachine gun with a high rate of fire. Great for clearing rooms at short range."},
    {10, "Desert Eagle", "DesertEagle", 1, false, "DesertEagle", 30, 0.5f, 7, 21, 7, 21, 30,
     "A heavy pistol with a powerful round. Few shots, but each one hits hard."},
    {11, "Machine Gun", "MachineGun", 7, false, "MachineGun", 50, 0.1f, 60, 120, 60, 120, 12,
     "A belt-fed machine gun that keeps firing while others reload. Heavy, loud and hard to stop."},
    {12, "M4", "M4", 3, false, "M4", 45, 0.1f, 30, 60, 30, 60, 18,
     "A reliable assault rifle with good accuracy. A fine choice at any range."},
    {13, "Shotgun", "Shotgun", 2, false, "Shotgun", 35, 0.7f, 6, 6, 6, 6, 7,
     "A pump-action shotgun that spreads its pellets wide. Nothing beats it at close range."},
    {14, "AWP", "AWP", 4, false, "AWP", 40, 0.9f, 1, 10, 1, 10, 75,
     "A sniper rifle with a powerful scope. One well-placed shot is all it takes."},
    {15, "Force Lightning", "ForceLightning", 16, true, "Tesla", 58, 0.2f, 50, 100, 50, 100, 8,
     "Lightning bursts from the fingertips and strikes the target. Its power never runs out."},
    {16, "Anakin's lightsword", "BlueLightsaber", 10, true, "Lightsaber", 50, 0.3f, 1, 1, 1, 1, 35,
     "A blue energy blade that hums with power. It cuts through almost anything."},
    {17, "Luke Skywalker's green lightsword", "GreenLightsaber", 10, true, "Lightsaber", 50, 0.3f, 1, 1, 1, 1, 35,
     "A green energy blade built by a young hero. Fast and well balanced."},
    {18, "Sith lightsword", "RedLightsaber", 10, true, "Lightsaber", 52, 0.3f, 1, 1, 1, 1, 37,
     "A red energy blade favoured by villains. Fierce and merciless in a duel."},
    {19, "Blue double-bladed lightsword", "BlueDoubleBladedLightsaber", 10, true, "Lightsaber", 55, 0.5f, 1, 1, 1, 1,
     40, "Two blue energy blades on a single hilt. It strikes on both sides at once."},
    {20, "Green double-bladed lightsword", "GreenDoubleBladedLightsaber", 10, true, "Lightsaber", 55, 0.5f, 1, 1, 1, 1,
     40, "Two green energy blades on a single hilt. A spinning wall of light."},
    {21, "Red double-bladed lightsword", "RedDoubleBladedLightsaber", 10, true, "Lightsaber", 57, 0.5f, 1, 1, 1, 1, 42,
     "Two red energy blades on a single hilt. Feared in every duel."},
    {22, "Blue curved-hilted lightsword", "BlueCurvedHiltLightsaber", 10, true, "Lightsaber", 48, 0.3f, 1, 1, 1, 1, 34,
     "A blue energy blade on a curved hilt, made for elegant fencing."},
    {23, "Green curved-hilted lightsword", "GreenCurvedHiltLightsaber", 10, true, "Lightsaber", 48, 0.3f, 1, 1, 1, 1,
     34, "A green energy blade on a curved hilt. Precise and graceful."},
    {24, "Red curved-hilted lightsword", "RedCurvedHiltLightsaber", 10, true, "Lightsaber", 50, 0.3f, 1, 1, 1, 1, 36,
     "A red energy blade on a curved hilt. The choice of a cunning duelist."},
    {25, "Rey's blue crossguard lightsword", "BlueCrossguardLightsaber", 10, true, "Lightsaber", 52, 0.3f, 1, 1, 1, 1,
     38, "A blue energy blade with two short side blades that guard the hand."},
    {26, "Ezra's green crossguard lightsword", "GreenCrossguardLightsaber", 10, true, "Lightsaber", 52, 0.3f, 1, 1, 1,
     1, 38, "A green energy blade with a crossguard. Bold and unpredictable."},
    {27, "Kylo Ren's lightsword", "RedCrossguardLightsaber", 10, true, "Lightsaber", 56, 0.3f, 1, 1, 1, 1, 40,
     "An unstable red blade with a crackling crossguard. Raw and dangerous."},
    {28, "Blaster", "Blaster", 1, true, "Blaster", 25, 0.3f, 15, 30, 15, 30, 14,
     "A laser pistol that fires bright energy bolts. Light and easy to aim."},
    {29, "PistolX1000", "PistolX1000", 1, false, "PistolX1000", 32, 0.3f, 15, 30, 15, 30, 18,
     "A pistol from the future with a fast charging cell. Its bolts hit harder than any ordinary handgun."},
    {30, "Semi Blaster", "SemiBlaster", 3, true, "SemiBlaster", 40, 0.2f, 25, 50, 25, 50, 15,
     "A rapid-fire laser rifle. It sprays energy bolts at a steady rate."},
    {31, "Extreme", "Extreme", 3, false, "Extreme", 50, 0.1f, 35, 70, 35, 70, 18,
     "An experimental energy rifle with a big power cell. More shots and more damage."},
    {32, "SniperX", "SniperX", 4, true, "SniperX", 55, 0.9f, 5, 15, 5, 15, 80,
     "A long-range energy rifle with a precise scope. It hits hard from the other side of the map."},
    {33, "Tesla", "Tesla", 15, true, "Tesla", 40, 0.1f, 20, 50, 20, 50, 15,
     "A gun that throws electric arcs at everything near. Enemies close to each other get shocked together."},
    {34, "RBPump", "RBPump", 2, false, "RBPump", 40, 0.7f, 8, 16, 8, 16, 9,
     "A pump-action shotgun with a longer tube. Devastating at close range."},
    {35, "Colt 45", "Colt45", 1, true, "Colt45", 20, 0.3f, 7, 21, 7, 21, 16,
     "A classic single-action revolver. Simple, sturdy and dependable."},
    {36, "MiniGun", "MiniGun", 7, true, "MiniGun", 56, 0.1f, 50, 150, 50, 150, 10,
     "A rotating-barrel machine gun with an enormous rate of fire. Nothing stands in front of it for long."},
    {37, "Thompson", "Thompson", 3, true, "Thompson", 38, 0.1f, 30, 60, 30, 60, 14,
     "A drum-fed submachine gun from the old days. Its rattle is hard to forget."},
    {38, "Uzi", "Uzi", 3, true, "Uzi", 30, 0.05f, 25, 50, 25, 50, 10,
     "A tiny submachine gun with a very high rate of fire. Hold the trigger and watch it empty."},
    {39, "M1917 Browning", "MiniGun", 7, true, "MiniGun", 52, 0.1f, 50, 100, 50, 100, 13,
     "A water-cooled machine gun of the old wars. Built to fire for hours."},
    {40, "Walther Gewehr 43", "AWP", 4, false, "AWP", 45, 0.9f, 10, 20, 10, 20, 50,
     "A semi-automatic rifle with a scope. Quick follow-up shots at long range."},
    {41, "Remington Model 31", "Shotgun", 2, false, "Shotgun", 38, 0.7f, 6, 12, 6, 12, 9,
     "A smooth pump-action shotgun of the old days. Reliable in close quarters."},
    {42, "MP40", "MP40", 3, true, "Uzi", 36, 0.1f, 32, 64, 32, 64, 13,
     "A wartime submachine gun with a folding stock. Light and easy to handle."},
    {43, "Barbarian Axe", "BarbarianAxe", 10, true, "Knife", 40, 0.7f, 1, 1, 1, 1, 35,
     "A huge axe fit for a barbarian chieftain. Slow to swing, brutal when it lands."},
    {44, "One Hand Axe", "OneHandAxe", 10, true, "Knife", 22, 0.5f, 1, 1, 1, 1, 20,
     "A light axe that fits in one hand. Quick chops at close range."},
    {45, "Axe", "Axe", 10, true, "Knife", 25, 0.5f, 1, 1, 1, 1, 24,
     "A plain woodcutter's axe. It splits logs and enemies alike."},
    {46, "Cavalry Sword", "CavalrySword", 10, true, "Knife", 32, 0.5f, 1, 1, 1, 1, 26,
     "The curved sword of a mounted soldier. Made for slashing cuts."},
    {47, "Crowbar", "Crowbar", 10, true, "Knife", 15, 0.5f, 1, 1, 1, 1, 18,
     "A steel crowbar. It opens doors and settles arguments."},
    {48, "Baseball Bat", "HooliganStick", 10, true, "Knife", 14, 0.5f, 1, 1, 1, 1, 17,
     "A solid wooden bat. A home run every time it connects."},
    {49, "Musket", "Musket", 1, true, "DesertEagle", 25, 0.9f, 1, 20, 1, 20, 40,
     "An old muzzle-loading musket. Slow to reload, but it hits hard."},
    {50, "Nightstick", "Nightstick", 10, true, "Knife", 12, 0.3f, 1, 1, 1, 1, 14,
     "A police baton for keeping order. Short, hard and quick."},
    {51, "Officer Sword", "OfficerSword", 10, true, "Knife", 30, 0.5f, 1, 1, 1, 1, 24,
     "An elegant sword that goes with an officer's uniform. Sharper than it looks."},
    {52, "Pirate Sword", "PirateSword", 10, true, "Knife", 28, 0.5f, 1, 1, 1, 1, 23,
     "A cutlass from the high seas. Every pirate's best friend."},
    {53, "PPSh 41", "PPSH41", 7, false, "Thompson", 45, 0.1f, 71, 142, 71, 142, 11,
     "A wartime submachine gun with a large drum magazine. It sprays bullets like rain."},
    {54, "Scimitar", "Scimitar", 10, true, "Knife", 30, 0.5f, 1, 1, 1, 1, 25,
     "A curved desert blade. Swift and graceful in a fight."},
    {55, "Sten", "Sten", 3, false, "Uzi", 32, 0.1f, 32, 64, 32, 64, 12,
     "A simple and cheap submachine gun. Not pretty, but it works."},
    {56, "Tennis Racket", "TenisRecket", 10, true, "Knife", 8, 0.3f, 1, 1, 1, 1, 8,
     "A tennis racket. Not made for fighting, but a good serve still hurts."},
    {57, "Twohanded Axe", "TwohandedAxe", 10, true, "Knife", 42, 0.7f, 1, 1, 1, 1, 38,
     "A massive axe that needs both hands. Few things survive its blow."},
    {58, "Wooden Stick", "WoodenStick", 10, true, "Knife", 9, 0.3f, 1, 1, 1, 1, 9,
     "A plain wooden stick found in the forest. Better than nothing."},
    {59, "Wooden Stick With Nails", "WoodenStickNails", 10, true, "Knife", 13, 0.3f, 1, 1, 1, 1, 13,
     "A wooden stick with nails driven through it. Crude and nasty."},
    {60, "SonicScrewdriver", "SonicScrewdriver", 10, true, "Knife", 35, 0.3f, 1, 1, 1, 1, 22,
     "A strange gadget that buzzes and glows. Nobody knows how it works, but it does."},
    {61, "M24", "M24", 20, true, "Throw", 14, 0.9f, 10, 10, 10, 10, 16,
     "A hand grenade with a long wooden handle. Pull, throw and take cover."},
    {82, "Fire Sword", "El_Fire", 17, true, "Fire", 50, 0.5f, 10, 30, 10, 30, 30,
     "A sword that burns with living flame. Every swing sends fire at the enemy."},
    {83, "Magic Sword", "El_Magic", 17, true, "Magic", 50, 0.5f, 10, 30, 10, 30, 28,
     "A sword charged with arcane power. Its blasts glow with a violet light."},
    {84, "Toxic Sword", "El_Toxic", 17, true, "Toxic", 48, 0.5f, 10, 30, 10, 30, 27,
     "A sword dripping with poison. Its shots leave the enemy sick and weak."},
    {85, "Air Sword", "El_Air", 17, true, "Air", 48, 0.5f, 10, 30, 10, 30, 26,
     "A sword as light as the wind. It sends sharp gusts that knock enemies down."},
    {86, "Ice Sword", "El_Ice", 18, true, "Ice", 52, 0.5f, 10, 30, 10, 30, 30,
     "A sword of frozen steel. Its cold breath slows everything it touches."},
    {87, "Thunder Sword", "El_Thunder", 18, true, "Tesla", 55, 0.5f, 10, 30, 10, 30, 32,
     "A sword that calls the storm. Lightning strikes wherever it points."},
    {88, "Water Sword", "El_Water", 17, true, "Water", 48, 0.5f, 10, 30, 10, 30, 27,
     "A sword that commands the tides. It hits with the force of a wave."},
    {89, "Earth Sword", "El_Earth", 17, true, "Earth", 50, 0.5f, 10, 30, 10, 30, 29,
     "A sword as heavy as a mountain. It shakes the ground beneath the enemy."},
    {90, "Snowball", "Snowball", 6, true, "Throw", 8, 0.3f, 10, 20, 10, 20, 5,
     "A hard-packed snowball. Harmless fun, mostly."},
    {91, "TNT", "RedDynamite", 20, true, "Throw", 9, 0.9f, 25, 25, 25, 25, 10,
     "A bundle of red dynamite sticks. Light the fuse and throw it far."},
    {92, "Dynamite", "PurpleDynamite", 20, true, "Throw", 12, 0.9f, 20, 20, 20, 20, 14,
     "A stick of purple dynamite with a short fuse. Do not hold it too long."},
    {93, "Plastic Explosive", "BlueDynamite", 20, false, "Throw", 15, 0.9f, 15, 15, 15, 15, 18,
     "A block of plastic explosive. Small, but it packs a big blast."},
    {94, "Three Blue Dynamites", "ThreeBlueDynamite", 20, false, "Throw", 18, 0.9f, 12, 12, 12, 12, 22,
     "Three blue dynamite sticks tied together. Three times the bang."},
    {95, "Green Dynamite", "GreenDynamite", 20, false, "Throw", 10, 0.9f, 25, 25, 25, 25, 11,
     "A stick of green dynamite. Cheap and cheerful explosions."},
    {96, "Yellow Dynamite", "YellowDynamite", 20, true, "Throw", 10, 0.9f, 25, 25, 25, 25, 12,
     "A stick of yellow dynamite. Bright colour, loud blast."},
    {97, "Egg", "Egg", 21, true, "Throw", 14, 0.05f, 1, 1, 1, 1, 15,
     "An egg that bursts where it lands. Not for breakfast."},
    {98, "Flintlock Pistol", "Kubura", 1, true, "DesertEagle", 15, 0.9f, 1, 15, 1, 15, 30,
     "An old flintlock pistol. One shot, then a slow reload."},
    {99, "Middle Flintlock pistol", "KuburaSrednja", 1, true, "DesertEagle", 20, 0.9f, 1, 18, 1, 18, 36,
     "A longer flintlock pistol with better aim. Still one shot at a time."},
    {100, "Short-barreled Shotgun", "DvocevkaSkracena", 2, false, "Shotgun", 30, 0.7f, 2, 10, 2, 10, 7,
     "A double-barreled shotgun with its barrels sawn short. Two shots that clear a room."},
    {101, "Winchester Rifle", "Winchester", 1, true, "AWP", 30, 0.5f, 8, 24, 8, 24, 28,
     "A lever-action rifle of the Wild West. Fast to cycle and hard-hitting."},
    {102, "Karabiner98k", "Karabiner98k", 1, true, "AWP", 40, 0.9f, 5, 20, 5, 20, 45,
     "A bolt-action rifle with a five-round clip. Accurate and powerful."},
    {103, "Luger Pistol", "Luger", 1, false, "Glock", 22, 0.3f, 8, 24, 8, 24, 15,
     "A pistol with a distinctive toggle action. Precise and well made."},
    {104, "M1 Garand", "M1Garand", 1, true, "AWP", 42, 0.5f, 8, 24, 8, 24, 35,
     "A semi-automatic rifle with an eight-round clip. It rings when the clip flies out."},
    {105, "Colt 1911", "Pell_ColtM1911", 1, true, "Colt45", 20, 0.3f, 7, 21, 7, 21, 17,
     "A sturdy semi-automatic pistol with a heavy round. A soldier's sidearm for decades."},
    {106, "Karabiner98k", "Pell_Karabiner98k", 1, true, "AWP", 40, 0.9f, 5, 20, 5, 20, 45,
     "A bolt-action rifle made for long days at the front. Accurate and powerful."},
    {107, "Knife", "Pell_Knife", 10, true, "Knife", 12, 0.3f, 1, 1, 1, 1, 15,
     "A soldier's combat knife. Quick and silent."},
    {108, "Luger Pistol", "Pell_Luger", 1, false, "Glock", 22, 0.3f, 8, 24, 8, 24, 15,
     "An officer's toggle-action pistol. Precise and well made."},
    {109, "M1 Garand", "Pell_M1Garand", 1, true, "AWP", 42, 0.5f, 8, 24, 8, 24, 35,
     "A battle rifle that fires as fast as you pull the trigger. Eight rounds to a clip."},
    {110, "MP40", "Pell_MP40", 3, true, "Uzi", 36, 0.1f, 32, 64, 32, 64, 13,
     "A wartime submachine gun carried by paratroopers. Light and easy to handle."},
    {111, "PPSh 41", "Pell_PPSH41", 7, false, "Thompson", 45, 0.1f, 71, 142, 71, 142, 11,
     "A drum-fed submachine gun of the eastern front. It sprays bullets like rain."},
    {112, "Sten", "Pell_Sten", 3, false, "Uzi", 32, 0.1f, 32, 64, 32, 64, 12,
     "A wartime submachine gun made from a handful of parts. Simple and dependable."},
    {113, "Thompson", "Pell_Thompson", 3, true, "Thompson", 38, 0.1f, 30, 60, 30, 60, 14,
     "A drum-fed submachine gun of the old days. Loud, heavy and effective."},
};

// The state of a gun at one level, in full values and not as additions to the level before. The
// first AK47 row, {20, 19, 21, 32}, means that for 20 the damage becomes 19 (from 17), the clip 21
// (from 20) and the spare 32 (from 30).
struct UpgradeRow {
    int cost;  // price of the upgrade to this level
    int damage;
    int clip;
    int spare;
};
using UpgradeTable = std::array<UpgradeRow, 10>;  // levels 1 to 10

// Guns whose upgrade tables were tuned by hand.
struct HandTunedUpgrades {
    // Matched against GunRow::id. Guns that share a model do not share a table: 39 uses the names
    // of 36 but gets computed upgrades, because only 36 is listed.
    int id;
    // Index 0 holds level 1, since level 0 is the gun's own row. All ten rows must be written out:
    // std::array fills missing ones with zeros without an error, which would give a free upgrade
    // with no damage and no ammunition.
    UpgradeTable levels;
};
// clang-format off
constexpr HandTunedUpgrades kHandTuned[] = {
    {0, {{{5, 11, 1, 1}, {6, 12, 1, 1}, {7, 13, 1, 1}, {7, 15, 1, 1}, {8, 16, 1, 1},
          {9, 18, 1, 1}, {10, 19, 1, 1}, {11, 21, 1, 1}, {12, 24, 1, 1}, {13, 26, 1, 1}}}},
    {2, {{{6, 11, 13, 13}, {7, 12, 13, 13}, {7, 13, 14, 14}, {8, 15, 15, 15}, {9, 16, 15, 15},
          {10, 18, 16, 16}, {11, 19, 17, 17}, {12, 21, 18, 18}, {13, 24, 19, 19}, {14, 26, 20, 20}}}},
    {8, {{{20, 19, 21, 32}, {21, 21, 22, 33}, {24, 23, 23, 35}, {26, 25, 24, 36}, {29, 27, 26, 38},
          {31, 30, 27, 40}, {35, 33, 28, 42}, {38, 36, 30, 44}, {42, 40, 31, 47}, {46, 44, 33, 49}}}},
    {13, {{{18, 8, 6, 6}, {19, 8, 7, 7}, {21, 9, 7, 7}, {23, 10, 7, 7}, {26, 11, 8, 8},
          {28, 12, 8, 8}, {31, 14, 8, 8}, {34, 15, 9, 9}, {38, 17, 9, 9}, {41, 18, 10, 10}}}},
    {14, {{{20, 80, 1, 10}, {22, 86, 1, 11}, {24, 92, 1, 12}, {27, 98, 1, 12}, {29, 105, 1, 13},
          {32, 113, 1, 13}, {35, 120, 1, 14}, {39, 129, 1, 15}, {43, 138, 1, 16}, {47, 148, 1, 16}}}},
    {33, {{{20, 16, 21, 52}, {22, 18, 22, 55}, {24, 20, 23, 58}, {27, 22, 24, 61}, {29, 24, 26, 64},
          {32, 27, 27, 67}, {35, 29, 28, 70}, {39, 32, 30, 74}, {43, 35, 31, 78}, {47, 39, 33, 81}}}},
    {36, {{{28, 11, 52, 158}, {31, 12, 55, 165}, {34, 13, 58, 174}, {37, 15, 61, 182}, {41, 16, 64, 191},
          {45, 18, 67, 201}, {50, 19, 70, 211}, {55, 21, 74, 222}, {60, 24, 78, 233}, {66, 26, 81, 244}}}},
    {91, {{{5, 11, 27, 27}, {6, 12, 29, 29}, {7, 13, 31, 31}, {8, 14, 33, 33}, {9, 15, 36, 36},
          {10, 17, 39, 39}, {11, 19, 42, 42}, {12, 21, 45, 45}, {13, 23, 49, 49}, {14, 25, 53, 53}}}},
    {97, {{{7, 17, 1, 1}, {8, 19, 1, 1}, {9, 21, 1, 1}, {10, 23, 1, 1}, {11, 25, 1, 1},
          {12, 28, 1, 1}, {13, 31, 1, 1}, {14, 34, 1, 1}, {15, 37, 1, 1}, {17, 41, 1, 1}}}},
};
// clang-format on

// Every other gun's upgrades follow the curve of the hand-tuned rifles (AK47, Glock and Shotgun come
// out exactly): the first upgrade costs half the purchase price and each later one 10% more; damage
// grows 10% a level (7% for sniper rifles, as the AWP does); clip and spare capacity grow 5% a level,
// except a clip or spare of 1 (melee weapons, single-round guns), which stays 1. Each value is rounded
// to the nearest whole number, halves up. The level-0 values above are chosen so that every row stays
// within the catalogue's ranges: cost 4 to 70, damage 4 to 207, clip 1 to 134, spare 1 to 244.
int Rounded(double value) {
    // Adding a half and rounding down turns 19.5 into 20 and 21.45 into 21. Casting alone would
    // cut off the fraction and make 19.5 into 19, one less than the AK47's first upgrade price.
    return static_cast<int>(std::floor(value + 0.5));
}

// Compound growth by repeated multiplication; with zero levels the base comes back unchanged,
// which the first upgrade price relies on. The result is left unrounded so that errors do not pile
// up. A damage of 10 growing by 1.1 is 14.641 at level 4 and rounds to 15, whereas rounding after
// each step would give 11, 12, 13, 14.
double Grown(double base, double rate, int levels) {
    for (int n = 0; n < levels; ++n) base *= rate;
    return base;
}

// Works from the level-0 capacity each time and never from the rounded value of the level before.
// That matters for small clips: gun 100 starts with 2, which gives 2.1 at level 1 and still rounds
// to 2, but reaches 2.55 at level 5 and becomes 3. Growing the rounded value would leave it at 2
// for good.
int GrownCapacity(int base, int level) {
    // Without the test for 1, a melee weapon would gain a second round at level 9, where 1.05 to
    // the ninth power is about 1.55 and rounds to 2.
    return base <= 1 ? base : Rounded(Grown(base, 1.05, level));
}

// Computes all ten levels from the level-0 row alone, so each level is independent of the others
// and the loop order does not affect the result. The clip, spare and damage are raised by the
// level number, but the price by one step less.
UpgradeTable CurveUpgrades(const GunRow& row) {
    // The choice goes by the type code and not by the name or the sound, so a rifle filed under
    // another type grows at the ordinary rate. At level 10 the difference is large: about 1.97
    // times the base damage against about 2.59 times.
    const double damageRate = row.type == GunType::kSniper ? 1.07 : 1.1;
    UpgradeTable levels{};
    for (int level = 1; level <= 10; ++level) {
        // The M4 (cost 45, damage 18, clip 30, spare 60) shows the steps. Level 1 gives 22.5,
        // 19.8, 31.5 and 63, stored as {23, 20, 32, 63}; level 2 gives 24.75, 21.78, 33.075 and
        // 66.15, stored as {25, 22, 33, 66}. The price uses level - 1 because the first upgrade
        // costs exactly half the purchase price, before any increase. Multiplying by 0.5 keeps the
        // half that an integer division by 2 would drop.
        levels[level - 1] = {Rounded(Grown(row.cost * 0.5, 1.1, level - 1)),
                             Rounded(Grown(row.damage, damageRate, level)), GrownCapacity(row.clip, level),
                             GrownCapacity(row.spare, level)};
    }
    return levels;
}

// A hand-tuned table replaces the curve completely; the two are never mixed within one gun. The
// tables cannot simply be dropped in favour of the curve, because some values differ: the Tesla
// has damage 16 at level 1, where the curve would give 15 * 1.1 = 16.5, rounded to 17.
UpgradeTable UpgradesOf(const GunRow& row) {
    for (const HandTunedUpgrades& tuned : kHandTuned) {
        // The first match wins, so a second table for the same id would have no effect. The table
        // is copied out, and the caller may keep it.
        if (tuned.id == row.id) return tuned.levels;
    }
    return CurveUpgrades(row);
}

// Guns 105 to 113 were made without locked achievement art; the egg shares the snowball's icon.
std::string AchievementIcon(const GunRow& row) {
    // This test must come before the general rule, which would give "Achivements/Egg". The path is
    // the same one that gun 90 gets from its own name.
    if (row.id == 97) return "Achivements/Snowball";
    return std::string("Achivements/") + row.nameStatic;
}
// Starts from the gun's own model name and not from the result of AchievementIcon, so the
// exception for gun 97 applies to the earned icon only. Gun 8 gets "Achivements/AK47Locked", while
// gun 105 gets "Achivements/Pell_ColtM1911" for both icons.
std::string AchievementIconLocked(const GunRow& row) {
    std::string icon = std::string("Achivements/") + row.nameStatic;
    // There is no upper limit, so a gun added after 113 also gets its earned icon as the locked
    // one. If it has locked art, this condition has to change.
    return row.id >= 105 ? icon : icon + "Locked";
}

// The same for all guns; it is passed next to the boost flag, which starts as false.
constexpr int kBoostCost = 20;

// Makes a complete gun in three steps: the constructor sets the level-0 values and the paths, the
// loop adds levels 1 to 10, and the description is filled in last. The gun is returned by value
// and owes nothing to local variables here.
GunClass MakeGun(const GunRow& row) {
    const std::string nameStatic = row.nameStatic;
    // The arguments are matched by position, with several whole numbers side by side: clip, spare,
    // now and spareDefault. A swapped pair would still compile, so check the order against the
    // constructor when changing this call. The level and the experience start at 0 for each gun.
    GunClass gun(row.id, row.name, nameStatic, row.cost, row.unlocked, /*tGunLevel=*/0, row.type, row.clip, row.spare,
                 row.now, row.spareDefault, row.pause, row.damage, /*tExperience=*/0, "", "Weapons/" + nameStatic,
                 "Guns/" + nameStatic, AchievementIcon(row), AchievementIconLocked(row),
                 std::string("Audio/muzika/") + row.soundKey, /*tBoost=*/false, kBoostCost);
    // Chosen once before the loop, so all ten levels come from the same source, either the
    // hand-tuned table or the curve.
    const UpgradeTable upgrades = UpgradesOf(row);
    // Starts at 1 because level 0 is already covered by the constructor call. The levels are
    // handed over in rising order, and the upper limit must match the ten rows of UpgradeTable, or
    // the index below would run past its end.
    for (int level = 1; level <= 10; ++level) {
        // The table counts from 0 and the levels from 1, so level 1 is at index 0 and level 10 at
        // index 9.
        const UpgradeRow& up = upgrades[level - 1];
        gun.AddGunLevel(level, up.cost, up.damage, up.clip, up.spare);
    }
    // Set through the member after construction, since the row's description is not among the
    // constructor arguments above.
    gun.Description = row.description;
    return gun;
}

// --- supplements and panel effects --------------------------------------------------------------------

std::vector<CollectableSuplements> MakeSupplements() {
    // Every kind starts switched off; the content of this game switches on the ones it uses.
    return {
        {0, "Bullets", 0.5f, "prefabs/bulletSupplement 1", false, "Achivements/Bullets", "Achivements/BulletsLocked"},
        {1, "Coin", 0.7f, "prefabs/CoinSupplement", false, "Achivements/Coins", "Achivements/CoinsLocked"},
        {2, "Medkit", 0.3f, "prefabs/Medikit_01", false, "Achivements/Medkit", "Achivements/MedkitLocked"},
    };
}

// Panel effects of the "texture" kind, with ids 0 to 2. The ids go on in MakeGuiParticles, so a
// new entry here must not take 3, which already belongs to a particle effect.
std::vector<GUIAnimationHelper> MakeGuiAnimations() {
    return {
        {0, "HorizontalAnimationTexture", "texture"},
        {1, "VerticalAnimationTexture", "texture"},
        {2, "HorizontalGlowTexture", "texture"},
    };
}

// Effects of the "particle" kind. Their ids carry on from the texture effects and run from 3 to 9,
// so no id occurs in both lists; the next free one is 10.
std::vector<GUIAnimationHelper> MakeGuiParticles() {
    return {
        {3, "ChestFireNew", "particle"},   {4, "ChestGoldNew", "particle"},  {5, "ChestIceNew", "particle"},
        {6, "ChestLinijeNew", "particle"}, {7, "ChestMagicNew", "particle"}, {8, "ChestPurpleStarsNew", "particle"},
        {9, "TackiceNew", "particle"},
    };
}

}  // namespace

// The parts do not depend on each other, so the order of the steps below has no effect on the
// result. The caller receives the catalogue by value and can change its copy, for example by
// switching on supplements, without altering what a later call returns.
BuiltInCatalogue MakeBuiltInCatalogue() {
    BuiltInCatalogue catalogue;
    catalogue.gameType = MakeGameType();
    // Appending in table order is what keeps map 70 after 74 in the finished list. Code that walks
    // allMapsEver meets the maps in that order, not by rising id.
    for (const MapRow& row : kMaps) catalogue.allMapsEver.push_back(MakeMap(row));
    // Each row is expanded with its ten upgrade levels here, so the list holds finished guns. The
    // gap in the ids carries over: the entry at index 62 is gun 82.
    for (const GunRow& row : kGuns) catalogue.allGuns.push_back(MakeGun(row));
    catalogue.collectableSuplemetsList = MakeSupplements();
    catalogue.guiAnimations = MakeGuiAnimations();
    catalogue.guiParticles = MakeGuiParticles();
    return catalogue;
}

}  // namespace grell
