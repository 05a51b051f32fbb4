/*
 * Turns the JSON records of the content asset into notifications and decides, from the launch
 * number and from whether the pop-ups are done, which of them count in the badge or may pop up.
 * Load fills the list on its first call, with FromJson building each entry. The rule methods read
 * an entry's state without changing it, so viewed and shown marks have to be set on the list that
 * Load returns by reference.
 */
#include "menu/master_notification.h"

#include <algorithm>

#include <fmt/format.h>

#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine_local.h"

namespace grell {

namespace {
constexpr std::string_view kTag = "menu";

template <class T>
void Read(const Json& j, const char* key, T& out) {
    // An absent key is normal and isn't logged. A failed conversion throws before the assignment,
    // so one bad field costs neither its default nor the rest of the record.
    if (!j.contains(key)) return;
    try {
        out = j.at(key).get<T>();
    } catch (const std::exception&) {
        Log::Error(fmt::format("A notification's \"{}\" is unreadable; its default is kept", key), kTag);
    }
}
}  // namespace

MasterNotification MasterNotification::FromJson(const Json& j) {
    MasterNotification n;
    if (!j.is_object()) return n;
    int type = 0, visibility = 0, store = 0;
    Read(j, "title", n.title);
    Read(j, "description", n.description);
    Read(j, "imagePath", n.imagePath);
    Read(j, "notificationType", type);
    Read(j, "notificationVisibility", visibility);
    Read(j, "days", n.days);
    Read(j, "isViewed", n.isViewed);
    Read(j, "isShown", n.isShown);
    Read(j, "timeEnding", n.timeEnding);
    Read(j, "promotionGameID", n.promotionGameID);
    Read(j, "sessions", n.sessions);
    Read(j, "hasLink", n.hasLink);
    Read(j, "notificationLink", n.notificationLink);
    Read(j, "isAppStoreLink", n.isAppStoreLink);
    Read(j, "myAppStore", store);
    Read(j, "iOSID", n.iOSID);
    Read(j, "promotionBundleID", n.promotionBundleID);
    Read(j, "sessionNumbers", n.sessionNumbers);
    // Numbers outside the enum are pulled to its nearest end: a type of 7 becomes Popup, a
    // visibility of -3 becomes Session.
    n.notificationType = static_cast<MasterNotificationType>(std::clamp(type, 0, 1));
    n.notificationVisibility = static_cast<MasterNotificationVisibility>(std::clamp(visibility, 0, 4));
    n.myAppStore = static_cast<DataContainer::RatingPlatform>(store);
    return n;
}

bool MasterNotification::IsMultiple(int session, int n) {
    if (n == -1) return true;
    // Tested before the remainder, since dividing by zero is undefined. With n = 3, launch 6
    // passes and 7 doesn't; launch 0 passes for any n.
    if (n == 0) return session == 0;
    return session % n == 0;
}

bool MasterNotification::CountedInBadge(int session, bool popupsDone) const {
    if (isShown) return false;
    using V = MasterNotificationVisibility;
    switch (notificationVisibility) {
        case V::Session: return !popupsDone;
        // Counts until an end time has been set. Like View, this rule ignores popupsDone.
        case V::Days: return timeEnding.empty();
        case V::View: return !isViewed;
        case V::EveryXSessions: return !popupsDone && IsMultiple(session, sessions);
        case V::SpecificSessions:
            return !popupsDone &&
                   std::find(sessionNumbers.begin(), sessionNumbers.end(), session) != sessionNumbers.end();
    }
    return false;
}

// Judges by the visibility rule alone; notificationType plays no part in the answer.
bool MasterNotification::MayPopUp(int session, bool popupsDone) const {
    if (isShown) return false;
    if (notificationVisibility == MasterNotificationVisibility::View) return !isViewed;
    return CountedInBadge(session, popupsDone);
}

MasterNotifications& MasterNotifications::Of(Engine& engine) {
    return EngineLocal<MasterNotifications>::Of(engine);
}

std::vector<MasterNotification>& MasterNotifications::Load() {
    if (loaded) return all;
    // Later calls return the same list, which keeps the marks set on it. Content that is absent or
    // not an array leaves it empty for those calls too.
    loaded = true;
    all.clear();
    if (auto content = Helpers::DataCont(); content && content->allMasterNotifications.is_array())
        for (const Json& j : content->allMasterNotifications) all.push_back(MasterNotification::FromJson(j));
    return all;
}

}  // namespace grell
