/*
 * Passes requests for rewarded videos to a backend and spreads its answers to the game. Show goes
 * out through the backend, and the outcome comes back through the Report functions, during the
 * call or later. Each report raises its typed event first and then calls the matching method by
 * name on the active scene.
 */
#include "platform/services/ads.h"

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace grell {

std::string NoRewardedVideo::Describe() const {
    return "Rewarded video: no advertising module on this build; no video is ever ready and every show fails";
}

void NoRewardedVideo::Show(std::string_view placement, RewardedVideo& service) {
    // Answers before Show returns, so the caller must be ready for the failure callback inside its
    // own call.
    service.ReportFailed(placement, "no advertising module on this build", false);
}

std::string FakeRewardedVideo::Describe() const {
    return "Rewarded video: fake module for tests; shows are recorded and their outcome is reported by hand";
}

void FakeRewardedVideo::Show(std::string_view placement, RewardedVideo&) {
    // Keeps a copy, as the view may not outlive the call. Repeated shows are listed again, in
    // order.
    shown_.emplace_back(placement);
}

RewardedVideo::RewardedVideo(Engine& engine) : engine_(engine) {
    // Show and IsReady use the backend without a null check, so one is installed from the start.
    SetBackend(std::make_unique<NoRewardedVideo>());
}

void RewardedVideo::Show(std::string_view placement) {
    backend_->Show(placement, *this);
}

void RewardedVideo::CallGame(std::string_view method, const Args& args) {
    engine_.scene().CallOnAll(method, args);
}

void RewardedVideo::ReportFinished(bool viewCompleted) {
    finished_.Raise(viewCompleted);
    CallGame("onMediaFinished", {viewCompleted});
}

void RewardedVideo::ReportClosed(std::string_view placement) {
    std::string p(placement);
    closed_.Raise(p);
    CallGame("onModuleClosedEvent", {p});
}

void RewardedVideo::ReportLoaded(std::string_view placement) {
    std::string p(placement);
    loaded_.Raise(p);
    CallGame("onModuleLoadedEvent", {p});
}

void RewardedVideo::ReportCached(std::string_view placement) {
    std::string p(placement);
    cached_.Raise(p);
    CallGame("onModuleCachedEvent", {p});
}

void RewardedVideo::ReportFailed(std::string_view placement, std::string_view error, bool cached) {
    // The events take string references, so the views are copied once and the copies serve both
    // listeners and game.
    std::string p(placement), e(error);
    failed_.Raise(p, e, cached);
    CallGame("onModuleFailedEvent", {p, e, cached});
}

}  // namespace grell
