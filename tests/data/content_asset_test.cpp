// The committed content assets: they match what the generator makes, they load through the
// resources service once per process, and they hold the choices of this game.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "data/content_assets.h"
#include "data/content_generator.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/document_file.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/storage/settings_store.h"
#include "support/content_fixture.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::ReadFile;

// The folder comes from the build configuration, so the test finds the committed files whatever
// directory it is started from.
const std::filesystem::path kResources = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";

using ContentAssetTest = testing::CommittedContentTest;

// Compares the files as text, so a difference in layout or key order counts as well as one in
// content. The comparison is wrapped in a true-or-false check because a plain equality check would
// print both complete files on failure.
TEST_F(ContentAssetTest, CommittedFilesAreWhatTheGeneratorMakes) {
    // After a change to the catalogue or the choices: grell content
    EXPECT_TRUE(ReadFile(kResources / kDataContainerAssetFile) == AssetText(MakeContentAssetJson()))
        << "content/resources/dataContainer.asset.json is out of date";
    // The asset also exists as a binary copy that has to match the text file. The error text is
    // read only after a failure, since a successful status has none to give.
    const Status copy = CheckBinaryCopy(kResources / kDataContainerAssetFile);
    EXPECT_TRUE(copy) << (copy ? "" : copy.error()) << ": run grell content";
    EXPECT_TRUE(ReadFile(kResources / kCharactersAssetFile) == AssetText(MakeCharactersAssetJson()))
        << "content/resources/charactersData.asset.json is out of date";
}

TEST_F(ContentAssetTest, TheAssetLoadsOnceAndReadsBackAsGenerated) {
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    ASSERT_NE(content, nullptr);
    // Comparing pointers shows that there is one shared container per process. The helper and the
    // direct load return the same object, so a change made through one is seen through the other.
    EXPECT_EQ(Helpers::DataCont(), content);
    EXPECT_EQ(LoadDataContainerAsset(engine.resources()), content);
    // Writing the loaded container out again must give exactly what the generator produced. A
    // field that is written but not read back, or the reverse, shows up here.
    EXPECT_EQ(ToJson(*content), MakeContentAssetJson());

    // Fixed totals of the catalogue. They have to be updated on purpose when maps or guns are
    // added or removed.
    EXPECT_EQ(content->allMapsEver.size(), 88u);
    EXPECT_EQ(content->allGuns.size(), 94u);
    EXPECT_EQ(content->allGunsAvailable.size(), kGunsOfThisGame.size());
    EXPECT_TRUE(content->hasMonsters && content->useChest && content->useThermal && content->useNightVision &&
                content->useMasterNotifications);
}

TEST_F(ContentAssetTest, EveryMapOfThisGameHasItsMatchScene) {
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    ASSERT_NE(content, nullptr);
    const auto& maps = content->allMapsForGame.mapsForGame;
    ASSERT_EQ(maps.size(), kMapsOfThisGame.size());
    // One scene comes before the maps, so map i is scene i + 1. With three maps there would be
    // four scenes, numbered 0 to 3. The order of maps and scenes must match, and the loop checks
    // it by name.
    ASSERT_EQ(engine.sceneCount(), static_cast<int>(maps.size()) + 1);
    std::set<mapSize> sizes;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(maps[i].mapName);
        ASSERT_TRUE(engine.LoadSceneNow(static_cast<int>(i) + 1));
        EXPECT_EQ(engine.activeSceneName(), maps[i].mapName);
        sizes.insert(maps[i].size);
    }
    // A set drops duplicates, so 4 means that the maps between them use four different sizes,
    // however many maps there are.
    EXPECT_EQ(sizes.size(), 4u);
    EXPECT_EQ(content->GetMeMapSizeForCurrentMap(static_cast<int>(maps.size())), 4);
}

TEST_F(ContentAssetTest, TheGunsOfThisGameCoverEveryGunType) {
    DataContainer content;
    // Filled directly by the generator and not read from disk, so this test judges the choices
    // themselves even when the committed file is out of date.
    MakeContentAsset(content);
    std::set<int> allTypes, availableTypes;
    int locked = 0;
    for (const GunPtr& gun : content.allGuns) allTypes.insert(gun->Type);
    for (const GunPtr& gun : content.allGunsAvailable) {
        availableTypes.insert(gun->Type);
        locked += gun->Unlocked ? 0 : 1;
    }
    // Equality works in both directions: no gun type of the catalogue is left without an available
    // gun.
    EXPECT_EQ(availableTypes, allTypes);
    // Some guns must remain to be unlocked, but fewer than half. The division rounds down, so with
    // 9 available guns the limit is 4 and at most 3 may be locked.
    EXPECT_GT(locked, 0);
    EXPECT_LT(locked, static_cast<int>(content.allGunsAvailable.size()) / 2);
}

TEST_F(ContentAssetTest, CharactersAndCreaturesNameTheirControllers) {
    std::shared_ptr<Characters> characters = LoadCharactersAsset(engine.resources(), "charactersData");
    ASSERT_NE(characters, nullptr);
    // The name with a capital first letter leads to the same object and does not load a second
    // copy.
    EXPECT_EQ(LoadCharactersAsset(engine.resources(), "CharactersData"), characters);
    EXPECT_EQ(characters->allCharactersAvailable.size(), 6u);
    ASSERT_EQ(characters->allMonstersAvailable.size(), 6u);
    EXPECT_EQ(characters->allCharacters[4]->characterName, "Player");
    EXPECT_EQ(characters->allCharacters[4]->weapons.size(), 5u);
    for (const CharacterPtr& character : characters->allCharacters) {
        SCOPED_TRACE(character->characterName);
        // The order of the enum carries meaning: the values from Rex onwards belong to creatures,
        // the ones before it to characters. A new controller has to be inserted on the right side
        // of that line.
        EXPECT_LT(static_cast<int>(character->myBehaviour), static_cast<int>(MyAiBehaviour::Rex));
        EXPECT_NE(character->mySurvivalBehaviour, MyAiBehaviour::AnimationController);
    }
    const std::pair<const char*, MyAiBehaviour> creatures[] = {
        {"Trex", MyAiBehaviour::Rex},  {"Raptor", MyAiBehaviour::Raptor}, {"Triceratops", MyAiBehaviour::Triceratops},
        {"Deer", MyAiBehaviour::Deer}, {"Guard", MyAiBehaviour::Guard},   {"Bear", MyAiBehaviour::Bear}};
    // Creatures use the same controller in both modes, so both fields are compared with the one
    // expected value.
    for (const auto& [name, controller] : creatures) {
        CharacterPtr creature = characters->GetMonsterDataByName(name);
        ASSERT_NE(creature, nullptr) << name;
        EXPECT_EQ(creature->myBehaviour, controller) << name;
        EXPECT_EQ(creature->mySurvivalBehaviour, controller) << name;
    }
}

// What the creature controllers and the trophy room read of a creature: a bite that takes health,
// a controller of its own, a model to show and a name.
TEST_F(ContentAssetTest, EveryAvailableCreatureHasTheStatsItsControllerReads) {
    std::shared_ptr<Characters> characters = LoadCharactersAsset(engine.resources(), "charactersData");
    ASSERT_NE(characters, nullptr);
    ASSERT_FALSE(characters->allMonstersAvailable.empty());
    std::set<int> ids;
    for (const CharacterPtr& creature : characters->allMonstersAvailable) {
        SCOPED_TRACE(creature->characterName);
        EXPECT_GT(creature->BaseAttack(), 0);
        EXPECT_FALSE(creature->isCharacter);
        EXPECT_GE(static_cast<int>(creature->myBehaviour), static_cast<int>(MyAiBehaviour::Rex));
        EXPECT_FALSE(creature->characterName.empty());
        EXPECT_FALSE(creature->PrefabPath().empty());
        // A creature with vitality 0 would still get the base of 40 points. More than 40 therefore
        // proves that its vitality is set and that the total has been computed.
        EXPECT_GT(creature->MaxVitalityPoints(), 40);
        // Inserting reports false when the id is already there, so a repeated id fails at the
        // creature that repeats it.
        EXPECT_TRUE(ids.insert(creature->ID()).second);
    }
    EXPECT_EQ(characters->GetMonsterDataByName("Trex")->BaseAttack(), 35);
    EXPECT_EQ(characters->GetMonsterDataByName("Deer")->BaseAttack(), 5);
}

TEST(HelpersTest, AMissingAssetIsLookedForAgainOnTheNextRead) {
    // Drops a container that an earlier test may have left in the process-wide cache, which would
    // otherwise hide that this engine has none.
    Helpers::SetDataCont(nullptr);
    Engine engine;  // no content folder
    EXPECT_EQ(Helpers::DataCont(), nullptr);
    Status check = Helpers::CheckDataCont();
    ASSERT_FALSE(check.ok());
    EXPECT_NE(check.error().find(Helpers::kMissingDataContainer), std::string::npos);

    auto asset = std::make_shared<DataAsset>();
    asset->data() = Json{{"hasMonsters", true}};
    // The asset is added after a failed read. The next read finds it, which shows that a failure
    // is not remembered, and the check that failed before now passes.
    engine.resources().Add("dataContainer", asset);
    ASSERT_NE(Helpers::DataCont(), nullptr);
    EXPECT_TRUE(Helpers::DataCont()->hasMonsters);
    EXPECT_TRUE(Helpers::CheckDataCont().ok());
    // Leaves the cache empty, so this tiny container with a single setting does not reach later
    // tests.
    Helpers::SetDataCont(nullptr);
}

TEST(HelpersTest, AnAssetThatIsNotAnObjectCountsAsMissing) {
    Engine engine;
    LogRecorder log;
    auto asset = std::make_shared<DataAsset>();
    // Valid JSON of the wrong kind. It gives a null container like a missing asset, but the log
    // tells the two cases apart.
    asset->data() = Json::array();
    engine.resources().Add("dataContainer", asset);
    EXPECT_EQ(Helpers::DataCont(), nullptr);
    EXPECT_TRUE(log.Contains("is not a JSON object", LogType::Error));
}

TEST_F(ContentAssetTest, StartUpRestoresTheStoredProgress) {
    // Stored before the restore runs, since that is when it is read. The entry has position "0"
    // but names the map with id 57, which this game's content places last.
    Prefs::SetString("MapData",
                     R"({"maps":{"0":{"MapName":"Dino Lake","MapID":57,"Unlocked":true,"ChangedToUnlocked":true}}})");
    RestoreProgressAtStartUp();
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    ASSERT_NE(content, nullptr);
    const auto& maps = content->allMapsForGame.mapsForGame;
    // Progress is merged into the content by id. Maps without a stored entry stay in the list, and
    // the stored position does not move the map to the front.
    ASSERT_EQ(maps.size(), kMapsOfThisGame.size());
    EXPECT_EQ(maps.front().id, kMapsOfThisGame.front().id);  // the content's order stays
    EXPECT_EQ(maps.back().id, 57);
    EXPECT_TRUE(maps.back().unlocked);  // the stored flag
    // The restore also fills the static gun list, although nothing was stored for guns in this
    // test.
    EXPECT_FALSE(GunDefinition::allMyGuns.empty());
}

}  // namespace
}  // namespace grell
