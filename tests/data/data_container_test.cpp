// The content asset: look-ups, random picks, the run-time tables, the built-in catalogue and the
// asset's stored form.
#include "data/data_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/avatar_custom_skin.h"
#include "data/builtin_catalogue.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "support/content_fixture.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::ContentTest;
using testing::MakeGun;
using testing::MakeMap;

TEST_F(ContentTest, SceneNumberLookUpsGiveNothingOutsideTheMapsOfThisGame) {
    struct Case {
        int scene;
        std::string texture;
        int size;
        std::string environment;
    };
    // Two maps: scene 0 is the menu, scenes 1 and 2 the maps, scene 3 is past the end.
    const Case cases[] = {{0, "", 0, ""},
                          {1, "Table/Alpha", 1, "Nature"},
                          {2, "Table/Beta", 3, "Nature"},
                          {3, "", 0, ""},
                          {-1, "", 0, ""}};
    // Scene n maps to entry n - 1 of this game's maps, so scene 1 gives Alpha at position 0 and
    // scene 2 gives Beta at position 1. Scenes 0, 3 and -1 fall outside that range and must give
    // an empty string or a size of 0, not read past the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        EXPECT_EQ(content->GetMeBackgroundForMap(c.scene), c.texture);
        EXPECT_EQ(content->GetMeMapSizeForCurrentMap(c.scene), c.size);
        EXPECT_EQ(content->GetMeMapEnvironmentForCurrentMap(c.scene), c.environment);
    }
}

TEST_F(ContentTest, MapAndGunLookUpsTakeTheFirstMatch) {
    ASSERT_NE(content->GetMapFromName("Alpha"), nullptr);
    EXPECT_EQ(content->GetMapFromName("Alpha")->id, 10);  // two catalogue maps share the name
    // The name has to match in case as well: "Alpha" is in the catalogue, "alpha" is not found.
    EXPECT_EQ(content->GetMapFromName("alpha"), nullptr);
    EXPECT_EQ(content->GetMapFromName(12)->mapName, "Gamma");
    EXPECT_EQ(content->GetMapFromName(99), nullptr);

    // The position is found by id alone. The map passed in is called "renamed" but has id 11, so
    // position 1 comes back; id 12 is in the catalogue but not among this game's maps, so it gives
    // -1.
    EXPECT_EQ(content->GetMapPosFromAllMapsForGame(MakeMap(11, "renamed", mapSize::Small)), 1);
    EXPECT_EQ(content->GetMapPosFromAllMapsForGame(MakeMap(12, "Gamma", mapSize::Small)), -1);
    EXPECT_EQ(content->ReturnPosOfMapsFromInfo(), (std::vector<int>{0, 1}));

    EXPECT_EQ(content->GetGunDataForIDPlayerPrefs(9), content->allGuns[4]);  // not in this game, still found
    EXPECT_EQ(content->GetGunDataForIDPlayerPrefs(5), nullptr);
}

TEST_F(ContentTest, SetMapsFromInfoRebuildsTheMapsOfThisGame) {
    content->SetMapsFromInfo({});
    EXPECT_TRUE(content->allMapsForGame.mapsForGame.empty());

    // Unknown id skipped; the same id twice is one entry with the later record's flag.
    content->SetMapsFromInfo({MakeMap(12, "x", mapSize::Small, true), MakeMap(77, "unknown", mapSize::Small),
                              MakeMap(10, "y", mapSize::Small, true), MakeMap(12, "z", mapSize::Small, false)});
    // Of the four records, 12 is taken, 77 is dropped, 10 is taken, and the second 12 only changes
    // the flag of the entry already there. That leaves two maps, in the order in which their ids
    // first appeared.
    const auto& maps = content->allMapsForGame.mapsForGame;
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].id, 12);
    EXPECT_EQ(maps[0].mapName, "Gamma");  // the catalogue's record, not the info's
    EXPECT_FALSE(maps[0].unlocked);
    EXPECT_EQ(maps[1].id, 10);
    // The look-up by id reads the catalogue, so the flag from the info has been written to the
    // catalogue's record too, not just to this game's copy.
    EXPECT_FALSE(content->GetMapFromName(12)->unlocked);
}

TEST_F(ContentTest, RandomPicksChooseOnlyFittingCandidates) {
    // Gun 3 is the only locked available gun.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(content->GetGunToBeUnlocked(), Catalogue(3));
    // The list shares its records with the catalogue, so unlocking through it leaves no locked
    // candidate, and the pick must then be null.
    for (const GunPtr& gun : content->allGunsAvailable) gun->Unlocked = true;
    EXPECT_EQ(content->GetGunToBeUnlocked(), nullptr);

    // Boosted guns are never offered a booster.
    Catalogue(1)->BoostActive = true;
    // With guns 1, 2 and 3 boosted, gun 4 is the one candidate left, which makes the result of a
    // random pick predictable.
    Catalogue(2)->BoostActive = true;
    Catalogue(3)->BoostActive = true;
    std::set<int> picked;
    // The pick is dereferenced directly; this holds because gun 4 is still unboosted here. Once it
    // is boosted too, the same call gives null.
    for (int i = 0; i < 50; ++i) picked.insert(content->GetGunForBooster()->ID);
    EXPECT_EQ(picked, (std::set<int>{4}));
    Catalogue(4)->BoostActive = true;
    EXPECT_EQ(content->GetGunForBooster(), nullptr);

    ASSERT_NE(content->GetMapToBeUnlocked(), nullptr);
    EXPECT_EQ(content->GetMapToBeUnlocked()->id, 11);
    // The entry at position 1 is map 11, the only locked one, so unlocking it leaves nothing to
    // pick.
    content->allMapsForGame.mapsForGame[1].unlocked = true;
    EXPECT_EQ(content->GetMapToBeUnlocked(), nullptr);
}

TEST_F(ContentTest, RandomPicksFollowTheSeed) {
    // All four available guns are locked first so that there is a real choice to make. With a
    // single candidate the two runs would agree whatever the seed did.
    for (const GunPtr& gun : content->allGunsAvailable) gun->Unlocked = false;
    std::vector<int> first;
    Random::Seed(42);
    for (int i = 0; i < 10; ++i) first.push_back(content->GetGunToBeUnlocked()->ID);
    Random::Seed(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(content->GetGunToBeUnlocked()->ID, first[i]);
    // More than one gun among the ten picks shows that the equal runs come from the seed and not
    // from a constant answer.
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 1u);
}

TEST_F(ContentTest, SetAchivmentsRebuildsTheSameTablesEveryTime) {
    content->SetAchivments();
    const std::vector<GunPtr> available = content->allGunsAvailable;
    const auto types = content->achTypes;
    // The second call has to clear before it fills: appending would leave eight available guns
    // instead of four. The vectors compare pointers, so the records must also be the same ones in
    // the same order.
    content->SetAchivments();
    EXPECT_EQ(content->allGunsAvailable, available);
    EXPECT_EQ(content->achTypes, types);
    EXPECT_EQ(available.size(), 4u);
    EXPECT_EQ(content->achTypes.at(5), "playedOwerTime");
    ASSERT_EQ(content->stepLists.size(), 7u);

    // The index holds the lists themselves: sorting one in place sorts the field.
    content->txpSteps = {3, 1, 2};
    std::sort(content->stepLists.at(6)->begin(), content->stepLists.at(6)->end());
    EXPECT_EQ(content->txpSteps, (std::vector<int>{1, 2, 3}));

    // The six types and seven step lists do not depend on the content, so even a container without
    // guns gets them; only the list of available guns stays empty.
    DataContainer empty;
    empty.SetAchivments();
    EXPECT_TRUE(empty.allGunsAvailable.empty());
    EXPECT_EQ(empty.achTypes.size(), 6u);
    EXPECT_EQ(empty.stepLists.size(), 7u);
}

TEST_F(ContentTest, GunTablesAndHooks) {
    GunPtr rifle = Catalogue(3);
    rifle->SetGunLevel(4);
    // The spare ammunition is emptied by hand so that the refill by GunDefaultStats shows. It
    // applies the gun's current level again, which also brings back that level's own cost of 14.
    rifle->BulletsMax = 0;
    rifle->Experience = 500;
    rifle->BoostActive = true;
    rifle->boostEndTime = "soon";
    content->GunDefaultStats();
    EXPECT_EQ(rifle->BulletsMax, 28);  // level 4 again: a full refill
    EXPECT_EQ(rifle->Cost, 14);

    // The reset clears level, experience and boost, but Damage keeps level 4's value of 14. Level
    // number and stats therefore disagree until a level is applied again.
    content->ResetGunsToInitState();
    EXPECT_EQ(rifle->GunLevel, 0);
    EXPECT_EQ(rifle->Experience, 0);
    EXPECT_FALSE(rifle->BoostActive);
    EXPECT_TRUE(rifle->boostEndTime.empty());
    EXPECT_EQ(rifle->Damage, 14);  // the level's stats are not applied again

    // A replacement record takes the place of its namesake and only those are available.
    GunPtr replacement = MakeGun(30, "Glock", 1, false, false);
    // Records are matched by name, not id: number 30 replaces the catalogue's Glock, while
    // "NoSuchGun" has no namesake and is dropped. Guns that get no replacement lose their
    // availability, as gun 1 shows below.
    content->SetGunsFromInfo({replacement, MakeGun(31, "NoSuchGun", 1, true, false)});
    EXPECT_EQ(content->allGuns[1], replacement);
    EXPECT_TRUE(replacement->isAvailableInThisGame);
    EXPECT_EQ(content->allGunsAvailable, (std::vector<GunPtr>{replacement}));
    EXPECT_FALSE(Catalogue(1)->isAvailableInThisGame);

    // Every switch is turned on first, since a switch that was already off would prove nothing
    // about StopLooping.
    content->useThermal = content->useNightVision = content->useRadar = true;
    Constants::AUTOMATIC_LOAD_SCENE = true;
    content->StopLooping();
    EXPECT_FALSE(content->useThermal || content->useNightVision || content->useRadar);
    EXPECT_FALSE(Constants::AUTOMATIC_LOAD_SCENE);

    EXPECT_EQ(DataContainer::GetAllChests()[4].Name, "MilitaryChest2");
    EXPECT_EQ(DataContainer::GetPathForType(DataContainer::OurGameCompany::Quorel,
                                            static_cast<DataContainer::EnviromentSoundType>(7)),
              "Audio/AudioMaps/Nature/active_Scene");
}

TEST_F(ContentTest, HiddenObjectSearchWalksInactiveChildrenDepthFirst) {
    GameObject* root = engine.scene().CreateObject("root");
    GameObject* a = engine.scene().CreateObject("card", &root->transform());
    GameObject* inner = engine.scene().CreateObject("card", &a->transform());
    GameObject* b = engine.scene().CreateObject("card", &root->transform());
    // Switching off the outer card also takes its child out of the active hierarchy, yet both must
    // be found. The expected order puts the child before its parent's sibling, as a depth-first
    // walk does.
    a->SetActive(false);
    EXPECT_EQ(DataContainer::FindHiddenObjectByName("card", root->transform()),
              (std::vector<GameObject*>{a, inner, b}));
    EXPECT_TRUE(DataContainer::FindHiddenObjectByTag("Player", root->transform()).empty());
}

TEST(BuiltInContentTest, SetInitialMapsFillsANewAsset) {
    // This asset starts empty, without the fixture's content, so the counts below are those of the
    // built-in catalogue alone.
    DataContainer asset;
    asset.SetInitialMaps(MakeBuiltInCatalogue());
    EXPECT_EQ(asset.allMapsEver.size(), 88u);
    EXPECT_EQ(asset.allGuns.size(), 94u);
    EXPECT_EQ(asset.collectableSuplemetsList.size(), 3u);
    EXPECT_EQ(asset.guiAnimations.size() + asset.guiParticles.size(), 10u);
    ASSERT_TRUE(asset.gameType);
    EXPECT_EQ(asset.gameType->name, "Grell");

    // Ids and positions differ in the built-in list: position 74 holds id 70. A look-up by id must
    // search and not index.
    EXPECT_EQ(asset.allMapsEver[74].id, 70);
    // The result points into the asset's own vector, so it must not be kept across a call that
    // appends maps, such as the second SetInitialMaps below.
    EXPECT_EQ(asset.GetMapFromName(70), &asset.allMapsEver[74]);
    EXPECT_TRUE(
        std::all_of(asset.allMapsEver.begin(), asset.allMapsEver.end(), [](const Map& m) { return m.unlocked; }));
    EXPECT_EQ(std::count_if(asset.allGuns.begin(), asset.allGuns.end(), [](const GunPtr& g) { return !g->Unlocked; }),
              24);

    EXPECT_TRUE(asset.allGunsAvailable.empty());
    // Rebuilding the tables does not make the 94 built-in guns available in a game; the list stays
    // empty.
    asset.SetAchivments();
    EXPECT_TRUE(asset.allGunsAvailable.empty());

    // A second run appends a second copy of every record.
    asset.SetInitialMaps(MakeBuiltInCatalogue());
    // The counts double, 88 to 176 maps and 94 to 188 guns, so SetInitialMaps belongs on an empty
    // asset and must run once.
    EXPECT_EQ(asset.allMapsEver.size(), 176u);
    EXPECT_EQ(asset.allGuns.size(), 188u);
}

TEST_F(ContentTest, StoredFormReadsBackTheSameContent) {
    // The members set here are of different kinds (a flag, an enum, free JSON and a colour), so
    // each way of storing a value is used.
    content->hasMonsters = true;
    content->videoRewardType = videoReward::Exp;
    content->allMasterNotifications = Json::array({Json{{"title", "News"}}});
    content->clrAchivementActive = Color{0, 0.5f, 0.25f, 1};
    const Json stored = ToJson(*content);

    DataContainer read;
    ASSERT_TRUE(FromJson(stored, read).ok());
    // Comparing the two stored forms covers what is written out. The run-time tables are checked
    // separately because reading has to rebuild them.
    EXPECT_EQ(ToJson(read), stored);
    EXPECT_EQ(read.allGunsAvailable.size(), 4u);  // rebuilt on reading
    EXPECT_EQ(read.stepLists.size(), 7u);
    EXPECT_EQ(read.clrAchivementActive, (Color{0, 0.5f, 0.25f, 1}));
    EXPECT_EQ(read.btnLblColor, (Color{0, 0, 0, 0}));

    // A member of the wrong kind is reported; the others are still read.
    Json bad = stored;
    bad["hasMonsters"] = "yes";
    // The number is of the right kind but names no platform the reader accepts, so the member
    // keeps its default, Amazon.
    bad["ratingPlatform"] = 9;
    DataContainer partly;
    Status status = FromJson(bad, partly);
    // A failed status does not mean that nothing was read: the five guns and the reward type are
    // in place, and only the bad members keep their defaults.
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error().find("hasMonsters"), std::string::npos);
    EXPECT_FALSE(partly.hasMonsters);
    EXPECT_EQ(partly.ratingPlatform, DataContainer::RatingPlatform::Amazon);
    EXPECT_EQ(partly.allGuns.size(), 5u);
    EXPECT_EQ(partly.videoRewardType, videoReward::Exp);

    // A colour that is not four numbers keeps the default; the other colours are read.
    Json badColour = stored;
    badColour["clrAchivementInactive"] = Json::array({1, 2});
    DataContainer coloured;
    status = FromJson(badColour, coloured);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find("clrAchivementInactive"), std::string::npos);
    EXPECT_EQ(coloured.clrAchivementInactive, (Color{0, 0, 0, 0}));
    EXPECT_EQ(coloured.clrAchivementActive, (Color{0, 0.5f, 0.25f, 1}));
}

TEST_F(ContentTest, AMultiplayerStartWithoutALocalPlayerOrMarkerChangesNothing) {
    content->SetStartMultiplayer();  // no local player
    GameObject* player = engine.scene().CreateObject("Player");
    // The shooter is held statically by Helpers, so it is set back to null at the end; otherwise
    // it would go on pointing at this test's player.
    Helpers::SetShooter(player);
    content->SetStartMultiplayer();  // a player without a radar marker
    EXPECT_TRUE(player->activeSelf());
    Helpers::SetShooter(nullptr);
}

// The skin goes on the model's listed renderers only, and a renderer gone since is passed over.
TEST_F(ContentTest, ACustomSkinGoesOnTheListedRenderers) {
    GameObject* model = testing::Build(
        engine, testing::Obj("Model",
                             Json::array({testing::Comp("AvatarCustomSkin", {{"avatarMesh", Json::array({
                                                                                                {{"ref", "Model/Body"}},
                                                                                                {{"ref", "Model/Head"}},
                                                                                            })}})}),
                             Json::array({testing::ObjectWith("Body", "SkinnedMeshRenderer"),
                                          testing::ObjectWith("Head", "SkinnedMeshRenderer"),
                                          testing::ObjectWith("Gun", "SkinnedMeshRenderer")})));
    ASSERT_NE(model, nullptr);
    auto* skin = model->GetComponent<AvatarCustomSkin>();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->avatarMesh.size(), 2u);
    auto renderer = [&](const char* name) {
        // The result of Find is used without a null check, so the lambda may be called only for
        // children that still exist. After Head is destroyed, just Body and Gun are asked for.
        return model->transform().Find(name)->gameObject().GetComponent<SkinnedMeshRenderer>();
    };
    Destroy(&renderer("Head")->gameObject());
    // One frame is stepped so that the engine carries out the destruction before the skin is
    // applied, while the skin's list was filled with two renderers.
    engine.StepFrames(1);
    auto material = std::make_shared<Material>();
    skin->SetMaterial(material);
    EXPECT_EQ(renderer("Body")->material(), material);
    // Gun has a renderer under the same model but is not in avatarMesh, so it must keep having no
    // material.
    EXPECT_EQ(renderer("Gun")->material(), nullptr);
}

}  // namespace
}  // namespace grell
