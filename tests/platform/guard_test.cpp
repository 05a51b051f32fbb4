// The one guard around game code, and what a log line carries beside its text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/guard.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace grell {
namespace {

struct NotAnException {
    int code;
};

class Thrower : public Component {
    GRELL_COMPONENT(Thrower)
public:
    bool throwInUpdate = false;
    void Update() override {
        if (throwInUpdate) throw NotAnException{1};
    }
    void Boom() { throw 42; }
    Routine Fails() {
        co_await NextFrame{};
        throw NotAnException{2};
    }
    Routine WaitsOnAFault() {
        co_await WaitUntil{[]() -> bool { throw NotAnException{3}; }};
    }
};

GRELL_REGISTER(Thrower, Component) {
    b.Method("Boom", &Thrower::Boom);
}

TEST(GuardTest, RunsTheCallAndLogsWhateverItThrows) {
    struct Case {
        const char* what;
        std::function<void()> fn;
        std::string line;  // empty: nothing is logged
    };
    const std::vector<Case> cases = {
        {"returns", [] {}, ""},
        {"a standard exception", [] { throw std::runtime_error("boom"); }, "boom (in the test)"},
        {"a whole number", [] { throw 42; }, "unknown error: not a standard exception (in the test)"},
        {"a plain struct", [] { throw NotAnException{7}; }, "unknown error: not a standard exception (in the test)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogRecorder log;
        const bool returned = Guarded("the test", c.fn, "test");
        EXPECT_EQ(returned, c.line.empty());
        if (c.line.empty()) {
            EXPECT_TRUE(log.Records().empty());
            continue;
        }
        ASSERT_EQ(log.Records().size(), 1u);
        const LogRecord& record = log.Records()[0];
        EXPECT_EQ(record.type, LogType::Exception);
        EXPECT_EQ(record.message, c.line);
        EXPECT_EQ(record.tag, "test");
        EXPECT_NE(std::string(record.location.file_name()).find("guard_test.cpp"), std::string::npos);
    }
}

TEST(GuardTest, NamesTheCallOnlyWhenSomethingWasThrown) {
    int named = 0;
    auto where = [&] {
        ++named;
        return std::string("a named call");
    };
    LogRecorder log;
    EXPECT_TRUE(Guarded(where, [] {}));
    EXPECT_EQ(named, 0);
    EXPECT_FALSE(Guarded(where, [] { throw 1; }));
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(log.Contains("(in a named call)", LogType::Exception));
}

// Every place the engine runs game code meets a thrown value that is not a std::exception: it is
// logged, and the engine goes on with the next step.
TEST(GuardTest, TheEngineSurvivesNonStandardExceptionsEverywhere) {
    struct Case {
        const char* what;
        std::function<void(Engine&, Thrower&)> arm;
        std::string where;
    };
    const std::vector<Case> cases = {
        {"a per-frame step", [](Engine&, Thrower& t) { t.throwInUpdate = true; }, "(in Thrower.Update on 'T')"},
        {"a routine", [](Engine&, Thrower& t) { t.StartRoutine(t.Fails()); }, "(in routine '<unnamed>')"},
        {"a wait condition", [](Engine&, Thrower& t) { t.StartRoutine(t.WaitsOnAFault()); },
         "(in the wait condition of routine '<unnamed>')"},
        {"a delayed call", [](Engine&, Thrower& t) { t.Invoke("Boom", 0.0f); }, "(in delayed call 'Boom')"},
        {"an engine service",
         [](Engine& e, Thrower&) { e.OnPhase(Phase::EndOfFrame, [] { throw NotAnException{4}; }); },
         "(in an engine service)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        auto* thrower = engine.scene().CreateObject("T")->AddComponent<Thrower>();
        c.arm(engine, *thrower);
        LogRecorder log;
        engine.StepFrames(3, 0.02f);
        EXPECT_TRUE(log.Contains("unknown error: not a standard exception " + c.where, LogType::Exception));
        EXPECT_EQ(engine.clock().frameCount(), 3);
    }
}

TEST(LogTest, RecordsCarryTheTagAndThePlaceOfTheCall) {
    LogRecorder log;
    Log::Error("plain");  // existing calls compile unchanged
    const unsigned line = __LINE__ + 1;
    Log::Warning("tagged", "store");
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].message, "plain");
    EXPECT_EQ(log.Records()[0].tag, "");
    EXPECT_EQ(log.Records()[1].message, "tagged");
    EXPECT_EQ(log.Records()[1].tag, "store");
    EXPECT_EQ(log.Records()[1].location.line(), line);
    EXPECT_NE(std::string(log.Records()[1].location.file_name()).find("guard_test.cpp"), std::string::npos);
    EXPECT_TRUE(log.ContainsTagged("store", "tagg"));
    EXPECT_FALSE(log.ContainsTagged("scene", "tagged"));
}

}  // namespace
}  // namespace grell
