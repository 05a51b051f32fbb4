// The makers' notifications: the window with its side bar and unread badge, the start-up pop-ups
// one after another under their rules, and the rate-us prompt at the end of the pop-ups.
#include <fmt/format.h>

#include "data/constants.h"
#include "data/helpers.h"
#include "menu/df_manager.h"
#include "menu/master_notification.h"
#include "menu/menu_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "toolkit/menu_audio.h"
#include "toolkit/orv_tween.h"

namespace grell {

namespace N = MenuNames;
using Visibility = MasterNotification::MasterNotificationVisibility;

namespace {
constexpr std::string_view kTag = "menu";

void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Returns the object's tween number n in component order, so callers depend on how the tweens are
// arranged: for the rate-us container, 0 plays it in and 1 plays it out. A missing object or too
// few tweens gives nullptr; with one tween, asking for number 1 tests 1 < 1 and fails. Callers can
// therefore look up and test in one if.
OrvTween* Tween(GameObject* object, std::size_t n) {
    if (!object) return nullptr;
    auto tweens = object->GetComponents<OrvTween>();
    return n < tweens.size() ? tweens[n] : nullptr;
}
}  // namespace

void DfManager::RegisterNotifications(ClassBuilder<DfManager>& b) {
    b.Method("SetMasterNotificationsSidebar", &DfManager::SetMasterNotificationsSidebar);
    b.Method("PopulateOnlyPopups", &DfManager::PopulateOnlyPopups);
    b.Method(std::string(N::kSetUnreadMasterNotifications), &DfManager::SetUnreadMasterNotifications);
    b.Method("OpenMasterNotifications", &DfManager::OpenMasterNotifications);
    b.Method("CloseMasterNotifications", &DfManager::CloseMasterNotifications);
    b.Method("ResetAllNotificationTimesIfExpired", &DfManager::ResetAllNotificationTimesIfExpired);
    b.Method("OpenMasterPopup", &DfManager::OpenMasterPopup);
    b.Method("CloseMasterPopup", &DfManager::CloseMasterPopup);
    b.Method("CheckRateUs", &DfManager::CheckRateUs);
    b.Method("OpenRateUs", &DfManager::OpenRateUs);
    b.Method("RateUsRate", &DfManager::RateUsRate);
    b.Method("RateUsLater", &DfManager::RateUsLater);
    b.Method("RateUsNever", &DfManager::RateUsNever);
    b.Method("CloseRateUs", &DfManager::CloseRateUs);
    b.Method("OpenRateUsURL", &DfManager::OpenRateUsURL);
}

// Callers write isShown, isViewed and timeEnding through this reference and read them back in
// later calls, so the records must be changed in place, never in a copy of the list. Positions in
// this list also serve as the notifications' ids across the menu.
std::vector<MasterNotification>& DfManager::Notifications() {
    return MasterNotifications::Of(engine()).Load();
}

// --- the window -----------------------------------------------------------------------------------

void DfManager::SetMasterNotificationsSidebar() {
    GameObject* parent = MenuObject("parentMasterNotificationsSidebar");
    GameObject* source = MenuObject("btnPrefabMasterNotification");
    auto& all = Notifications();
    // The source is itself an object of the menu. It stays hidden, and each copy is switched on
    // once it is placed.
    if (source) source->SetActive(false);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Cleared before the check for the widgets, so the records start as not shown even when
        // the side bar cannot be built.
        all[i].isShown = false;
        if (!parent || !source) continue;
        GameObject* entry = engine().scene().Instantiate(*source, &parent->transform());
        if (!entry) continue;
        entry->transform().SetLocalScale({1, 1, 1});
        entry->SetActive(true);
        if (Transform* text = entry->transform().Find("Text"))
            if (auto* label = text->gameObject().GetComponent<UiText>()) label->text = all[i].title;
        if (auto* button = entry->GetComponent<UiButton>()) {
            button->onClick.RemoveAllListeners();
            // The position is captured, not the record, so a press looks the record up again in
            // the current list.
            button->onClick.AddListener(*this, [this, i] { SetMasterNotificationData(i); });
        }
    }
}

void DfManager::PopulateOnlyPopups() {
    // Positions are collected instead of pointers, in list order, which is also the order in which
    // OpenMasterPopup tries them. Clearing first keeps a second set-up from listing a pop-up
    // twice.
    allPopupNotifications.clear();
    // Lets the next time reply through ResetAllNotificationTimesIfExpired once more, and so starts
    // this set-up's pop-ups.
    notificationTimesChecked = false;
    const auto& all = Notifications();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].notificationType == MasterNotification::MasterNotificationType::Popup)
            allPopupNotifications.push_back(i);
}

void DfManager::SetUnreadMasterNotifications() {
    Engine& e = engine();
    int count = 0;
    // The badge is recounted from the records each time, not raised or lowered, so it can be
    // called after any change of isShown or of the session flag. With nothing to count it reads
    // "0".
    for (const MasterNotification& n : Notifications())
        if (n.CountedInBadge(Constants::CURRENT_SESSION.Of(e), Constants::POPUPS_FOR_THIS_SESSION_SHOWN.Of(e))) ++count;
    if (auto* badge = MenuWidget<UiText>("txtNotificationsUnread")) badge->text = std::to_string(count);
}

void DfManager::OpenMasterNotifications() {
    Analytics::Of(engine()).Design(N::kClickOnNotifications);
    Click();
    // With an empty list the main panel stays up; going on would open a window with nothing
    // selected.
    if (Notifications().empty()) {
        Log::Error("nema notifikacija", kTag);
        return;
    }
    // The first record is filled in before the window appears, so opening the window already marks
    // that record as shown and updates the badge. The empty check above makes position 0 exist.
    SetMasterNotificationData(0);
    Show(MenuObject("pnlMasterNotifications"), true);
    Show(pnlMain.Get(), false);
    ShowTitle(false);
}

void DfManager::SetMasterNotificationData(std::size_t index) {
    auto& all = Notifications();
    if (index >= all.size()) return;
    Click();
    MasterNotification& n = all[index];
    // An empty path clears the texture, since the widget is shared by all records and would
    // otherwise keep the picture of the one selected before.
    if (auto* image = MenuWidget<UiRawImage>("imgMasterNotification"))
        image->texture = n.imagePath.empty() ? nullptr : engine().resources().Load<Texture>(n.imagePath);
    if (auto* text = MenuWidget<UiText>("txtMasterNotificationTitle")) text->text = n.title;
    if (auto* text = MenuWidget<UiText>("txtMasterNotificationDescription")) text->text = n.description;
    SetNotificationLink(MenuWidget<UiButton>("btnMasterNotificationLink"), index);
    // Set before the recount in the next step, which reads the record's state.
    n.isShown = true;
    SetUnreadMasterNotifications();
}

void DfManager::CloseMasterNotifications() {
    Click();
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    Show(MenuObject("pnlMasterNotifications"), false);
    SetChestVisibility();
}

// Serves both the window's link button and the pop-up's. The index is not checked here:
// SetMasterNotificationData tests it first, and ShowMasterPopup gets it from
// allPopupNotifications.
void DfManager::SetNotificationLink(UiButton* button, std::size_t index) {
    if (!button) return;
    const MasterNotification& n = Notifications()[index];
    button->gameObject().SetActive(n.hasLink);
    if (!n.hasLink) return;
    // The same button is reused for one record after another, so the previous handler has to go or
    // a press would open both links.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(*this, [this, index] {
        const MasterNotification& shown = Notifications()[index];
        // A store link is built from an id: the Apple store takes the numeric iOSID as text, the
        // other stores the bundle id. An iOSID of 12345 becomes StoreLink(AppleStore, "12345").
        // Other links are opened just as they are stored.
        if (shown.isAppStoreLink)
            OpenInAppStore(shown.myAppStore, shown.myAppStore == DataContainer::RatingPlatform::AppleStore
                                                 ? std::to_string(shown.iOSID)
                                                 : shown.promotionBundleID);
        else
            Device::Of(engine()).OpenUrl(shown.notificationLink);
        Analytics::Of(engine()).Design(std::string(N::kPromoVisited) + shown.title);
    });
}

// --- the pop-ups --------------------------------------------------------------------------------------

void DfManager::ResetAllNotificationTimesIfExpired(const std::string& time) {
    // Once per menu set-up: the reply of its own time request.
    if (notificationTimesChecked) return;
    notificationTimesChecked = true;
    const DateTime now = Helpers::GetTimeFromString(time);
    auto& all = Notifications();
    for (std::size_t i : allPopupNotifications) {
        MasterNotification& n = all[i];
        // Only pop-ups that wait a number of days carry an end time, and an empty one means that
        // no wait is running.
        if (n.notificationVisibility != Visibility::Days || n.timeEnding.empty()) continue;
        // The end itself counts as expired: a wait until 10:00 is cleared at 10:00 but kept at
        // 09:59.
        if (Helpers::GetTimeFromString(n.timeEnding) <= now) n.timeEnding.clear();
    }
    // Starts the pop-ups only now, so that MayPopUp judges records whose expired waits are already
    // cleared.
    OpenMasterPopup();
}

// Each call shows at most one pop-up, the first in the list that may appear, and returns. The end
// of that pop-up's slide-out calls again for the next one, until a call finds none and closes the
// round.
void DfManager::OpenMasterPopup() {
    // Hiding the pop-up panel ends its slide-out, whose end comes back here: once is enough.
    if (openingPopup) return;
    openingPopup = true;
    // Resets the flag on every way out, both the return after a shown pop-up and the end of the
    // method. Left set, it would block all later pop-ups.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{openingPopup};
    Engine& e = engine();
    auto& all = Notifications();
    Show(MenuObject("pnlMasterNotificationPopups"), true);
    const int session = Constants::CURRENT_SESSION.Of(e);
    for (std::size_t i : allPopupNotifications) {
        MasterNotification& n = all[i];
        if (!n.MayPopUp(session, Constants::POPUPS_FOR_THIS_SESSION_SHOWN.Of(e))) continue;
        n.isShown = true;
        // Session and Days pop-ups do not get the viewed mark; a Days pop-up gets an end time
        // below instead.
        if (n.notificationVisibility != Visibility::Session && n.notificationVisibility != Visibility::Days)
            n.isViewed = true;
        ShowMasterPopup(i);
        if (n.notificationVisibility == Visibility::Days) {
            // The pop-up waits its days from the server's time of a new request.
            Ref<DfManager> self = this;
            // The handler stays on the event after it has run, so this shared flag limits it to
            // the first reply. Without it, each later time reply would push the end of the wait
            // further away.
            auto pending = std::make_shared<bool>(true);
            onTimeReceived.Add(*this, [self, i, pending](std::string time) {
                if (!*pending) return;
                *pending = false;
                // The reply comes later, when the manager may be gone, so it is reached through
                // the reference and the record is looked up again by position.
                if (DfManager* m = self.Get()) {
                    MasterNotification& record = m->Notifications()[i];
                    // The wait counts from the server's time, not the device's: with days at 3, a
                    // reply on the 10th stores the 13th at the same hour.
                    record.timeEnding = Helpers::GetTimeFromString(time).AddDays(record.days).ToString();
                }
            });
            // Asked for after the handler is added, so the reply cannot arrive before anyone
            // listens.
            CallGetTimeDate();
        }
        return;
    }
    // Nothing (more) to show, also with no pop-ups at all: the run's pop-ups are done.
    Constants::POPUPS_FOR_THIS_SESSION_SHOWN.Of(e) = true;
    Show(MenuObject("pnlMasterNotificationPopups"), false);
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    // The rate-us prompt waits until here so that it does not open over a pop-up.
    CheckRateUs();
}

void DfManager::ShowMasterPopup(std::size_t index) {
    const MasterNotification& n = Notifications()[index];
    if (auto* image = MenuWidget<UiRawImage>("imgMasterNotificationPopupIcon"))
        image->texture = n.imagePath.empty() ? nullptr : engine().resources().Load<Texture>(n.imagePath);
    if (auto* text = MenuWidget<UiText>("txtMasterNotificationPopupTitle")) text->text = n.title;
    if (auto* text = MenuWidget<UiText>("txtMasterNotificationPopupDescription")) text->text = n.description;
    GameObject* content = MenuObject("twnMasterNotificationPopupsContentScaleIn");
    // The previous pop-up's slide-out left the content away from its place; the start value of
    // that tween is where it belongs before it scales in.
    if (OrvTween* out = Tween(content, 1)) content->transform().SetLocalPosition(out->vector3ValueStart);
    SetNotificationLink(MenuWidget<UiButton>("btnPopupNotificationLink"), index);
    if (OrvTween* in = Tween(content, 0)) in->Play();
    SetUnreadMasterNotifications();
    Analytics::Of(engine()).Design(std::string(N::kPromoShowed) + n.title);
}

// Only starts the slide-out. Moving on to the next pop-up is left to OpenMasterPopup when the
// tween ends.
void DfManager::CloseMasterPopup() {
    if (OrvTween* out = Tween(MenuObject("twnMasterNotificationPopupsContentSlideOut"), 1)) out->Play();
}

// --- rate-us -----------------------------------------------------------------------------------------

void DfManager::CheckRateUs() {
    Engine& e = engine();
    auto content = Helpers::DataCont();
    if (!content || !content->useRateUs) return;
    if (!Prefs::HasKey(N::kRateNeverKey)) Prefs::SetInt(N::kRateNeverKey, 0);
    // Any value but 0 ends the asking for good. RateUsRate and RateUsNever store 1; RateUsLater
    // leaves the value alone.
    if (Prefs::GetInt(N::kRateNeverKey, 0) != 0) return;
    // The session number has to fit ratingSessions, and the flag that OpenRateUs sets keeps the
    // prompt to one showing per session.
    if (MasterNotification::IsMultiple(Constants::CURRENT_SESSION.Of(e), content->ratingSessions) &&
        !Constants::RATE_US_SHOWN_FOR_THIS_SESSION.Of(e))
        OpenRateUs();
}

void DfManager::OpenRateUs() {
    Show(pnlRateUs.Get(), true);
    GameObject* container = MenuObject("twnRateContainerIn");
    if (OrvTween* out = Tween(container, 1)) {
        // Drops handlers of an earlier showing. RateUsRate adds one that opens the store page,
        // which would otherwise run again when a later prompt is merely closed.
        out->onTweenFinished.Clear();
        Ref<GameObject> panel = pnlRateUs;
        out->onTweenFinished.Add(*this, [panel] {
            if (GameObject* p = panel.Get()) p->SetActive(false);
        });
    }
    if (OrvTween* in = Tween(container, 0)) in->Play();
    Constants::RATE_US_SHOWN_FOR_THIS_SESSION.Of(engine()) = true;
    Analytics::Of(engine()).Design(N::kRateUsShown);
}

void DfManager::RateUsRate() {
    // A player who rated is not asked again.
    Prefs::SetInt(N::kRateNeverKey, 1);
    // The store page opens when the slide-out has finished, through a handler added beside the one
    // that hides the panel. Without the tween, the answer is still stored but no page opens.
    if (OrvTween* out = Tween(MenuObject("twnRateContainerIn"), 1)) {
        Ref<DfManager> self = this;
        out->onTweenFinished.Add(*this, [self] {
            if (DfManager* m = self.Get()) m->OpenRateUsURL();
        });
        out->Play();
    }
    Analytics::Of(engine()).Design(N::kRateUsRate);
}

// Stores nothing, so CheckRateUs may ask again in a later session.
void DfManager::RateUsLater() {
    CloseRateUs();
    Analytics::Of(engine()).Design(N::kRateUsLater);
}

void DfManager::RateUsNever() {
    Prefs::SetInt(N::kRateNeverKey, 1);
    CloseRateUs();
    Analytics::Of(engine()).Design(N::kRateUsNever);
}

// Hiding the panel is left to the handler that OpenRateUs put on this tween, so the panel stays
// active while it slides out.
void DfManager::CloseRateUs() {
    if (OrvTween* out = Tween(MenuObject("twnRateContainerIn"), 1)) out->Play();
}

// The store comes from the game's data, not from the running platform. Google Play and Amazon look
// the game up by its own bundle identifier, the Apple store by the numeric id from the data.
void DfManager::OpenRateUsURL() {
    auto content = Helpers::DataCont();
    if (!content) return;
    const std::string bundle = Device::Of(engine()).bundleIdentifier();
    switch (content->ratingPlatform) {
        case DataContainer::RatingPlatform::GooglePlay: OpenInAppStore(content->ratingPlatform, bundle); break;
        case DataContainer::RatingPlatform::AppleStore:
            OpenInAppStore(content->ratingPlatform, std::to_string(content->ratingAppleStoreID));
            break;
        case DataContainer::RatingPlatform::Amazon: OpenInAppStore(content->ratingPlatform, bundle); break;
    }
}

// Joins the store's prefix and the id. An empty id still gives the bare prefix, so a caller that
// may have no id must test it itself, as GameClickHandler does.
std::string DfManager::StoreLink(DataContainer::RatingPlatform platform, const std::string& id) {
    switch (platform) {
        case DataContainer::RatingPlatform::Amazon: return std::string(N::kAmazonLink) + id;
        case DataContainer::RatingPlatform::AppleStore: return std::string(N::kAppStoreLink) + id;
        case DataContainer::RatingPlatform::GooglePlay: return std::string(N::kGooglePlayLink) + id;
    }
    // Reached only by a value outside the three stores; OpenInAppStore takes the empty result as
    // nothing to open.
    return {};
}

void DfManager::OpenInAppStore(DataContainer::RatingPlatform platform, const std::string& id) {
    const std::string link = StoreLink(platform, id);
    if (!link.empty()) Device::Of(engine()).OpenUrl(link);
}

}  // namespace grell
