// The survival avatar, the local player's death and re-entry on a fake clock in single player and
// multiplayer, the time-played minutes and the secret spots of a map.
#include <gtest/gtest.h>

#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_canvas.h"
#include "match/hud_fixture.h"
#include "match/match_names.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/services/camera.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "support/scene_data.h"
#include "support/ui_driver.h"

namespace grell {
namespace {

// The committed HUD, a floor, red spawn points near (0, 0) and far at (40, 0), three secret places.
Json MatchScene() {
    // The x coordinates differ within each group, so a test can tell from x alone which spawn
    // point or secret place was used.
    return testing::FloorMatchScene({{"Near", 0, 2, 0}, {"Far", 40, 2, 0}},
                                    {{"Secret0", 0, 1, 5}, {"Secret1", 10, 1, 5}, {"Secret2", 20, 1, 5}});
}

// Load builds the match scene and runs its first frame; the tests then report deaths, restart or
// click through the GameManager and step the engine's clock in fixed frames. Results are read from
// the HUD objects, the avatar's components, Prefs and the achievements. Much of the state is
// static (Constants, the Helpers pointers, the gun list), so the fixture puts it back after each
// test.
class LocalDeathTest : public ::testing::Test {
protected:
    LocalDeathTest() {
        Constants::Reset();
        Constants::HUNTER = false;
        // Registered before any Load, so the template is there when the map's secret spots are
        // placed.
        engine.resources().Add(std::string(MatchNames::kSecretSpotTemplate),
                               std::make_shared<Template>(Json{{"name", "SecretSpot"}}));
    }
    ~LocalDeathTest() override {
        // This body runs before the engine member is destroyed, so the static pointers are cleared
        // while the objects they name still exist.
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }

    GameManager& Load(bool single) {
        // The mode must be set before the scene loads: in single player the avatar already exists
        // when Load returns. A second Load in the same test replaces gm, so pointers taken from
        // the earlier scene must not be used after it.
        Constants::IS_SINGLE_PLAYER = single;
        engine.LoadSceneFromData(MatchScene(), 1);
        gm = engine.scene().FindObjectOfType<GameManager>();
        engine.Step(kFrame);
        return *gm;
    }
    bool Shown(std::string_view field) const {
        // A field that HudObject cannot resolve counts as not shown, so a misspelt name would also
        // satisfy an EXPECT_FALSE.
        GameObject* object = gm->HudObject(field);
        return object && object->activeSelf();
    }
    // Steps until `seconds` of game time passed since `from`.
    void StepUntil(float from, float seconds) {
        while (Time::time() - from < seconds - 1e-4f) engine.Step(kFrame);
    }

    // StepUntil stops on whole frames of this length: 0.9 s takes 45 frames, while 1.05 s takes 53
    // and ends at about 1.06 s. The checks keep some distance from the 1 s and 1.7 s marks for
    // that reason.
    static constexpr float kFrame = 0.02f;
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    GameManager* gm = nullptr;
};

TEST_F(LocalDeathTest, TheSurvivalAvatarIsTheFifthCharacterAtARedSpawnPointWithTheHudShown) {
    Load(true);
    GameObject* avatar = gm->shooter.Get();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(Helpers::GetShooter(), avatar);
    ASSERT_NE(gm->charData, nullptr);
    EXPECT_EQ(gm->charData->Name(), "Player");
    EXPECT_EQ(gm->character.Get(), avatar->GetComponent<CharConnector>());
    EXPECT_TRUE(Shown("hud"));
    EXPECT_FALSE(Shown("pnlOptions"));
    EXPECT_FALSE(gm->paused);
    const float x = avatar->transform().position().x;
    // Either red spawn point is accepted, as the choice between them is not fixed here.
    EXPECT_TRUE(x == 0 || x == 40) << x;
    ASSERT_NE(gm->mainCamera.Get(), nullptr);
    EXPECT_EQ(gm->mainCamera->fieldOfView, 60);
}

TEST_F(LocalDeathTest, ASinglePlayerDeathShowsTheGameOverPanelASecondLaterAndRestartBringsThePlayerBack) {
    Load(true);
    GameObject* avatar = gm->shooter.Get();
    ASSERT_NE(avatar, nullptr);
    // The avatar may have started at either point; standing it at x 0 makes the one at x 40 the
    // farthest.
    avatar->transform().SetPosition({0, 2, 0});
    gm->SetTempMonsterKills(3);
    // Set to false, like the kills to 3 above, so that the checks after Restart see a real change
    // and not a value that was already there.
    Constants::CAN_SHOOT = false;
    EXPECT_FALSE(Prefs::HasKey(MatchNames::kTimesDiedKey));

    const float died = Time::time();
    gm->IamDead();
    gm->IamDead();  // a second report while dead changes nothing
    EXPECT_TRUE(gm->iAmDead);
    EXPECT_EQ(Prefs::GetInt(MatchNames::kTimesDiedKey, 0), 1);
    EXPECT_TRUE(gm->timeReset);
    EXPECT_EQ(gm->lblTime->text, "00:00:00");
    EXPECT_FALSE(avatar->GetComponent<CharacterMotor>()->canControl);
    EXPECT_FALSE(avatar->GetComponent<BoxCollider>()->enabled());

    StepUntil(died, 0.9f);
    EXPECT_FALSE(Shown("pnlGameOver"));
    // The body stays where it died until the delay is over; the move to the spawn point comes with
    // the panel, not with the death.
    EXPECT_EQ(avatar->transform().position().x, 0);
    StepUntil(died, 1.05f);
    EXPECT_TRUE(Shown("pnlGameOver"));
    EXPECT_FALSE(Shown("hud"));
    EXPECT_EQ(avatar->transform().position().x, 40) << "the farthest spawn point";
    // Well past the 1.7 s after which a multiplayer death ends by itself, so an automatic return
    // would show here.
    StepUntil(died, 3.0f);
    EXPECT_TRUE(gm->iAmDead) << "single player waits for the restart button";
    EXPECT_EQ(Prefs::GetInt(MatchNames::kTimesDiedKey, 0), 1);

    gm->SetHealthSlider();
    gm->Restart();
    EXPECT_FALSE(gm->iAmDead);
    EXPECT_TRUE(Shown("hud"));
    EXPECT_FALSE(Shown("pnlGameOver"));
    EXPECT_EQ(gm->TempMonsterKills(), 0);
    EXPECT_TRUE(Constants::CAN_SHOOT);
    EXPECT_FALSE(gm->timeReset) << "the clock counts again from zero";
    EXPECT_EQ(gm->Health(), gm->MaxHealth());
    EXPECT_TRUE(avatar->GetComponent<CharacterMotor>()->canControl);
    EXPECT_TRUE(avatar->GetComponent<BoxCollider>()->enabled()) << "the body takes hits again";
    // Restart refills the guns: a sniper gun has 1 round ready, any other gun that uses ammunition
    // a full clip. Weapons without ammunition are skipped.
    for (const GunPtr& gun : *GunDefinition::allMyGuns) {
        if (!GunType::UsesAmmunition(gun->Type)) continue;
        EXPECT_EQ(gun->BulletsNow, gun->Type == GunType::kSniper ? 1 : gun->BulletsInClip) << gun->Name;
    }
}

TEST_F(LocalDeathTest, TheGameOverPanelsRestartButtonBringsThePlayerBack) {
    testing::UiDriver ui(engine, kFrame);
    Load(true);
    ASSERT_NE(gm->shooter.Get(), nullptr);
    const std::string button = std::string(MatchNames::kHudCanvas) + "/pnlGameOver/btnRestart";
    EXPECT_FALSE(ui.Visible(button)) << "hidden with its panel while the player lives";
    Constants::CAN_SHOOT = false;
    const float died = Time::time();
    gm->IamDead();
    StepUntil(died, 1.05f);
    ASSERT_TRUE(Shown("pnlGameOver"));
    // No Step follows the click, so its effect has to be in place when Click returns.
    ASSERT_TRUE(ui.Click(button));
    EXPECT_FALSE(gm->iAmDead);
    EXPECT_TRUE(Shown("hud"));
    EXPECT_FALSE(Shown("pnlGameOver"));
    EXPECT_FALSE(Shown("pnlOptions"));
    EXPECT_TRUE(Constants::CAN_SHOOT);
}

TEST_F(LocalDeathTest, AMultiplayerDeathComesBackAfterOnePointSevenSecondsOrOpensTheScorePanelAfterTheEnd) {
    // Both rounds run on the same engine; Load gives each a new scene and GameManager, so the
    // finished flag is only set in the second.
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "after the match end" : "during the match");
        Load(false);
        // The player is made by hand with just what this death touches: a collider, a motor and a
        // position nearest the x 0 spawn point.
        GameObject* avatar = engine.scene().CreateObject("Me");
        avatar->SetTag("Player");
        avatar->AddComponent<BoxCollider>();
        avatar->AddComponent<CharacterMotor>();
        avatar->transform().SetPosition({0, 2, 0});
        gm->shooter = avatar;
        const float died = Time::time();
        gm->IamDead();
        StepUntil(died, 1.05f);
        EXPECT_EQ(avatar->transform().position().x, 40);
        EXPECT_TRUE(gm->iAmDead);
        EXPECT_FALSE(Shown("pnlGameOver"));
        // Set between the move at 1 s and the return at 1.7 s, so the return itself has to notice
        // that the match is over.
        if (finished) gm->SetIsGameFinished(true);
        StepUntil(died, 1.75f);
        EXPECT_FALSE(gm->iAmDead);
        EXPECT_TRUE(Constants::CAN_SHOOT);
        EXPECT_TRUE(avatar->GetComponent<CharacterMotor>()->canControl);
        EXPECT_EQ(Shown("pnlDeathMatch"), finished);
        if (finished) {
            // The score panel is up, but its join and restart buttons stay hidden once the match
            // is over.
            EXPECT_FALSE(Shown("bntJoinDMGame"));
            EXPECT_FALSE(Shown("bntRestartDMGame"));
        }
        EXPECT_FALSE(Shown("pnlGameOver"));
    }
}

TEST_F(LocalDeathTest, TheMinutesOfAMatchRoundHalvesToEvenAndFeedTheTimePlayedAchievement) {
    struct Row {
        double seconds;
        int minutes;
    };
    // 90 s is 1.5 minutes and gives 2, 150 s is 2.5 and also gives 2, and 210 s is 3.5 and gives
    // 4. Rounding halves up would make 150 s into 3.
    for (Row row : {Row{0, 0}, Row{29, 0}, Row{89, 1}, Row{90, 2}, Row{150, 2}, Row{210, 4}})
        EXPECT_EQ(GameManager::MinutesPlayed(row.seconds), row.minutes) << row.seconds;

    Load(true);
    Achivements& achievements = Achivements::Of(engine);
    const int before = achievements.GetAchivementTracker(AchievementType::Others, MatchNames::kTimePlayedId);
    ASSERT_GE(before, 0) << "the content has the time-played achievement";
    // The start is moved back instead of stepping for 150 s. The clock stands still until the
    // call, which adds 2 minutes to the tracker by the rounding above.
    gm->timerForAchievementStart = Time::time() - 150;
    gm->TrackTimePlayedAchievement();
    EXPECT_EQ(achievements.GetAchivementTracker(AchievementType::Others, MatchNames::kTimePlayedId), before + 2);
}

TEST_F(LocalDeathTest, AFoundSecretSpotIsNotPlacedAndTheOthersKeepTheIdOfTheirPlace) {
    // Map 1 of the game (Subway, id 2) has two secret spots; spot 0 was found in an earlier match.
    Achivements& achievements = Achivements::Of(engine);
    // Recorded before Load, because the spots are placed while the scene starts and the found ones
    // are skipped then.
    achievements.UpdateAchievementProgress(AchievementType::Secret, 2, 1, 0);
    ASSERT_TRUE(achievements.CheckIfHasUnique(AchievementType::Secret, 2, 0));
    Load(true);
    // The list keeps an entry for the found spot, left null, so an index is still the id of its
    // place. Were the list closed up, spot 1 would move to index 0 and be taken for the one
    // already found.
    ASSERT_EQ(gm->secretSpots.size(), 2u);
    EXPECT_EQ(gm->secretSpots[0].Get(), nullptr);
    ASSERT_NE(gm->secretSpots[1].Get(), nullptr);
    // x 10 is the place of Secret1, which shows that the spot did not slide into the empty first
    // place at x 0.
    EXPECT_EQ(gm->secretSpots[1]->transform().position().x, 10);
}

}  // namespace
}  // namespace grell
