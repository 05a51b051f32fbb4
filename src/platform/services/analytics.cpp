/*
 * Checks analytics events and hands the valid ones to the backend, which either drops them or
 * keeps them in memory. The checks sit in the service, so a backend receives no nameless or
 * non-finite event from it.
 */
#include "platform/services/analytics.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"

namespace grell {

std::string NoAnalytics::Describe() const {
    return "Analytics: no analytics service on this build; design and resource events are dropped";
}

std::string RecordingAnalytics::Describe() const {
    return "Analytics: recorder; events are kept in memory and sent nowhere";
}

void RecordingAnalytics::Design(const DesignEvent& event) {
    design_.push_back(event);
    // Trimmed after the push, so the 10001st event pushes out the oldest one.
    if (design_.size() > kMaxRecords) design_.pop_front();
}

void RecordingAnalytics::Resource(const ResourceEvent& event) {
    resource_.push_back(event);
    if (resource_.size() > kMaxRecords) resource_.pop_front();
}

// Compares names exactly, case included, and counts only events still kept: after 10001 events of
// one name the answer is 10000.
int RecordingAnalytics::CountOf(std::string_view name) const {
    return static_cast<int>(
        std::count_if(design_.begin(), design_.end(), [&](const DesignEvent& e) { return e.name == name; }));
}

void RecordingAnalytics::Clear() {
    design_.clear();
    resource_.clear();
}

Analytics::Analytics(Engine&) {
    SetBackend(std::make_unique<NoAnalytics>());
}

void Analytics::Design(std::string_view name) {
    if (name.empty()) {
        Log::Error("An analytics design event without a name was dropped");
        return;
    }
    // An empty value marks an event sent without a number, which is different from one sent with
    // 0.
    backend_->Design(DesignEvent{std::string(name), std::nullopt});
}

void Analytics::Design(std::string_view name, float value) {
    // NaN and both infinities are refused; zero and negative numbers pass.
    if (name.empty() || !std::isfinite(value)) {
        Log::Error(
            fmt::format("The analytics design event '{}' was dropped: it needs a name and a finite number", name));
        return;
    }
    backend_->Design(DesignEvent{std::string(name), value});
}

void Analytics::Resource(ResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
                         std::string_view itemId) {
    // Only the currency and the amount are checked. Item type and item id may be empty, and the
    // amount's sign is not tested against the flow.
    if (currency.empty() || !std::isfinite(amount)) {
        Log::Error(
            fmt::format("An analytics resource event ({} of '{}') was dropped: it needs a currency and a finite "
                        "amount",
                        itemId, currency));
        return;
    }
    backend_->Resource(ResourceEvent{flow, std::string(currency), amount, std::string(itemType), std::string(itemId)});
}

}  // namespace grell
