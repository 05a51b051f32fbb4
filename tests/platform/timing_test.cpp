// Delayed calls, timed routines and fault containment, stepped on the engine's clock.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace grell {
namespace {

// Test component whose calls and routines write to a log, with the frame number where timing
// matters, so one comparison checks both order and frame.
class Timed : public Component {
    GRELL_COMPONENT(Timed)
public:
    std::vector<std::string> log;
    void Ping() { log.push_back(fmt::format("Ping@{}", engine().clock().frameCount())); }
    void Pong() { log.push_back(fmt::format("Pong@{}", engine().clock().frameCount())); }
    void Update() override {
        if (throwInUpdate) throw std::runtime_error("update failed");
    }
    // Off by default, so Update does nothing except in the test about faults.
    bool throwInUpdate = false;
    bool flag = false;

    Routine Steps() {
        log.push_back("a");
        co_await NextFrame{};
        log.push_back(fmt::format("b@{}", engine().clock().frameCount()));
        // The wait starts in frame 1 at 0.02 s and is due at 0.07 s. Frame 3 is at 0.06 s and too
        // early, so with 0.02 s frames it ends in frame 4.
        co_await WaitSeconds{0.05f};
        log.push_back(fmt::format("c@{}", engine().clock().frameCount()));
    }
    Routine WaitFlag() {
        // The condition reads the flag through this each time it is asked, so a test can set the
        // flag between two frames.
        co_await WaitUntil{[this] { return flag; }};
        log.push_back(fmt::format("flag@{}", engine().clock().frameCount()));
    }
    // Never ends by itself; the number tells apart several routines started from the same method.
    Routine Named(int n) {
        while (true) {
            log.push_back("named" + std::to_string(n));
            co_await NextFrame{};
        }
    }
    Routine Fails() {
        // Waits first, so that the exception comes from a frame's step and not from inside the
        // StartRoutine call.
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
    Routine Forever() {
        while (true) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
};

// Registration makes a method reachable by its text name, as Invoke and the named form of
// StartRoutine need. Steps, WaitFlag and Fails are not registered, so tests start them by passing
// the Routine itself.
GRELL_REGISTER(Timed, Component) {
    b.Method("Ping", &Timed::Ping);
    b.Method("Pong", &Timed::Pong);
    b.Method("Named", &Timed::Named);
    b.Method("Forever", &Timed::Forever);
}

class TimingTest : public ::testing::Test {
protected:
    // 0.02 s frames: one fixed step per frame, times are exact multiples.
    void Frames(int n) { engine.StepFrames(n, 0.02f); }
    // Must stay the first member: the initialisers of the two below already use it, and members
    // are built in order of declaration.
    Engine engine;
    GameObject* object = engine.scene().CreateObject("T");
    Timed* timed = object->AddComponent<Timed>();
};

TEST_F(TimingTest, DelayedCalls) {
    struct Case {
        const char* what;
        std::function<void(Engine&, Timed&)> act;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"due order, then scheduling order",
         [](Engine& e, Timed& t) {
             // Pong is scheduled before Ping for the same time and so runs first in frame 2. The
             // Ping due at 0.02 s was scheduled last but still runs in frame 1.
             t.Invoke("Pong", 0.04f);
             t.Invoke("Ping", 0.04f);
             t.Invoke("Ping", 0.02f);
             e.StepFrames(3, 0.02f);
         },
         {"Ping@1", "Pong@2", "Ping@2"}},
        {"cancel by name cancels every pending call of that name",
         [](Engine& e, Timed& t) {
             t.Invoke("Ping", 0.02f);
             t.Invoke("Ping", 0.04f);
             t.Invoke("Pong", 0.04f);
             EXPECT_TRUE(t.IsInvoking("Ping"));
             t.CancelInvoke("Ping");
             EXPECT_FALSE(t.IsInvoking("Ping"));
             e.StepFrames(3, 0.02f);
         },
         {"Pong@2"}},
        {"repeating",
         [](Engine& e, Timed& t) {
             // The first call is due at 0.02 s and the next ones 0.04 s apart, at 0.06 and 0.10 s,
             // which are frames 1, 3 and 5.
             t.InvokeRepeating("Ping", 0.02f, 0.04f);
             e.StepFrames(5, 0.02f);
         },
         {"Ping@1", "Ping@3", "Ping@5"}},
        {"survives disabling and deactivation",
         [](Engine& e, Timed& t) {
             t.Invoke("Ping", 0.04f);
             t.SetEnabled(false);
             t.gameObject().SetActive(false);
             e.StepFrames(2, 0.02f);
         },
         {"Ping@2"}},
        {"time scale 0 holds scaled time",
         [](Engine& e, Timed& t) {
             t.Invoke("Ping", 0.02f);
             // Frames are still counted while scaled time stands still, so the call due after 0.02
             // s of scaled time runs in frame 4, the first one at normal scale.
             e.clock().SetTimeScale(0);
             e.StepFrames(3, 0.02f);
             e.clock().SetTimeScale(1);
             e.StepFrames(1, 0.02f);
         },
         {"Ping@4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case starts the frame count again, which the expected frame
        // numbers rely on.
        Engine e;
        auto* t = e.scene().CreateObject("X")->AddComponent<Timed>();
        c.act(e, *t);
        EXPECT_EQ(t->log, c.expected);
    }
}

TEST_F(TimingTest, DelayedCallIsDroppedWhenTheComponentIsDestroyed) {
    timed->Invoke("Ping", 0.02f);
    // Taken while the component is alive, to see that the reference turns empty once it is
    // destroyed.
    Ref<Timed> ref(timed);
    engine.scene().DestroyImmediate(timed);
    Frames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.scheduler().PendingInvokeCount(), 0u);
}

TEST_F(TimingTest, RoutineWaits) {
    timed->StartRoutine(timed->Steps());
    EXPECT_EQ(timed->log, (std::vector<std::string>{"a"}));  // first segment inside the start call
    Frames(5);
    EXPECT_EQ(timed->log, (std::vector<std::string>{"a", "b@1", "c@4"}));

    timed->log.clear();
    timed->StartRoutine(timed->WaitFlag());
    Frames(2);
    // Five frames ran for the first routine and two more while the flag was off, so frame 8 is the
    // first that can see it set.
    timed->flag = true;
    Frames(1);
    EXPECT_EQ(timed->log, (std::vector<std::string>{"flag@8"}));
}

TEST_F(TimingTest, OtherWaits) {
    std::vector<std::string> order;
    auto run = [&](Routine r) { timed->StartRoutine(std::move(r)); };
    // These lambdas must stay named locals. A coroutine made from a lambda reaches its captures
    // through the lambda object, so a temporary one would be gone by the time the routine resumes.
    auto endOfFrame = [&]() -> Routine {
        co_await EndOfFrame{};
        order.push_back("end of frame " + std::to_string(engine.clock().frameCount()));
    };
    auto fixed = [&]() -> Routine {
        co_await NextFixedStep{};
        order.push_back("fixed " + std::to_string(engine.clock().frameCount()));
    };
    auto real = [&]() -> Routine {
        co_await WaitRealSeconds{0.04f};
        order.push_back("real " + std::to_string(engine.clock().frameCount()));
    };
    auto op = std::make_shared<AsyncOperation>();
    auto async = [&]() -> Routine {
        co_await op;
        order.push_back("operation " + std::to_string(engine.clock().frameCount()));
    };
    // Real time moves 0.02 s a frame even at scale 0, so the 0.04 s wait ends in frame 2. The
    // operation is marked done after frame 3 and is noticed in frame 4.
    engine.clock().SetTimeScale(0);  // real time goes on
    run(endOfFrame());
    run(real());
    run(async());
    Frames(1);
    engine.clock().SetTimeScale(1);
    run(fixed());
    Frames(2);
    op->isDone = true;
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"end of frame 1", "fixed 2", "real 2", "operation 4"}));
}

TEST_F(TimingTest, RoutinesMoveBetweenTheFixedStepAndEndOfFramePasses) {
    std::vector<std::string> order;
    auto frame = [&] { return std::to_string(engine.clock().frameCount()); };
    auto lateFixed = [&]() -> Routine {
        co_await NextFixedStep{};
        order.push_back("late fixed " + frame());
    };
    auto cycle = [&]() -> Routine {
        // Each round takes two frames. "frame 2" is written after the fixed step of frame 2 has
        // passed, so the second round's fixed step comes in frame 3.
        for (int i = 0; i < 2; ++i) {
            co_await NextFixedStep{};
            order.push_back("fixed " + frame());
            co_await EndOfFrame{};
            order.push_back("end " + frame());
            if (i == 0) timed->StartRoutine(lateFixed());  // from inside the end-of-frame pass
            co_await NextFrame{};
            order.push_back("frame " + frame());
        }
    };
    auto stopped = [&]() -> Routine {
        co_await EndOfFrame{};
        order.push_back("stopped one ran");
    };
    RoutineHandle waiting = timed->StartRoutine(stopped());
    timed->StartRoutine(cycle());
    // Stopped before any frame runs, while it waits for the end-of-frame pass; it must write
    // nothing and must not disturb the routine waiting behind it.
    timed->StopRoutine(waiting);
    Frames(5);
    EXPECT_EQ(order,
              (std::vector<std::string>{"fixed 1", "end 1", "late fixed 2", "frame 2", "fixed 3", "end 3", "frame 4"}));
    EXPECT_EQ(engine.scheduler().RunningRoutineCount(), 0u);
}

TEST_F(TimingTest, NestedRoutineIsAwaited) {
    std::vector<std::string> order;
    auto inner = [&]() -> Routine {
        order.push_back("inner start");
        co_await NextFrame{};
        order.push_back("inner end");
    };
    auto outer = [&]() -> Routine {
        // Awaiting a Routine runs it as part of this one: the outer routine goes on only when the
        // inner has ended, its own frame wait included.
        co_await inner();
        order.push_back("outer resumed");
    };
    timed->StartRoutine(outer());
    Frames(3);
    EXPECT_EQ(order, (std::vector<std::string>{"inner start", "inner end", "outer resumed"}));
}

TEST_F(TimingTest, StoppingRoutines) {
    RoutineHandle byHandle = timed->StartRoutine("Named", {Value(1)});
    RoutineHandle byName = timed->StartRoutine("Named", {Value(2)});
    // The same method, but started from a Routine object, so StopRoutine by name must not find it.
    RoutineHandle direct = timed->StartRoutine(timed->Named(3));
    Frames(1);
    timed->StopRoutine("Named");  // only those started by name
    timed->log.clear();
    Frames(1);
    EXPECT_EQ(timed->log, (std::vector<std::string>{"named3"}));
    EXPECT_FALSE(byHandle.IsRunning());
    EXPECT_FALSE(byName.IsRunning());
    timed->StopRoutine(direct);
    timed->log.clear();
    Frames(2);
    EXPECT_TRUE(timed->log.empty());
    EXPECT_EQ(engine.scheduler().RunningRoutineCount(), 0u);
}

TEST_F(TimingTest, RoutinesEndWithTheirObjectNotWithTheComponentsEnabledFlag) {
    timed->StartRoutine("Forever");
    timed->SetEnabled(false);
    Frames(1);
    // One tick comes from the start call and one from frame 1, although the component is disabled
    // by then.
    EXPECT_EQ(timed->log, (std::vector<std::string>{"tick", "tick"}));
    object->SetActive(false);
    Frames(2);
    EXPECT_EQ(timed->log.size(), 2u);
    object->SetActive(true);
    Frames(1);
    EXPECT_EQ(timed->log.size(), 2u);  // a stopped routine never resumes

    LogRecorder log;
    object->SetActive(false);
    // Starting on an inactive object is refused: the handle is none and an error naming the object
    // is logged.
    EXPECT_TRUE(timed->StartRoutine("Forever").IsNone());
    EXPECT_TRUE(log.Contains("object 'T' is inactive", LogType::Error));
}

TEST_F(TimingTest, RoutineStoppingItselfEndsAtItsNextWait) {
    std::vector<std::string> order;
    auto selfStop = [&]() -> Routine {
        order.push_back("before");
        // The running step cannot be broken off midway, so "after" is still written; the stop
        // takes hold at the co_await below.
        timed->StopAllRoutines();
        order.push_back("after");
        co_await NextFrame{};
        order.push_back("never");
    };
    timed->StartRoutine(selfStop());
    Frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
}

TEST_F(TimingTest, FaultsStayInsideTheirStep) {
    LogRecorder log;
    timed->throwInUpdate = true;
    timed->StartRoutine(timed->Fails());
    timed->StartRoutine("Forever");
    // Forever writes one tick in its start call and one in each of these three frames, which gives
    // the four entries expected below.
    Frames(3);
    EXPECT_TRUE(log.Contains("update failed", LogType::Exception));
    EXPECT_TRUE(log.Contains("routine failed", LogType::Exception));
    EXPECT_EQ(timed->log.size(), 4u);  // the other routine went on
    timed->Invoke("Boom", 0);
    // Made after the Invoke call, so the error it catches comes from the frame in which the call
    // falls due, not from the scheduling.
    LogRecorder missing;
    Frames(1);
    EXPECT_TRUE(missing.Contains("Delayed call 'Boom' found no method", LogType::Error));
}

}  // namespace
}  // namespace grell
