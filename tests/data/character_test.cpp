/*
 * Checks the arithmetic of a single character record first, then the collection that holds
 * characters and monsters in two separate sets. Point totals, attack and armor are derived from
 * stats, so the tests write a stat or take a step and then read the derived field. The collection
 * keeps full lists plus available lists that point at the same shared records, and look-ups work
 * on the available ones. Those lists are snapshots: they have to be rebuilt after records are
 * added or their flags change, which the fixture, the built-in data and the JSON reader each do in
 * their own way.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/character.h"
#include "platform/base/log.h"

namespace grell {
namespace {

// Builds a record with just the fields the look-ups depend on and leaves the stats at their
// defaults. The result is a shared pointer because the tests compare pointers to prove that two
// lists hold the same object and not equal copies.
CharacterPtr Record(int id, std::string name, bool available = true, bool isCharacter = true) {
    auto record = std::make_shared<CharacterData>();
    record->id = id;
    record->characterName = std::move(name);
    record->available = available;
    record->isCharacter = isCharacter;
    return record;
}

// Sets nearly every source field to something other than its default, so that a copied field and a
// field left at its default can be told apart in the result. A new field on the record belongs in
// one of the two groups of expectations below.
TEST(CharacterDataTest, CopyFromTakesTheBotSetAndRecomputesDerivedValues) {
    CharacterData source;
    source.vitality = 25;
    source.astral = 20;
    source.baseAttack = 4;
    source.strength = 30;
    source.dexterity = 15;
    source.id = 3;
    source.unlocked = false;
    source.available = false;
    source.isAnimator = true;
    source.isGuard = true;
    source.isCharacter = false;
    source.characterName = "Policeman";
    source.characterDescription = "On patrol";
    source.prefabPath = "PolicemanPrefab";
    source.iconStateFind = "find";
    source.iconStateCatched = "catched";
    source.iconStateDetails = "details";
    source.audioClipsPath = "Police";
    source.hasTrophyOffsets = true;
    source.cameraSize = 6.5f;
    source.offsetPosition = "1;2;3";
    source.myBehaviour = MyAiBehaviour::MecanimController;
    source.mySurvivalBehaviour = MyAiBehaviour::SurvivalPlayer;
    source.vitalityPoints = 7;  // stale stored value
    source.SetGP(3);
    source.weapons.push_back(std::make_shared<GunClass>());
    source.AddToRighthand(GunClass());

    const CharacterData copy = CharacterData::CopyFrom(source);

    EXPECT_EQ(copy.vitality, 25);
    EXPECT_EQ(copy.astral, 20);
    EXPECT_EQ(copy.baseAttack, 4);
    EXPECT_EQ(copy.strength, 30);
    EXPECT_EQ(copy.id, 3);
    EXPECT_FALSE(copy.unlocked);
    EXPECT_FALSE(copy.available);
    EXPECT_TRUE(copy.isAnimator);
    EXPECT_EQ(copy.characterName, "Policeman");
    EXPECT_EQ(copy.characterDescription, "On patrol");
    EXPECT_EQ(copy.prefabPath, "PolicemanPrefab");
    EXPECT_EQ(copy.iconStateFind, "find");
    EXPECT_EQ(copy.iconStateCatched, "catched");
    EXPECT_EQ(copy.iconStateDetails, "details");
    EXPECT_EQ(copy.myBehaviour, MyAiBehaviour::MecanimController);
    EXPECT_EQ(copy.mySurvivalBehaviour, MyAiBehaviour::SurvivalPlayer);

    // Derived values come from the copied stats and not from the source's stored ones. Vitality 25
    // gives 40 + 25 * 8 = 240, which replaces the stale 7, and astral 20 gives 40 + 20 * 8 = 200.
    // Armor is the base 2 plus strength 30, and attack is base attack 4 plus strength 30.
    EXPECT_EQ(copy.vitalityPoints, 240);
    EXPECT_EQ(copy.astralPoints, 200);
    EXPECT_EQ(copy.baseArmorRating, 2);
    EXPECT_EQ(copy.armorRating, 32);
    EXPECT_EQ(copy.attack, 34);

    // These fields are not carried over and keep the defaults of a new record. isCharacter
    // therefore turns back to true although the source says false, and the spendable points, the
    // weapons and the right hand start empty.
    EXPECT_EQ(copy.dexterity, 0);
    EXPECT_FALSE(copy.isGuard);
    EXPECT_TRUE(copy.isCharacter);
    EXPECT_EQ(copy.audioClipsPath, "");
    EXPECT_FALSE(copy.hasTrophyOffsets);
    EXPECT_EQ(copy.cameraSize, 0.0f);
    EXPECT_EQ(copy.offsetPosition, "");
    EXPECT_EQ(copy.CheckGP(), 0);
    EXPECT_TRUE(copy.weapons.empty());
    EXPECT_FALSE(copy.WeaponInRightHand().has_value());
}

// A step up takes one point from the pool and a step down gives one back, so pool plus stat stays
// constant. A step that can't be made, because the pool is zero or negative or the stat is already
// 0, changes nothing and does not recompute: the derived total stays at its initial 0.
TEST(CharacterDataTest, StatPointsMoveBetweenPoolAndStats) {
    using Step = void (CharacterData::*)();
    struct Case {
        const char* name;
        Step step;
        int gp;
        int stat;
        int gpAfter;
        int statAfter;
        int derivedAfter;
    };
    // derived: vitalityPoints, astralPoints, attack (baseAttack 1) or, for dexterity, the chance to hit x 2.
    const std::vector<Case> cases = {
        {"vitality up", &CharacterData::PlayerIncreaseVitality, 1, 5, 0, 6, 88},
        {"vitality up, no points", &CharacterData::PlayerIncreaseVitality, 0, 5, 0, 5, 0},
        {"vitality up, negative pool", &CharacterData::PlayerIncreaseVitality, -2, 5, -2, 5, 0},
        {"vitality down", &CharacterData::PlayerDecreaseVitality, 0, 5, 1, 4, 72},
        {"vitality down at 0", &CharacterData::PlayerDecreaseVitality, 0, 0, 0, 0, 0},
        {"astral up", &CharacterData::PlayerIncreaseAstral, 2, 1, 1, 2, 56},
        {"astral down", &CharacterData::PlayerDecreaseAstralEnergy, 0, 1, 1, 0, 40},
        {"strength up", &CharacterData::PlayerIncreaseStrength, 1, 9, 0, 10, 11},
        {"strength down", &CharacterData::PlayerDecreaseStrength, 0, 9, 1, 8, 9},
        {"dexterity up", &CharacterData::PlayerIncreaseDexterity, 1, 2, 0, 3, 115},
        {"dexterity down at 0", &CharacterData::PlayerDecreaseDexterity, 4, 0, 4, 0, 100},
    };
    // Each row starts from a fresh record, so a derived value of 0 proves that the step did not
    // write it. For vitality 5 going up, the total is 40 + 6 * 8 = 88; going down it is 40 + 4 * 8
    // = 72.
    for (const Case& c : cases) {
        CharacterData record;
        record.baseAttack = 1;
        record.SetGP(c.gp);
        const std::string name = c.name;
        // A reference and not a copy: the stat is set through it before the step and read through
        // it afterwards. The prefix of the row's name picks the field, so a new row must begin
        // with the stat it moves, or it falls through to dexterity.
        int& stat = name.starts_with("vitality")   ? record.vitality
                    : name.starts_with("astral")   ? record.astral
                    : name.starts_with("strength") ? record.strength
                                                   : record.dexterity;
        stat = c.stat;

        (record.*c.step)();

        EXPECT_EQ(record.CheckGP(), c.gpAfter) << c.name;
        EXPECT_EQ(stat, c.statAfter) << c.name;
        // The chance to hit is computed on demand, which is why the refused dexterity step still
        // yields 100 and not 0. It is doubled to stay a whole number: dexterity 3 gives 50 + 3 *
        // 2.5 = 57.5, and twice that is 115.
        const int derived = name.starts_with("vitality")   ? record.vitalityPoints
                            : name.starts_with("astral")   ? record.astralPoints
                            : name.starts_with("strength") ? record.attack
                                                           : static_cast<int>(record.ChanceToHit() * 2);
        EXPECT_EQ(derived, c.derivedAfter) << c.name;
        // Strength feeds two derived values at once. Going from 9 to 10 makes attack 1 + 10 = 11
        // and armor 2 + 10 = 12, while the base armor itself must not grow, or repeated steps
        // would add up.
        if (name.starts_with("strength")) {
            EXPECT_EQ(record.armorRating, c.statAfter + 2) << c.name;
            EXPECT_EQ(record.baseArmorRating, 2) << c.name;
        }
    }
}

TEST(CharacterDataTest, PointsAndWeapons) {
    CharacterData record;
    // Points for the next level are added to what is left in the pool: 2 + 3 = 5. Replacing the
    // pool would lose points the player has not spent yet.
    record.SetGP(2);
    record.SetNextLevelGP(3);
    EXPECT_EQ(record.CheckGP(), 5);

    // The AI set-up overwrites the stat, here 30 with 5, and also recomputes the total: 40 + 5 * 8
    // = 80.
    record.vitality = 30;
    record.SetDataForAI();
    EXPECT_EQ(record.vitality, 5);
    EXPECT_EQ(record.vitalityPoints, 80);

    // Duplicates are recognised by the shared pointer and not by content. Adding the same gun
    // twice keeps one entry, while an equal copy in another object counts as a second, hence 2
    // after three calls.
    auto gun = std::make_shared<GunClass>();
    record.AddWeaponToWeaponList(gun);
    record.AddWeaponToWeaponList(gun);
    record.AddWeaponToWeaponList(std::make_shared<GunClass>(*gun));  // an equal but other record
    EXPECT_EQ(record.ReturnWeapons().size(), 2u);

    // The right hand is an optional item: empty until something is put there, so it has to be
    // tested before it is read. The item keeps the gun's ID and reports itself as a weapon.
    GunClass rifle;
    rifle.ID = 12;
    record.AddToRighthand(rifle);
    ASSERT_TRUE(record.WeaponInRightHand().has_value());
    EXPECT_EQ(record.WeaponInRightHand()->ID(), 12);
    EXPECT_EQ(record.WeaponInRightHand()->TypeOfItem(), ItemType::weapon);

    // The roll is random, so the test samples it and checks the bounds: 1 to 99 inclusive, with
    // neither 0 nor 100 allowed. The assertions stop at the first roll outside, which avoids up to
    // 200 repeated failures.
    for (int i = 0; i < 200; ++i) {
        const int roll = CharacterData::NumberForChanceToHit();
        ASSERT_GE(roll, 1);
        ASSERT_LE(roll, 99);
    }
}

// Small collection in which unavailable and available records share an id, and characters and
// monsters share ids too. The available lists are built last because they are filtered from the
// full lists as they stand at that moment.
class CharactersTest : public ::testing::Test {
protected:
    void SetUp() override {
        asset_.allCharacters = {Record(1, "Smuggler", false), Record(1, "Smuggler II"), Record(2, "Soldier")};
        asset_.allMonsters = {Record(1, "Trex", true, false), Record(2, "Raptor", false, false),
                              Record(2, "Raptor", true, false)};
        asset_.SetAvailableCharacters();
        asset_.SetAvailableMonsters();
    }
    Characters asset_;
};

// Filtering keeps the order of the full list and stores the same pointers. With the first
// character unavailable, available position 0 is full position 1, so a position in one list must
// not be used in the other.
TEST_F(CharactersTest, AvailableListsShareTheRecords) {
    ASSERT_EQ(asset_.allCharactersAvailable.size(), 2u);
    EXPECT_EQ(asset_.allCharactersAvailable[0], asset_.allCharacters[1]);
    EXPECT_EQ(asset_.allCharactersAvailable[1], asset_.allCharacters[2]);
    ASSERT_EQ(asset_.allMonstersAvailable.size(), 2u);
    EXPECT_EQ(asset_.allMonstersAvailable[1], asset_.allMonsters[2]);

    // A field written through a look-up is seen by every later reader.
    asset_.GetCharDataById(2)->vitalityPoints = 123;
    EXPECT_EQ(asset_.allCharacters[2]->vitalityPoints, 123);
}

TEST_F(CharactersTest, LookUpsSkipUnavailableRecordsAndKeepIdSpacesApart) {
    // Id 1 belongs to two records, and the unavailable one comes first in the full list. The
    // look-up must pass over it and find the second. An unavailable name or an unknown id gives a
    // null pointer, which callers have to check.
    EXPECT_EQ(asset_.GetCharDataById(1)->characterName, "Smuggler II");
    EXPECT_EQ(asset_.GetCharacterDataByName("Smuggler"), nullptr);
    EXPECT_EQ(asset_.GetCharacterDataByName("Soldier"), asset_.allCharacters[2]);
    EXPECT_EQ(asset_.GetCharDataById(3), nullptr);

    // Monsters are searched in their own list, so id 1 means a different record here than it does
    // among the characters. Names don't cross over either.
    EXPECT_EQ(asset_.GetMonsterForID(1)->characterName, "Trex");
    EXPECT_EQ(asset_.GetMonsterForID(2), asset_.allMonsters[2]);
    EXPECT_EQ(asset_.GetMonsterDataByName("Raptor"), asset_.allMonsters[2]);
    EXPECT_EQ(asset_.GetMonsterDataByName("Soldier"), nullptr);
    EXPECT_EQ(asset_.GetCharacterDataByName("Trex"), nullptr);
}

TEST_F(CharactersTest, PositionsInTheAvailableList) {
    EXPECT_EQ(asset_.GetFirstCharacter(), asset_.allCharacters[1]);
    // The answer is the id of the record at that position, not the position: available position 1
    // holds the record with id 2.
    EXPECT_EQ(asset_.GetCharacterForPositionInAvailableList(1), 2);
    // An empty slot inside the range and a position outside it are reported differently: -1 for
    // the null entry, no value and a logged error for the rest. After this push the list has three
    // entries, so 3 is the first position past the end.
    asset_.allCharactersAvailable.push_back(nullptr);
    EXPECT_EQ(asset_.GetCharacterForPositionInAvailableList(2), -1);

    for (int outside : {3, -1}) {
        // A new recorder for each pass keeps the count per call, so each bad position must log
        // exactly one error.
        LogRecorder log;
        EXPECT_EQ(asset_.GetCharacterForPositionInAvailableList(outside), std::nullopt);
        EXPECT_EQ(log.Count(LogType::Error), 1u);
    }

    // On an empty collection both calls fail without a crash and log one error each, which makes
    // two in the same recorder.
    Characters empty;
    LogRecorder log;
    EXPECT_EQ(empty.GetFirstCharacter(), nullptr);
    EXPECT_EQ(empty.GetCharacterForPositionInAvailableList(0), std::nullopt);
    EXPECT_EQ(log.Count(LogType::Error), 2u);
}

TEST(CharactersBuiltInTest, CharactersTakeTheirGunsFromTheCatalogue) {
    std::map<int, std::shared_ptr<GunClass>> catalogue;
    for (int id : {1, 2, 4, 5, 6, 8, 9, 12, 13, 15}) {  // 19 and 29 are missing
        catalogue[id] = std::make_shared<GunClass>();
        catalogue[id]->ID = id;
    }
    // Returns null for an id the catalogue lacks. Such a gun is left out of a character's list
    // without an error, so the expected lists below name only guns that exist here.
    const auto lookup = [&catalogue](int id) {
        auto found = catalogue.find(id);
        return found == catalogue.end() ? nullptr : found->second;
    };
    Characters asset;
    LogRecorder log;
    asset.InitializeData(lookup);

    EXPECT_EQ(log.Count(LogType::Error), 0u);
    ASSERT_EQ(asset.allCharacters.size(), 6u);
    struct Expected {
        int id;
        const char* name;
        bool isAnimator;
        int vitalityPoints;
        std::vector<int> guns;
    };
    // List position and id are not the same: the last entry sits at index 5 but has id 6. Guns are
    // compared in order. Vitality points are already computed for characters, for example 40 + 7 *
    // 8 = 96 for the Soldier.
    const std::vector<Expected> expected = {
        {0, "Dogga", true, 240, {1, 2, 4, 6, 8}},   {1, "Smuggler", true, 280, {1, 2, 5, 9}},
        {2, "Soldier", true, 96, {13, 12, 15, 8}},  {3, "Policeman", true, 280, {1, 2, 5, 9}},
        {4, "Player", false, 240, {1, 2, 4, 6, 8}}, {6, "Guard", true, 280, {1, 2, 5, 9}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CharacterData& c = *asset.allCharacters[i];
        EXPECT_EQ(c.id, expected[i].id);
        EXPECT_EQ(c.characterName, expected[i].name);
        EXPECT_EQ(c.isAnimator, expected[i].isAnimator) << c.characterName;
        EXPECT_EQ(c.vitalityPoints, expected[i].vitalityPoints) << c.characterName;
        EXPECT_EQ(c.prefabPath, c.characterName);
        EXPECT_EQ(c.audioClipsPath, c.characterName);
        EXPECT_EQ(c.characterDescription, "No Description");
        EXPECT_TRUE(c.isCharacter);
        std::vector<int> guns;
        // The characters share the catalogue's gun objects, so a change to a catalogue gun is seen
        // through every character that carries it.
        for (const auto& gun : c.weapons) {
            guns.push_back(gun->ID);
            EXPECT_EQ(gun, catalogue[gun->ID]) << "the catalogue record itself";
        }
        EXPECT_EQ(guns, expected[i].guns) << c.characterName;
    }
    EXPECT_EQ(asset.allCharactersAvailable.size(), 6u);

    ASSERT_EQ(asset.allMonsters.size(), 6u);
    const CharacterData& trex = *asset.GetMonsterForID(1);
    EXPECT_EQ(trex.characterName, "Trex");
    EXPECT_FALSE(trex.isCharacter);
    EXPECT_TRUE(trex.hasTrophyOffsets);
    EXPECT_EQ(trex.audioClipsPath, "Dino");
    EXPECT_EQ(trex.armorRating, 3);
    EXPECT_EQ(trex.vitalityPoints, 0);  // computed later by Load
    EXPECT_FLOAT_EQ(trex.cameraSize, 19.2f);
    EXPECT_EQ(trex.offsetPosition, "-0.289;-38.6;235.1");
    const CharacterData& bear = *asset.GetMonsterDataByName("Bear");
    EXPECT_EQ(bear.audioClipsPath, "Bear");
    EXPECT_EQ(bear.characterDescription, "Bear description");
    EXPECT_FALSE(bear.isAnimator);
    EXPECT_EQ(asset.GetMonsterForID(5)->characterDescription, "Guards for players");
    EXPECT_EQ(asset.GetCharDataById(4)->characterName, "Player");
    EXPECT_EQ(asset.GetMonsterForID(4)->characterName, "Deer");
}

TEST(CharactersBuiltInTest, WithoutACatalogueTheErrorIsLoggedAndCharactersHaveNoGuns) {
    Characters asset;
    LogRecorder log;
    // An empty look-up function is accepted. The characters and monsters are still created in
    // full, and the log entry is the sign that their guns are missing.
    asset.InitializeData(nullptr);
    EXPECT_TRUE(log.Contains("moras prvo generisati dataContainer", LogType::Error));
    ASSERT_EQ(asset.allCharacters.size(), 6u);
    EXPECT_TRUE(asset.allCharacters[0]->weapons.empty());
    EXPECT_EQ(asset.allMonsters.size(), 6u);

    // A second call doubles the monsters, 6 + 6 = 12, and the available list follows. Code that
    // wants a fresh set has to clear the lists first.
    asset.InitializeMonsters();  // appends without clearing
    EXPECT_EQ(asset.allMonstersAvailable.size(), 12u);
}

TEST(CharactersJsonTest, ReadsBackAndRebuildsTheAvailableLists) {
    Characters asset;
    asset.InitializeData(nullptr);
    // The flag is changed without rebuilding the available lists, so this collection still lists
    // the record as available. The reader has to work out availability from the flags, which is
    // why it ends up with 5 characters and not 6.
    asset.allCharacters[2]->available = false;
    asset.allMonsters[0]->myBehaviour = MyAiBehaviour::Rex;
    asset.allMonsters[0]->mySurvivalBehaviour = MyAiBehaviour::Bear;
    asset.allCharacters[0]->weapons.push_back(
        std::make_shared<GunClass>(GunClass(3, "Uzi", "Uzi", 50, true, 0, GunType::kAutomatic, 30, 90, 0, 0, 0.1f, 8, 0,
                                            "", "", "", "", "", "", false, 20)));

    const Json json = ToJson(asset);
    // Controllers are written by name, so stored data does not depend on the order of the enum.
    EXPECT_EQ(json["allMonsters"][0]["myBehaviour"], "Rex");

    Characters read;
    ASSERT_TRUE(FromJson(json, read).ok());
    ASSERT_EQ(read.allCharacters.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(*read.allCharacters[i], *asset.allCharacters[i]) << i;
    EXPECT_EQ(*read.allMonsters[0], *asset.allMonsters[0]);
    EXPECT_EQ(read.allCharactersAvailable.size(), 5u);
    EXPECT_EQ(read.GetCharDataById(2), nullptr);

    // Controllers may also be given by number; a name that is no controller is an error.
    Json numbered = Json::object();
    numbered["allMonsters"] = Json::array({Json{{"id", 9}, {"myBehaviour", 9}}, Json{{"myBehaviour", "Dragon"}}});
    Characters partly;
    // Reading does not stop at the first bad value. The status names the offending field, while
    // both records are kept and listed: the first takes its controller from the number 9, the
    // second keeps the default controller in place of the unknown name.
    const Status status = FromJson(numbered, partly);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error().find("myBehaviour"), std::string::npos);
    ASSERT_EQ(partly.allMonstersAvailable.size(), 2u);
    EXPECT_EQ(partly.GetMonsterForID(9)->myBehaviour, MyAiBehaviour::Bear);
    EXPECT_EQ(partly.allMonsters[1]->myBehaviour, MyAiBehaviour::AnimationController);
}

}  // namespace
}  // namespace grell
