#include "platform/core/scheduler.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "platform/base/guard.h"
#include "platform/base/log.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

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

// Ids kept here are always components' ids, and an id stops resolving once its component is
// gone (a reused slot has a new generation), so what resolves is that component.
Component* ResolveComponent(ObjectId id) {
    return static_cast<Component*>(Object::Resolve(id));
}

std::string_view NameOf(const RoutineState& state) {
    return state.name.empty() ? std::string_view("<unnamed>") : std::string_view(state.name);
}

void LogRoutineException(const RoutineState& state, std::exception_ptr error) {
    LogThrown(error, fmt::format("routine '{}'", NameOf(state)), "scheduler");
}

// False when a routine that waits for `kind` (noted in frame `waitedIn`) cannot be ready in this
// phase; Ready has the last word otherwise. It asks nothing of the game.
bool MayResume(int kind, int waitedIn, int frame, Scheduler::Phase phase) {
    switch (phase) {
        case Scheduler::Phase::FixedStep: return kind == kFixedStep;
        case Scheduler::Phase::EndOfFrame: return kind == kEndOfFrame;
        case Scheduler::Phase::Frame: return kind != kFixedStep && kind != kEndOfFrame && frame > waitedIn;
    }
    return true;
}

}  // namespace

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::Clear() {
    for (auto& r : routines_) Kill(*r.state);
    routinesOf_.clear();
    routinesOnObject_.clear();
    routines_.clear();
    waitingFixedStep_ = 0;
    waitingEndOfFrame_ = 0;
    invokes_.clear();
    invokesOf_.clear();
}

// --- delayed calls -----------------------------------------------------------

void Scheduler::AddInvoke(double due, ObjectId target, std::string method, float rate) {
    const InvokeKey key{due, nextOrder_++};
    invokes_.emplace(key, InvokeEntry{target, std::move(method), rate});
    invokesOf_[target].insert(key);
}

void Scheduler::EraseInvoke(std::map<InvokeKey, InvokeEntry>::iterator it) {
    if (auto owner = invokesOf_.find(it->second.target); owner != invokesOf_.end()) {
        owner->second.erase(it->first);
        if (owner->second.empty()) invokesOf_.erase(owner);
    }
    invokes_.erase(it);
}

void Scheduler::Invoke(Component& target, std::string_view method, float delay, float rate) {
    if (target.destroying_ || target.gameObject().destroyed()) {
        Log::Error(fmt::format("Delayed call '{}' not scheduled: {} on '{}' is being destroyed", method,
                               target.ClassName(), target.name()));
        return;
    }
    AddInvoke(clock_.timeAsDouble() + std::max(0.0f, delay), target.Id(), std::string(method), rate);
}

void Scheduler::CancelInvoke(const Component& target, std::string_view method) {
    auto owner = invokesOf_.find(target.Id());
    if (owner == invokesOf_.end()) return;
    std::vector<InvokeKey> keys(owner->second.begin(), owner->second.end());
    for (const InvokeKey& key : keys)
        if (auto it = invokes_.find(key); it != invokes_.end() && it->second.method == method) EraseInvoke(it);
}

void Scheduler::CancelInvokes(const Component& target) {
    auto owner = invokesOf_.find(target.Id());
    if (owner == invokesOf_.end()) return;
    for (const InvokeKey& key : owner->second) invokes_.erase(key);
    invokesOf_.erase(owner);
}

bool Scheduler::IsInvoking(const Component& target, std::string_view method) const {
    auto owner = invokesOf_.find(target.Id());
    if (owner == invokesOf_.end()) return false;
    return std::any_of(owner->second.begin(), owner->second.end(), [&](const InvokeKey& key) {
        auto it = invokes_.find(key);
        return it != invokes_.end() && it->second.method == method;
    });
}

bool Scheduler::IsInvoking(const Component& target) const {
    return invokesOf_.contains(target.Id());
}

void Scheduler::RunDueInvokes() {
    const double now = clock_.timeAsDouble();
    // Calls scheduled while this runs wait for the next pass, even with no delay. They sort after
    // the call that scheduled them, so the pass goes on from there.
    const std::uint64_t horizon = nextOrder_;
    // Every target lives in this engine's scene; one dispatch scope covers the pass.
    std::optional<Scene::DispatchScope> dispatch;
    auto it = invokes_.begin();
    while (it != invokes_.end() && it->first.first <= now) {
        if (it->first.second >= horizon) {
            ++it;
            continue;
        }
        const InvokeKey key = it->first;
        const ObjectId targetId = it->second.target;
        Component* target = ResolveComponent(targetId);
        std::string method;
        if (target && it->second.rate > 0) {
            // A repeating call moves to its next due time; the nodes are reused.
            method = it->second.method;
            auto node = invokes_.extract(it);
            node.key() = InvokeKey{key.first + node.mapped().rate, nextOrder_++};
            auto& keys = invokesOf_[targetId];
            auto keyNode = keys.extract(key);
            keyNode.value() = node.key();
            keys.insert(std::move(keyNode));
            invokes_.insert(std::move(node));
        } else {
            method = std::move(it->second.method);
            EraseInvoke(it);
        }
        if (target) {
            if (!dispatch) dispatch.emplace(target->gameObject().scene());
            Guarded([&] { return fmt::format("delayed call '{}'", method); },
                    [&] {
                        if (target->Call(method) != CallResult::Ran) {
                            Log::Error(fmt::format("Delayed call '{}' found no method on {} ('{}')", method,
                                                   target->ClassName(), target->name()));
                        }
                    },
                    "scheduler");
        }
        it = invokes_.upper_bound(key);
    }
}

// --- routines ----------------------------------------------------------------

RoutineHandle Scheduler::Start(Component& owner, Routine routine, std::string name, bool byName) {
    if (!routine.valid()) return {};
    if (owner.destroying_ || owner.gameObject().destroyed()) {
        Log::Error(fmt::format("Routine '{}' not started: {} on '{}' is being destroyed",
                               name.empty() ? "<unnamed>" : name, owner.ClassName(), owner.name()));
        return {};
    }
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
    routinesOf_[state->owner].push_back(state.get());
    routinesOnObject_[state->ownerObject].push_back(state.get());
    RoutineState& started = *state;
    routines_.push_back(Running{std::move(state), WaitNote{}});
    const std::size_t index = routines_.size() - 1;
    Scene::DispatchScope dispatch(owner.gameObject().scene());
    WaitNote note;
    if (Step(started, note) && index < routines_.size() && routines_[index].state.get() == &started)
        Note(routines_[index], note);
    return handle;
}

void Scheduler::Count(int kind, int by) {
    std::size_t* count = kind == kFixedStep ? &waitingFixedStep_ : kind == kEndOfFrame ? &waitingEndOfFrame_ : nullptr;
    if (count) *count = by > 0 ? *count + 1 : *count - 1;
}

void Scheduler::Note(Running& r, const WaitNote& note) {
    Count(r.wait.kind, -1);
    Count(note.kind, 1);
    r.wait = note;
}

bool Scheduler::Step(RoutineState& state, WaitNote& note) {
    if (state.finished) return false;
    state.running = true;
    ++resuming_;
    state.handle.resume();
    --resuming_;
    state.running = false;
    auto& promise = state.handle.promise();
    if (state.finished) {  // stopped from inside
        Finish(state);
        return false;
    }
    if (state.handle.done()) {
        if (promise.exception) LogRoutineException(state, promise.exception);
        Finish(state);
        return false;
    }
    note = NoteWait(state);
    return true;
}

Scheduler::WaitNote Scheduler::NoteWait(const RoutineState& state) const {
    const auto& wait = state.handle.promise().wait;
    WaitNote note;
    note.frame = clock_.frameCount();
    note.kind = static_cast<int>(wait.index());
    if (auto* s = std::get_if<WaitSeconds>(&wait)) note.due = clock_.timeAsDouble() + s->seconds;
    if (auto* s = std::get_if<WaitRealSeconds>(&wait)) note.due = clock_.unscaledTimeAsDouble() + s->seconds;
    return note;
}

bool Scheduler::Ready(const Running& r, Phase phase) {
    auto& wait = r.state->handle.promise().wait;
    switch (r.wait.kind) {
        case kFixedStep: return phase == Phase::FixedStep;
        case kEndOfFrame: return phase == Phase::EndOfFrame;
        default: break;
    }
    if (phase != Phase::Frame || clock_.frameCount() <= r.wait.frame) return false;
    switch (r.wait.kind) {
        case kNone:
        case kNextFrame: return true;
        case kSeconds: return clock_.timeAsDouble() >= r.wait.due;
        case kRealSeconds: return clock_.unscaledTimeAsDouble() >= r.wait.due;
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
    // Routines started during this pass have run their first segment already; they wait. Every
    // owner lives in this engine's scene; one dispatch scope covers the pass.
    std::optional<Scene::DispatchScope> dispatch;
    const std::size_t count =
        (phase == Phase::FixedStep && waitingFixedStep_ == 0) || (phase == Phase::EndOfFrame && waitingEndOfFrame_ == 0)
            ? 0
            : routines_.size();
    // The clock stands still while a pass runs.
    const int frame = clock_.frameCount();
    const double now = clock_.timeAsDouble();
    const double realNow = clock_.unscaledTimeAsDouble();
    for (std::size_t i = 0; i < count; ++i) {
        // What a routine waits for is noted in its entry: most pass this phase by on that alone
        // (Ready would say no and ask nothing of the game), a wait on the clock not yet over too.
        const WaitNote wait = routines_[i].wait;
        if (!MayResume(wait.kind, wait.frame, frame, phase)) continue;
        if ((wait.kind == kSeconds && !(now >= wait.due)) || (wait.kind == kRealSeconds && !(realNow >= wait.due)))
            continue;
        RoutineState& state = *routines_[i].state;
        if (state.finished) continue;
        // Waits on the clock or the frame are decided here; only a condition, a routine or an
        // operation is asked (in the guard: a condition is game code).
        bool ready = false;
        switch (wait.kind) {
            case kNone:
            case kNextFrame:
            case kFixedStep:
            case kEndOfFrame:
            case kSeconds:
            case kRealSeconds: ready = true; break;  // the phase, the frame and the clock are checked
            default:
                if (!Guarded([&] { return fmt::format("the wait condition of routine '{}'", NameOf(state)); },
                             [&] { ready = Ready(routines_[i], phase); }, "scheduler")) {
                    Kill(state);
                    continue;
                }
        }
        if (!ready) continue;
        // A routine never outlives its component, whatever a hook did since it last waited.
        Component* owner = ResolveComponent(state.owner);
        if (!owner || owner->destroying_ || owner->gameObject().destroyed()) {
            Kill(state);
            continue;
        }
        if (!dispatch) dispatch.emplace(owner->gameObject().scene());
        WaitNote note;
        if (Step(state, note)) Note(routines_[i], note);
    }
    Compact();
}

void Scheduler::Finish(RoutineState& state) {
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
    auto ended = [](const RoutineState* s) { return s->finished && !s->handle; };
    // The indexes first, while the states they point at are still alive.
    auto prune = [&](std::unordered_map<ObjectId, std::vector<RoutineState*>, ObjectIdHash>& index, ObjectId key) {
        auto it = index.find(key);
        if (it == index.end()) return;
        std::erase_if(it->second, ended);
        if (it->second.empty()) index.erase(it);
    };
    for (const Running& r : routines_) {
        if (!ended(r.state.get())) continue;
        prune(routinesOf_, r.state->owner);
        prune(routinesOnObject_, r.state->ownerObject);
    }
    std::erase_if(routines_, [&](const Running& r) {
        if (!ended(r.state.get())) return false;
        Count(r.wait.kind, -1);
        return true;
    });
    dirty_ = false;
}

void Scheduler::Stop(const RoutineHandle& handle) {
    if (auto state = handle.Lock()) Kill(*state);
}

void Scheduler::StopByName(const Component& owner, std::string_view name) {
    auto it = routinesOf_.find(owner.Id());
    if (it == routinesOf_.end()) return;
    // A copy: tearing a routine down runs its destructors, which may start others.
    const std::vector<RoutineState*> states = it->second;
    for (RoutineState* state : states)
        if (state->startedByName && state->name == name) Kill(*state);
}

void Scheduler::StopAllOf(const Component& owner) {
    auto it = routinesOf_.find(owner.Id());
    if (it == routinesOf_.end()) return;
    const std::vector<RoutineState*> states = it->second;
    for (RoutineState* state : states) Kill(*state);
}

void Scheduler::StopAllOnObject(ObjectId gameObject) {
    auto it = routinesOnObject_.find(gameObject);
    if (it == routinesOnObject_.end()) return;
    const std::vector<RoutineState*> states = it->second;
    for (RoutineState* state : states) Kill(*state);
}

std::size_t Scheduler::RunningRoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const Running& r) { return !r.state->finished; }));
}

}  // namespace grell
