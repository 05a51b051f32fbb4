#pragma once
// Delayed calls by method name and timed routines: what runs when, on the engine's clock.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace grell {

class Component;

struct ObjectIdHash {
    std::size_t operator()(ObjectId id) const {
        return std::hash<std::uint64_t>()((std::uint64_t{id.index} << 32) | id.generation);
    }
};

// Delayed calls and routines are indexed by their component (and routines by its object too), so
// stopping or cancelling what one component has costs what it has, not what the scene has.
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

    // Routines. Start runs the first segment at once. A component being destroyed (or on an object
    // being destroyed) starts none, and a routine whose component is gone never resumes.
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
    // Due time, then the order of scheduling.
    using InvokeKey = std::pair<double, std::uint64_t>;
    struct InvokeEntry {
        ObjectId target;
        std::string method;
        float rate;
    };

    // What a routine waits for, taken from its promise when it last suspended.
    struct WaitNote {
        int kind = 0;
        double due = 0;
        int frame = 0;
    };
    struct Running {
        std::shared_ptr<RoutineState> state;
        WaitNote wait;
    };

    // Resumes the routine once. The state outlives the call (entries go only in Compact, which
    // waits while a routine runs), whereas the entry may move: a routine started meanwhile grows
    // the list. True while the routine goes on; `note` then says what it waits for.
    bool Step(RoutineState& state, WaitNote& note);
    WaitNote NoteWait(const RoutineState& state) const;
    bool Ready(const Running& r, Phase phase);
    // Every change of an entry's note goes through here, keeping the counts below.
    void Note(Running& r, const WaitNote& note);
    void Count(int kind, int by);
    void Finish(RoutineState& state);
    void Kill(RoutineState& state);
    void Compact();
    void AddInvoke(double due, ObjectId target, std::string method, float rate);
    void EraseInvoke(std::map<InvokeKey, InvokeEntry>::iterator it);

    const Clock& clock_;
    std::map<InvokeKey, InvokeEntry> invokes_;
    std::unordered_map<ObjectId, std::set<InvokeKey>, ObjectIdHash> invokesOf_;
    std::uint64_t nextOrder_ = 0;
    std::vector<Running> routines_;
    // Live routines by component and by object (entries of ended routines go in Compact).
    std::unordered_map<ObjectId, std::vector<RoutineState*>, ObjectIdHash> routinesOf_;
    std::unordered_map<ObjectId, std::vector<RoutineState*>, ObjectIdHash> routinesOnObject_;
    // Entries (ended ones too, until Compact) waiting for the next fixed step and for the end of
    // the frame: a pass for either with none to look at is skipped.
    std::size_t waitingFixedStep_ = 0;
    std::size_t waitingEndOfFrame_ = 0;
    std::uint64_t nextRoutine_ = 0;
    bool dirty_ = false;
    int resuming_ = 0;
};

}  // namespace grell
