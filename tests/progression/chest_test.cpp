// The menu's reward chests on the committed chest strip, driven through its buttons, against a
// recording web service for the server's time, a fixed machine clock and the settings store: the
// state machine across restarts, the countdown, the early opening for coins and the reminders.
#include <gtest/gtest.h>

#include <string>

#include "data/constants.h"
#include "data/helpers.h"
#include "match/match_rewards.h"
#include "menu/df_manager.h"
#include "platform/base/date_time.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/services/notifications.h"
#include "progression/chest_item.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "support/scene_data.h"
#include "support/ui_driver.h"

namespace grell {
namespace {

namespace Names = ProgressionNames;
using testing::AnchoredRect;
using testing::Comp;
using testing::Obj;
using testing::Xy;

// Scene paths of the two chest buttons. Clicks and the ChestItem lookup use them as they are, and
// Label() appends "/Text" to reach the caption. Left is silver and right is gold, as the stored
// keys checked after each click confirm.
const std::string kSilver = "DF2Canvas/pnlChest/btnLeftChest";
const std::string kGold = "DF2Canvas/pnlChest/btnRightChest";

// Places a 200 by 80 button x units from its parent's centre. With x at -200 and 200, the Yes and
// No buttons cover -300 to -100 and 100 to 300, so a click on one cannot land on the other.
Json Button(const std::string& name, float x) {
    return Obj(name,
               Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(x, 0), Xy(200, 80)), Comp("UiImage"), Comp("UiButton")}));
}

// The menu: its manager and shop, the chest strip, the message label and the early-opening
// confirmation.
Json MenuScene() {
    // The panel starts inactive, so a later visibility check proves that a click on the chest
    // brought it up.
    Json confirm = testing::Inactive(
        Obj("pnlOpenChestBeforeTimer", Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(0, 300), Xy(800, 300))}),
            Json::array({Button("btnYesOpenBeforeTime", -200), Button("btnNoOpenBeforeTime", 200),
                         Obj("txtOpenBeforeTime", Json::array({Comp("UiRect"), Comp("UiText")}))})));
    // The chest strip comes from a template, while the rest of the canvas is written out here. The
    // paths in the tests therefore depend both on that template's object names and on the names
    // below.
    Json canvas = Obj("DF2Canvas", Json::array({Comp("UiRect"), Comp("UiCanvas", {{"size", {1920, 1080}}})}),
                      Json::array({Json{{"template", std::string(Names::kChestStripTemplate)}}, confirm,
                                   Obj("lblMessage", Json::array({Comp("UiRect"), Comp("UiText")}))}));
    // The refs are object paths from the scene root. Renaming a button or label above means
    // changing its ref here and the paths in the tests.
    Json manager =
        Obj("Menu",
            Json::array(
                {Comp("DfManager",
                      {{"lblGNotificationText", {{"ref", "DF2Canvas/lblMessage"}}},
                       {"pnlOpenChestBeforeTimer", {{"ref", "DF2Canvas/pnlOpenChestBeforeTimer"}}},
                       {"btnYesOpenBeforeTime", {{"ref", "DF2Canvas/pnlOpenChestBeforeTimer/btnYesOpenBeforeTime"}}},
                       {"btnNoOpenBeforeTime", {{"ref", "DF2Canvas/pnlOpenChestBeforeTimer/btnNoOpenBeforeTime"}}},
                       {"txtOpenBeforeTime", {{"ref", "DF2Canvas/pnlOpenChestBeforeTimer/txtOpenBeforeTime"}}}}),
                 Comp("Shop")}));
    return Json{{"name", "Menu"}, {"objects", Json::array({canvas, manager})}};
}

// Runs the menu against two separate times: the server's, given to OpenMenu() or Answer(), and the
// machine's, moved through `machine`. A test stores settings, opens the menu, clicks, and calls
// Answer() wherever the chest needs the server's time before it can go on. Settings outlive a
// reload of the scene, which is what makes a second OpenMenu() a restart.
class ChestTest : public ::testing::Test {
protected:
    ChestTest() : http(Http::Of(engine).UseBackend<RecordingHttpBackend>()) { Constants::Reset(); }
    ~ChestTest() override {
        // These values are shared by the whole process and outlive the engine, so they are put
        // back for the next test.
        CoinBalance::Current() = {};
        Helpers::SetDataCont(nullptr);
        Constants::Reset();
    }
    // The menu opens (again) and the server answers every time request with `serverTime`.
    void OpenMenu(DateTime serverTime) {
        // Loading the scene again replaces the menu's objects, so a ChestItem pointer taken
        // earlier must be fetched anew with Chest().
        engine.LoadSceneFromData(MenuScene(), 0);
        Answer(serverTime);
    }
    void Answer(DateTime serverTime) {
        // The first frame lets the menu send its requests, the loop then answers until none is
        // pending, and two more frames let the replies take effect. These frames also run the
        // countdowns on a little, which is why labels read one second short.
        Frames(1);
        while (http.pending() > 0) http.Reply(200, "<string>" + serverTime.ToString() + "</string>");
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.02f);
    }
    ChestItem* Chest(const std::string& path) { return ui.Get<ChestItem>(path); }
    std::string Label(const std::string& path) { return ui.Text(path + "/Text"); }

    // Members are built in this order: `ui` and `http` need the engine, and `clock` needs
    // `machine`, so keep each one after what it uses.
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    testing::UiDriver ui{engine};
    RecordingHttpBackend& http;
    // 03/04 is also a valid date with day and month swapped, so a mix-up would still parse but
    // land on 3 April and fail the checks on the remaining time.
    const DateTime t0 = *DateTime::FromParts(2021, 3, 4, 10, 0, 0);  // the day comes before the month's 12th
    FixedWallClock machine{t0};
    ScopedWallClock clock{machine};
};

TEST_F(ChestTest, AChestCountsDownFromTheStoredEndAcrossRestartsAndOpensOnce) {
    OpenMenu(t0);
    EXPECT_EQ(Label(kSilver), "unlock");
    EXPECT_EQ(Label(kGold), "unlock");
    EXPECT_FALSE(Prefs::HasKey(Names::kSilverChestKey));

    // The click alone does not start the countdown; the server's time has to arrive first, hence
    // the Answer() that follows.
    ASSERT_TRUE(ui.Click(kSilver));
    Answer(t0);
    // The end is stored, not the time left: 10:00 plus the silver chest's three hours is 13:00,
    // written month first.
    EXPECT_EQ(Prefs::GetString(Names::kSilverChestKey), "03/04/2021 13:00:00");
    // The frames run since the reply have taken a fraction of a second off 10800, and the text
    // drops fractions, so it shows 2h 59m 59s.
    EXPECT_EQ(Label(kSilver), "02h:59m:59s");
    EXPECT_EQ(Chest(kSilver)->chestState, ChestItem::ChestState::locked);
    EXPECT_EQ(Chest(kSilver)->Silver, t0.AddHours(3));
    EXPECT_FALSE(Prefs::HasKey(Names::kGoldChestKey));

    // A restart an hour later resumes from the stored end.
    OpenMenu(t0.AddHours(1));
    EXPECT_EQ(Chest(kSilver)->chestState, ChestItem::ChestState::locked);
    EXPECT_EQ(Label(kSilver), "01h:59m:59s");
    EXPECT_EQ(Label(kGold), "unlock");

    // A restart after the end shows it ready; opening it takes the key away.
    OpenMenu(t0.AddHours(3).AddSeconds(1));
    // The server now says 13:00:01, one second past the stored end.
    EXPECT_EQ(Label(kSilver), "Open");
    // No server reply is given after this click: opening a ready chest takes effect at once, so
    // the same prize cannot be claimed again after a restart.
    ASSERT_TRUE(ui.Click(kSilver));
    EXPECT_FALSE(Prefs::HasKey(Names::kSilverChestKey));
    EXPECT_EQ(Label(kSilver), "unlock");
    EXPECT_EQ(Chest(kSilver)->chestState, ChestItem::ChestState::opened);
    EXPECT_TRUE(Chest(kSilver)->IsInvoking(Names::kCloseChestAnimation));

    // After the prize, a restart offers a new countdown, not another prize.
    OpenMenu(t0.AddHours(4));
    EXPECT_EQ(Label(kSilver), "unlock");
}

TEST_F(ChestTest, TheCountdownShowsOpenInTheFrameItReachesZero) {
    Prefs::SetString(Names::kGoldChestKey, FormatDateTime(t0.AddSeconds(1), Names::kChestTimePattern));
    OpenMenu(t0);
    ChestItem* gold = Chest(kGold);
    ASSERT_EQ(gold->chestState, ChestItem::ChestState::locked);
    // 100 frames of 0.02 are two seconds, twice the countdown, so a chest that stays locked ends
    // the loop and fails the check below instead of hanging the test.
    for (int frame = 0; frame < 100 && gold->chestState == ChestItem::ChestState::locked; ++frame) {
        Frames(1);
        // During the last second the label already reads all zeros while the chest is still
        // locked. "Open" has to appear in the very frame in which chestTime reaches zero, not one
        // later.
        if (gold->chestTime > 0) {
            EXPECT_EQ(Label(kGold), "00h:00m:00s");
        } else {
            EXPECT_EQ(Label(kGold), "Open");
        }
    }
    EXPECT_EQ(gold->chestState, ChestItem::ChestState::unlocked);
    EXPECT_TRUE(gold->unlocked);
    // 32399.5 seconds are cut to 32399, not rounded up to a full nine hours.
    EXPECT_EQ(ChestItem::CountdownText(9 * 3600 - 0.5f), "08h:59m:59s");
}

TEST_F(ChestTest, OlderStoredFormsAreStillReadAndAnUnreadableOneCountsAsReady) {
    struct Row {
        const char* stored;
        ChestItem::ChestState state;
    };
    // The first two rows name the same moment, three hours after t0, in two formats. The last two
    // are ready for different reasons: one end has passed, the other cannot be parsed.
    const Row rows[] = {
        {"3/4/2021 1:00:00 PM", ChestItem::ChestState::locked},  // the general text of older builds
        {"03/04/2021 13:00:00", ChestItem::ChestState::locked},
        {"03/04/2021 09:00:00", ChestItem::ChestState::unlocked},  // passed
        {"next week", ChestItem::ChestState::unlocked},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        Prefs::SetString(Names::kSilverChestKey, row.stored);
        LogRecorder log;
        OpenMenu(t0);
        EXPECT_EQ(Chest(kSilver)->chestState, row.state);
        if (row.state == ChestItem::ChestState::locked) {
            // The tolerance of one second covers the frames run by OpenMenu().
            EXPECT_NEAR(Chest(kSilver)->chestTime, 3 * 3600, 1);
        }
        EXPECT_EQ(Prefs::GetString(Names::kSilverChestKey), row.stored) << "nothing stored is lost";
        // Only the unreadable text logs an error; an end that has merely passed is normal.
        EXPECT_EQ(log.Contains("cannot be read", LogType::Error), std::string(row.stored) == "next week");
    }
}

TEST_F(ChestTest, OpeningEarlyCostsNinetyCoinsForTheGoldChest) {
    Prefs::SetString(Names::kGoldChestKey, FormatDateTime(t0.AddHours(9), Names::kChestTimePattern));
    // The two amounts sit on either side of the price. 89 must come first: its refusal leaves the
    // stored end in place, so the second round starts locked again, whereas paying removes the
    // key.
    for (int coins : {89, 90}) {
        SCOPED_TRACE(coins);
        Prefs::SetInt(Names::kCoinsKey, coins);
        OpenMenu(t0);
        ASSERT_EQ(Chest(kGold)->chestState, ChestItem::ChestState::locked);
        ASSERT_TRUE(ui.Click(kGold));
        EXPECT_TRUE(ui.Visible("DF2Canvas/pnlOpenChestBeforeTimer"));
        EXPECT_EQ(ui.Text("DF2Canvas/pnlOpenChestBeforeTimer/txtOpenBeforeTime"),
                  "Are you sure you want to open this chest before time runs out for 90 coins?");
        ASSERT_TRUE(ui.Click("DF2Canvas/pnlOpenChestBeforeTimer/btnYesOpenBeforeTime"));
        EXPECT_FALSE(ui.Visible("DF2Canvas/pnlOpenChestBeforeTimer"));
        const bool paid = coins >= 90;
        EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), paid ? 0 : coins);
        EXPECT_EQ(Prefs::HasKey(Names::kGoldChestKey), !paid);
        EXPECT_EQ(Label(kGold), paid ? "Open" : "08h:59m:59s");
        // The message is empty after paying because OpenMenu() has rebuilt the label since the
        // refusal in the round before.
        EXPECT_EQ(ui.Text("DF2Canvas/lblMessage"), paid ? "" : "You don't have enough coins!");
    }
    // A second Yes on a chest already open charges nothing.
    Prefs::SetInt(Names::kCoinsKey, 500);
    // Called directly because the confirmation is closed by now and a click on the ready chest
    // would open it instead.
    Chest(kGold)->OpenChestBeforeTime();
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), 500);
}

TEST_F(ChestTest, TheRemindersComeWhenTheRunningCountdownsEnd) {
    auto& reminders = Notifications::Of(engine).UseBackend<RecordingNotifications>();
    OpenMenu(t0);
    ASSERT_TRUE(ui.Click(kSilver));
    Answer(t0);
    // Only the machine clock moves here and no frame runs, so the shorter delay below must come
    // from that clock: 10800 - 600 = 10200 seconds.
    machine.AdvanceSeconds(600);
    engine.Pause(true);
    ASSERT_EQ(reminders.pending().size(), 1u) << "the gold chest is not counting down";
    const LocalNotification& silver = reminders.pending().at(Names::kSilverNotificationId);
    EXPECT_EQ(silver.title, "Silver Chest!");
    EXPECT_EQ(silver.text, "Come back and  open your Silver Chest!");
    EXPECT_EQ(silver.delay, 3 * 3600 - 600);
    EXPECT_EQ(silver.repeatInterval, 3 * 3600);
    EXPECT_EQ(silver.bigIcon, "notify_icon_big");
    EXPECT_EQ(silver.color, (Color32{1, 1, 1, 1}));

    ASSERT_TRUE(ui.Click(kGold));
    // The server's time is set 600 seconds on to agree with the machine clock, so the gold chest
    // has its full nine hours left.
    Answer(t0.AddSeconds(600));
    engine.Pause(false);
    ASSERT_EQ(reminders.pending().size(), 2u);
    const LocalNotification& gold = reminders.pending().at(Names::kGoldNotificationId);
    EXPECT_EQ(gold.title, "Golden Chest!");
    EXPECT_EQ(gold.text, "Come back and  open your Golden Chest!");
    EXPECT_EQ(gold.delay, 9 * 3600);
    EXPECT_EQ(gold.repeatInterval, 9 * 3600);

    // A countdown that has ended needs no reminder.
    machine.AdvanceSeconds(4 * 3600);
    // The machine is now 15000 seconds past t0. Silver ended at 10800, so its earlier reminder
    // must be gone, while gold runs until 33000 and keeps its own.
    engine.Pause(true);
    EXPECT_EQ(reminders.pending().count(Names::kSilverNotificationId), 0u);
    EXPECT_EQ(reminders.pending().count(Names::kGoldNotificationId), 1u);
}

}  // namespace
}  // namespace grell
