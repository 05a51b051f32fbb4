// The makers' notifications: the visibility rules, the start-up pop-ups one after another, the
// launch count (once per launch, with and without pop-ups) and the rate-us prompt.
#include <gtest/gtest.h>

#include "menu/master_notification.h"
#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
namespace N = MenuNames;
using V = MasterNotification::MasterNotificationVisibility;

// Tries the rules on bare notification objects, without an engine or a menu. The launch number and
// the state of the pop-ups are passed in as arguments, so each row fully decides its result.
TEST(MasterNotificationRules, BadgeAndPopUpByRuleLaunchAndFlags) {
    struct Row {
        V rule;
        int sessions;
        std::vector<int> numbers;
        int launch;
        bool popupsDone, shown, viewed;
        std::string timeEnding;
        bool badge, popup;
    };
    // Session needs pop-ups not yet done and a notification not yet shown. Days and View ignore
    // whether pop-ups are done and look at timeEnding and viewed instead. EveryXSessions needs a
    // launch that is a multiple of sessions: with 3, launches 3 and 6 match and 4 does not; -1
    // matches launch 5, and 0 matches neither 1 nor 7. SpecificSessions needs the launch in its
    // list. Badge and pop-up agree in every row.
    const Row rows[] = {
        {V::Session, 0, {}, 4, false, false, false, "", true, true},
        {V::Session, 0, {}, 4, true, false, false, "", false, false},
        {V::Session, 0, {}, 4, false, true, false, "", false, false},
        {V::Days, 0, {}, 4, true, false, false, "", true, true},
        {V::Days, 0, {}, 4, false, false, false, "1/2/2025 1:00:00 PM", false, false},
        {V::View, 0, {}, 4, true, false, false, "", true, true},
        {V::View, 0, {}, 4, false, false, true, "", false, false},
        {V::EveryXSessions, 3, {}, 3, false, false, false, "", true, true},
        {V::EveryXSessions, 3, {}, 6, false, false, false, "", true, true},
        {V::EveryXSessions, 3, {}, 4, false, false, false, "", false, false},
        {V::EveryXSessions, 3, {}, 6, true, false, false, "", false, false},
        {V::EveryXSessions, -1, {}, 5, false, false, false, "", true, true},
        {V::EveryXSessions, 0, {}, 1, false, false, false, "", false, false},
        {V::EveryXSessions, 0, {}, 7, false, false, false, "", false, false},
        {V::SpecificSessions, 0, {1, 5}, 1, false, false, false, "", true, true},
        {V::SpecificSessions, 0, {1, 5}, 5, false, false, false, "", true, true},
        {V::SpecificSessions, 0, {1, 5}, 2, false, false, false, "", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "rule " << static_cast<int>(r.rule) << ", launch " << r.launch);
        MasterNotification n;
        n.notificationVisibility = r.rule;
        n.sessions = r.sessions;
        n.sessionNumbers = r.numbers;
        n.isShown = r.shown;
        n.isViewed = r.viewed;
        n.timeEnding = r.timeEnding;
        EXPECT_EQ(n.CountedInBadge(r.launch, r.popupsDone), r.badge);
        EXPECT_EQ(n.MayPopUp(r.launch, r.popupsDone), r.popup);
    }
    // Zero as the divisor has to be handled apart, since a remainder by zero is undefined: only 0
    // counts as a multiple of 0. A divisor of -1 divides everything.
    EXPECT_TRUE(MasterNotification::IsMultiple(0, 0));
    EXPECT_FALSE(MasterNotification::IsMultiple(3, 0));
    EXPECT_TRUE(MasterNotification::IsMultiple(3, -1));
}

TEST(MasterNotificationRules, TheStoreLinksByPlatform) {
    using P = DataContainer::RatingPlatform;
    EXPECT_EQ(DfManager::StoreLink(P::Amazon, "org.x"), "amzn://apps/android?p=org.x");
    EXPECT_EQ(DfManager::StoreLink(P::GooglePlay, "org.x"), "market://details?id=org.x");
    EXPECT_EQ(DfManager::StoreLink(P::AppleStore, "42"), "itms-apps://itunes.apple.com/app/id42");
    // A value outside the known stores gives an empty link instead of one of the stores' links.
    EXPECT_EQ(DfManager::StoreLink(static_cast<P>(7), "42"), "");
}

// Builds an entry the way the content stores it, with the rule as a number. The notificationType
// of 1 is what makes it a pop-up; an entry without that field is listed in the window only.
Json Popup(const std::string& title, V rule, int sessions = 0) {
    return Json{{"title", title},
                {"description", title + " text"},
                {"notificationType", 1},
                {"notificationVisibility", static_cast<int>(rule)},
                {"sessions", sessions}};
}

class NotificationsTest : public MenuTest {
protected:
    // Runs before any menu is entered, so the first request already meets the recording backend.
    // With ratingSessions at 1 every launch qualifies for the rate-us prompt, and a test that
    // wants another interval overrides it before calling Open().
    NotificationsTest() : http(Http::Of(engine).UseBackend<RecordingHttpBackend>()) {
        Content().useMasterNotifications = true;
        Content().useRateUs = true;
        Content().ratingSessions = 1;
        Content().ratingPlatform = DataContainer::RatingPlatform::GooglePlay;
    }
    // The menu entered and its time request answered.
    DfManager* Open() {
        DfManager* menu = Enter();
        // Requests made during this frame are answered by the loop below as well. The frames after
        // the loop give the menu time to act on the answer before the caller looks at the panels.
        ui.Frames(1);
        while (http.pending() > 0) http.Reply(200, "<string>3/15/2024 2:05:09 PM</string>");
        ui.Frames(2);
        return menu;
    }
    void ClosePopup() {
        // A failed assertion here leaves only this helper; the calling test goes on with its next
        // line.
        ASSERT_TRUE(ui.Click(Menu("pnlMasterNotificationsPopup/btnClose")));
        // Enough frames for the closed pop-up to make way for the next one or for the rate-us
        // prompt.
        ui.Frames(30);
    }
    // One panel serves every pop-up, so its title is what tells which of them is showing.
    std::string PopupTitle() { return ui.Text(Menu("pnlMasterNotificationsPopup/pnlContent/txtTitle")); }

    RecordingHttpBackend& http;
};

TEST_F(NotificationsTest, PopUpsShowInAssetOrderAndRateUsComesAfterTheLast) {
    auto& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    // The middle entry has no notificationType, so it must be passed over in the pop-up order and
    // still count in the badge at the end: of the three, it is the only one left unread.
    Content().allMasterNotifications =
        Json::array({Popup("First", V::Session), Json{{"title", "Window only"}}, Popup("Second", V::View)});
    Open();
    EXPECT_EQ(Prefs::GetInt(N::kCurrentSessionKey, 0), 1);
    ASSERT_TRUE(ui.Visible(Menu("pnlMasterNotificationsPopup")));
    EXPECT_EQ(PopupTitle(), "First");
    EXPECT_FALSE(ui.Visible(Menu("pnlRateUs")));
    ClosePopup();
    EXPECT_EQ(PopupTitle(), "Second");
    EXPECT_FALSE(ui.Visible(Menu("pnlRateUs"))) << "rate-us only after the last pop-up";
    ClosePopup();
    EXPECT_FALSE(ui.Visible(Menu("pnlMasterNotificationsPopup")));
    EXPECT_TRUE(Constants::POPUPS_FOR_THIS_SESSION_SHOWN.Of(engine));
    EXPECT_TRUE(ui.Visible(Menu("pnlRateUs")));
    EXPECT_EQ(analytics.CountOf(std::string(N::kPromoShowed) + "First"), 1);
    EXPECT_EQ(analytics.CountOf(N::kRateUsShown), 1);
    // The window-only notification stays unread until opened in the window.
    EXPECT_EQ(ui.Text(Menu("pnlMainMenu/pnlBtnMasterNotificationsContainer/imgDot/txtNotificationsCount")), "1");
}

// With and without pop-ups a launch is counted once, however often the menu is entered.
TEST_F(NotificationsTest, TheLaunchIsCountedOncePerRun) {
    for (bool popups : {false, true}) {
        SCOPED_TRACE(popups);
        // Starts from 4 so that a single count gives 5; a second count would give 6, and a count
        // restarted from nothing would give 1.
        Prefs::SetInt(N::kCurrentSessionKey, 4);
        // Clearing this state and the flag on the next line makes the pass behave like a new
        // launch, though the engine stays the same.
        MasterNotifications::Of(engine) = {};
        Constants::POPUPS_FOR_THIS_SESSION_SHOWN.Of(engine) = false;
        Content().allMasterNotifications = popups ? Json::array({Popup("News", V::Session)}) : Json::array();
        Open();
        EXPECT_EQ(Prefs::GetInt(N::kCurrentSessionKey, 0), 5);
        EXPECT_EQ(Constants::POPUPS_FOR_THIS_SESSION_SHOWN.Of(engine), !popups)
            << "with nothing to show the pop-ups are done at once";
        // In the pass with pop-ups nobody closes the pop-up, so the flag was still false after the
        // first entry. The count must therefore not rest on that flag alone, or these entries
        // would raise it again.
        Open();
        Open();
        EXPECT_EQ(Prefs::GetInt(N::kCurrentSessionKey, 0), 5);
        EXPECT_EQ(Constants::CURRENT_SESSION.Of(engine), 5);
    }
}

TEST_F(NotificationsTest, APlayerWhoRatedOrSaidNeverIsNotAskedAgain) {
    auto& device = Device::Of(engine).UseBackend<HeadlessDevice>();
    Content().allMasterNotifications = Json::array();
    Open();
    ASSERT_TRUE(ui.Visible(Menu("pnlRateUs")));
    EXPECT_EQ(ui.Text(Menu("pnlRateUs/pnlRateContainer/RateQuestion")), Constants::RATE_US_TEXT.Of(engine));
    ASSERT_TRUE(ui.Click(Menu("pnlRateUs/pnlRateContainer/btnRate")));
    ui.Frames(30);
    EXPECT_FALSE(ui.Visible(Menu("pnlRateUs")));
    // Must hold before back() is called, which is undefined on an empty list.
    ASSERT_FALSE(device.openedUrls().empty());
    EXPECT_EQ(device.openedUrls().back(), "market://details?id=" + device.bundleIdentifier());
    // Rating sets the same key as the "never" button does at the end of this test, so one stored
    // value silences the prompt in both cases.
    EXPECT_EQ(Prefs::GetInt(N::kRateNeverKey, 0), 1);
    // A new launch, a qualifying one: still not asked.
    Constants::Reset();
    // Together with the reset above, this drops what lives only for one run, while the stored keys
    // stay. The prompt is then held back by the stored key alone.
    MasterNotifications::Of(engine) = {};
    Open();
    EXPECT_FALSE(ui.Visible(Menu("pnlRateUs")));

    // "Later" asks again at the next launch; never twice in one run.
    Prefs::SetInt(N::kRateNeverKey, 0);
    Constants::Reset();
    MasterNotifications::Of(engine) = {};
    Open();
    ASSERT_TRUE(ui.Visible(Menu("pnlRateUs")));
    ASSERT_TRUE(ui.Click(Menu("pnlRateUs/pnlRateContainer/btnRateLater")));
    ui.Frames(30);
    // "Later" leaves the stored key at 0. What holds the prompt back on the next Open() is state
    // of the running launch, which the reset after it clears.
    EXPECT_EQ(Prefs::GetInt(N::kRateNeverKey, 0), 0);
    Open();
    EXPECT_FALSE(ui.Visible(Menu("pnlRateUs")));
    Constants::Reset();
    MasterNotifications::Of(engine) = {};
    Open();
    ASSERT_TRUE(ui.Visible(Menu("pnlRateUs")));
    ASSERT_TRUE(ui.Click(Menu("pnlRateUs/pnlRateContainer/btnRateNever")));
    // Read without running a frame, so the key has to be written by the click itself and not when
    // the panel has finished closing.
    EXPECT_EQ(Prefs::GetInt(N::kRateNeverKey, 0), 1);
}

TEST_F(NotificationsTest, ARateUsEveryZeroLaunchesIsNeverAsked) {
    // Replaces the 1 set by the fixture. An interval of zero has to mean never, not every launch,
    // and must not end in a division by zero.
    Content().ratingSessions = 0;
    Open();
    EXPECT_FALSE(ui.Visible(Menu("pnlRateUs")));
}

}  // namespace
}  // namespace grell
