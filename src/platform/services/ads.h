#pragma once
// Rewarded video: the player watches an advertisement video and is paid when it was watched to
// the end.
//
// `RewardedVideo` (engine service) shows videos through a backend (the advertising module). The
// module reports back through the Report functions; each raises the event of the same meaning and
// then calls the game's callback of that name, by method name, on every component of the active
// scene objects that has one:
//   onMediaFinished (bool viewCompleted)
//   onModuleClosedEvent, onModuleLoadedEvent, onModuleCachedEvent (text placement)
//   onModuleFailedEvent (text placement, text error, bool cached)
// This build has no advertising module: its stand-in, `NoRewardedVideo`, is never ready and
// answers every Show with onModuleFailedEvent. Tests use `FakeRewardedVideo` and report the
// module's answers themselves.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/event.h"
#include "platform/core/engine_service.h"
#include "platform/core/value.h"

namespace grell {

class Engine;
class RewardedVideo;

class RewardedVideoBackend {
public:
    virtual ~RewardedVideoBackend() = default;
    virtual std::string Describe() const = 0;
    virtual bool IsReady(std::string_view placement) const = 0;
    // Starts the video; the outcome comes later through the service's Report functions.
    virtual void Show(std::string_view placement, RewardedVideo& service) = 0;
};

class NoRewardedVideo final : public RewardedVideoBackend {
public:
    std::string Describe() const override;
    bool IsReady(std::string_view) const override { return false; }
    void Show(std::string_view placement, RewardedVideo& service) override;
};

class FakeRewardedVideo final : public RewardedVideoBackend {
public:
    std::string Describe() const override;
    bool IsReady(std::string_view) const override { return ready_; }
    void Show(std::string_view placement, RewardedVideo& service) override;

    void SetReady(bool ready) { ready_ = ready; }
    const std::vector<std::string>& shown() const { return shown_; }

private:
    bool ready_ = true;
    std::vector<std::string> shown_;
};

class RewardedVideo : public EngineService<RewardedVideo>, public BackendSlot<RewardedVideoBackend, NoRewardedVideo> {
public:
    static constexpr std::string_view kDefaultPlacement = "rewardedVideo";

    explicit RewardedVideo(Engine& engine);

    bool IsReady(std::string_view placement = kDefaultPlacement) const { return backend_->IsReady(placement); }
    void Show(std::string_view placement = kDefaultPlacement);

    // What the module reports.
    void ReportFinished(bool viewCompleted);
    void ReportClosed(std::string_view placement);
    void ReportLoaded(std::string_view placement);
    void ReportCached(std::string_view placement);
    void ReportFailed(std::string_view placement, std::string_view error, bool cached);

    Event<bool>& finished() { return finished_; }
    Event<const std::string&>& closed() { return closed_; }
    Event<const std::string&>& loaded() { return loaded_; }
    Event<const std::string&>& cached() { return cached_; }
    Event<const std::string&, const std::string&, bool>& failed() { return failed_; }

private:
    void CallGame(std::string_view method, const Args& args);

    Engine& engine_;
    Event<bool> finished_;
    Event<const std::string&> closed_, loaded_, cached_;
    Event<const std::string&, const std::string&, bool> failed_;
};

}  // namespace grell
