/*
 * Holds the screen's settings and answers for the device through a replaceable backend, which is
 * the headless one from construction on. Setters refuse bad values and keep the old ones, and
 * state is stored before its event is raised, so handlers that ask back read the new value. The
 * unique identifier is looked for in memory, then in the settings store, and only then made.
 */
#include "platform/services/device.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"

namespace grell {

std::string_view RuntimePlatformName(RuntimePlatform platform) {
    // Without a default case, compilers can warn when a new platform lacks a name; the return
    // below catches values outside the enum.
    switch (platform) {
        case RuntimePlatform::Linux: return "linux";
        case RuntimePlatform::Windows: return "windows";
        case RuntimePlatform::MacOs: return "macos";
        case RuntimePlatform::Android: return "android";
        case RuntimePlatform::Ios: return "ios";
    }
    return "unknown";
}

// --- Display ----------------------------------------------------------------------

Display::Display(Engine&) {}

void Display::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error(fmt::format("Screen size {} x {} refused: both sides must be at least one pixel", width, height));
        return;
    }
    // Setting the same size again raises no event.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    sizeChanged_.Raise(width_, height_);
}

void Display::SetAntiAliasing(int samples) {
    if (samples != 0 && samples != 2 && samples != 4 && samples != 8) {
        Log::Error(fmt::format("Anti-aliasing level {} refused: use 0, 2, 4 or 8", samples));
        return;
    }
    antiAliasing_ = samples;
}

// --- HeadlessDevice ----------------------------------------------------------------

std::string HeadlessDevice::Describe() const {
    return fmt::format(
        "Device: headless stand-in (platform {}, bundle id {}); no internet reachability unless set, no gyroscope, "
        "URLs are recorded and not opened",
        RuntimePlatformName(platform_), bundleIdentifier_);
}

bool HeadlessDevice::OpenUrl(std::string_view url) {
    // Recorded whether or not success is reported.
    openedUrls_.emplace_back(url);
    return urlsOpen_;
}

void HeadlessDevice::SetGyroSupported(bool supported) {
    gyroSupported_ = supported;
    // Keeps the rule that an enabled gyroscope is a supported one. Support coming back does not
    // switch it on again.
    if (!supported) gyroEnabled_ = false;
}

// --- Device ------------------------------------------------------------------------

Device::Device(Engine& engine) : engine_(engine) {
    // The getters use the backend without a null check, so one must be there from the start.
    SetBackend(std::make_unique<HeadlessDevice>());
}

bool Device::isMobilePlatform() const {
    RuntimePlatform p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::Ios;
}

bool Device::OpenUrl(std::string_view url) {
    bool opened = backend_->OpenUrl(url);
    if (!opened) Log::Warning(fmt::format("The URL {} was not opened: this device has no way to open it", url));
    return opened;
}

namespace {

// Any identifier an earlier run or another build stored is kept as long as it is plain text.
bool LooksLikeIdentifier(std::string_view id) {
    // Accepts 1 to 256 characters from 0x21 to 0x7e, which rules out spaces, control characters
    // and every byte beyond ASCII, whether char is signed or not.
    return !id.empty() && id.size() <= 256 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

std::string NewIdentifier() {
    // Not the game's random generator: drawing from it would shift every later game draw.
    std::random_device device;
    std::string id;
    // Zero padding keeps each part at eight digits, so 0x1f becomes 0000001f and the total is
    // always 32.
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<std::uint32_t>(device()));
    return id;
}

}  // namespace

std::string Device::uniqueIdentifier() {
    if (!uniqueId_.empty()) return uniqueId_;
    SettingsStore& store = engine_.settings();
    if (store.HasKey(kUniqueIdKey)) {
        std::string stored = store.GetString(kUniqueIdKey);
        if (LooksLikeIdentifier(stored)) {
            // Kept in memory, so later calls do not read the store again.
            uniqueId_ = std::move(stored);
            return uniqueId_;
        }
        Log::Error(
            fmt::format("The stored device identifier ({}) is not readable text; a new one replaces it", kUniqueIdKey));
    }
    uniqueId_ = NewIdentifier();
    // A failed write is logged by the store; the identifier still holds for this run.
    (void)store.SetString(kUniqueIdKey, uniqueId_);
    return uniqueId_;
}

void Device::SendPause(bool paused) {
    // Set first, so a handler calling paused() gets the new state. Repeated values are not
    // filtered: each call raises the event.
    paused_ = paused;
    applicationPaused_.Raise(paused);
    engine_.Pause(paused);
}

void Device::SendQuit() {
    // Handlers run before the engine is told to quit.
    applicationQuitting_.Raise();
    engine_.Quit();
}

}  // namespace grell
