#pragma once
// The makers' notifications of the content asset (news and promotions) with their visibility
// rules, and the run's copy of them: their state (viewed, shown, the Days rule's end) lives as long
// as the process and is not stored.
#include <string>
#include <vector>

#include "data/data_container.h"
#include "platform/base/json.h"

namespace grell {

class Engine;

struct MasterNotification {
    enum class MasterNotificationType : int { NonPopup = 0, Popup = 1 };
    enum class MasterNotificationVisibility : int {
        Session = 0,
        Days = 1,
        View = 2,
        EveryXSessions = 3,
        SpecificSessions = 4
    };

    std::string title;
    std::string description;
    std::string imagePath;
    MasterNotificationType notificationType = MasterNotificationType::NonPopup;
    MasterNotificationVisibility notificationVisibility = MasterNotificationVisibility::Session;
    int days = 0;
    bool isViewed = false;
    bool isShown = false;
    std::string timeEnding;
    int promotionGameID = -1;
    int sessions = 0;
    bool hasLink = false;
    std::string notificationLink;
    bool isAppStoreLink = false;
    DataContainer::RatingPlatform myAppStore = DataContainer::RatingPlatform::Amazon;
    int iOSID = -1;
    std::string promotionBundleID;
    std::vector<int> sessionNumbers;

    // A record of the asset; a field of the wrong type keeps its default (logged).
    static MasterNotification FromJson(const Json& j);

    // Whether the launch number is a whole multiple of n: n = 0 only at launch 0, n = -1 always.
    static bool IsMultiple(int session, int n);
    // The two columns of the rules.
    bool CountedInBadge(int session, bool popupsDone) const;
    bool MayPopUp(int session, bool popupsDone) const;
};

// The run's notifications, read from the content asset on first use, and whether this run's
// launch has been counted.
struct MasterNotifications {
    std::vector<MasterNotification> all;
    bool loaded = false;
    bool sessionCounted = false;

    static MasterNotifications& Of(Engine& engine);
    std::vector<MasterNotification>& Load();
};

}  // namespace grell
