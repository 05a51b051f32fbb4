// Gun and map progress in the settings store: the stored forms, the loaders and their repairs of
// damaged or outdated documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/base/log.h"
#include "platform/storage/settings_store.h"
#include "support/content_fixture.h"

namespace grell {
namespace {

using testing::ContentTest;

// Keeps the order of the list, so the comparisons below check the place of each gun as well as
// which guns are there.
std::vector<int> Ids(const std::vector<GunPtr>& guns) {
    std::vector<int> ids;
    for (const GunPtr& gun : guns) ids.push_back(gun->ID);
    return ids;
}

// Builds an entry with the nine members a real save writes. The ID is taken as Json rather than
// int so that a test can pass text such as "two".
Json GunEntry(Json id, int level = 0, Json boostEndTime = nullptr) {
    return Json{{"ID", id},
                {"Name", "n"},
                {"NameStatic", "n"},
                {"Unlocked", true},
                {"isAvailableInThisGame", true},
                {"GunLevel", level},
                {"Experience", 0},
                {"BoostActive", false},
                {"boostEndTime", std::move(boostEndTime)}};
}

// Entries are keyed by their position, "0", "1" and so on, as in a saved document. CheckedGunIds
// is set to 0 because a real save leaves it at 0 too; tests about unchecked ids delete it
// afterwards.
void StoreGuns(const std::vector<Json>& entries) {
    Json guns = Json::object();
    for (std::size_t k = 0; k < entries.size(); ++k) guns[std::to_string(k)] = entries[k];
    Prefs::SetString("GunData", WriteJson(Json{{"guns", guns}}));
    Prefs::SetInt("CheckedGunIds", 0);
}

class GunProgressTest : public ContentTest {};

TEST_F(GunProgressTest, SavedGunsComeBackWithTheirProgressAndMemberOrder) {
    GunDefinition::SetMyGunsFirstTime();
    GunPtr pistol = GunDefinition::FindMyByID(2);
    pistol->SetGunLevel(3);
    pistol->Experience = 1200;
    pistol->BoostActive = true;
    pistol->boostEndTime = "12/31/2030 10:00:00 PM";
    content->SaveGunDataToPlayerPrefs();
    // The default of -1 separates a flag stored as 0 from one that was never written.
    EXPECT_EQ(Prefs::GetInt("CheckedGunIds", -1), 0);

    const Json stored = ParseJson(Prefs::GetString("GunData")).value();
    std::vector<std::string> positions, members;
    for (const auto& [key, value] : stored.at("guns").items()) positions.push_back(key);
    // Key "1" is a position, not an ID: it holds gun 2, the second owned gun. The names are
    // collected in document order, so the comparison fixes the order of the members as well.
    for (const auto& [key, value] : stored.at("guns").at("1").items()) members.push_back(key);
    EXPECT_EQ(positions, (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(members, (std::vector<std::string>{"ID", "Name", "NameStatic", "Unlocked", "isAvailableInThisGame",
                                                 "GunLevel", "Experience", "BoostActive", "boostEndTime"}));
    EXPECT_TRUE(stored.at("guns").at("0").at("boostEndTime").is_null());

    // Drops the owned guns from memory, so everything checked below has to come from the stored
    // text.
    GunDefinition::Reset();
    content->LoadGunData();
    ASSERT_EQ(Ids(GunDefinition::allMyGuns), (std::vector<int>{1, 2, 3, 4}));
    GunPtr restored = GunDefinition::allMyGuns[1];
    EXPECT_NE(restored, Catalogue(2));
    EXPECT_EQ(restored->GunLevel, 3);
    // Damage is not among the stored members, so 13 can only come from the level table: 10 at
    // level 0, and one more for each of the three levels.
    EXPECT_EQ(restored->Damage, 13);  // the stored level's row is applied
    EXPECT_EQ(restored->Experience, 1200);
    EXPECT_TRUE(restored->BoostActive);
    EXPECT_EQ(restored->boostEndTime, "12/31/2030 10:00:00 PM");
    EXPECT_FALSE(GunDefinition::allMyGuns[2]->Unlocked);
    // A boost end time that was never set is stored as null and has to come back as an empty text.
    EXPECT_TRUE(GunDefinition::allMyGuns[0]->boostEndTime.empty());
    EXPECT_EQ(ParseJson(Prefs::GetString("GunData")).value(), stored);
}

TEST_F(GunProgressTest, NoOwnedGunsStoreTheEmptyDocumentAndLoadNothing) {
    content->SaveGunDataToPlayerPrefs();
    EXPECT_EQ(Prefs::GetString("GunData"), "{}");
    // The extra space makes this text differ from the "{}" a save writes, so a loader that wrote
    // the document back would be noticed.
    Prefs::SetString("GunData", "{ }");
    content->LoadGunData();
    EXPECT_TRUE(GunDefinition::allMyGuns.empty());
    EXPECT_EQ(Prefs::GetString("GunData"), "{ }");  // nothing written back
}

TEST_F(GunProgressTest, StoredValuesAreReadThroughTheirText) {
    // The ID, the level and the flags are all given as text, and the flags in mixed case. They
    // must load just like real numbers and booleans.
    StoreGuns({Json{{"ID", "2"}, {"GunLevel", "4"}, {"Unlocked", "TRUE"}, {"BoostActive", "False"}}});
    content->LoadGunData();
    GunPtr pistol = GunDefinition::FindMyByID(2);
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->GunLevel, 4);
    EXPECT_TRUE(pistol->Unlocked);
    EXPECT_FALSE(pistol->isAvailableInThisGame);  // missing member: false

    LogRecorder log;
    // The first load left gun 2 at level 4, so a level of 0 shows that the unreadable "four" was
    // replaced by the default and not by the older value. The entry itself is kept.
    StoreGuns({GunEntry(1, 0), Json{{"ID", 2}, {"GunLevel", "four"}}});
    content->LoadGunData();
    EXPECT_EQ(GunDefinition::FindMyByID(2)->GunLevel, 0);
    EXPECT_TRUE(log.Contains("\"GunLevel\" is not a whole number", LogType::Error));
}

TEST_F(GunProgressTest, AMissingAvailableGunIsAddedAsThePlayersOwnCopy) {
    StoreGuns({GunEntry(1), GunEntry(2), GunEntry(4)});
    content->LoadGunData();
    // The added gun goes to the end instead of its catalogue place, so the stored guns keep their
    // positions.
    ASSERT_EQ(Ids(GunDefinition::allMyGuns), (std::vector<int>{1, 2, 4, 3}));
    GunPtr added = GunDefinition::allMyGuns.back();
    EXPECT_NE(added, Catalogue(3));  // never the shared catalogue record
    // Changing the added gun must not reach the catalogue. With a shared record, emptying the
    // player's magazine limit would empty it for the catalogue too.
    added->BulletsMax = 0;
    EXPECT_GT(Catalogue(3)->BulletsMax, 0);
}

TEST_F(GunProgressTest, ReconciliationComparesTheSetsOfIds) {
    // As many guns as this game has, but gun 9 left the game and gun 3 is missing.
    StoreGuns({GunEntry(1), GunEntry(2), GunEntry(9), GunEntry(4)});
    content->LoadGunData();
    // Four stored guns against four in the game would look complete by number. Comparing the ids
    // drops 9 and appends 3, which turns 1, 2, 9, 4 into 1, 2, 4, 3.
    EXPECT_EQ(Ids(GunDefinition::allMyGuns), (std::vector<int>{1, 2, 4, 3}));

    // The same set in another order stays as stored.
    StoreGuns({GunEntry(4), GunEntry(3), GunEntry(2), GunEntry(1)});
    content->LoadGunData();
    EXPECT_EQ(Ids(GunDefinition::allMyGuns), (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(GunProgressTest, ADuplicateIdKeepsTheFirstEntry) {
    // Levels 5 and 9 both lie inside the table, so the 5 that survives shows which entry won and
    // is not a result of clamping.
    StoreGuns({GunEntry(1), GunEntry(2, 5), GunEntry(3), GunEntry(2, 9), GunEntry(4)});
    content->LoadGunData();
    EXPECT_EQ(Ids(GunDefinition::allMyGuns), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(GunDefinition::FindMyByID(2)->GunLevel, 5);
}

TEST_F(GunProgressTest, ALevelOutsideTheTableIsClampedAndLogged) {
    struct Case {
        int stored;
        int loaded;
    };
    // The table runs from level 0 to 10. 14 comes down to 10 and -3 goes up to 0, each with an
    // error, while 10 is the highest valid level and must pass without one.
    for (Case c : {Case{14, 10}, Case{-3, 0}, Case{10, 10}}) {
        SCOPED_TRACE(c.stored);
        LogRecorder log;
        StoreGuns({GunEntry(1), GunEntry(2, c.stored), GunEntry(3), GunEntry(4)});
        content->LoadGunData();
        GunPtr pistol = GunDefinition::FindMyByID(2);
        EXPECT_EQ(pistol->GunLevel, c.loaded);
        // The clamped level also picks the row: a stored 14 gives a damage of 20, not 24.
        EXPECT_EQ(pistol->Damage, 10 + c.loaded);
        EXPECT_EQ(log.Contains("outside its table", LogType::Error), c.stored != c.loaded);
    }
}

TEST_F(GunProgressTest, ACorruptDocumentIsIgnoredUntilTheNextSave) {
    // The first text does not parse at all. The others are valid JSON of the wrong shape: a list,
    // guns as a list, and a bare string. All four have to be treated alike.
    const std::string damaged[] = {"not json {", "[1, 2]", R"({"guns": [1]})", R"("guns")"};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        GunDefinition::Reset();
        LogRecorder log;
        Prefs::SetString("GunData", text);
        // With the flag removed, a loader that repaired or saved the document on its own would
        // give itself away by writing it again.
        Prefs::DeleteKey("CheckedGunIds");
        // The lookup itself triggers the load, since Reset left no owned guns and nothing here
        // calls LoadGunData.
        EXPECT_EQ(GunDefinition::FindMyByID(2)->ID, 2);  // the owned guns start afresh
        EXPECT_TRUE(log.Contains("unreadable", LogType::Error));
        EXPECT_EQ(Prefs::GetString("GunData"), text);
        EXPECT_FALSE(Prefs::HasKey("CheckedGunIds"));
    }
    // An explicit save is what finally replaces the damaged text, here with the guns that were
    // started afresh.
    content->SaveGunDataToPlayerPrefs();
    EXPECT_TRUE(ParseJson(Prefs::GetString("GunData")).value().contains("guns"));
}

// A stored document that gives no gun counts as missing for every reader of the owned guns: the
// player owns the guns of a new player (not none) and the stored text stays until a real save.
TEST_F(GunProgressTest, ADocumentThatGivesNoGunCountsAsMissing) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
    Json unknown = Json{{"guns", Json{{"0", GunEntry(9)}, {"1", GunEntry(77)}}}};
    const Case cases[] = {{"missing", std::nullopt},
                          {"empty", "{}"},
                          {"not JSON", "not json {"},
                          {"every entry unknown", WriteJson(unknown)}};
    for (const Case& c : cases) {
        // Both ways into the owned guns are tried, each from a reset state, because whichever is
        // called first has to do the loading and fall back to a new player's guns.
        for (bool startUp : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (startUp ? " (start-up)" : " (look-up)"));
            GunDefinition::Reset();
            Prefs::DeleteKey("GunData");
            Prefs::DeleteKey("CheckedGunIds");
            if (c.text) Prefs::SetString("GunData", *c.text);
            // Start-up asks for the active guns; the shop looks one up.
            const std::vector<GunPtr> active =
                startUp ? GunDefinition::AllActivateGuns() : std::vector<GunPtr>{GunDefinition::FindMyByID(2)};
            // Gun 3 is missing from the active guns because a new player owns it locked. The
            // lookup path holds just the one gun that was asked for.
            EXPECT_EQ(Ids(active), startUp ? (std::vector<int>{1, 2, 4}) : (std::vector<int>{2}));
            EXPECT_FALSE(GunDefinition::allMyGuns.empty());
            // Falling back must neither create the key when it was missing nor remove or rewrite a
            // text that gave no gun.
            EXPECT_EQ(Prefs::HasKey("GunData"), c.text.has_value());
            if (c.text) {
                EXPECT_EQ(Prefs::GetString("GunData"), *c.text);
            }
            EXPECT_FALSE(Prefs::HasKey("CheckedGunIds"));
            content->SaveGunDataToPlayerPrefs();  // the next save holds the player's guns
            EXPECT_TRUE(ParseJson(Prefs::GetString("GunData")).value().contains("guns"));
        }
    }
}

TEST_F(GunProgressTest, AnEntryWithoutAReadableIdOrOfAnUnknownGunIsSkipped) {
    // The broken entries carry levels 5 and 7 while the real gun 2 has 3, so an unreadable ID
    // mistaken for gun 2 would show up in its level.
    Json noId = GunEntry(0, 5);
    noId.erase("ID");
    StoreGuns({GunEntry(1), GunEntry("two", 7), noId, GunEntry(2, 3), GunEntry(4), GunEntry(9999, 2)});
    LogRecorder log;
    ASSERT_TRUE(content->LoadGunData());
    EXPECT_EQ(Ids(GunDefinition::allMyGuns), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(GunDefinition::FindMyByID(2)->GunLevel, 3);  // the real gun 2, not the broken entries
    EXPECT_TRUE(log.Contains("has no readable \"ID\"", LogType::Error));
    EXPECT_TRUE(
        log.Contains("Stored \"GunData\" entry 5: gun 9999 is not in the catalogue; it is left out.", LogType::Error));
    // This reader stops before the catalogue is consulted: it skips the two entries without a
    // readable ID, but keeps 9999 and does not add gun 3. Finding 9999 here also shows that
    // LoadGunData left the stored text alone.
    std::optional<std::vector<GunPtr>> bare = content->GetGunsListFromPlayerPreffs();
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(Ids(*bare), (std::vector<int>{1, 2, 4, 9999}));
}

TEST_F(GunProgressTest, UncheckedIdsAreRewrittenInTheStoredForm) {
    StoreGuns({Json{{"ID", "2"}, {"Name", "Glock"}, {"boostEndTime", nullptr}}, GunEntry(4)});
    Prefs::DeleteKey("CheckedGunIds");
    // The check rewrites the entries in place: the text "2" becomes the number 2 and the null end
    // time an empty text. It adds no missing guns, so two entries stay two, and it does not set
    // the flag.
    content->CompareGunIdWithDataContainer();
    const Json rewritten = ParseJson(Prefs::GetString("GunData")).value();
    EXPECT_EQ(rewritten.at("guns").at("0").at("ID"), 2);
    EXPECT_EQ(rewritten.at("guns").at("0").at("boostEndTime"), "");
    EXPECT_EQ(rewritten.at("guns").size(), 2u);
    EXPECT_FALSE(Prefs::HasKey("CheckedGunIds"));
}

TEST_F(GunProgressTest, TheWebAccountsRecordsMergeOnlyWithAPlayerId) {
    StoreGuns({GunEntry(1), GunEntry(2, 2), GunEntry(3), GunEntry(4)});
    JsonPlayerWeaponsData web;
    web.weapons = {JsonWeapon{2, 6, 300, true, "later", true}};
    content->LoadGunData(web);
    // Without a stored PlayerID the web record is ignored and the level stays at the stored 2.
    // With one, the same call takes level 6, the experience and the boost from the web.
    EXPECT_EQ(GunDefinition::FindMyByID(2)->GunLevel, 2);

    Prefs::SetString("PlayerID", "17");
    content->LoadGunData(web);
    GunPtr pistol = GunDefinition::FindMyByID(2);
    EXPECT_EQ(pistol->GunLevel, 6);
    EXPECT_EQ(pistol->Experience, 300);
    EXPECT_TRUE(pistol->BoostActive);
    EXPECT_EQ(pistol->boostEndTime, "later");
}

class MapProgressTest : public ContentTest {
protected:
    // The menu's two lists of map cards, each card with its lock panel.
    void BuildMenuCards() {
        // Cards carry the map's name and sit under their list, with the lock panel as a child. The
        // loader is given no pointers to them, so these names are what ties a panel to its map.
        for (const char* listName : {"TablesG", "Tables"}) {
            GameObject* list = engine.scene().CreateObject(listName);
            for (const Map& map : content->allMapsForGame.mapsForGame) {
                GameObject* card = engine.scene().CreateObject(map.mapName, &list->transform());
                GameObject* panel = engine.scene().CreateObject("pnlLocked", &card->transform());
                // The z of 5 is there to be changed: hiding a panel also moves it to z 0, which a
                // panel already at 0 could not show.
                panel->transform().SetPosition(Vector3(3, 4, 5));
                panels.push_back(panel);
            }
        }
    }
    // Filled list by list in map order. With the two maps Alpha and Beta, 0 and 1 are their panels
    // in "TablesG", 2 and 3 those in "Tables", so Beta's are 1 and 3.
    std::vector<GameObject*> panels;
};

TEST_F(MapProgressTest, AnUnlockedMapIsStoredAndItsLockPanelsHiddenAtTheNextStart) {
    content->allMapsForGame.mapsForGame[1].unlocked = true;
    // The name marks the map that was just unlocked: Beta is stored with ChangedToUnlocked true,
    // while Alpha, unlocked all along, keeps false.
    content->SaveMapDataToPlayerPrefs("Beta");
    const Json stored = ParseJson(Prefs::GetString("MapData")).value();
    EXPECT_EQ(WriteJson(stored.at("maps").at("0")),
              R"({"MapName":"Alpha","MapID":10,"Unlocked":true,"ChangedToUnlocked":false})");
    EXPECT_EQ(stored.at("maps").at("1").at("ChangedToUnlocked"), true);

    // The game's list and the catalogue hold separate records of Beta. Both are locked again so
    // that the unlocked state can only come from the store.
    content->allMapsForGame.mapsForGame[1].unlocked = false;
    content->GetMapFromName(11)->unlocked = false;
    BuildMenuCards();
    // The cards must exist before this call, because loading also hides the lock panels of the
    // maps marked as just unlocked.
    content->LoadMapData();
    EXPECT_TRUE(content->allMapsForGame.mapsForGame[1].unlocked);
    EXPECT_TRUE(panels[0]->activeSelf());
    EXPECT_FALSE(panels[1]->activeSelf());
    EXPECT_FALSE(panels[3]->activeSelf());
    EXPECT_EQ(panels[3]->transform().position(), Vector3(3, 4, 0));
}

TEST_F(MapProgressTest, EntriesAreMatchedByIdThenByNameAndCollectedOnce) {
    LogRecorder log;
    // Entry 0 has no ID and is found by its name, entry 1 by its ID despite the other name, and
    // entry 2 by neither, which logs the NULL message. Entries 1 and 4 both mean map 10, and the
    // later one decides.
    Json maps = {{"0", {{"MapName", "Gamma"}, {"MapID", nullptr}, {"Unlocked", "true"}, {"ChangedToUnlocked", true}}},
                 {"1", {{"MapName", "Renamed"}, {"MapID", 10}, {"Unlocked", false}}},
                 {"2", {{"MapName", "Nowhere"}, {"MapID", 99}, {"Unlocked", true}}},
                 {"3", {{"MapName", ""}, {"MapID", 11}, {"Unlocked", true}}},
                 {"4", {{"MapName", "Alpha"}, {"MapID", 10}, {"Unlocked", true}}}};
    Prefs::SetString("MapData", WriteJson(Json{{"maps", maps}}));
    content->LoadMapData();
    const auto& forGame = content->allMapsForGame.mapsForGame;
    ASSERT_EQ(forGame.size(), 2u);  // the content's maps, in the content's order
    EXPECT_EQ(forGame[0].id, 10);
    EXPECT_EQ(forGame[0].mapName, "Alpha");  // the catalogue's name, not the stored one
    EXPECT_TRUE(forGame[0].unlocked);        // the last of its two entries
    EXPECT_EQ(forGame[1].id, 11);            // its only entry has no name
    // Entry 3 says unlocked and its ID fits Beta, but an entry without a name is not applied, so
    // Beta stays locked.
    EXPECT_FALSE(forGame[1].unlocked);
    EXPECT_TRUE(content->GetMapFromName(12)->unlocked);  // matched by name: its catalogue record only
    EXPECT_TRUE(log.Contains("map is NULL"));
}

TEST_F(MapProgressTest, TheContentKeepsTheOrderAndTheMembersOfTheMapsOfThisGame) {
    // Stored by an older content: Gamma first, then Beta unlocked; Alpha not stored at all.
    Json maps = {{"0", {{"MapName", "Gamma"}, {"MapID", 12}, {"Unlocked", true}, {"ChangedToUnlocked", false}}},
                 {"1", {{"MapName", "Beta"}, {"MapID", 11}, {"Unlocked", true}, {"ChangedToUnlocked", true}}}};
    Prefs::SetString("MapData", WriteJson(Json{{"maps", maps}}));
    content->LoadMapData();
    std::vector<int> ids;
    for (const Map& map : content->allMapsForGame.mapsForGame) ids.push_back(map.id);
    EXPECT_EQ(ids, (std::vector<int>{10, 11}));  // a map's place gives its scene number
    // Alpha has no stored entry, so it keeps the unlocked state the content gives it.
    EXPECT_TRUE(content->allMapsForGame.mapsForGame[0].unlocked);
    EXPECT_TRUE(content->allMapsForGame.mapsForGame[1].unlocked);
    // Taken after the first load, so the comparison asks whether loading again is stable, not
    // whether the first load left the text as it was.
    const std::string stored = Prefs::GetString("MapData");
    content->LoadMapData();  // a second start changes nothing
    EXPECT_EQ(content->allMapsForGame.mapsForGame.size(), 2u);
    EXPECT_EQ(Prefs::GetString("MapData"), stored);
}

TEST_F(MapProgressTest, AMapAddedToTheGameLaterTakesItsPlaceInTheContent) {
    content->SaveMapDataToPlayerPrefs("");
    // The map is inserted after the save, so the stored document knows only 10 and 11. The result
    // 12, 10, 11 follows the content, unlike the guns, where a missing one is appended at the end.
    content->allMapsForGame.mapsForGame.insert(content->allMapsForGame.mapsForGame.begin(),
                                               *content->GetMapFromName(12));
    content->LoadMapData();
    std::vector<int> ids;
    for (const Map& map : content->allMapsForGame.mapsForGame) ids.push_back(map.id);
    EXPECT_EQ(ids, (std::vector<int>{12, 10, 11}));
}

TEST_F(MapProgressTest, ACorruptDocumentLeavesTheMapsOfTheGame) {
    // One text does not parse, one is a list and one has a number where the maps should be. Each
    // must leave both maps in place, with Beta as locked as the content has it.
    for (const std::string text : {"{{", "[]", R"({"maps": 3})"}) {
        SCOPED_TRACE(text);
        LogRecorder log;
        Prefs::SetString("MapData", text);
        content->LoadMapData();
        EXPECT_EQ(content->allMapsForGame.mapsForGame.size(), 2u);
        EXPECT_FALSE(content->allMapsForGame.mapsForGame[1].unlocked);
        EXPECT_TRUE(log.Contains("unreadable", LogType::Error));
        EXPECT_EQ(Prefs::GetString("MapData"), text);
    }
    // An empty document is readable but names no maps, and it too must not empty the game's list.
    Prefs::SetString("MapData", "{}");
    content->LoadMapData();
    EXPECT_EQ(content->allMapsForGame.mapsForGame.size(), 2u);
}

}  // namespace
}  // namespace grell
