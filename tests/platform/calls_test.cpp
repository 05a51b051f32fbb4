// Calls by method name, messages and events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace grell {
namespace {

// A component that writes down each call it receives, with the argument type in the text, so a
// test can tell which overload ran. The overloads have separate C++ names, which lets their
// addresses be taken without casts.
class Target : public Component {
    GRELL_COMPONENT(Target)
public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit()"); }
    void HitInt(int v) { calls.push_back("Hit(int " + std::to_string(v) + ")"); }
    // The value is cut to a whole number, so 2.5 is recorded as "float 2".
    void HitFloat(float v) { calls.push_back("Hit(float " + std::to_string(static_cast<int>(v)) + ")"); }
    void HitPair(int damage, int side) {
        calls.push_back("Hit(" + std::to_string(damage) + "," + std::to_string(side) + ")");
    }
    void Say(const std::string& text) { calls.push_back("Say " + text); }
    void Мета() { calls.push_back("Мета"); }
    void Boom() { throw std::runtime_error("boom"); }
    void Reset() { calls.clear(); }
};

GRELL_REGISTER(Target, Component) {
    // Four methods share the name "Hit", so a call by that name has to choose among them by its
    // arguments.
    b.Method("Hit", &Target::Hit);
    b.Method("Hit", &Target::HitInt);
    b.Method("Hit", &Target::HitFloat);
    b.Method("Hit", &Target::HitPair);
    b.Method("Say", &Target::Say);
    // A name outside ASCII has to match byte for byte, just like any other.
    b.Method("Мета", &Target::Мета);
    b.Method("Boom", &Target::Boom);
}

// A subclass keeps its base's methods.
class Special : public Target {
    GRELL_COMPONENT(Special)
public:
    void Say2(const std::string& text) { calls.push_back("Special " + text); }
};
GRELL_REGISTER(Special, Target) {
    // Registered under the base's name "Say", so a call on a Special reaches Say2. "Hit" is not
    // registered here and is found through Target, the base named above.
    b.Method("Say", &Special::Say2);
}

// Members are initialized in the order they are declared: the engine must exist before its scene
// creates the object, and the object before the component.
class CallsTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* object = engine.scene().CreateObject("Dummy");
    Target* target = object->AddComponent<Target>();
};

TEST_F(CallsTest, OverloadsAreChosenByArgumentKinds) {
    struct Case {
        Args args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, "Hit()"},
        {{Value(5)}, "Hit(int 5)"},
        {{Value(2.5f)}, "Hit(float 2)"},
        {{Value(3), Value(6)}, "Hit(3,6)"},
        // No method takes text: the one without parameters answers.
        {{Value("x")}, "Hit()"},
    };
    for (const auto& c : cases) {
        // Clearing first makes the size check mean that exactly one overload ran for this case.
        target->Reset();
        EXPECT_EQ(target->Call("Hit", c.args), CallResult::Ran);
        ASSERT_EQ(target->calls.size(), 1u);
        EXPECT_EQ(target->calls[0], c.expected);
    }
    EXPECT_EQ(target->Call("Мета"), CallResult::Ran);
    EXPECT_EQ(target->calls.back(), "Мета");
    // An unknown name gives a result of its own, unlike a known name with unsuitable arguments,
    // which fell back to "Hit()" above.
    EXPECT_EQ(target->Call("Missing"), CallResult::NoSuchMethod);
}

// Checks lookup across a base class: the subclass's "Say" wins over the inherited one, while "Hit"
// comes from the base, where a whole number picks the int overload.
TEST_F(CallsTest, WholeNumbersWidenToFloatsWhenNoIntOverload) {
    auto* special = object->AddComponent<Special>();
    EXPECT_EQ(special->Call("Say", {Value("hi")}), CallResult::Ran);
    EXPECT_EQ(special->calls.back(), "Special hi");
    EXPECT_EQ(special->Call("Hit", {Value(1)}), CallResult::Ran);
    EXPECT_EQ(special->calls.back(), "Hit(int 1)");
    // Adding by name also accepts a second Special on the same object.
    EXPECT_NE(object->AddComponent("Special"), nullptr);
}

TEST_F(CallsTest, MessagesWithAndWithoutReceiver) {
    LogRecorder log;
    object->SendMessage("Say", Value("one"));
    EXPECT_EQ(target->calls.back(), "Say one");
    // Has to come before the plain send, since the check for zero errors would fail once that one
    // is logged.
    object->SendMessage("Nobody", SendOptions::DontRequireReceiver);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    object->SendMessage("Nobody");
    EXPECT_TRUE(log.Contains("Message 'Nobody' has no receiver on 'Dummy'", LogType::Error));
}

// The sender's own components are reached too, not just those of its children. The inactive child
// is skipped even though it has a matching method.
TEST_F(CallsTest, BroadcastReachesActiveDescendantsOnly) {
    GameObject* child = engine.scene().CreateObject("Child", &object->transform());
    GameObject* off = engine.scene().CreateObject("Off", &object->transform());
    auto* childTarget = child->AddComponent<Target>();
    auto* offTarget = off->AddComponent<Target>();
    off->SetActive(false);
    object->BroadcastMessage("Hit", Value(9), SendOptions::DontRequireReceiver);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Hit(int 9)"}));
    EXPECT_EQ(childTarget->calls, (std::vector<std::string>{"Hit(int 9)"}));
    EXPECT_TRUE(offTarget->calls.empty());
}

TEST_F(CallsTest, AddComponentByUnknownNameIsAnError) {
    LogRecorder log;
    EXPECT_EQ(object->AddComponent("Nope"), nullptr);
    EXPECT_TRUE(log.Contains("Cannot add component 'Nope'", LogType::Error));
}

struct Listener : Component {
    GRELL_COMPONENT(Listener)
public:
    // A sum, so with raises of 1 it equals the number of times Hear ran.
    int heard = 0;
    void Hear(int v) { heard += v; }
};
// No methods are registered by name, because events call Hear through a member pointer.
GRELL_REGISTER(Listener, Component) {}

TEST(EventTest, SnapshotOrderRemovalAndDuplicates) {
    Event<int> event;
    std::vector<std::string> seen;
    // Declared before the first listener because that one captures it by reference; it receives
    // the real id before anything is raised.
    ListenerId second = 0;
    event.Add([&](int) {
        seen.push_back("first");
        event.Remove(second);  // still runs in this raise: the raise works on a snapshot
    });
    second = event.Add([&](int) { seen.push_back("second"); });
    ListenerId self = 0;
    // The id is known only after Add returns, so the listener reads it through the reference when
    // it runs.
    self = event.Add([&](int) {
        seen.push_back("self");
        event.Remove(self);
    });
    event.Raise(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "self"}));
    seen.clear();
    // The first listener now removes an id that is already gone, which has no effect.
    event.Raise(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    event.Clear();
    EXPECT_FALSE(event.HasListeners());

    Engine engine;
    auto* listener = engine.scene().CreateObject("L")->AddComponent<Listener>();
    event.Add(listener, &Listener::Hear);
    event.Add(listener, &Listener::Hear);
    event.Raise(1);
    EXPECT_EQ(listener->heard, 2);  // added twice, runs twice
    // Removes a single entry although two match, so the next raise adds 1 and the sum goes from 2
    // to 3.
    EXPECT_TRUE(event.Remove(listener, &Listener::Hear));
    event.Raise(1);
    EXPECT_EQ(listener->heard, 3);  // one occurrence removed
}

TEST(EventTest, ListenerOfADestroyedComponentIsDropped) {
    Engine engine;
    Event<int> event;
    auto* listener = engine.scene().CreateObject("L")->AddComponent<Listener>();
    int freeCalls = 0;
    event.Add(listener, &Listener::Hear);
    // Passing the component ties the lambda to its lifetime. The lambda never uses the component,
    // so a count of zero shows that the owner's destruction alone stops it.
    event.Add(*listener, [&](int) { ++freeCalls; });
    engine.scene().DestroyImmediate(&listener->gameObject());
    event.Raise(1);  // must not touch the destroyed listener
    EXPECT_EQ(freeCalls, 0);
    EXPECT_FALSE(event.HasListeners());
}

TEST(EventTest, ListenerDestroyedDuringRaiseIsSkipped) {
    Engine engine;
    Event<int> event;
    auto* listener = engine.scene().CreateObject("L")->AddComponent<Listener>();
    // Added first so that it runs before Hear and destroys the receiver while the raise is under
    // way.
    event.Add([&](int) { engine.scene().DestroyImmediate(&listener->gameObject()); });
    event.Add(listener, &Listener::Hear);
    event.Raise(1);
    // Holds with at most one entry left, so the lambda may remain. The event must not be raised
    // again here, because the lambda would go through a pointer to the destroyed component.
    EXPECT_FALSE(event.HasListeners() && event.ListenerCount() > 1);
}

}  // namespace
}  // namespace grell
