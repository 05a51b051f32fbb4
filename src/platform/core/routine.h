#pragma once
// Timed routines: C++20 coroutines that wait on the engine's clock and frame phases.
//
//   Routine Blink() {
//       while (true) {
//           Toggle();
//           co_await WaitSeconds{0.5f};
//       }
//   }
//   StartRoutine(Blink());
//
// A routine belongs to the component that started it. It ends when it returns, when it is
// stopped, or when its object is deactivated or destroyed; a stopped routine never resumes.
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "platform/base/object.h"

namespace grell {

class Scheduler;
struct RoutineState;

struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
};

// Waits. Each is awaited with co_await inside a Routine.
struct WaitSeconds {
    float seconds;  // scaled game time
};
struct WaitRealSeconds {
    float seconds;  // unscaled time
};
struct NextFrame {};      // resumes in the next frame, after the per-frame steps
struct EndOfFrame {};     // resumes at the end of this frame, after the GUI pass
struct NextFixedStep {};  // resumes after the next fixed step
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool IsRunning() const;
    bool IsNone() const { return state_.expired(); }
    std::shared_ptr<RoutineState> Lock() const { return state_.lock(); }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
        return a.state_.lock() == b.state_.lock();
    }

private:
    std::weak_ptr<RoutineState> state_;
};

class Routine;

namespace routine_detail {

struct WaitForRoutine {
    RoutineHandle handle;
};
struct WaitForOperation {
    std::shared_ptr<AsyncOperation> operation;
};

using Wait = std::variant<std::monostate, WaitSeconds, WaitRealSeconds, NextFrame, EndOfFrame, NextFixedStep, WaitUntil,
                          WaitWhile, WaitForRoutine, WaitForOperation>;

}  // namespace routine_detail

class Routine {
public:
    struct promise_type {
        routine_detail::Wait wait;
        RoutineState* state = nullptr;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        template <class W>
        auto await_transform(W wait) {
            struct Awaiter {
                promise_type* promise;
                routine_detail::Wait wait;
                bool await_ready() const noexcept { return false; }
                void await_suspend(std::coroutine_handle<>) noexcept { promise->wait = std::move(wait); }
                void await_resume() const noexcept {}
            };
            return Awaiter{this, routine_detail::Wait{std::move(wait)}};
        }
        auto await_transform(const RoutineHandle& handle) {
            return await_transform(routine_detail::WaitForRoutine{handle});
        }
        // Any operation: a scene load, an HTTP request, ...
        template <class Operation>
        requires std::derived_from<Operation, AsyncOperation>
        auto await_transform(std::shared_ptr<Operation> operation) {
            return await_transform(routine_detail::WaitForOperation{std::move(operation)});
        }
        // Awaiting a Routine starts it on the same component and waits for it to end.
        auto await_transform(Routine nested);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Book-keeping of one started routine, owned by the scheduler.
struct RoutineState {
    Routine::Handle handle;
    ObjectId owner;        // the component
    ObjectId ownerObject;  // its scene object
    std::string name;      // set when started by method name
    bool startedByName = false;
    bool running = false;  // inside resume
    bool finished = false;
    std::uint64_t order = 0;
};

namespace routine_detail {
// Starts `nested` for the routine whose promise is given and returns a handle to wait on.
RoutineHandle StartNested(Routine::promise_type& parent, Routine nested);
}  // namespace routine_detail

inline auto Routine::promise_type::await_transform(Routine nested) {
    RoutineHandle handle = routine_detail::StartNested(*this, std::move(nested));
    return await_transform(routine_detail::WaitForRoutine{handle});
}

inline bool RoutineHandle::IsRunning() const {
    auto state = state_.lock();
    return state && !state->finished;
}

}  // namespace grell
