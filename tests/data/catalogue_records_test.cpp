/*
 * Checks how the game's data records behave on their own: what their constructors and setters
 * store, how enumeration values become text, and how records are written to JSON and read back.
 * The JSON readers return a result that holds either a value or an error text, so the tests check
 * for success before using the value. The remaining tests cover an exception that carries its
 * cause and a player record that updates its average score as kills and deaths are set.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/catalogue_records.h"
#include "data/map.h"
#include "data/player_data.h"

namespace grell {
namespace {

// Only the id and price vary. The text arguments all differ from one another, so a constructor
// that mixed up two of them could be noticed by the getters.
Map MakeMap(int id, int price) {
    return Map(id, price, "Harbour", "Table/Harbour", "Achivements/PlayHarbour", "Achivements/PlayHarbourLocked",
               "Achivements/RevealedHarbour", "Achivements/RevealedHarbourLocked", "Achivements/SecretHarbour",
               "Achivements/SecretHarbourLocked", "Achivements/WinHarbour", "Achivements/WinHarbourLocked", 2,
               "Audio/AudioMaps/Harbour", mapSize::Large, mapEnvironment::Urban);
}

TEST(MapTest, ConstructedMapIsUnlockedWhateverItsPrice) {
    // The constructor takes no unlocked flag, so even a map priced at 5000 starts unlocked. A
    // locked map is made by calling SetUnlocked(false) afterwards, as the JSON test below does.
    for (int price : {0, 20, 5000}) {
        const Map map = MakeMap(4, price);
        EXPECT_TRUE(map.Unlocked()) << price;
        EXPECT_EQ(map.Price(), price);
    }
    const Map map = MakeMap(4, 20);
    EXPECT_EQ(map.Name(), "Harbour");
    EXPECT_EQ(map.PathToIconRevealedAchivmentLocked(), "Achivements/RevealedHarbourLocked");
    EXPECT_EQ(map.PathToIconWinAchivment(), "Achivements/WinHarbour");
    EXPECT_EQ(map.SecretSpots(), 2);
    EXPECT_EQ(map.PathToAudio(), "Audio/AudioMaps/Harbour");
    EXPECT_EQ(map.Size(), mapSize::Large);
}

TEST(MapTest, EnumerationNamesAsTheCardsShowThem) {
    EXPECT_EQ(MapSizeName(mapSize::ExtraLarge), "ExtraLarge");
    EXPECT_EQ(MapSizeName(mapSize::Small), "Small");
    // A value without an enumerator comes back as its decimal digits instead of failing; the
    // environment value 10 below behaves the same way.
    EXPECT_EQ(MapSizeName(static_cast<mapSize>(0)), "0");  // a scene without a map
    EXPECT_EQ(MapEnvironmentName(mapEnvironment::Postapocalyptic), "Postapocalyptic");
    EXPECT_EQ(MapEnvironmentName(mapEnvironment::Urban), "Urban");
    EXPECT_EQ(MapEnvironmentName(static_cast<mapEnvironment>(10)), "10");
}

TEST(MapsTest, FindAndReplaceTakesNameAndTextureOfTheFirstMatch) {
    Maps maps;
    // Two maps share id 2 on purpose, to show that only the first match is changed.
    maps.mapsForGame = {MakeMap(1, 20), MakeMap(2, 20), MakeMap(2, 20)};
    Map edited = MakeMap(99, 1);
    edited.SetName("Docks");
    edited.SetTexturePath("Table/Docks");
    edited.SetSecretSpots(9);

    const Maps before = maps;
    // An id that is not in the list leaves the whole list as it was; nothing is appended.
    maps.FindAndReplace(7, edited);
    EXPECT_EQ(maps, before);

    maps.FindAndReplace(2, edited);
    EXPECT_EQ(maps.mapsForGame[1].Name(), "Docks");
    EXPECT_EQ(maps.mapsForGame[1].TexturePath(), "Table/Docks");
    // Despite the method's name, the map keeps its own id 2 and its 2 secret spots, although the
    // edited map has 99 and 9. Only the name and texture path are taken over.
    EXPECT_EQ(maps.mapsForGame[1].ID(), 2);
    EXPECT_EQ(maps.mapsForGame[1].SecretSpots(), 2);
    EXPECT_EQ(maps.mapsForGame[2].Name(), "Harbour");
}

TEST(MapsTest, JsonFormReadsBack) {
    Maps maps;
    maps.SetID(3);
    maps.mapsForGame = {MakeMap(1, 20), MakeMap(2, 30)};
    // New maps start unlocked, so one is locked here; otherwise a flag lost on the way through
    // JSON could go unnoticed.
    maps.mapsForGame[1].SetUnlocked(false);
    Maps read;
    ASSERT_TRUE(FromJson(ToJson(maps), read).ok());
    EXPECT_EQ(read, maps);
}

TEST(CollectableSuplementsTest, LockedArgumentIsStoredAsUnlocked) {
    // The fifth argument is stored unchanged as the unlocked state, so passing true gives an
    // unlocked supplement. The unlocked icon comes before the locked one, and swapping them would
    // still compile.
    const CollectableSuplements given(1, "Coin", 0.3f, "Supplements/Coin", true, "Icons/Coin", "Icons/CoinLocked");
    EXPECT_TRUE(given.UnLocked());
    EXPECT_EQ(given.Id(), 1);
    EXPECT_EQ(given.Name(), "Coin");
    EXPECT_FLOAT_EQ(given.Chance(), 0.3f);
    EXPECT_EQ(given.PrefabPath(), "Supplements/Coin");
    EXPECT_EQ(given.iconPathUnlocked, "Icons/Coin");
    EXPECT_EQ(given.iconPathLocked, "Icons/CoinLocked");
    EXPECT_FALSE(CollectableSuplements(2, "MedicKit", 0.1f, "", false, "", "").UnLocked());
}

TEST(AccountJsonTest, UserReadsNestedRecordsAndDropsThePassword) {
    const auto user = JsonUser::CreateFromJSON(R"({"id": 12, "email": "a@b.test", "password": "hunter2",
        "weapons": [{"id_weapon": 7, "gun_level": 3, "experience": 40, "boost_active": true,
                     "boost_end_time": "1/1/2027", "unlocked": true}],
        "games": [{"id": 1, "version": 5, "coins": 90, "id_game": 2110}]})");
    // Fatal, so the value is not read from a failed result; the error text is printed instead.
    ASSERT_TRUE(user.ok()) << user.error();
    EXPECT_EQ(user.value().id, 12);
    EXPECT_EQ(user.value().email, "a@b.test");
    ASSERT_EQ(user.value().weapons.size(), 1u);
    // The fields are given in the order id_weapon, gun_level, experience, boost_active,
    // boost_end_time, unlocked. The end time stays as text and is not parsed as a date.
    EXPECT_EQ(user.value().weapons[0], (JsonWeapon{7, 3, 40, true, "1/1/2027", true}));
    ASSERT_EQ(user.value().games.size(), 1u);
    EXPECT_EQ(user.value().games[0].coins, 90);
    // The password is present in the input, yet a user that was read and then written out again
    // does not contain it.
    EXPECT_FALSE(ToJson(user.value()).contains("password"));

    // Users holding nothing but an id are accepted; absent members do not cause an error.
    const auto data = JsonPlayerData::CreateFromJSON(R"({"users": [{"id": 1}, {"id": 2}]})");
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data.value().users.size(), 2u);
}

TEST(AccountJsonTest, MissingMembersKeepDefaultsAndWrongOnesAreErrors) {
    const auto token = JsonPlayerTokenData::CreateFromJSON("{}");
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(token.value().token, "");

    struct Case {
        const char* text;
        const char* errorMentions;
    };
    // Covers a string for a number, an object for an array, a fraction for a whole number, an
    // array at the top level, text that breaks off, and 1e12, which is too large for a 32-bit
    // integer. For the nested game the error must name the inner member, coins.
    for (const Case& c : {Case{R"({"id": "twelve"})", "id"}, Case{R"({"weapons": {}})", "weapons"},
                          Case{R"({"games": [{"coins": 1.5}]})", "coins"}, Case{"[1, 2]", "object"},
                          Case{"{\"id\": ", ""}, Case{R"({"id": 1e12})", "id"}}) {
        const auto user = JsonUser::CreateFromJSON(c.text);
        EXPECT_FALSE(user.ok()) << c.text;
        EXPECT_NE(user.error().find(c.errorMentions), std::string::npos) << user.error();
    }
}

TEST(AccountJsonTest, GunAndLevelRecordsReadBack) {
    JsonGun gun;
    gun.gun_id = "7";
    gun.name_static = "DesertEagle";
    gun.boost_end_time = "";
    gun.pause = "0.4";
    // Goes through written text, not just the JSON value as in the maps test, so the writer and
    // the parser are both exercised.
    const auto readGun = JsonGun::CreateFromJSON(WriteJson(ToJson(gun)));
    ASSERT_TRUE(readGun.ok());
    EXPECT_EQ(readGun.value(), gun);
    // Members that were not set are written too: four are assigned above, but 21 appear. A new
    // member means raising this number.
    EXPECT_EQ(ToJson(gun).size(), 21u);

    const JsonLevel level{1, 7, 2, 300, 28, 11, 35};
    const auto readLevel = JsonLevel::CreateFromJSON(WriteJson(ToJson(level)));
    ASSERT_TRUE(readLevel.ok());
    EXPECT_EQ(readLevel.value(), level);
}

TEST(UnexpectedExecutionExceptionTest, CarriesItsMessageAndTheCause) {
    try {
        throw UnexpectedExecutionException(std::string(UnexpectedExecutionException::kLogicMessage));
    } catch (const std::exception& error) {
        // Compares the characters, since what() returns a plain pointer. Catching std::exception
        // shows that general handlers receive this type as well.
        EXPECT_STREQ(error.what(),
                     "Something is wrong with the logic, this should not be called. Check achievement information to "
                     "debug.");
    }
    const UnexpectedExecutionException wrapped("outer", std::runtime_error("inner"));
    // The text of the cause must be part of the outer message, so logging what() alone still shows
    // it.
    EXPECT_NE(std::string(wrapped.what()).find("inner"), std::string::npos);
}

TEST(PlayerDataClassTest, AverageScoreFollowsKillsAndDeaths) {
    PlayerDataClass record;
    EXPECT_EQ(record.networkViewID, std::nullopt);
    record.SetPlayerKills(3);
    record.SetPlayerDead(4);
    // The setters refresh the average themselves: 3 kills and 4 deaths give -0.5 without a further
    // call. Assists, set next, leave it unchanged.
    EXPECT_DOUBLE_EQ(record.avarageScore, -0.5);
    record.SetPlayerAssists(9);
    EXPECT_DOUBLE_EQ(record.avarageScore, -0.5);
    record.SetPlayerKills(0);
    record.SetPlayerDead(0);
    // With no kills and no deaths the average is a plain zero, and the earlier -0.5 does not
    // linger.
    EXPECT_DOUBLE_EQ(record.avarageScore, 0.0);

    record.SetPlayerKills(7);
    record.playerScore = 40;
    record.networkViewID = "12";
    // Returns a new record that carries over the kills, assists and networkViewID but not the
    // score: 40 here becomes 0 in the copy.
    const PlayerDataClass copy = record.Constructor();
    EXPECT_EQ(copy.playerKills(), 7);
    EXPECT_EQ(copy.playerAssists(), 9);
    EXPECT_EQ(copy.networkViewID, "12");
    EXPECT_EQ(copy.playerScore, 0);
}

}  // namespace
}  // namespace grell
