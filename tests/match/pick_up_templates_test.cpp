// The match's pick-up templates: committed as generated, the supplement pools built from them, and
// the secret spots placed from theirs and found by the local player only.
#include <gtest/gtest.h>

#include <filesystem>

#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/content_generator.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_canvas.h"
#include "match/hud_fixture.h"
#include "match/match_names.h"
#include "match/pick_up_content.h"
#include "match/secrets_finder.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "support/scene_data.h"
#include "support/temp_dir.h"
#include "support/ui_driver.h"
#include "world/pick_ups.h"

namespace grell {
namespace {

using testing::ReadFile;

// Compares the pick-up templates on disk with freshly generated ones, then checks what a started
// match builds from them. The pool test loads a match, lets it run and inspects the pooled
// pick-ups in place. The secret spot test loads a small floor scene, moves one character and then
// the local avatar into a spot, and reads the result from the achievements, the HUD and the spot
// itself. Both fixtures clear the static helpers in their destructors, because those outlive the
// engine of a single test.
const std::filesystem::path kResources = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";

TEST(PickUpTemplatesTest, CommittedFilesAreWhatTheGeneratorMakes) {
    // After a change to the pick-up templates: grell content
    for (const auto& [path, json] : MakePickUpTemplates())
        EXPECT_TRUE(ReadFile(kResources / path) == AssetText(json))
            << "content/resources/" << path << " is out of date";
}

class PickUpPoolsTest : public testing::HudTest {
protected:
    ~PickUpPoolsTest() override { Helpers::SetDataCont(nullptr); }
};

TEST_F(PickUpPoolsTest, EveryPoolIsMadeFromItsKindsTemplate) {
    LogRecorder log;
    Start();
    // Forty frames of 0.02 s give the match 0.8 s to fill its pools before they are looked up.
    engine.StepFrames(40, 0.02f);
    EXPECT_FALSE(log.Contains("No pick-up template"));
    struct Kind {
        const char* pool;
        const char* root;
        SuplementType type;
        int baseID;
    };
    // Each row ties a pool object to the root name of its template and to the type and baseID its
    // pick-ups must carry. The coin row, for example, expects children named
    // "CoinSupplement(Clone)" of type Coin with baseID 1.
    const Kind kinds[] = {{"BulletsPool", "bulletSupplement 1", SuplementType::Bullet, 0},
                          {"CoinPool", "CoinSupplement", SuplementType::Coin, 1},
                          {"MedkitPool", "Medikit_01", SuplementType::MedicKit, 2}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.pool);
        GameObject* pool = engine.scene().Find(kind.pool);
        ASSERT_NE(pool, nullptr);
        // Asserted before the loop, since an empty pool would otherwise pass without a single
        // pick-up being checked.
        ASSERT_EQ(pool->transform().childCount(), MatchNames::kSupplementsPerKind);
        for (Transform* child : pool->transform().children()) {
            GameObject& pickUp = child->gameObject();
            EXPECT_EQ(pickUp.name(), std::string(kind.root) + "(Clone)");
            // Nothing has been dropped yet, so the pooled pick-ups must still be inactive.
            EXPECT_FALSE(pickUp.activeSelf());
            auto* supplement = pickUp.GetComponent<Supplement>();
            ASSERT_NE(supplement, nullptr);
            EXPECT_EQ(supplement->suplementType, kind.type);
            EXPECT_EQ(supplement->baseID, kind.baseID);
            auto* volume = pickUp.GetComponent<SphereCollider>();
            ASSERT_NE(volume, nullptr);
            // A trigger reports contact without blocking, so a character can walk through the
            // pick-up.
            EXPECT_TRUE(volume->isTrigger);
            EXPECT_EQ(volume->radius, kPickUpRadius);
            EXPECT_EQ(pickUp.layer(), 0);
            EXPECT_NE(pickUp.transform().Find(kPickUpModel), nullptr);
        }
    }
}

Json SecretScene() {
    // The two secrets lie 20 units apart along x, so a character placed in one doesn't touch the
    // other.
    return testing::FloorMatchScene({{"Near", 0, 2, 0}}, {{"Secret0", 20, 1, 20}, {"Secret1", 40, 1, 20}});
}

class SecretSpotsTest : public ::testing::Test {
protected:
    SecretSpotsTest() {
        Constants::Reset();
        // Reset comes first because it would undo these two choices. They have to stand before
        // Load, which starts the match.
        Constants::HUNTER = false;
        Constants::IS_SINGLE_PLAYER = true;
    }
    ~SecretSpotsTest() override {
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }
    GameManager& Load() {
        engine.LoadSceneFromData(SecretScene(), 1);
        gm = engine.scene().FindObjectOfType<GameManager>();
        // The manager is found right after loading, but its secret spots are read only after this
        // first frame has run.
        engine.Step(0.02f);
        return *gm;
    }
    // Puts `who` into the spot and lets physics report it.
    void WalkInto(GameObject& who, GameObject& spot) {
        // The character is placed straight on the spot's position instead of being moved there,
        // and five frames (0.1 s) follow so that the overlap is noticed.
        who.transform().SetPosition(spot.transform().position());
        engine.StepFrames(5, 0.02f);
    }

    // Declared before ui, which is constructed from it; members are initialised in declaration
    // order.
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    testing::UiDriver ui{engine};
    GameManager* gm = nullptr;
};

TEST_F(SecretSpotsTest, SpotsComeFromTheTemplateAndOnlyTheLocalPlayerFindsThem) {
    LogRecorder log;
    Load();
    EXPECT_FALSE(log.Contains("No secret spot template"));
    ASSERT_EQ(gm->secretSpots.size(), 2u);
    for (int u = 0; u < 2; ++u) {
        GameObject* spot = gm->secretSpots[static_cast<std::size_t>(u)].Get();
        ASSERT_NE(spot, nullptr);
        auto* finder = spot->GetComponent<SecretsFinder>();
        ASSERT_NE(finder, nullptr);
        EXPECT_EQ(finder->ID, u);
        // The name is built from the index, so the second spot is "secretSubway1" with ID 1.
        EXPECT_EQ(finder->Name, "secretSubway" + std::to_string(u));
        auto* volume = spot->GetComponent<BoxCollider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger);
        EXPECT_EQ(spot->layer(), 2);
    }
    GameObject* spot = gm->secretSpots[1].Get();
    Achivements& achievements = Achivements::Of(engine);
    // Taken before anyone enters a spot, so the later check measures the growth and doesn't depend
    // on the starting count.
    const int before = achievements.GetAchivementTracker(AchievementType::Secret, 2);

    // Another character tagged "Player" changes nothing.
    GameObject* other = engine.scene().CreateObject("Other");
    other->SetTag("Player");
    // The stranger gets a collider so that it can overlap the spot at all; without one the checks
    // below would prove nothing.
    other->AddComponent<SphereCollider>()->radius = 0.5f;
    WalkInto(*other, *spot);
    EXPECT_TRUE(spot->activeSelf());
    EXPECT_FALSE(achievements.CheckIfHasUnique(AchievementType::Secret, 2, 1));

    GameObject* avatar = Helpers::GetShooter();
    ASSERT_NE(avatar, nullptr);
    WalkInto(*avatar, *spot);
    EXPECT_FALSE(spot->activeSelf());
    // The last argument is the spot's ID. Spot 1 is now recorded while spot 0 is not, which shows
    // that the find is stored per spot.
    EXPECT_TRUE(achievements.CheckIfHasUnique(AchievementType::Secret, 2, 1));
    EXPECT_FALSE(achievements.CheckIfHasUnique(AchievementType::Secret, 2, 0));
    EXPECT_EQ(achievements.GetAchivementTracker(AchievementType::Secret, 2), before + 1);
    EXPECT_EQ(ui.Text(testing::Hud("pnlHud/QuestPicoka/Text")), "Subway secret found");
    // The spot that nobody entered stays active, so a find switches off only its own object.
    EXPECT_TRUE(gm->secretSpots[0]->activeSelf());
}

}  // namespace
}  // namespace grell
