#include "platform/core/scheduler.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "platform/base/guard.h"
#include "platform/base/log.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace grell {
namespace {

enum WaitKind {
    kNone,
    kSeconds,
    kRealSeconds,
    kNextFrame,
    kEndOfFrame,
    kFixedStep,
    kUntil,
    kWhile,
    kRoutine,
    kOperation
};

Component* ResolveComponent(ObjectId id) {
    return dynamic_cast<Component*>(Object::Resolve(id));
}

std::string_view NameOf(const RoutineState& state) {
    return state.name.empty() ? std::string_view("<unnamed>") : std::string_view(state.name);
}

void LogRoutineException(const RoutineState& state, std::exception_ptr error) {
    LogThrown(error, fmt::format("routine '{}'", NameOf(state)), "scheduler");
}

}  // namespace

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::Clear() {
    for (auto& r : routines_) Kill(*r.state);
    routines_.clear();
    invokes_.clear();
}

// --- delayed calls -----------------------------------------------------------

void Scheduler::Invoke(Component& target, std::string_view method, float delay, float rate) {
    invokes_.insert(InvokeEntry{clock_.timeAsDouble() + std::max(0.0f, delay), nextOrder_++, target.Id(),
                                std::string(method), rate});
}

void Scheduler::CancelInvoke(const Component& target, std::string_view method) {
    std::erase_if(invokes_, [&](const InvokeEntry& e) { return e.target == target.Id() && e.method == method; });
}

void Scheduler::CancelInvokes(const Component& target) {
    std::erase_if(invokes_, [&](const InvokeEntry& e) { return e.target == target.Id(); });
}

bool Scheduler::IsInvoking(const Component& target, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const InvokeEntry& e) { return e.target == target.Id() && e.method == method; });
}

bool Scheduler::IsInvoking(const Component& target) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) { return e.target == target.Id(); });
}

void Scheduler::RunDueInvokes() {
    const double now = clock_.timeAsDouble();
    // Calls scheduled while this runs wait for the next pass, even with no delay.
    const std::uint64_t horizon = nextOrder_;
    while (!invokes_.empty()) {
        auto it =
            std::find_if(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) { return e.order < horizon; });
        if (it == invokes_.end() || it->due > now) break;
        InvokeEntry entry = *it;
        invokes_.erase(it);
        Component* target = ResolveComponent(entry.target);
        if (!target) continue;
        if (entry.rate > 0) {
            invokes_.insert(InvokeEntry{entry.due + entry.rate, nextOrder_++, entry.target, entry.method, entry.rate});
        }
        Guarded([&] { return fmt::format("delayed call '{}'", entry.method); },
                [&] {
                    if (target->Call(entry.method) != CallResult::Ran) {
                        Log::Error(fmt::format("Delayed call '{}' found no method on {} ('{}')", entry.method,
                                               target->ClassName(), target->name()));
                    }
                },
                "scheduler");
    }
}

// --- routines ----------------------------------------------------------------

RoutineHandle Scheduler::Start(Component& owner, Routine routine, std::string name, bool byName) {
    if (!routine.valid()) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        Log::Error(fmt::format("Routine '{}' not started: object '{}' is inactive", name.empty() ? "<unnamed>" : name,
                               owner.name()));
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->handle.promise().state = state.get();
    state->owner = owner.Id();
    state->ownerObject = owner.gameObject().Id();
    state->name = std::move(name);
    state->startedByName = byName;
    state->order = nextRoutine_++;
    RoutineHandle handle{state};
    routines_.push_back(Running{std::move(state)});
    // Step may add routines, so work on a copy of the entry.
    Running running = routines_.back();
    const std::size_t index = routines_.size() - 1;
    Step(running);
    if (index < routines_.size() && routines_[index].state == running.state) routines_[index] = running;
    return handle;
}

void Scheduler::Step(Running& r) {
    RoutineState& state = *r.state;
    if (state.finished) return;
    state.running = true;
    ++resuming_;
    state.handle.resume();
    --resuming_;
    state.running = false;
    auto& promise = state.handle.promise();
    if (state.finished) {  // stopped from inside
        Finish(r);
        return;
    }
    if (state.handle.done()) {
        if (promise.exception) LogRoutineException(state, promise.exception);
        Finish(r);
        return;
    }
    NoteWait(r);
}

void Scheduler::NoteWait(Running& r) {
    auto& wait = r.state->handle.promise().wait;
    r.frame = clock_.frameCount();
    r.kind = static_cast<int>(wait.index());
    if (auto* s = std::get_if<WaitSeconds>(&wait)) r.due = clock_.timeAsDouble() + s->seconds;
    if (auto* s = std::get_if<WaitRealSeconds>(&wait)) r.due = clock_.unscaledTimeAsDouble() + s->seconds;
}

bool Scheduler::Ready(Running& r, Phase phase) {
    auto& wait = r.state->handle.promise().wait;
    switch (r.kind) {
        case kFixedStep: return phase == Phase::FixedStep;
        case kEndOfFrame: return phase == Phase::EndOfFrame;
        default: break;
    }
    if (phase != Phase::Frame || clock_.frameCount() <= r.frame) return false;
    switch (r.kind) {
        case kNone:
        case kNextFrame: return true;
        case kSeconds: return clock_.timeAsDouble() >= r.due;
        case kRealSeconds: return clock_.unscaledTimeAsDouble() >= r.due;
        case kUntil: return std::get<WaitUntil>(wait).condition();
        case kWhile: return !std::get<WaitWhile>(wait).condition();
        case kRoutine: return !std::get<routine_detail::WaitForRoutine>(wait).handle.IsRunning();
        case kOperation: {
            const auto& op = std::get<routine_detail::WaitForOperation>(wait).operation;
            return !op || op->isDone;
        }
        default: return true;
    }
}

void Scheduler::Resume(Phase phase) {
    // Routines started during this pass have run their first segment already; they wait.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (routines_[i].state->finished) continue;
        bool ready = false;
        if (!Guarded([&] { return fmt::format("the wait condition of routine '{}'", NameOf(*routines_[i].state)); },
                     [&] { ready = Ready(routines_[i], phase); }, "scheduler")) {
            Kill(*routines_[i].state);
            continue;
        }
        if (!ready) continue;
        Running running = routines_[i];
        Step(running);
        routines_[i] = running;
    }
    Compact();
}

void Scheduler::Finish(Running& r) {
    RoutineState& state = *r.state;
    state.finished = true;
    if (state.handle) {
        state.handle.destroy();
        state.handle = {};
    }
    dirty_ = true;
}

void Scheduler::Kill(RoutineState& state) {
    if (state.finished && !state.handle) return;
    state.finished = true;
    dirty_ = true;
    // A routine cannot be torn down while it runs; Step does that when it next suspends.
    if (!state.running && state.handle) {
        state.handle.destroy();
        state.handle = {};
    }
}

void Scheduler::Compact() {
    if (!dirty_ || resuming_ > 0) return;
    std::erase_if(routines_, [](const Running& r) { return r.state->finished && !r.state->handle; });
    dirty_ = false;
}

void Scheduler::Stop(const RoutineHandle& handle) {
    if (auto state = handle.Lock()) Kill(*state);
}

void Scheduler::StopByName(const Component& owner, std::string_view name) {
    for (auto& r : routines_)
        if (r.state->owner == owner.Id() && r.state->startedByName && r.state->name == name) Kill(*r.state);
}

void Scheduler::StopAllOf(const Component& owner) {
    for (auto& r : routines_)
        if (r.state->owner == owner.Id()) Kill(*r.state);
}

void Scheduler::StopAllOnObject(ObjectId gameObject) {
    for (auto& r : routines_)
        if (r.state->ownerObject == gameObject) Kill(*r.state);
}

std::size_t Scheduler::RunningRoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const Running& r) { return !r.state->finished; }));
}

}  // namespace grell
