// The class registry: its compile-time checks, why a call by name did not run, the strict look-up
// of calls from another machine, the message info, enumerations and handles as arguments, method
// ids for the wire, messages upwards and scene-wide calls, and the text forms of network ids.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_events.h"

namespace grell {
namespace {

// The gap before Green matters: 7 is a value and not a position, so a conversion that counted
// enumerators would give a different number.
enum class Team { Red = 0, Blue = 1, Green = 7 };

class Trace;

// Every call is written down as text, with the component's name first.
struct Calls {
    std::vector<std::string> lines;
};
// Points at the running fixture's list. It is null outside a test, and Note then records nothing.
Calls* gCalls = nullptr;
void Note(const Component& c, const std::string& what) {
    if (gCalls) gCalls->lines.push_back(c.name() + ":" + what);
}

// The receiver in most tests. Each method writes its own form of text, so a recorded line tells
// which overload ran and with what value.
class Trace : public Component {
    GRELL_COMPONENT(Trace)
public:
    void Ping() { Note(*this, "Ping()"); }
    void Aim(float v) { Note(*this, "Aim(float " + std::to_string(static_cast<int>(v)) + ")"); }
    void Aim2(Vector3) { Note(*this, "Aim(vector3)"); }
    void Shot(int v) { Note(*this, "Shot(" + std::to_string(v) + ")"); }
    void ShotBare() { Note(*this, "Shot()"); }
    void Join(Team team) { Note(*this, "Join(" + std::to_string(static_cast<int>(team)) + ")"); }
    void Told(std::string text, const MessageInfo& info) {
        Note(*this, "Told(" + text + " from " + ToString(info.sender) + " view " + ToString(info.view) + ")");
    }
    // A null handle is a valid argument here and is recorded as "none", which keeps it apart from
    // a call that was refused and recorded nothing.
    void Follow(Trace* other) { Note(*this, std::string("Follow(") + (other ? other->name() : "none") + ")"); }
    void Mount(Transform* at) { Note(*this, std::string("Mount(") + (at ? at->gameObject().name() : "none") + ")"); }
    void Peek() const { Note(*this, "Peek() const"); }
    void Count(int v) const { Note(*this, "Count(" + std::to_string(v) + ") const"); }
    // Both parameters are taken by value because a coroutine keeps copies of such parameters in
    // its frame. A reference could outlive the caller's object once a routine is suspended.
    Routine Wait(std::string text, MessageInfo info) {
        Note(*this, "Wait(" + text + " " + ToString(info.sender) + ")");
        co_return;
    }
};

GRELL_REGISTER(Trace, Component) {
    b.Method("Ping", &Trace::Ping);
    // Two C++ methods share one registered name, so the kinds of the arguments choose between
    // them: a number goes to Aim and a Vector3 to Aim2.
    b.Method("Aim", &Trace::Aim).Method("Aim", &Trace::Aim2);
    b.RemoteMethod("Shot", &Trace::Shot);
    // The overload without parameters is registered under the same name but without the remote
    // mark. It is also what the lenient look-up falls back to when an argument does not fit the
    // int version.
    b.Method("Shot", &Trace::ShotBare);
    // Remote() marks the method registered just before it in the chain, with the same effect as
    // RemoteMethod.
    b.Method("Join", &Trace::Join).Remote();
    b.RemoteMethod("Told", &Trace::Told);
    b.Method("Follow", &Trace::Follow);
    b.Method("Mount", &Trace::Mount);
    b.Method("Peek", &Trace::Peek);
    b.Method("Count", &Trace::Count);
    b.RemoteMethod("Wait", &Trace::Wait);
}

// A derived class answers to its base's methods by name, and adds its own.
class Heir : public Trace {
    GRELL_COMPONENT(Heir)
public:
    void Own() { Note(*this, "Own()"); }
};
GRELL_REGISTER(Heir, Trace) {
    b.Method("Own", &Heir::Own);
}

// A class between two registered ones that is not registered itself does not count as a base.
class Plain : public Heir {};
class Grandchild : public Plain {
    GRELL_COMPONENT(Grandchild)
};
// The base named here is Heir, because Plain has no registration of its own. The empty body adds
// no methods, so whatever a Grandchild answers to by name comes from its bases.
GRELL_REGISTER(Grandchild, Heir) {}

// Unrelated to Trace but with a method of the same name, so tests can tell a match by class from a
// match by method name.
class Other : public Component {
    GRELL_COMPONENT(Other)
public:
    void Ping() { Note(*this, "Other.Ping()"); }
};
GRELL_REGISTER(Other, Component) {
    b.Method("Ping", &Other::Ping);
}

// Destroys its victim when pinged.
class Killer : public Component {
    GRELL_COMPONENT(Killer)
public:
    Ref<GameObject> victim;
    void Ping() {
        Note(*this, "Killer.Ping()");
        if (GameObject* v = victim.Get()) gameObject().scene().DestroyImmediate(v);
    }
};
GRELL_REGISTER(Killer, Component) {
    b.Method("Ping", &Killer::Ping);
}

// What GRELL_REGISTER checks. A registration with a base that is not the direct one, or for a
// class without its own GRELL_COMPONENT, fails to compile with these same traits: CTest compiles
// such registrations from registry_refusals.cpp.in and expects the registry's messages.
using registry_detail::RegisteredBaseOf;
static_assert(std::is_same_v<RegisteredBaseOf<Trace>, Component>);
static_assert(std::is_same_v<RegisteredBaseOf<Heir>, Trace>);
static_assert(std::is_same_v<RegisteredBaseOf<Grandchild>, Heir>);  // past the unregistered Plain
static_assert(!std::is_same_v<RegisteredBaseOf<Heir>, Component>);  // GRELL_REGISTER(Heir, Component) fails
// Plain declares no GrellSelf, so the name is found in its base and cannot be Plain. That
// difference is how a missing GRELL_COMPONENT is noticed.
static_assert(!std::is_same_v<Plain::GrellSelf, Plain>);            // GRELL_REGISTER(Plain, Heir) fails

// Gives each test a fresh engine whose scene holds object A with one Trace, which is why most
// expected lines begin with "A:". The destructor body clears gCalls before the members are
// destroyed, so nothing is recorded while the engine goes down.
class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() { gCalls = &calls; }
    ~RegistryTest() override { gCalls = nullptr; }

    // The order of these members matters. The list is built before the engine and destroyed after
    // it, and object and trace are initialised from the engine declared above them.
    Calls calls;
    Engine engine;
    GameObject* object = engine.scene().CreateObject("A");
    Trace* trace = object->AddComponent<Trace>();
};

TEST_F(RegistryTest, CallSaysWhyItDidNotRun) {
    struct Case {
        std::string method;
        Args args;
        CallResult result;
        std::string ran;
    };
    // The int 3 is widened for the float parameter, but a bool is not taken for an enumeration.
    // Names are compared with their case, so "ping" finds nothing. An empty last column means that
    // no method may run.
    const std::vector<Case> cases = {
        {"Ping", {}, CallResult::Ran, "A:Ping()"},
        {"Ping", {Value(1)}, CallResult::Ran, "A:Ping()"},  // the method without parameters answers
        {"Aim", {Value(3)}, CallResult::Ran, "A:Aim(float 3)"},
        {"Aim", {Value("x")}, CallResult::ArgumentsDoNotFit, ""},
        {"Join", {Value(true)}, CallResult::ArgumentsDoNotFit, ""},
        {"Missing", {}, CallResult::NoSuchMethod, ""},
        {"ping", {}, CallResult::NoSuchMethod, ""},
        {"Peek", {}, CallResult::Ran, "A:Peek() const"},
        {"Count", {Value(4)}, CallResult::Ran, "A:Count(4) const"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        calls.lines.clear();
        EXPECT_EQ(trace->Call(c.method, c.args), c.result);
        // The whole list is compared, so a method that ran twice, or a second overload that ran as
        // well, fails the case too.
        EXPECT_EQ(calls.lines, c.ran.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.ran});
    }
}

TEST_F(RegistryTest, BaseMethodsAnswerOnADerivedClass) {
    auto* heir = engine.scene().CreateObject("H")->AddComponent<Heir>();
    auto* grandchild = engine.scene().CreateObject("G")->AddComponent<Grandchild>();
    EXPECT_EQ(heir->Call("Ping"), CallResult::Ran);
    EXPECT_EQ(heir->Call("Own"), CallResult::Ran);
    EXPECT_EQ(grandchild->Call("Shot", {Value(2)}), CallResult::Ran);
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"H:Ping()", "H:Own()", "G:Shot(2)"}));
    // Compares addresses, so StaticClass() has to return the same object each time. The base is
    // Heir even though Plain stands between the two in C++.
    EXPECT_EQ(Grandchild::StaticClass().base(), &Heir::StaticClass());
    // Own methods first, then the base's.
    std::vector<std::string> names;
    for (const MethodInfo* m : Heir::StaticClass().AllMethods()) names.push_back(m->name);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "Own");
    EXPECT_EQ(names[1], "Ping");
}

TEST_F(RegistryTest, StrictLookUpTakesExactKindsOrWidenedNumbersOnly) {
    const ClassInfo& cls = Trace::StaticClass();
    struct Case {
        std::string method;
        Args args;
        std::vector<ValueKind> expected;  // the parameters of the overload found
        bool found;
    };
    // Unlike Call, the strict look-up does not drop surplus arguments: Ping with one argument is
    // not found. An int may widen to float, but 1.5 is not cut down to an int for Shot. A player
    // passed after the text does not stand in for the message info either.
    const std::vector<Case> cases = {
        {"Shot", {Value(1)}, {ValueKind::Int}, true},
        {"Shot", {}, {}, true},
        {"Aim", {Value(2)}, {ValueKind::Float}, true},  // widened
        {"Aim", {Value(Vector3{})}, {ValueKind::Vector3}, true},
        {"Shot", {Value("x")}, {}, false},  // FindMethod would fall back to Shot()
        {"Shot", {Value(1.5f)}, {}, false},
        {"Ping", {Value(1)}, {}, false},
        {"Told", {Value("hi")}, {ValueKind::Text}, true},  // the message info is no argument
        {"Told", {Value("hi"), Value(NetworkPlayer{1})}, {}, false},
        {"Nope", {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " with " + std::to_string(c.args.size()) + " arguments");
        const MethodInfo* m = cls.FindMethodStrict(c.method, c.args);
        // Stops the test when the outcome differs. The parameters are compared only when a method
        // was found, and they show which overload it was.
        ASSERT_EQ(m != nullptr, c.found);
        if (m) {
            EXPECT_EQ(m->params, c.expected);
        }
    }
    // The same name and argument give two answers: the lenient look-up finds a method, while the
    // strict call refuses and reports that the arguments do not fit.
    EXPECT_NE(cls.FindMethod("Shot", {Value("x")}), nullptr);
    EXPECT_EQ(trace->CallStrict("Shot", {Value("x")}), CallResult::ArgumentsDoNotFit);
    EXPECT_EQ(trace->CallStrict("Nope", {}), CallResult::NoSuchMethod);
    // A method looked up on another class is refused, not run on the wrong type.
    auto* other = object->AddComponent<Other>();
    EXPECT_EQ(other->Run(*cls.FindMethodStrict("Shot", {Value(1)}), {Value(1)}), CallResult::NoSuchMethod);
    EXPECT_TRUE(calls.lines.empty());
}

TEST_F(RegistryTest, RemoteMarksAndMessageInfoParameters) {
    std::vector<std::string> remote;
    for (const MethodInfo* m : Trace::StaticClass().AllMethods()) {
        if (m->remote) remote.push_back(m->name + (m->takesMessageInfo ? "+info" : ""));
    }
    // The list follows the order of registration. Shot appears once although two overloads have
    // that name, because the mark belongs to the single method and not to the name.
    EXPECT_EQ(remote, (std::vector<std::string>{"Shot", "Join", "Told+info", "Wait+info"}));
}

TEST_F(RegistryTest, DispatchFillsTheMessageInfo) {
    // The view id is larger than an int can hold. Printed through a signed 32-bit number it would
    // read -294967296, so the expected text also proves that it stays unsigned.
    MessageInfo info{NetworkPlayer{3}, 12.5, NetworkViewId{4000000000u}};
    EXPECT_EQ(trace->CallStrict("Told", {Value("hi")}, &info), CallResult::Ran);
    EXPECT_EQ(trace->Call("Told", {Value("local")}), CallResult::Ran);  // no sender: a default info
    // No frame is run before the lines are compared, so the routine's body must already have
    // started within the call itself.
    EXPECT_EQ(trace->CallStrict("Wait", {Value("later")}, &info), CallResult::Ran);
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"A:Told(hi from 3 view 4000000000)",
                                                     "A:Told(local from -1 view 0)", "A:Wait(later 3)"}));
}

TEST_F(RegistryTest, EnumerationsTravelAsWholeNumbers) {
    // The parameter's kind is Int, so nothing in the method's description tells that an
    // enumeration is meant. The number alone carries the value: 7 arrives as Green and Team::Blue
    // is sent as 1.
    EXPECT_EQ(Trace::StaticClass().FindMethod("Join", {Value(1)})->params, std::vector<ValueKind>{ValueKind::Int});
    EXPECT_EQ(trace->Call("Join", {Value(7)}), CallResult::Ran);
    EXPECT_EQ(trace->Call("Join", {Value(Team::Blue)}), CallResult::Ran);
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"A:Join(7)", "A:Join(1)"}));
}

TEST_F(RegistryTest, ComponentAndTransformHandlesAsArguments) {
    GameObject* b = engine.scene().CreateObject("B");
    auto* traceB = b->AddComponent<Trace>();
    auto* other = b->AddComponent<Other>();
    GameObject* gone = engine.scene().CreateObject("Gone");
    auto* goneTrace = gone->AddComponent<Trace>();
    // Both handles are made while the object still exists. After DestroyImmediate the raw pointers
    // gone and goneTrace must not be used, so the cases below work with these values only.
    Value goneComponent(static_cast<const Component*>(goneTrace));
    Value goneObject(static_cast<const Object*>(gone));
    engine.scene().DestroyImmediate(gone);

    struct Case {
        std::string method;
        Value arg;
        CallResult result;
        std::string ran;
    };
    // Follow accepts a null component but refuses a handle to a destroyed one, whereas Mount reads
    // a destroyed object as none. The last row wraps a component's id in an object handle: the
    // kind is right, but the id does not belong to a game object, so it does not fit.
    const std::vector<Case> cases = {
        {"Follow", Value(traceB), CallResult::Ran, "A:Follow(B)"},
        {"Follow", Value(static_cast<const Component*>(nullptr)), CallResult::Ran, "A:Follow(none)"},
        {"Follow", Value(other), CallResult::ArgumentsDoNotFit, ""},  // another class
        {"Follow", goneComponent, CallResult::ArgumentsDoNotFit, ""},
        {"Follow", Value(b), CallResult::ArgumentsDoNotFit, ""},  // an object is no component
        {"Mount", Value(b), CallResult::Ran, "A:Mount(B)"},
        {"Mount", Value(&b->transform()), CallResult::Ran, "A:Mount(B)"},
        {"Mount", goneObject, CallResult::Ran, "A:Mount(none)"},  // reads as none, like object handles
        {"Mount", Value(ObjectHandle{traceB->Id()}), CallResult::ArgumentsDoNotFit, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + std::string(ValueKindName(c.arg.Kind())) + " -> " + c.ran);
        calls.lines.clear();
        EXPECT_EQ(trace->Call(c.method, {c.arg}), c.result);
        EXPECT_EQ(calls.lines, c.ran.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.ran});
    }
    EXPECT_EQ(Value(traceB).Kind(), ValueKind::Component);
    EXPECT_EQ(Value(b).Kind(), ValueKind::Object);
}

TEST_F(RegistryTest, MethodIdsFollowTheSortedNames) {
    const Registry& registry = Registry::Instance();
    std::vector<std::string> names;
    // Walks the ids from 0 to the first one without a name, so ids must be handed out without
    // gaps. Each name must also lead back to its own id.
    for (std::uint16_t id = 0;; ++id) {
        auto name = registry.MethodName(id);
        if (!name) break;
        EXPECT_EQ(registry.MethodId(*name), id);
        names.emplace_back(*name);
    }
    // Ids that follow sorted names do not depend on the order of registration, so two programs
    // with the same set of names agree on them. A new name moves the id of each name sorted after
    // it.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // In a sorted list equal names would be neighbours, so this finds any duplicate. Ping is
    // registered by several classes and still takes a single id.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const char* name : {"Ping", "Shot", "Told", "Own"}) EXPECT_TRUE(registry.MethodId(name)) << name;
    EXPECT_FALSE(registry.MethodId("NoMethodIsCalledThis"));
    EXPECT_FALSE(registry.MethodName(std::numeric_limits<std::uint16_t>::max()));
}

TEST_F(RegistryTest, MessagesUpwardsGoFromTheObjectToTheRoot) {
    GameObject* child = engine.scene().CreateObject("C", &object->transform());
    GameObject* grandchild = engine.scene().CreateObject("D", &child->transform());
    GameObject* sibling = engine.scene().CreateObject("S", &object->transform());
    grandchild->AddComponent<Trace>();
    child->AddComponent<Other>();
    child->AddComponent<Trace>();
    sibling->AddComponent<Trace>();
    // The path is D, C, A. On C the components answer in the order they were added, Other before
    // Trace, and S is passed over because it is not an ancestor of D.
    grandchild->SendMessageUpwards("Ping");
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"D:Ping()", "C:Other.Ping()", "C:Ping()", "A:Ping()"}));

    LogRecorder log;
    calls.lines.clear();
    // The Trace components on D, C and A each refuse the text and log an error. Other on C has no
    // Join and stays silent. As nothing ran, one more error reports that the message had no
    // receiver.
    grandchild->SendMessageUpwards("Join", Value("red"));
    EXPECT_TRUE(calls.lines.empty());
    EXPECT_TRUE(log.Contains("Message 'Join' to Trace on 'D': the method takes other arguments", LogType::Error));
    EXPECT_TRUE(log.Contains("Message 'Join' has no receiver on 'D'", LogType::Error));
    grandchild->SendMessageUpwards("Nobody", SendOptions::DontRequireReceiver);
    EXPECT_EQ(log.Count(LogType::Error), 4u);  // three that do not fit, one with no receiver
}

TEST_F(RegistryTest, CallOnAllReachesActiveComponentsInCreationOrder) {
    GameObject* b = engine.scene().CreateObject("B");
    GameObject* off = engine.scene().CreateObject("Off");
    GameObject* under = engine.scene().CreateObject("Under", &off->transform());
    GameObject* c = engine.scene().CreateObject("C");
    b->AddComponent<Other>();
    b->AddComponent<Trace>()->SetEnabled(false);  // disabled components hear it, as messages
    off->AddComponent<Trace>();
    under->AddComponent<Trace>();
    // Switching off the parent silences Under as well, although Under itself was never switched
    // off.
    off->SetActive(false);
    c->AddComponent<Trace>();
    object->AddComponent<Other>();  // added later to an earlier object: after A's first component
    // Counts the methods that ran, not the objects reached: two on A, two on B and one on C.
    EXPECT_EQ(engine.scene().CallOnAll("Ping"), 5);
    EXPECT_EQ(calls.lines,
              (std::vector<std::string>{"A:Ping()", "A:Other.Ping()", "B:Other.Ping()", "B:Ping()", "C:Ping()"}));

    LogRecorder log;
    calls.lines.clear();
    EXPECT_EQ(engine.scene().CallOnAll("Nobody"), 0);
    EXPECT_EQ(log.Count(LogType::Error), 0u);  // silent where the method is missing
    // Refused calls are logged but not counted, so the result is 0 although three components have
    // the method.
    EXPECT_EQ(engine.scene().CallOnAll("Join", {Value("red")}), 0);
    EXPECT_TRUE(log.Contains("Call 'Join' to Trace on 'A': the method takes other arguments", LogType::Error));
    EXPECT_EQ(log.Count(LogType::Error), 3u);  // A, B (disabled) and C

    // Heir registers Own, but no Heir is in this scene, so the name is known and still nobody
    // answers.
    EXPECT_EQ(engine.scene().CallOnAll("Own"), 0);
}

TEST_F(RegistryTest, CallOnAllSkipsAReceiverDestroyedByAnEarlierOne) {
    GameObject* b = engine.scene().CreateObject("B");
    b->AddComponent<Trace>();
    // A was created before B, so the Killer runs while B's Trace is still waiting for its turn. B
    // must then be skipped without being touched, and the count of 2 covers only the two calls on
    // A.
    object->AddComponent<Killer>()->victim = b;
    EXPECT_EQ(engine.scene().CallOnAll("Ping"), 2);
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"A:Ping()", "A:Killer.Ping()"}));
}

TEST_F(RegistryTest, ButtonBindingsSayWhyTheyDidNotRun) {
    object->AddComponent<Other>();
    struct Case {
        std::string component, method;
        Args args;
        std::string ran, error;
    };
    // An empty component name searches the object for a component with the method, so Shot finds
    // Trace. A given name confines the search to that class: Shot on Other fails even though Trace
    // on the same object has it. Each failure logs exactly one error.
    const std::vector<Case> cases = {
        {"", "Shot", {Value(4)}, "A:Shot(4)", ""},
        {"Other", "Ping", {}, "A:Other.Ping()", ""},
        {"", "Join", {Value("red")}, "", "UI call Join: A.Trace takes other arguments"},
        {"Other", "Shot", {}, "", "UI call Shot: A.Other has no such method"},
        {"", "Nope", {}, "", "UI call Nope: A has no component with that method"},
        {"Heir", "Ping", {}, "", "UI call Ping: A has no Heir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component + "." + c.method);
        LogRecorder log;
        calls.lines.clear();
        UiCall{object, c.component, c.method, c.args}.Invoke({});
        EXPECT_EQ(calls.lines, c.ran.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.ran});
        EXPECT_EQ(log.Count(LogType::Error), c.error.empty() ? 0u : 1u);
        if (!c.error.empty()) {
            EXPECT_TRUE(log.Contains(c.error, LogType::Error));
        }
    }
    // No class registered in these tests has a SetActive method. The effect shows on the game
    // object itself, so a binding without a component name can reach the object too.
    UiCall{object, "", "SetActive", {Value(false)}}.Invoke({});
    EXPECT_FALSE(object->activeSelf());
}

TEST(NetworkIdTextTest, DecimalFormsAndStrictParses) {
    EXPECT_EQ(ToString(NetworkViewId{}), "0");
    EXPECT_EQ(ToString(NetworkViewId{4294967295u}), "4294967295");
    EXPECT_EQ(ToString(NetworkPlayer{}), "-1");
    EXPECT_EQ(ToString(NetworkPlayer{12}), "12");
    struct Case {
        std::string text;
        std::optional<std::uint32_t> view;
        std::optional<int> player;
    };
    // The same text is read as an unsigned 32-bit view id and as a signed player index, so
    // 4294967295 is a view only and -1 a player only. One past either limit gives nothing instead
    // of wrapping round. The whole text must be the number: spaces, a plus sign or trailing
    // letters refuse it.
    const std::vector<Case> cases = {
        {"0", 0u, 0},
        {"4294967295", 4294967295u, std::nullopt},
        {"4294967296", std::nullopt, std::nullopt},
        {"2147483647", 2147483647u, 2147483647},
        {"-1", std::nullopt, -1},
        {"-2147483649", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"12 ", std::nullopt, std::nullopt},
        {" 12", std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt},
        {"7x", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        auto view = ParseNetworkViewId(c.text);
        // Stops here on a mismatch, because the expected value is read below whenever the parse
        // gave a result.
        ASSERT_EQ(view.has_value(), c.view.has_value());
        if (view) {
            EXPECT_EQ(view->id, *c.view);
        }
        auto player = ParseNetworkPlayer(c.text);
        ASSERT_EQ(player.has_value(), c.player.has_value());
        if (player) {
            EXPECT_EQ(player->index, *c.player);
        }
    }
    // Text written by ToString must parse back to the same id, at both ends of the range as well.
    for (std::uint32_t id : {0u, 1u, 4294967295u}) EXPECT_EQ(ParseNetworkViewId(ToString(NetworkViewId{id}))->id, id);
}

}  // namespace
}  // namespace grell
