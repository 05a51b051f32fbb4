#pragma once
// Analytics: design events (a name of the form area:screen:action, with an optional number) and
// resource events (coins coming in from a source or going out to a sink).
//
// The game reports through the `Analytics` engine service, which hands the events to a backend.
// This build has no analytics service: its stand-in, `NoAnalytics`, drops every event (and says so
// in the log at start). Tests use `RecordingAnalytics`.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/engine_service.h"
namespace grell {

class Engine;

enum class ResourceFlow { Source, Sink };

struct DesignEvent {
    std::string name;
    std::optional<float> value;
};

struct ResourceEvent {
    ResourceFlow flow = ResourceFlow::Source;
    std::string currency;
    float amount = 0;
    std::string itemType;
    std::string itemId;
};

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual std::string Describe() const = 0;
    virtual void Design(const DesignEvent& event) = 0;
    virtual void Resource(const ResourceEvent& event) = 0;
};

class NoAnalytics final : public AnalyticsBackend {
public:
    std::string Describe() const override;
    void Design(const DesignEvent&) override {}
    void Resource(const ResourceEvent&) override {}
};

// Keeps the latest kMaxRecords events of each kind.
class RecordingAnalytics final : public AnalyticsBackend {
public:
    static constexpr std::size_t kMaxRecords = 10000;
    std::string Describe() const override;
    void Design(const DesignEvent& event) override;
    void Resource(const ResourceEvent& event) override;

    const std::deque<DesignEvent>& designEvents() const { return design_; }
    const std::deque<ResourceEvent>& resourceEvents() const { return resource_; }
    // How many design events of this name were sent.
    int CountOf(std::string_view name) const;
    void Clear();

private:
    std::deque<DesignEvent> design_;
    std::deque<ResourceEvent> resource_;
};

class Analytics : public EngineService<Analytics>, public BackendSlot<AnalyticsBackend, NoAnalytics> {
public:
    explicit Analytics(Engine& engine);

    // An event without a name, or with a number that is not finite, is dropped with a logged error.
    void Design(std::string_view name);
    void Design(std::string_view name, float value);
    void Resource(ResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
                  std::string_view itemId);
};

}  // namespace grell
