#pragma once
// Delayed calls by method name and timed routines: what runs when, on the engine's clock.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace grell {

class Component;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();

    // Delayed calls.
    void Invoke(Component& target, std::string_view method, float delay, float rate = -1.0f);
    void CancelInvoke(const Component& target, std::string_view method);
    void CancelInvokes(const Component& target);
    bool IsInvoking(const Component& target, std::string_view method) const;
    bool IsInvoking(const Component& target) const;
    std::size_t PendingInvokeCount() const { return invokes_.size(); }
    void RunDueInvokes();

    // Routines. Start runs the first segment at once.
    RoutineHandle Start(Component& owner, Routine routine, std::string name = {}, bool byName = false);
    void Stop(const RoutineHandle& handle);
    void StopByName(const Component& owner, std::string_view name);
    void StopAllOf(const Component& owner);
    void StopAllOnObject(ObjectId gameObject);
    std::size_t RunningRoutineCount() const;

    enum class Phase { FixedStep, Frame, EndOfFrame };
    void Resume(Phase phase);

    // Drops everything (engine shutdown).
    void Clear();

private:
    struct InvokeEntry {
        double due;
        std::uint64_t order;
        ObjectId target;
        std::string method;
        float rate;
        friend bool operator<(const InvokeEntry& a, const InvokeEntry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        }
    };

    struct Running {
        std::shared_ptr<RoutineState> state;
        // What the routine waits for, taken from its promise when it last suspended.
        int kind = 0;
        double due = 0;
        int frame = 0;
    };

    void Step(Running& r);
    void NoteWait(Running& r);
    bool Ready(Running& r, Phase phase);
    void Finish(Running& r);
    void Kill(RoutineState& state);
    void Compact();

    const Clock& clock_;
    std::set<InvokeEntry> invokes_;
    std::uint64_t nextOrder_ = 0;
    std::vector<Running> routines_;
    std::uint64_t nextRoutine_ = 0;
    bool dirty_ = false;
    int resuming_ = 0;
};

}  // namespace grell
