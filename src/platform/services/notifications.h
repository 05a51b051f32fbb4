#pragma once
// Scheduled local notifications: a message the device shows later, while the game is closed or in
// the background, optionally repeating.
//
// `Notifications` (engine service) hands them to a backend. This build cannot show any: its
// stand-in, `NoNotifications`, schedules nothing (and says so in the log at start). Tests use
// `RecordingNotifications`. As on a phone, a notification scheduled with the identifier of a
// pending one replaces it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine_service.h"
namespace grell {

class Engine;

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
};

struct LocalNotification {
    int id = 0;
    double delay = 0;           // seconds from now
    double repeatInterval = 0;  // seconds between repeats; 0 shows it once
    std::string title;
    std::string text;
    Color32 color;  // accent colour
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string bigIcon;
    std::string smallIcon;
};

class NotificationBackend {
public:
    virtual ~NotificationBackend() = default;
    virtual std::string Describe() const = 0;
    // False when the notification will not be shown.
    virtual bool Schedule(const LocalNotification& notification) = 0;
    virtual void Cancel(int id) = 0;
    virtual void CancelAll() = 0;
};

class NoNotifications final : public NotificationBackend {
public:
    std::string Describe() const override;
    bool Schedule(const LocalNotification&) override { return false; }
    void Cancel(int) override {}
    void CancelAll() override {}
};

class RecordingNotifications final : public NotificationBackend {
public:
    std::string Describe() const override;
    bool Schedule(const LocalNotification& notification) override;
    void Cancel(int id) override { pending_.erase(id); }
    void CancelAll() override { pending_.clear(); }

    // Every Schedule call, in order.
    const std::vector<LocalNotification>& scheduled() const { return scheduled_; }
    // What is still pending, by identifier.
    const std::map<int, LocalNotification>& pending() const { return pending_; }

private:
    std::vector<LocalNotification> scheduled_;
    std::map<int, LocalNotification> pending_;
};

class Notifications : public EngineService<Notifications>, public BackendSlot<NotificationBackend, NoNotifications> {
public:
    explicit Notifications(Engine& engine);

    // A delay or repeat interval that is negative or not finite is refused with a logged error.
    bool Schedule(const LocalNotification& notification);
    void Cancel(int id) { backend_->Cancel(id); }
    void CancelAll() { backend_->CancelAll(); }
};

}  // namespace grell
