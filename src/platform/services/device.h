#pragma once
// The device the game runs on: the screen, the platform and application identifiers, internet
// reachability, the gyroscope, the URL opener, the device's unique identifier, and the
// application's pause and quit events.
//
// Two engine services: `Display` (screen size, anti-aliasing level, sleep time-out) and `Device`
// (everything else). `Device` asks a `DeviceBackend`; the headless one, `HeadlessDevice`, is the
// stand-in of this build and the fake of the tests at once: it claims nothing a real device would
// have to provide (no internet reachability, no gyroscope, URLs are not opened) until a test sets
// its values, and it records every URL it was asked to open.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/core/engine_service.h"

namespace grell {

class Engine;

enum class RuntimePlatform { Linux, Windows, MacOs, Android, Ios };
std::string_view RuntimePlatformName(RuntimePlatform platform);

enum class InternetReachability { NotReachable, MobileData, LocalNetwork };

// The screen. Sizes are pixels; the default is 1280 x 720.
class Display : public EngineService<Display> {
public:
    explicit Display(Engine& engine);

    int width() const { return width_; }
    int height() const { return height_; }
    Vector2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Sizes below 1 pixel are refused with a logged error. Raises sizeChanged when it changes.
    void SetSize(int width, int height);
    Event<int, int>& sizeChanged() { return sizeChanged_; }

    // Multisample anti-aliasing: 0 (off), 2, 4 or 8 samples; other values are refused.
    int antiAliasing() const { return antiAliasing_; }
    void SetAntiAliasing(int samples);

    // Seconds of no input before the screen dims; kNeverSleep keeps it on.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;
    int sleepTimeout() const { return sleepTimeout_; }
    void SetSleepTimeout(int seconds) { sleepTimeout_ = seconds; }

private:
    int width_ = 1280;
    int height_ = 720;
    int antiAliasing_ = 0;
    int sleepTimeout_ = kSystemSetting;
    Event<int, int> sizeChanged_;
};

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    // One line for the log at start: what this backend is and what it can do.
    virtual std::string Describe() const = 0;
    virtual RuntimePlatform platform() const = 0;
    virtual std::string bundleIdentifier() const = 0;
    virtual InternetReachability internetReachability() const = 0;
    // False when nothing was opened.
    virtual bool OpenUrl(std::string_view url) = 0;
    virtual bool gyroSupported() const = 0;
    virtual void SetGyroEnabled(bool enabled) = 0;
    virtual bool gyroEnabled() const = 0;
    // The device's orientation in space; identity without a gyroscope.
    virtual Quaternion gyroAttitude() const = 0;
    virtual bool supportsImageEffects() const = 0;
};

class HeadlessDevice final : public DeviceBackend {
public:
    std::string Describe() const override;
    RuntimePlatform platform() const override { return platform_; }
    std::string bundleIdentifier() const override { return bundleIdentifier_; }
    InternetReachability internetReachability() const override { return reachability_; }
    bool OpenUrl(std::string_view url) override;
    bool gyroSupported() const override { return gyroSupported_; }
    void SetGyroEnabled(bool enabled) override { gyroEnabled_ = enabled && gyroSupported_; }
    bool gyroEnabled() const override { return gyroEnabled_; }
    Quaternion gyroAttitude() const override { return gyroEnabled_ ? attitude_ : Quat::Identity(); }
    bool supportsImageEffects() const override { return true; }

    // Test controls.
    void SetPlatform(RuntimePlatform platform) { platform_ = platform; }
    void SetBundleIdentifier(std::string id) { bundleIdentifier_ = std::move(id); }
    void SetInternetReachability(InternetReachability r) { reachability_ = r; }
    void SetGyroSupported(bool supported);
    void SetGyroAttitude(const Quaternion& attitude) { attitude_ = attitude; }
    // Whether OpenUrl reports success (it never opens anything).
    void SetUrlsOpen(bool open) { urlsOpen_ = open; }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

private:
    RuntimePlatform platform_ = RuntimePlatform::Linux;
    std::string bundleIdentifier_ = "org.grell.game";
    InternetReachability reachability_ = InternetReachability::NotReachable;
    bool gyroSupported_ = false;
    bool gyroEnabled_ = false;
    Quaternion attitude_ = Quat::Identity();
    bool urlsOpen_ = false;
    std::vector<std::string> openedUrls_;
};

class Device : public EngineService<Device>, public BackendSlot<DeviceBackend, HeadlessDevice> {
public:
    explicit Device(Engine& engine);

    RuntimePlatform platform() const { return backend_->platform(); }
    bool isMobilePlatform() const;
    std::string bundleIdentifier() const { return backend_->bundleIdentifier(); }
    InternetReachability internetReachability() const { return backend_->internetReachability(); }
    // Logs the URL; false when the backend could not open it.
    bool OpenUrl(std::string_view url);
    bool supportsImageEffects() const { return backend_->supportsImageEffects(); }

    // The gyroscope: enabling it on a device without one leaves it off.
    bool gyroSupported() const { return backend_->gyroSupported(); }
    bool gyroEnabled() const { return backend_->gyroEnabled(); }
    void SetGyroEnabled(bool enabled) { backend_->SetGyroEnabled(enabled); }
    Quaternion gyroAttitude() const { return backend_->gyroAttitude(); }

    // An identifier of this installation: made once (128 random bits as 32 hex digits) and kept
    // in the settings store under kUniqueIdKey, so it is the same on every later run.
    static constexpr std::string_view kUniqueIdKey = "DeviceUniqueIdentifier";
    std::string uniqueIdentifier();

    // Application events, from the front end (or a test): they raise the events below and then
    // reach every component through the engine (OnApplicationPause / OnApplicationQuit).
    void SendPause(bool paused);
    void SendQuit();
    bool paused() const { return paused_; }
    Event<bool>& applicationPaused() { return applicationPaused_; }
    Event<>& applicationQuitting() { return applicationQuitting_; }

private:
    Engine& engine_;
    std::string uniqueId_;
    bool paused_ = false;
    Event<bool> applicationPaused_;
    Event<> applicationQuitting_;
};

}  // namespace grell
