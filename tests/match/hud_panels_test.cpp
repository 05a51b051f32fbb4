// The HUD panels through the buttons a player presses: the options menu, the confirmation window
// and the way back to the menu by mode, the weapon list's gates, the messages, the achievement
// toast with its one listener, and the quick bar's stored layout.
#include <gtest/gtest.h>

#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/hud_fixture.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/settings.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "progression/inventory_item.h"

namespace grell {

// A trophy countdown label as the wait for the HUD sees it: it notes the seconds it was given.
class QueuedTimerProbe : public Component {
    // Marks the class as an engine component, so that a test can place it in a scene by name with
    // Comp("QueuedTimerProbe") and find it again by type.
    GRELL_COMPONENT(QueuedTimerProbe)
public:
    // One entry is added for each call, so the size tells how often the timer was started and the
    // values tell which waits it was given. The queue test checks both.
    std::vector<float> started;
    void StartAfterWait(float waited) { started.push_back(waited); }
};

// The match manager does not know this test type, so the method is bound under its name. Both
// strings have to match what callers ask for: the component name in the scene data and
// "StartAfterWait" for the start.
GRELL_REGISTER(QueuedTimerProbe, Component) {
    b.Method("StartAfterWait", &QueuedTimerProbe::StartAfterWait);
}

namespace {

using testing::Hud;
using testing::HudTest;
namespace Names = MatchNames;

// Path below the canvas root; Hud() puts the canvas name in front. The label sits inside the
// slider's fill, and any renamed object on the way down breaks the lookup.
constexpr std::string_view kToastName =
    "pnlDisplayAchievements/sldAchievement/Fill Area/Fill/pnlAchievementSldDisplay/txtName";

// The presses run as one chain in which each panel state is the starting point of the next press.
// Clicks are therefore asserted: after a failed press the later expectations would describe a
// state that was never reached.
TEST_F(HudTest, OptionsMenuAndItsConfirmationWindowOpenAndCloseFromTheirButtons) {
    Start();
    EXPECT_FALSE(ui.Visible(Hud("pnlMenuOptions")));
    EXPECT_TRUE(ui.Visible(Hud("pnlHud")));

    ASSERT_TRUE(ui.Click(Hud("pnlHud/btnMenu")));
    EXPECT_TRUE(ui.Visible(Hud("pnlMenuOptions/Options")));
    EXPECT_FALSE(ui.Visible(Hud("pnlHud")));
    EXPECT_TRUE(gm->paused);

    // Exit and No swap two children of pnlMenuOptions, the options list and the confirmation
    // window. The checks go in pairs, so that both showing at once would fail as well.
    ASSERT_TRUE(ui.Click(Hud("pnlMenuOptions/Options/btnExit")));
    EXPECT_TRUE(ui.Visible(Hud("pnlMenuOptions/pnlConfirmExit")));
    EXPECT_FALSE(ui.Visible(Hud("pnlMenuOptions/Options")));
    ASSERT_TRUE(ui.Click(Hud("pnlMenuOptions/pnlConfirmExit/btnNo")));
    EXPECT_TRUE(ui.Visible(Hud("pnlMenuOptions/Options")));
    EXPECT_FALSE(ui.Visible(Hud("pnlMenuOptions/pnlConfirmExit")));

    ASSERT_TRUE(ui.Click(Hud("pnlMenuOptions/Options/btnResume")));
    EXPECT_FALSE(ui.Visible(Hud("pnlMenuOptions")));
    EXPECT_TRUE(ui.Visible(Hud("pnlHud")));
    EXPECT_FALSE(gm->paused);
    // Only the press of the options button counts, not the set-ups that open the menu.
    gm->OpenMenuOptions();
    // The direct calls open and hide the menu without a press. The earlier click on btnMenu
    // recorded the one settings event, so recording inside OpenMenuOptions would raise the count
    // above 1.
    gm->MenuOptionsHide();
    EXPECT_EQ(analytics.CountOf(Names::kSettingsEvent), 1);
}

// One way of leaving a match: the two mode flags set before the scene loads, and the analytics
// event expected to carry the match time.
struct BackCase {
    const char* name;
    bool single;
    bool deathmatch;
    std::string_view event;  // empty: none
};

// Adds the parameter to the HUD fixture. Each case gets its own engine, recording analytics and
// freshly reset constants, so the mode flags of one case do not reach the next.
class BackToMenuTest : public HudTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackToMenuTest, TheConfirmedExitLoadsTheMenuAtFullSpeedAndRecordsTheMatchTimeOnlyInMultiplayer) {
    const BackCase& c = GetParam();
    // Replaces the single-player mode chosen by the fixture's constructor. Both flags are set
    // before Start, because the match is created and runs its first frame there.
    Constants::IS_SINGLE_PLAYER = c.single;
    Constants::DEATHMACH = c.deathmatch;
    Start();
    gm->hud->SetActive(true);  // a networked HUD shows once the player has joined
    // A recognisable number for the match timer; the recorded event must carry the same 123 as its
    // value.
    gm->tdmTimer = 123;
    // Half speed makes the later check mean something: with the scale left at 1, it would pass
    // even if leaving the match never touched it.
    Time::SetTimeScale(0.5f);
    ASSERT_TRUE(ui.Click(Hud("pnlHud/btnMenu")));
    ASSERT_TRUE(ui.Click(Hud("pnlMenuOptions/Options/btnExit")));
    ASSERT_TRUE(ui.Click(Hud("pnlMenuOptions/pnlConfirmExit/btnYes")));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Both events are counted in every case, so a wrong extra event fails too. Deathmatch expects
    // 1 for its own event and 0 for the team one; Survival names no event and expects 0 for both.
    for (std::string_view event : {Names::kTimePlayedDMEvent, Names::kTimePlayedTDMEvent})
        EXPECT_EQ(analytics.CountOf(event), event == c.event ? 1 : 0) << event;
    // The loop alone would pass with no matching entry. It relies on the counts above, which have
    // already shown that a multiplayer case recorded its event once.
    for (const DesignEvent& e : analytics.designEvents()) {
        if (e.name == c.event) {
            EXPECT_EQ(e.value, 123.0f);
        }
    }
    // The menu is looked for one frame after the confirmation. Start loaded the match under index
    // 1, so index 0 can only come from a scene change.
    ui.Frames(1);
    EXPECT_EQ(engine.activeSceneIndex(), 0);
}

// The generator turns the case name into the test's suffix. GoogleTest wants such names unique and
// made of letters and digits, hence "TeamDeathmatch" without a space.
INSTANTIATE_TEST_SUITE_P(Modes, BackToMenuTest,
                         ::testing::Values(BackCase{"Survival", true, true, ""},
                                           BackCase{"Deathmatch", false, true, Names::kTimePlayedDMEvent},
                                           BackCase{"TeamDeathmatch", false, false, Names::kTimePlayedTDMEvent}),
                         [](const auto& info) { return std::string(info.param.name); });

// The player's state while the weapon list is open, and the value CAN_SHOOT must have once the
// list is closed.
struct WeaponListCase {
    const char* name;
    bool dead;
    bool reloading;
    bool gateAfterClosing;
};

class WeaponListTest : public HudTest, public ::testing::WithParamInterface<WeaponListCase> {};

// The same button opens and closes the list. Opening shuts the fire gate in all three cases; what
// differs is whether the second press may open it again.
TEST_P(WeaponListTest, ClosingTheListOpensTheFireGateOnlyForALivingPlayerWhoIsNotReloading) {
    const WeaponListCase& c = GetParam();
    Start();
    ASSERT_TRUE(ui.Click(Hud("pnlHud/btnWeapons")));
    EXPECT_TRUE(ui.Visible(Hud("pnlHud/pnlWeapons")));
    EXPECT_FALSE(Constants::CAN_SHOOT);
    // The flags are set between the two presses, so the closing press has to read the current
    // state and not one remembered from the opening. No death or reload is actually run.
    gm->iAmDead = c.dead;
    gm->isReloading = c.reloading;
    ASSERT_TRUE(ui.Click(Hud("pnlHud/btnWeapons")));
    EXPECT_FALSE(ui.Visible(Hud("pnlHud/pnlWeapons")));
    EXPECT_EQ(Constants::CAN_SHOOT.Get(), c.gateAfterClosing);
    // Two presses give one event, so opening and closing the list count as a single use.
    EXPECT_EQ(analytics.CountOf(Names::kWeaponsEvent), 1);
}

// The gate opens again only with both flags false. Dead and Reloading each set one flag, which
// shows that either alone keeps it shut.
INSTANTIATE_TEST_SUITE_P(States, WeaponListTest,
                         ::testing::Values(WeaponListCase{"Alive", false, false, true},
                                           WeaponListCase{"Dead", true, false, false},
                                           WeaponListCase{"Reloading", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes the three message channels in turn: the warning window with its title and gift picture,
// the global line with its colour, and the toast that drops what arrives while the HUD is hidden.
TEST_F(HudTest, NotificationsShowTheirTitleColourAndAreLostWhileTheHudIsHidden) {
    Start();
    // The title follows from the text passed in: the choose-team warning gets the warning title
    // and no gift, while the coins message below gets the congratulations title and the gift.
    gm->Notification(std::string(Names::kChooseTeamWarning));
    EXPECT_EQ(ui.Text(Hud("pnlWarning/lblWarning")), Names::kWarningTitle);
    EXPECT_FALSE(ui.Visible(Hud("pnlWarning/sprGift1")));
    gm->Notification("You have 50 coins");
    EXPECT_EQ(ui.Text(Hud("pnlWarning/lblWarning")), Names::kCongratulationsTitle);
    EXPECT_EQ(ui.Text(Hud("pnlWarning/lblWarningText")), "You have 50 coins");
    EXPECT_TRUE(ui.Visible(Hud("pnlWarning/sprGift1")));
    ASSERT_TRUE(ui.Click(Hud("pnlWarning/btnOk")));
    EXPECT_FALSE(ui.Visible(Hud("pnlWarning")));

    const std::string label = Hud("pnlGNotification/lblGNotificationText1");
    // The second argument picks the colour: true gives green (g 1, r 0) and false gives red (r 1,
    // g 0). Both channels are checked, so white or yellow would not pass.
    gm->GlobalNotification("Killed!", true);
    EXPECT_EQ(ui.Text(label), "Killed!");
    EXPECT_EQ(ui.Get<UiText>(label)->color.g, 1.0f);
    EXPECT_EQ(ui.Get<UiText>(label)->color.r, 0.0f);
    gm->GlobalNotification("You died", false);
    EXPECT_EQ(ui.Get<UiText>(label)->color.r, 1.0f);
    EXPECT_EQ(ui.Get<UiText>(label)->color.g, 0.0f);

    const std::string toast = Hud("pnlHud/QuestPicoka/Text");
    gm->ChickNotification("Head shot!");
    EXPECT_EQ(ui.Text(toast), "Head shot!");
    gm->hud->SetActive(false);
    gm->ChickNotification("Secret found");
    gm->hud->SetActive(true);
    // The old text is still there after the HUD returns. The message sent meanwhile was dropped,
    // not kept for later.
    EXPECT_EQ(ui.Text(toast), "Head shot!");
}

TEST_F(HudTest, TheHudsToastDeathOverlayEmptyGunFlashAndCrosshairAnimate) {
    Start();
    // The toast slides down into view, stays, and slides back up.
    auto* toast = ui.Get<UiRect>(Hud("pnlHud/QuestPicoka"));
    ASSERT_NE(toast, nullptr);
    // The resting height is read before the message and the later checks are relative to it, so
    // moving the toast in the canvas does not break the test.
    const float hidden = toast->anchoredPosition().y;
    gm->ChickNotification("Head shot!");
    ui.Frames(25);
    EXPECT_LT(toast->anchoredPosition().y, hidden - 100) << "in view";
    // At 0.02 s a frame this is 5 s more, 5.5 s after the message: enough for the stay and the way
    // back up.
    ui.Frames(250);
    EXPECT_GT(toast->anchoredPosition().y, hidden - 30) << "up out of view again";

    // The crosshair grows and shrinks back.
    GameObject* cross = ui.Find(Hud("pnlHud/CrossSniper/Cross"));
    ASSERT_NE(cross, nullptr);
    gm->ScaleCrossUp();
    // Ten frames are 0.2 s. The grown size is only bounded from below, but the way back has to end
    // at exactly 1, or repeated shots would leave the crosshair ever larger.
    ui.Frames(10);
    EXPECT_GT(cross->transform().localScale().x, 1.2f);
    gm->ScaleCrossDown();
    ui.Frames(10);
    EXPECT_FLOAT_EQ(cross->transform().localScale().x, 1.0f);

    // A spent gun: the full-ammunition button flashes red and ends white.
    auto gun = std::make_shared<GunClass>();
    // With both counts at zero, Shoot has nothing to fire and nothing to refill from, which is
    // what sets off the flash.
    gun->BulletsNow = 0;
    gun->BulletsMax = 0;
    gm->SetGunSelected(gun);
    gm->Shoot();
    // The colour is sampled 0.1 s in, during the flash. White has equal red and green, so more red
    // than green proves the tint; 0.8 s later the colour must be exactly white again.
    ui.Frames(5);
    const Color flashing = ui.ColorOf(Hud("pnlHud/btnFulAmmo"));
    EXPECT_GT(flashing.r, flashing.g) << "red while it flashes";
    ui.Frames(40);
    EXPECT_EQ(ui.ColorOf(Hud("pnlHud/btnFulAmmo")), Color::White);

    // Death darkens the screen red; coming back clears it. Neither overlay takes a touch.
    EXPECT_EQ(ui.ui().HitTest(ui.CenterOf(Hud("pnlHud/btnAttack"))), ui.Find(Hud("pnlHud/btnAttack")));
    gm->IamDead();
    // Each fade gets 1.2 s. Two separate images are read: IDied must have become more than half
    // opaque, and IReincarnate must have faded to almost nothing after the return.
    ui.Frames(60);
    EXPECT_GT(ui.ColorOf(Hud("pnlHud/DeathEffects/IDied")).a, 0.5f);
    gm->Reincarnate();
    ui.Frames(60);
    EXPECT_LT(ui.ColorOf(Hud("pnlHud/DeathEffects/IReincarnate")).a, 0.05f);
}

TEST_F(HudTest, AfterTwoMatchScenesTheTrackerHasOneDisplayListenerAndItsToastShows) {
    Start();
    Achivements& tracker = Achivements::Of(engine);
    // The tracker belongs to the engine and not to the scene, so listeners could pile up from
    // match to match. The count goes from 1 to 2 with the idle listener added below, and must be 1
    // again after the second scene.
    EXPECT_EQ(tracker.onAchievementGranted.ListenerCount(), 1u);
    tracker.onAchievementGranted.Add([](std::string, std::string, std::string, int) {});
    Start(Json::array(), 2);
    EXPECT_EQ(tracker.onAchievementGranted.ListenerCount(), 1u);

    // Four minutes played reach the first step of the minutes record.
    tracker.UpdateAchievementProgress(AchievementType::Others, 2, 4);
    EXPECT_EQ(ui.Text(Hud(kToastName)), "Veteran");
    // Fetched after the second Start, so this is the slider of the canvas now on screen and not
    // one from the scene that was replaced.
    auto* bar = ui.Get<UiSlider>(Hud("pnlDisplayAchievements/sldAchievement"));
    ASSERT_NE(bar, nullptr);
    ui.Frames(60);  // 1.2 s: spun in
    EXPECT_EQ(bar->value(), bar->maxValue());
    // A second achievement while the first is shown starts the toast over with its own content.
    tracker.UpdateAchievementProgress(AchievementType::Others, 1, 2);
    EXPECT_EQ(ui.Text(Hud(kToastName)), "Sharpshooter");
    // Read with no frame in between: the new achievement sets the bar back to its start at once,
    // and the 1.2 s that follow fill it again.
    EXPECT_EQ(bar->value(), bar->minValue());
    ui.Frames(60);
    EXPECT_EQ(bar->value(), bar->maxValue());
    ui.Frames(150);  // held 2 s, then drawn back
    EXPECT_EQ(bar->value(), bar->minValue());
}

// Both texts must lead to the default guns, but they differ in the log: an empty one counts as
// nothing stored and logs no error, while text that cannot be read logs exactly one.
TEST_F(HudTest, TheQuickBarTakesTheDefaultGunsWithoutAUsableStoredLayout) {
    for (const char* stored : {"", "not a stored layout"}) {
        Prefs::SetString(Names::kInventorySaveKey, stored);
        // Created anew in each round and before Start, so it catches what loading the layout logs
        // and nothing from the round before.
        LogRecorder log;
        Start();
        const auto guns = GunDefinition::AllActivateGuns();
        // The sizes are asserted because the loop below indexes both lists from 0 to 8.
        ASSERT_GE(guns.size(), 9u);
        ASSERT_EQ(gm->allQuickBarSlots.size(), 9u);
        // Slot order First, Two, Three, Four, Seven, Eight, Nine, Five, Six.
        EXPECT_EQ(gm->allQuickBarSlots[0]->gameObject().name(), "First");
        EXPECT_EQ(gm->allQuickBarSlots[7]->gameObject().name(), "Five");
        // Guns are dealt by position in the slot list, not by the number in the slot's name:
        // "Five" stands at index 7 and so gets guns[7].
        for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(gm->allQuickBarSlots[i]->WeaponIndex, guns[i]->ID) << stored;
        EXPECT_EQ(log.Count(LogType::Error), std::string(stored).empty() ? 0u : 1u);
        // What was stored stays until the quick bar saves itself.
        EXPECT_EQ(Prefs::GetString(Names::kInventorySaveKey), stored);
    }
}

// Stores two slots that are not neighbours, so filling by position instead of by name would put
// the items in the wrong places.
TEST_F(HudTest, AStoredLayoutFillsItsSlotsAndLeavesTheOthersWithoutDefaults) {
    InventorySlots layout;
    layout["Two"] = InventoryItemHelper{"Uzi", "Icons/Uzi", 38};
    layout["Six"] = InventoryItemHelper{"Katana", "Icons/Katana", 5};
    // Written before Start, since the quick bar takes its layout while the match starts.
    Prefs::SetString(Names::kInventorySaveKey, SerializeBinaryDataToString(layout));
    Start();
    auto slot = [this](std::string_view name) -> InventoryItem& {
        return *ui.Get<InventoryItem>(Hud("pnlHud/QuickBar/" + std::string(name)));
    };
    EXPECT_EQ(slot("Two").WeaponIndex, 38);
    EXPECT_EQ(slot("Two").ItemName, "Uzi");
    EXPECT_EQ(slot("Six").WeaponIndex, 5);
    // A readable layout is taken as it is: slots it does not mention stay empty and are not filled
    // up with default guns.
    EXPECT_TRUE(slot("First").IsEmpty());
    EXPECT_TRUE(slot("Five").IsEmpty());
    // The layout written back reads the same.
    gm->SerializeInvontoryData();
    auto again = DeserializeBinaryDataFromString<InventorySlots>(Prefs::GetString(Names::kInventorySaveKey));
    ASSERT_TRUE(again);
    // Equality with the two-entry layout also shows that empty slots are left out of what is
    // saved.
    EXPECT_EQ(again.value(), layout);
}

TEST_F(HudTest, QueuedTimersStartOnceTheHudShowsLessTheTimeWaited) {
    Start(Json::array({testing::Obj("Timer", Json::array({testing::Comp("QueuedTimerProbe")}))}));
    auto* timer = engine.scene().FindObjectOfType<QueuedTimerProbe>();
    gm->tmpStartupTimers.push_back(timer);
    // The wait is started by its routine name and needs a frame to run. With the HUD showing it
    // finishes in that first frame and passes on 0 seconds.
    gm->StartRoutine(Names::kWaitForPnlHud);
    ui.Frames(1);
    ASSERT_EQ(timer->started.size(), 1u);  // the HUD was already shown: nothing waited
    EXPECT_EQ(timer->started[0], 0.0f);
    // The queue is emptied once its timers have started, so a later wait does not start them
    // again. That is why the probe is queued a second time below.
    EXPECT_TRUE(gm->tmpStartupTimers.empty());

    gm->hud->SetActive(false);
    gm->tmpStartupTimers.push_back(timer);
    gm->StartRoutine(Names::kWaitForPnlHud);
    ui.Frames(150);  // 3 s
    EXPECT_EQ(timer->started.size(), 1u);
    gm->hud->SetActive(true);
    ui.Frames(1);
    ASSERT_EQ(timer->started.size(), 2u);
    // 150 frames of 0.02 s make 3 s. The tolerance is a little more than one frame, so it does not
    // matter whether the frame that ends the wait is counted.
    EXPECT_NEAR(timer->started[1], 3.0f, 0.03f);
}

TEST_F(HudTest, TheCameraSwapTwiceGivesBackTheStartingView) {
    Json camera =
        testing::Obj("Main Camera", Json::array({testing::Comp("Camera")}),
                     Json::array({testing::Obj("Camera_FPS"), testing::Inactive(testing::Obj("Camera_TPS"))}));
    // The starting view is first person: Camera_FPS is active, while Camera_TPS and the body are
    // not. "Avatar" is the player and "avatar" its visible body; they differ only in case.
    Json avatar =
        testing::Obj("Avatar", Json::array(), Json::array({camera, testing::Inactive(testing::Obj("avatar"))}));
    Start(Json::array({avatar}));
    GameObject* player = engine.scene().Find("Avatar");
    // Makes the object built here the manager's player, so the swap works on this tree.
    gm->shooter = player;
    // Reads the object's own active flag, so the state of a parent cannot hide a missing switch.
    auto shown = [player](std::string_view path) { return player->transform().Find(path)->gameObject().activeSelf(); };
    auto* main = player->transform().Find("Main Camera")->gameObject().GetComponent<Camera>();
    gm->ToggleCamera();
    EXPECT_TRUE(Constants::TPS_CAMERA);
    EXPECT_TRUE(shown("avatar"));
    EXPECT_TRUE(shown("Main Camera/Camera_TPS"));
    EXPECT_FALSE(shown("Main Camera/Camera_FPS"));
    EXPECT_FALSE(main->enabled());
    // The second swap has to undo all five changes. Checking each of them catches a part that is
    // only ever switched one way.
    gm->ToggleCamera();
    EXPECT_FALSE(Constants::TPS_CAMERA);
    EXPECT_FALSE(shown("avatar"));
    EXPECT_FALSE(shown("Main Camera/Camera_TPS"));
    EXPECT_TRUE(shown("Main Camera/Camera_FPS"));
    EXPECT_TRUE(main->enabled());
}

TEST_F(HudTest, TheSkinSwitchHidesAPlayerOnlyOnItsOwnMachine) {
    // Builds a player with a visible Body and an inactive Cape. Only the player's own copy gets a
    // NetworkView, which is how the two sides are told apart.
    auto ninja = [](bool ownView) {
        Json body = testing::Obj("Body", Json::array({testing::Comp("SkinnedMeshRenderer")}));
        Json cape = testing::Inactive(testing::Obj("Cape", Json::array({testing::Comp("SkinnedMeshRenderer")})));
        Json components = ownView ? Json::array({testing::Comp("NetworkView")}) : Json::array();
        Json player = testing::Obj(ownView ? "Mine" : "Theirs", components, Json::array({body, cape}));
        player["tag"] = "Player";  // the player table lists them by position: Mine "0", Theirs "1"
        return player;
    };
    Start(Json::array({ninja(true), ninja(false)}));
    // Only these two are the scene's players: the match's survival avatar is taken away.
    if (GameObject* avatar = gm->shooter.Get()) engine.scene().DestroyImmediate(avatar);
    // Passing true includes inactive children; without it the Cape would be missing and the lists
    // below would have one entry instead of two.
    auto renderers = [this](const char* name) {
        return engine.scene().Find(name)->GetComponentsInChildren<SkinnedMeshRenderer>(true);
    };
    auto enabled = [&](const char* name) {
        std::vector<bool> out;
        for (auto* r : renderers(name)) out.push_back(r->enabled());
        return out;
    };
    gm->allPlayers = {{"0", engine.scene().Find("Mine")}, {"1", engine.scene().Find("Theirs")}};
    // Opposite starting states make the effect visible: all of Mine is enabled and all of Theirs
    // disabled, so each call has flags to change.
    GameManager::SkinAction(renderers("Mine"), true);
    GameManager::SkinAction(renderers("Theirs"), false);

    gm->AssasinSpecialOverNetwork("0", true);  // the owner's machine hides what is shown
    // The order is Body, then Cape. The Body was showing and is switched off; the Cape's object is
    // inactive, so its renderer keeps the true it started with.
    EXPECT_EQ(enabled("Mine"), (std::vector<bool>{false, true}));
    gm->AssasinSpecialOverNetwork("1", true);  // another machine shows all of it, hidden parts too
    EXPECT_EQ(enabled("Theirs"), (std::vector<bool>{true, true}));

    gm->AssasinSpecialOverNetwork("0", false);  // switched off: shown again and left for the refresh
    EXPECT_EQ(enabled("Mine"), (std::vector<bool>{true, true}));
    EXPECT_FALSE(gm->allPlayers.contains("0"));
    // Taken after "0" has left the table, so the unknown id is measured against the shortened
    // list.
    const std::size_t listed = gm->allPlayers.size();
    gm->AssasinSpecialOverNetwork("9", false);  // nobody of that id: nothing happens
    EXPECT_EQ(gm->allPlayers.size(), listed);
}

}  // namespace
}  // namespace grell
