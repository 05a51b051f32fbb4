/*
 * Turns away notifications with impossible times and passes the rest to the current backend. The
 * constructor installs NoNotifications, so until another backend is set even a valid request
 * returns false.
 */
#include "platform/services/notifications.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"

namespace grell {

std::string NoNotifications::Describe() const {
    return "Local notifications: not available on this build; nothing is scheduled";
}

std::string RecordingNotifications::Describe() const {
    return "Local notifications: recorder; notifications are kept in memory and never shown";
}

bool RecordingNotifications::Schedule(const LocalNotification& notification) {
    // A second call with id 7 adds another entry here but overwrites the one in pending_.
    scheduled_.push_back(notification);
    pending_[notification.id] = notification;
    return true;
}

Notifications::Notifications(Engine&) {
    SetBackend(std::make_unique<NoNotifications>());
}

bool Notifications::Schedule(const LocalNotification& n) {
    // NaN and the infinities fail isfinite; zero passes, since a repeat interval of 0 means no
    // repeat.
    auto fits = [](double seconds) { return std::isfinite(seconds) && seconds >= 0; };
    if (!fits(n.delay) || !fits(n.repeatInterval)) {
        Log::Error(
            fmt::format("The notification '{}' was not scheduled: delay {} and repeat interval {} must be zero "
                        "or more seconds",
                        n.title, n.delay, n.repeatInterval));
        return false;
    }
    return backend_->Schedule(n);
}

}  // namespace grell
