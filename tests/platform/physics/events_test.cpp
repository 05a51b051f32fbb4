// Trigger and collision events, rigid bodies with their force modes, joints, and the character
// controller and motor, stepped frame by frame on the fixed 0.02 s step.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace grell {

// Writes every event it gets as "<object> <event> <other>".
class EventLog : public Component {
    GRELL_COMPONENT(EventLog)
public:
    // One list shared by the whole process, so events of different objects, and of two engines
    // alive at once, land in one sequence. That keeps the order between listeners visible, and it
    // is why the helpers below clear the list around a step.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> all;
        return all;
    }
    // Optional hook for tests that change the scene from inside an enter event; left empty it does
    // nothing.
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        // The line goes in before the hook runs. A hook that destroys an object raises exits at
        // once, and they must come after the enter that caused them, as in "Zone enter A", "Zone
        // exit A".
        lines().push_back(name() + " enter " + other.name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay(Collider& other) override { lines().push_back(name() + " stay " + other.name()); }
    void OnTriggerExit(Collider& other) override { lines().push_back(name() + " exit " + other.name()); }
    void OnCollisionEnter(const Collision& c) override { lines().push_back(name() + " hit " + c.gameObject()->name()); }
    void OnCollisionExit(const Collision& c) override { lines().push_back(name() + " part " + c.gameObject()->name()); }
};

GRELL_REGISTER(EventLog, Component) {}

// Hears a volume's enters and exits, never its stays.
class EnterExitLog : public Component {
    // With no OnTriggerStay override here, a pair heard by this class alone has nothing to tell
    // while it merely lasts. The quiet pair test at the end of the trigger tests depends on that.
    GRELL_COMPONENT(EnterExitLog)
public:
    // Writes into EventLog's list rather than one of its own, so lines of both classes keep their
    // order among each other.
    void OnTriggerEnter(Collider& other) override { EventLog::lines().push_back(name() + " enter " + other.name()); }
    void OnTriggerExit(Collider& other) override { EventLog::lines().push_back(name() + " exit " + other.name()); }
};

GRELL_REGISTER(EnterExitLog, Component) {}

namespace {

// Frames are as long as the fixed step, so one engine.Step runs the physics once and a pair tells
// one enter, stay or exit per step instead of several or none.
constexpr float kStep = 0.02f;

// A repeatable draw in [-0.5, 0.5) for moves that two worlds make alike.
class Jitter {
public:
    explicit Jitter(std::uint32_t seed) : seed_(seed) {}
    // The state is an unsigned 32-bit number, so the multiplication wraps in a defined way and a
    // seed gives the same run of values on every platform.
    float operator()() {
        seed_ = seed_ * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly. They run from 0 to 2^24 - 1, so the quotient
        // stays below 1 and the result below 0.5; a value of 2^23, halfway, gives 0.
        return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24) - 0.5f;
    }

private:
    std::uint32_t seed_;
};

// The event lines one step of the engine writes.
std::vector<std::string> StepEvents(Engine& engine) {
    // Lines left from before the step are dropped, so the result holds what the step itself
    // raised. The list is emptied again afterwards because the next call is often for another
    // engine writing to the same list.
    EventLog::lines().clear();
    engine.Step(kStep);
    auto lines = EventLog::lines();
    EventLog::lines().clear();
    return lines;
}

// Shared ground of the event tests: a fresh engine for each test, boxes with or without a
// listener, and ways to step and collect lines. The order in which a test makes its objects
// matters, since the expected lines name the object made earlier first within a pair.
class PhysicsEventTest : public ::testing::Test {
protected:
    // The engine is new for each test but the list is static and outlives it, so lines of the
    // previous test must go first.
    void SetUp() override { EventLog::lines().clear(); }
    // Makes an object with one box collider centred on its position. A size of {4, 4, 4} at the
    // origin therefore covers -2 to 2 on each axis. Pass log as false when a test adds its
    // listeners later or wants that side silent.
    GameObject* Box(const std::string& name, const Vector3& position, const Vector3& size, bool trigger,
                    bool log = true) {
        GameObject* object = engine.scene().CreateObject(name);
        object->transform().SetPosition(position);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        if (log) object->AddComponent<EventLog>();
        return object;
    }
    // The lines logged during one frame of one fixed step.
    std::vector<std::string> Step() {
        // Drops what was raised between steps, such as the exits of a deactivation. A test that
        // wants those lines calls Now() before it calls Step().
        EventLog::lines().clear();
        engine.Step(kStep);
        return Now();
    }
    // Takes the lines and empties the list without stepping. Called straight after a change, it
    // shows that the change raised its events immediately and did not leave them to the next step.
    std::vector<std::string> Now() {
        auto out = EventLog::lines();
        EventLog::lines().clear();
        return out;
    }
    using Lines = std::vector<std::string>;
    // A change made between steps and the lines the step after it logs.
    struct Change {
        const char* what;
        std::function<void()> change;
        Lines expected;
    };
    // Runs the rows in order on one world, so each row starts from the state the rows above it
    // left. Moving or removing a row can change whether a later one expects enter, stay or exit.
    void StepThrough(const std::vector<Change>& changes) {
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            // Cleared before the change and not after it, unlike Step(). Lines the change raises
            // itself therefore count as well: switching a walker off and on gives the exit from
            // the change and the enter from the step.
            EventLog::lines().clear();
            c.change();
            engine.Step(kStep);
            EXPECT_EQ(Now(), c.expected);
        }
    }
    Engine engine;
};

// Follows one pair through the ways it can begin and end, and tells apart what is raised at once
// (read with Now()) from what waits for the step (read with Step()).
TEST_F(PhysicsEventTest, TriggersEnterStayAndExit) {
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    GameObject* walker = Box("Walker", {10, 0, 0}, {1, 2, 1}, false);
    // The walker's near side is at 9.5 and the zone ends at 2, so the first step has nothing to
    // tell.
    EXPECT_EQ(Step(), Lines{});

    // Moved inside by code; both sides hear it, in pair order.
    walker->transform().SetPosition({1, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Zone enter Walker", "Walker enter Zone"}));
    EXPECT_EQ(Step(), (Lines{"Zone stay Walker", "Walker stay Zone"}));
    // Moved out.
    walker->transform().SetPosition({10, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Zone exit Walker", "Walker exit Zone"}));

    // Activation inside enters; deactivation exits at once.
    walker->SetActive(false);
    // Moved into the zone while inactive, the walker is still not met. The enter comes with the
    // first step after activation, not from the activation call or from the move.
    walker->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(Step(), Lines{});
    walker->SetActive(true);
    EXPECT_EQ(Step(), (Lines{"Zone enter Walker", "Walker enter Zone"}));
    walker->SetActive(false);
    // No step ran in between, so both exits came from within SetActive(false). The walker's own
    // listener still heard its exit although its object was being switched off.
    EXPECT_EQ(Now(), (Lines{"Zone exit Walker", "Walker exit Zone"}));
    walker->SetActive(true);
    Step();

    // Disabling the collider exits; the disabled log component still hears it.
    walker->GetComponent<EventLog>()->SetEnabled(false);
    walker->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(Now(), (Lines{"Zone exit Walker", "Walker exit Zone"}));
    walker->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(Step(), (Lines{"Zone enter Walker", "Walker enter Zone"}));

    // The volume shrinks to nothing: exit at the next step.
    GameObject* zone = engine.scene().Find("Zone");
    // The box keeps its place but has no extent left, which ends the pair even though neither
    // object moved. Giving the size back starts a new pair with an enter, not a stay.
    zone->GetComponent<BoxCollider>()->SetSize({0, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Zone exit Walker", "Walker exit Zone"}));
    zone->GetComponent<BoxCollider>()->SetSize({4, 4, 4});
    EXPECT_EQ(Step(), (Lines{"Zone enter Walker", "Walker enter Zone"}));

    // Destroyed: exit before it goes.
    engine.scene().Destroy(walker);
    // Destroy takes effect late in the frame: the physics step still finds the walker and tells a
    // stay, then the removal raises the exits within the same engine.Step. DestroyImmediate would
    // raise them during the call.
    EXPECT_EQ(Step(), (Lines{"Zone stay Walker", "Walker stay Zone", "Zone exit Walker", "Walker exit Zone"}));
    EXPECT_EQ(Step(), Lines{});
}

// However many components of an object listen, each hears in component order; one destroyed by
// an earlier listener's call hears nothing.
TEST_F(PhysicsEventTest, EveryListenerOfAnObjectHearsInComponentOrder) {
    // Made without a listener, because the seven added below must be the object's only ones for
    // the count to hold.
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true, false);
    std::vector<EventLog*> logs;
    for (int i = 0; i < 7; ++i) logs.push_back(zone->AddComponent<EventLog>());
    // The second listener removes the seventh while the event is still being handed round, so
    // whoever delivers it must notice that a listener further on is gone.
    logs[1]->onEnter = [&](Collider&) { engine.scene().DestroyImmediate(logs[6]); };
    Box("Walker", {1, 0, 0}, {1, 2, 1}, false, false);
    // Seven listeners less the destroyed one leave six equal lines. The walker has no listener and
    // adds none.
    EXPECT_EQ(Step(), Lines(6, "Zone enter Walker"));
}

// Events reach only the components that declare them; one that joins or leaves an object in a
// trigger pair hears, or stops hearing, from the next step on.
TEST_F(PhysicsEventTest, ListenersThatJoinOrLeaveAPairHearFromTheNextStep) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true, false);
    GameObject* walker = Box("Walker", {1, 0, 0}, {1, 2, 1}, false, false);
    // The first row already starts the pair, with nobody to hear its enter. A listener that joins
    // later finds a pair that exists and gets a stay, as the second row expects, not a late enter.
    StepThrough({
        {"nobody listens", [] {}, {}},
        {"a listener joins the walker", [&] { walker->AddComponent<EventLog>(); }, {"Walker stay Zone"}},
        {"and one the zone", [&] { zone->AddComponent<EventLog>(); }, {"Zone stay Walker", "Walker stay Zone"}},
        {"the walker's leaves",
         [&] { engine.scene().DestroyImmediate(walker->GetComponent<EventLog>()); },
         {"Zone stay Walker"}},
        {"the walker walks out",
         [&] {
             // By now the walker's listener has been destroyed, so the zone alone reports the
             // exit.
             walker->transform().SetPosition({10, 0, 0});
         },
         {"Zone exit Walker"}},
    });
}

TEST_F(PhysicsEventTest, TriggerBoxesMeetAGroundMeshOnlyWhenSunkIntoIt) {
    GameObject* ground = engine.scene().CreateObject("Ground");
    // A 20 by 20 square at y = 0, made of two triangles with the same winding. It is a sheet
    // without thickness, so a box meets it while it reaches through that plane.
    ground->AddComponent<MeshCollider>()->SetMesh({{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}},
                                                  {0, 2, 1, 1, 2, 3});
    GameObject* walker = Box("Walker", {0, 3, 0}, {1, 2, 1}, true);
    auto* box = walker->GetComponent<BoxCollider>();
    struct Case {
        const char* what;
        float height;  // of the box's centre; its bottom is 1 below
        Lines expected;
    };
    // The cases build on each other, since "stay" needs the case before it to be sunk. Tilted by
    // 30 degrees, the lowest corner is 1 * cos 30 + 0.5 * sin 30 = 1.116 below the centre, so at
    // height 1 it reaches 0.116 under the ground where the level box merely touches.
    const Case cases[] = {
        {"above", 3, {}},
        {"sunk half a metre", 0.5f, {"Walker enter Ground"}},
        {"still sunk", 0.6f, {"Walker stay Ground"}},
        {"standing on it: touching is not meeting", 1, {"Walker exit Ground"}},
        {"a centimetre deep", 0.99f, {"Walker enter Ground"}},
        {"tilted, one corner down", 1, {"Walker stay Ground"}},
        {"level again above it", 1.2f, {"Walker exit Ground"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The point x = 2, z = 3 lies well inside one triangle, away from the diagonal x + z = 0
        // that both share, so height and tilt alone decide the outcome.
        walker->transform().SetPosition({2, c.height, 3});
        walker->transform().SetRotation(std::string(c.what).starts_with("tilted") ? Quat::Euler(0, 0, 30)
                                                                                  : Quat::Identity());
        EXPECT_EQ(Step(), c.expected);
    }
    // A size written straight into the field counts from the next fixed step.
    walker->transform().SetPosition({2, 0.5f, 3});
    EXPECT_EQ(Step(), Lines{"Walker enter Ground"});
    // At height 0.5 a box 0.5 high has its bottom at 0.25, clear of the ground; back at 2 high it
    // reaches down to -0.5. No setter runs, so the step has to notice the new value itself.
    box->size = {1, 0.5f, 1};
    EXPECT_EQ(Step(), Lines{"Walker exit Ground"});
    box->size = {1, 2, 1};
    EXPECT_EQ(Step(), Lines{"Walker enter Ground"});
}

// A volume on the ground that nobody hears is not tested while that lasts; whoever starts to listen
// hears of it as if it had been.
TEST_F(PhysicsEventTest, AVolumeOnTheGroundThatNobodyHearsIsToldOfAsBeforeOnceHeard) {
    GameObject* ground = engine.scene().CreateObject("Ground");
    ground->AddComponent<MeshCollider>()->SetMesh({{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}},
                                                  {0, 2, 1, 1, 2, 3});
    // Starts with its bottom at -0.5, sunk, and without a listener on either side. The pair
    // therefore begins unheard.
    GameObject* walker = Box("Walker", {2, 0.5f, 3}, {1, 2, 1}, true, false);
    auto* box = walker->GetComponent<BoxCollider>();
    auto listen = [](GameObject* object) { object->AddComponent<EventLog>(); };
    // Uses DestroyImmediate so the listener is gone before the step that follows; a deferred
    // Destroy would let it hear that step too.
    auto stopListening = [&](GameObject* object) { engine.scene().DestroyImmediate(object->GetComponent<EventLog>()); };
    auto at = [&](float height) { walker->transform().SetPosition({2, height, 3}); };
    // Rows with an empty list change the pair while nobody listens. The next heard row shows
    // whether its state was caught up correctly: a listener that joins a sunk walker gets a stay,
    // and one that joins just as the walker leaves still gets the exit.
    StepThrough({
        {"sunk, nobody listens", [] {}, {}},
        {"a listener joins the walker", [&] { listen(walker); }, {"Walker stay Ground"}},
        {"it leaves", [&] { stopListening(walker); }, {}},
        {"walks out unheard", [&] { at(3); }, {}},
        {"and back in unheard", [&] { at(0.6f); }, {}},
        {"walks on, sunk",
         [&] {
             walker->transform().Translate({0.5f, 0, 0}, true);
         },
         {}},
        {"a listener joins as it walks out",
         [&] {
             // The listener arrives and the walker rises in the same change. The pair was sunk at
             // the previous step (height 0.6, bottom at -0.4), so the newcomer must be told of its
             // end although it never heard its start.
             listen(walker);
             at(3);
         },
         {"Walker exit Ground"}},
        {"walks in, heard", [&] { at(0.5f); }, {"Walker enter Ground"}},
        {"the listener leaves as it walks on",
         [&] {
             stopListening(walker);
             walker->transform().Translate({0.5f, 0, 0}, true);
         },
         {}},
        {"its box shrinks clear as the ground starts to listen",
         [&] {
             // At height 0.5 the smaller box ends at 0.25, above the ground. Now the ground
             // listens and not the walker, so the catching up has to work from the mesh's side as
             // well.
             box->size = {1, 0.5f, 1};
             listen(ground);
         },
         {"Ground exit Walker"}},
        {"grows back in",
         [&] {
             box->size = {1, 2, 1};
         },
         {"Ground enter Walker"}},
        {"the ground stops listening", [&] { stopListening(ground); }, {}},
        {"walks on unheard",
         [&] {
             walker->transform().Translate({0.5f, 0, 0}, true);
         },
         {}},
        {"the ground listens again as the walker leaves play",
         [&] {
             listen(ground);
             // The deferred destruction leaves the walker in play for this step, so the ground
             // hears a stay for the pair it has just begun to listen to, and then the exit on
             // removal.
             engine.scene().Destroy(walker);
         },
         {"Ground stay Walker", "Ground exit Walker"}},
    });
}

// Turning a sphere about its own centre changes nothing about where it is, while turning one with
// an offset centre moves it. The test holds both apart, so that skipping work for the first kind
// cannot lose the second.
TEST_F(PhysicsEventTest, ASphereTurningAboutItsCentreStaysWhereItWasAndAnOffCentreOneSwingsOut) {
    GameObject* ground = engine.scene().CreateObject("Ground");
    ground->AddComponent<MeshCollider>()->SetMesh({{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}},
                                                  {0, 2, 1, 1, 2, 3});
    auto sphere = [&](const std::string& name, const Vector3& at, const Vector3& centre) {
        GameObject* object = engine.scene().CreateObject(name);
        object->transform().SetPosition(at);
        auto* collider = object->AddComponent<SphereCollider>();
        collider->radius = 0.5f;
        collider->center = centre;
        collider->SetTrigger(true);
        object->AddComponent<EventLog>();
        return object;
    };
    // Sunk 0.3 into the ground, spinning on the spot: it stays in.
    GameObject* spinner = sphere("Spinner", {0, 0.2f, 0}, {0, 0, 0});
    // Its centre 0.8 above its pivot, clear of the ground until a quarter turn brings it down.
    GameObject* swinger = sphere("Swinger", {4, 0.2f, 4}, {0, 0.8f, 0});
    // The spinner's lowest point is 0.2 - 0.5 = -0.3, in the ground. The swinger's centre is at
    // 0.2 + 0.8 = 1, so its lowest point is at 0.5 and it tells nothing yet.
    EXPECT_EQ(Step(), Lines{"Spinner enter Ground"});
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE(turn);
        spinner->transform().Rotate({10, 30, 0});
        EXPECT_EQ(Step(), Lines{"Spinner stay Ground"});
    }
    // A quarter turn about z swings the offset sideways: the centre drops from 1 to 0.2 and the
    // sphere reaches -0.3. The object's position stays the same, so the rotation alone must start
    // the pair.
    swinger->transform().SetRotation(Quat::Euler(0, 0, 90));
    EXPECT_EQ(Step(), (Lines{"Spinner stay Ground", "Swinger enter Ground"}));
    swinger->transform().SetRotation(Quat::Identity());
    EXPECT_EQ(Step(), (Lines{"Spinner stay Ground", "Swinger exit Ground"}));
    // Carried up out of the ground and spun there: the queries find it where it now is.
    spinner->transform().SetPosition({0, 3, 0});
    EXPECT_EQ(Step(), Lines{"Spinner exit Ground"});
    Physics& physics = Physics::Of(engine);
    for (int turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        spinner->transform().Rotate({0, 40, 20});
        EXPECT_EQ(Step(), Lines{});
        RaycastHit hit;
        // The sphere is a trigger, so the ray has to ask for triggers explicitly. With its centre
        // at 3 and a radius of 0.5 its top is at 3.5, the point checked below.
        ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, hit, 20, kDefaultRaycastLayers, QueryTriggers::Collide));
        EXPECT_EQ(hit.gameObject(), spinner);
        EXPECT_NEAR(hit.point.y, 3.5f, 1.0e-4f);
        // The query sphere reaches up to 2.6 and the spinner down to 2.5, so they overlap by 0.1.
        // The ground is more than 2 below, which makes exactly one result.
        EXPECT_EQ(physics.OverlapSphere({0, 2.4f, 0}, 0.2f).size(), 1u);
    }
}

// The original stands outside the zone and is stepped once before it is copied, so the enter can
// come from the copy alone. The copy's own line shows that its listener was copied along with its
// collider.
TEST_F(PhysicsEventTest, CopiesMadeInsideAVolumeEnterIt) {
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    GameObject* original = Box("Monster", {20, 0, 0}, {1, 1, 1}, false);
    Step();
    GameObject* copy = engine.scene().Instantiate(*original, {1, 0, 1}, Quat::Identity());
    // The name is read from the copy and not spelled out, so the test does not depend on how
    // Instantiate names what it makes.
    EXPECT_EQ(Step(), (Lines{"Zone enter " + copy->name(), copy->name() + " enter Zone"}));
}

// Crate and Other overlap, but with neither a trigger nor a body between them nothing is raised.
// The zone added afterwards touches both, so a missing line for Other can come only from the
// layers.
TEST_F(PhysicsEventTest, SolidsAloneRaiseNoTriggerEventsAndLayersCanBeKeptApart) {
    Box("Crate", {0, 0, 0}, {2, 2, 2}, false);
    GameObject* other = Box("Other", {0.5f, 0, 0}, {2, 2, 2}, false);
    EXPECT_EQ(Step(), Lines{});
    GameObject* zone = Box("Zone", {0, 0, 0}, {1, 1, 1}, true);
    zone->SetLayer(2);
    other->SetLayer(5);
    Physics::Of(engine).IgnoreLayerCollision(2, 5);
    EXPECT_EQ(Step(), (Lines{"Crate enter Zone", "Zone enter Crate"}));
    // Passing false lets the layers meet again. Other has not moved, yet it enters at the next
    // step, while Crate, whose pair was never interrupted, goes on with a stay.
    Physics::Of(engine).IgnoreLayerCollision(2, 5, false);
    EXPECT_EQ(Step(), (Lines{"Crate stay Zone", "Zone stay Crate", "Other enter Zone", "Zone enter Other"}));
}

// A volume that stays put keeps what it found from step to step and learns only of the colliders
// that moved; every way of coming, going or changing still tells.
TEST_F(PhysicsEventTest, AStillVolumeHearsOfEveryColliderThatComesGoesOrChanges) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    GameObject* walker = Box("Walker", {10, 0, 0}, {1, 1, 1}, false);
    GameObject* runner = Box("Runner", {-10, 0, 0}, {1, 1, 1}, false);
    GameObject* added = nullptr;
    bool pullRunnerIn = false;
    // Moves the runner in the middle of a step, while events are being told. The row that triggers
    // it expects no line about the runner, and the row after it expects the enter.
    zone->GetComponent<EventLog>()->onEnter = [&](Collider& other) {
        // Moved by an event's code: it counts from the next step.
        if (pullRunnerIn && other.name() == "Walker") runner->transform().SetPosition({-1, 0, 0});
    };
    StepThrough({
        {"nobody near", [] {}, {}},
        {"walker steps in",
         [&] {
             walker->transform().SetPosition({1, 0, 0});
         },
         {"Zone enter Walker", "Walker enter Zone"}},
        {"walker moves within",
         [&] {
             walker->transform().SetPosition({1, 1, 0});
         },
         {"Zone stay Walker", "Walker stay Zone"}},
        {"one made inside",
         [&] {
             added = Box("Added", {0, -1, 0}, {1, 1, 1}, false);
         },
         {"Zone stay Walker", "Walker stay Zone", "Zone enter Added", "Added enter Zone"}},
        {"its box shrinks to nothing",
         [&] {
             added->GetComponent<BoxCollider>()->SetSize({0, 0, 0});
         },
         {"Zone stay Walker", "Walker stay Zone", "Zone exit Added", "Added exit Zone"}},
        {"and grows back",
         [&] {
             added->GetComponent<BoxCollider>()->SetSize({1, 1, 1});
         },
         {"Zone stay Walker", "Walker stay Zone", "Zone enter Added", "Added enter Zone"}},
        {"a layer the volume's ignores",
         [&] {
             // Either half alone would not part them: the collider leaves the zone's layer, and
             // then the two layers are told to ignore each other. The exit must come although
             // nothing moved.
             added->SetLayer(5);
             Physics::Of(engine).IgnoreLayerCollision(0, 5);
         },
         {"Zone stay Walker", "Walker stay Zone", "Zone exit Added", "Added exit Zone"}},
        {"the layers meet again",
         [&] { Physics::Of(engine).IgnoreLayerCollision(0, 5, false); },
         {"Zone stay Walker", "Walker stay Zone", "Zone enter Added", "Added enter Zone"}},
        {"destroyed",
         [&] { engine.scene().Destroy(added); },
         {"Zone stay Walker", "Walker stay Zone", "Zone stay Added", "Added stay Zone", "Zone exit Added",
          "Added exit Zone"}},
        {"walker leaves and comes back in one step; an event pulls the runner in",
         [&] {
             walker->transform().SetPosition({10, 0, 0});
             // An extra step inside the change. Its exit lines are kept, because the list was
             // cleared before the change began, so the row expects the exit of this step followed
             // by the enter of the next.
             engine.Step(kStep);
             pullRunnerIn = true;
             walker->transform().SetPosition({1, 0, 0});
         },
         {"Zone exit Walker", "Walker exit Zone", "Zone enter Walker", "Walker enter Zone"}},
        {"the runner pulled in",
         [] {},
         {"Zone stay Walker", "Walker stay Zone", "Zone enter Runner", "Runner enter Zone"}},
        {"walker switched off and on",
         [&] {
             // Turned off first, since the walker enters again in this row and the hook would
             // otherwise set the runner's position once more.
             pullRunnerIn = false;
             walker->SetActive(false);
             walker->SetActive(true);
         },
         {"Zone exit Walker", "Walker exit Zone", "Zone enter Walker", "Walker enter Zone", "Zone stay Runner",
          "Runner stay Zone"}},
        {"the runner turns into a volume of its own and the walker steps onto it",
         [&] {
             // Becoming a trigger does not interrupt the runner's pair with the zone, which goes
             // on with a stay: two volumes form a pair as well. The walker, solid, then starts a
             // pair of its own with the runner.
             runner->GetComponent<BoxCollider>()->SetTrigger(true);
             walker->transform().SetPosition({-1, 0.5f, 0});
         },
         {"Zone stay Walker", "Walker stay Zone", "Zone stay Runner", "Runner stay Zone", "Walker enter Runner",
          "Runner enter Walker"}},
    });
}

// Shape fields written without their setters count from the next fixed step, for every kind.
TEST_F(PhysicsEventTest, ShapeFieldsWrittenDirectlyCountFromTheNextStep) {
    // A long volume; each collider stands just clear of its side, far from the others.
    Box("Zone", {0, 0, 0}, {4, 4, 40}, true);
    // At x = 3 a collider with a half width of 0.5 begins at 2.5, half a metre from the zone's
    // side at x = 2. The z values used below are 10 apart, so the colliders do not meet one
    // another even when grown.
    auto place = [&](const std::string& name, float z) {
        GameObject* object = engine.scene().CreateObject(name);
        object->transform().SetPosition({3, 0, z});
        object->AddComponent<EventLog>();
        return object;
    };
    auto* box = place("Box", -15)->AddComponent<BoxCollider>();
    auto* sphere = place("Sphere", -5)->AddComponent<SphereCollider>();
    auto* capsule = place("Capsule", 5)->AddComponent<CapsuleCollider>();
    // Standing, the capsule reaches 0.5 towards the zone; lying along x it reaches half its
    // height, 1.2, and so gets to 1.8, inside. Changing the direction alone is thus enough to
    // enter.
    capsule->height = 2.4f;
    auto* controller = place("Controller", 15)->AddComponent<CharacterController>();
    controller->radius = 0.5f;
    controller->height = 3;
    auto in = [](const char* name) {
        return Lines{fmt::format("Zone enter {}", name), fmt::format("{} enter Zone", name)};
    };
    auto out = [](const char* name) {
        return Lines{fmt::format("Zone exit {}", name), fmt::format("{} exit Zone", name)};
    };
    StepThrough({
        {"all clear", [] {}, {}},
        {"box grows",
         [&] {
             // Half of 2.2 is 1.1, so the box now begins at 1.9, a tenth inside the zone. The
             // radius of 1.2 used for the round shapes further down gets them to 1.8 in the same
             // way.
             box->size = {2.2f, 1, 1};
         },
         in("Box")},
        {"box shrinks back",
         [&] {
             box->size = {1, 1, 1};
         },
         out("Box")},
        {"box centre moves in",
         [&] {
             box->center = {-0.9f, 0, 0};
         },
         in("Box")},
        {"box centre moves back",
         [&] {
             box->center = {0, 0, 0};
         },
         out("Box")},
        {"sphere grows", [&] { sphere->radius = 1.2f; }, in("Sphere")},
        {"sphere shrinks back", [&] { sphere->radius = 0.5f; }, out("Sphere")},
        {"sphere centre moves in",
         [&] {
             sphere->center = {-0.8f, 0, 0};
         },
         in("Sphere")},
        {"sphere centre moves back",
         [&] {
             sphere->center = {0, 0, 0};
         },
         out("Sphere")},
        {"capsule lies along x", [&] { capsule->direction = 0; }, in("Capsule")},
        {"capsule stands up again", [&] { capsule->direction = 1; }, out("Capsule")},
        {"capsule grows", [&] { capsule->radius = 1.2f; }, in("Capsule")},
        {"capsule shrinks back", [&] { capsule->radius = 0.5f; }, out("Capsule")},
        {"capsule lengthens upright: no nearer", [&] { capsule->height = 4; }, {}},
        {"controller grows", [&] { controller->radius = 1.2f; }, in("Controller")},
        {"controller shrinks back", [&] { controller->radius = 0.5f; }, out("Controller")},
        {"controller centre moves in",
         [&] {
             // Moves the shape and not the object: 3 - 0.9 - 0.5 = 1.6 on x, inside the zone.
             controller->center = {-0.9f, 1, 0};
         },
         in("Controller")},
    });
}

// A collider's events reach the object of the body above it too, whichever body that is as bodies
// come and go and the collider changes parents.
TEST_F(PhysicsEventTest, EventsReachTheBodyAboveAsBodiesAndParentsChange) {
    // The zone is silent, so the lines show purely who hears on the collider's side: the
    // collider's own object, and with it the object of the nearest body at or above it in the
    // hierarchy.
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true, false);
    GameObject* top = engine.scene().CreateObject("Top");
    top->AddComponent<EventLog>();
    GameObject* carrier = engine.scene().CreateObject("Carrier");
    carrier->AddComponent<EventLog>();
    carrier->transform().SetParent(&top->transform());
    GameObject* other = engine.scene().CreateObject("Other");
    other->AddComponent<EventLog>();
    GameObject* hand = Box("Hand", {1, 0, 0}, {1, 1, 1}, false);
    hand->transform().SetParent(&carrier->transform());
    // Kinematic and without gravity, so the body changes who hears and does not move the collider
    // out of the zone.
    auto body = [](GameObject* object) {
        auto* b = object->AddComponent<Rigidbody>();
        b->isKinematic = true;
        b->useGravity = false;
        return b;
    };
    Rigidbody* carried = nullptr;
    // A change of body keeps the pair going, so the newly reached object starts with a stay. With
    // bodies on both Carrier and Top only Carrier hears, and a body on Hand itself adds no second
    // line for Hand.
    StepThrough({
        {"no body", [] {}, {"Hand enter Zone"}},
        {"a body on the carrier", [&] { carried = body(carrier); }, {"Hand stay Zone", "Carrier stay Zone"}},
        {"moved under another object", [&] { hand->transform().SetParent(&other->transform()); }, {"Hand stay Zone"}},
        {"and back",
         [&] { hand->transform().SetParent(&carrier->transform()); },
         {"Hand stay Zone", "Carrier stay Zone"}},
        {"one on its own object is nearer", [&] { body(hand); }, {"Hand stay Zone"}},
        {"that one goes",
         [&] { engine.scene().DestroyImmediate(hand->GetComponent<Rigidbody>()); },
         {"Hand stay Zone", "Carrier stay Zone"}},
        {"a body on the top as well", [&] { body(top); }, {"Hand stay Zone", "Carrier stay Zone"}},
        {"the carrier's goes", [&] { engine.scene().DestroyImmediate(carried); }, {"Hand stay Zone", "Top stay Zone"}},
        {"the carrier leaves the top", [&] { carrier->transform().SetParent(nullptr); }, {"Hand stay Zone"}},
    });
}

// A body volume and a head collider of its own child walk and turn as one: the pair keeps its
// answer, and still hears at once when the head moves on the body, grows or shrinks.
TEST_F(PhysicsEventTest, AVolumeAndAChildMovingAsOneStillHearOfEveryChangeBetweenThem) {
    GameObject* body = Box("Body", {0, 0, 0}, {1, 2, 1}, true);
    GameObject* head = engine.scene().CreateObject("Head");
    head->transform().SetParent(&body->transform());
    // The body's top is at y = 1 and the head's lowest point at 1.1 - 0.3 = 0.8, so they overlap
    // by 0.2 wherever the body walks or turns.
    head->transform().SetLocalPosition({0, 1.1f, 0});
    auto* sphere = head->AddComponent<SphereCollider>();
    sphere->radius = 0.3f;
    head->AddComponent<EventLog>();
    StepThrough({
        {"the head sits in the top of the body", [] {}, {"Body enter Head", "Head enter Body"}},
        {"walking",
         [&] {
             body->transform().Translate({0.1f, 0, 0.05f}, true);
         },
         {"Body stay Head", "Head stay Body"}},
        {"turning",
         [&] {
             body->transform().Rotate({0, 17, 0});
         },
         {"Body stay Head", "Head stay Body"}},
        {"walking on",
         [&] {
             body->transform().Translate({3, 0.2f, -1}, true);
         },
         {"Body stay Head", "Head stay Body"}},
        {"the head lifts clear while the body walks",
         [&] {
             // Now the head's lowest point is 1.35 - 0.3 = 1.05, just above the body. Both move in
             // this step, so the change between them has to be found underneath their common
             // motion. Later radii decide it again: 0.5 reaches down to 0.85, inside, and 0.34 to
             // 1.01, clear.
             head->transform().SetLocalPosition({0, 1.35f, 0});
             body->transform().Translate({0.1f, 0, 0}, true);
         },
         {"Body exit Head", "Head exit Body"}},
        {"clear while walking",
         [&] {
             body->transform().Translate({0.1f, 0, 0}, true);
         },
         {}},
        {"the head grows into the body", [&] { sphere->SetRadius(0.5f); }, {"Body enter Head", "Head enter Body"}},
        {"walking again",
         [&] {
             body->transform().Translate({-2, 0, 0}, true);
         },
         {"Body stay Head", "Head stay Body"}},
        {"the head shrinks to touch no more", [&] { sphere->SetRadius(0.34f); }, {"Body exit Head", "Head exit Body"}},
        {"turning on its side",
         [&] {
             body->transform().Rotate({0, 0, 90});
         },
         {}},
    });
}

// Both visitors are in the zone at the first step, and the zone's listener hears of A first. The
// callback then takes both out while B has still to be told, which tests that a step copes with
// pairs vanishing under it.
TEST_F(PhysicsEventTest, ACallbackMayDestroyOrDeactivateEitherSide) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    GameObject* a = Box("A", {0, 0, 0}, {1, 1, 1}, false);
    GameObject* b = Box("B", {1, 0, 0}, {1, 1, 1}, false);
    zone->GetComponent<EventLog>()->onEnter = [&](Collider& other) {
        // The first visitor switches the other off and takes itself out.
        if (other.name() == "A") {
            b->SetActive(false);
            engine.scene().DestroyImmediate(a);
        }
    };
    // A is destroyed before its own turn, so "A enter Zone" never comes, but the exits do, raised
    // by the destruction. B appears in no line: its enter had not been told, so there is no exit
    // to tell either.
    EXPECT_EQ(Step(), (Lines{"Zone enter A", "Zone exit A", "A exit Zone"}));
    EXPECT_EQ(Step(), Lines{});
    b->SetActive(true);
    // B is still inside and now starts from an enter. The callback runs again but ignores B by
    // name.
    EXPECT_EQ(Step(), (Lines{"Zone enter B", "B enter Zone"}));
}

TEST_F(PhysicsEventTest, ForceModesChangeTheVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float mass;
        float force;
        float expected;  // speed after one fixed step
    };
    // Force and Impulse divide by the mass, Acceleration and VelocityChange do not; Force and
    // Acceleration are spread over the 0.02 s step, the other two act whole. So 100 * 0.02 = 2
    // with a mass of 2, 10 / 2 = 5, and 7 stays 7.
    const Case cases[] = {
        {ForceMode::Force, 1, 1000, 20},  // 1000 * 0.02 / 1
        {ForceMode::Force, 2, 900, 9},    // 900 * 0.02 / 2
        {ForceMode::Acceleration, 2, 100, 2}, {ForceMode::Impulse, 2, 10, 5}, {ForceMode::VelocityChange, 2, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject* shot = engine.scene().CreateObject("Shot");
        auto* body = shot->AddComponent<Rigidbody>();
        body->SetMass(c.mass);
        body->useGravity = false;
        shot->AddComponent<SphereCollider>()->SetRadius(0.1f);
        body->SetVelocity({0, 0, 0});
        body->AddForce({0, 0, c.force}, c.mode);
        engine.Step(kStep);
        EXPECT_NEAR(body->velocity().z, c.expected, 1e-3f);
        // The new speed already carries the body in the same step: 20 m/s gives 20 * 0.02 = 0.4 m,
        // where moving by the old speed would give 0.
        EXPECT_NEAR(shot->transform().position().z, c.expected * kStep, 1e-3f);
        // Removed at once, because the next shot starts at the origin again. The second one has
        // moved by just 0.18 m, less than two radii of 0.1, and would overlap its successor.
        engine.scene().DestroyImmediate(shot);
    }
    // Gravity pulls a body that uses it, and a kinematic one stays where code puts it.
    GameObject* ball = engine.scene().CreateObject("Ball");
    auto* body = ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>();
    // Fifty steps of 0.02 s make one second of free fall, hence a speed of -9.81.
    engine.StepFrames(50, kStep);
    EXPECT_NEAR(body->velocity().y, -9.81f, 1e-2f);
    body->SetKinematic(true);
    ball->transform().SetPosition({3, 3, 3});
    engine.StepFrames(5, kStep);
    // Compared exactly and not with a tolerance: once kinematic, the body must keep the position
    // to the last bit, with no rest of gravity or of its earlier speed.
    EXPECT_EQ(ball->transform().position(), (Vector3{3, 3, 3}));
}

// The ground's top is at y = 0 and the crate falls 1.5 m, which takes a little over half a second.
// The 100 steps, two seconds, leave it ample time to come to rest.
TEST_F(PhysicsEventTest, BodiesFallOntoTheGroundWithCollisionEvents) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1}, false);
    auto* body = crate->AddComponent<Rigidbody>();
    // A child collider rides along without holding its own body up.
    GameObject* lid = engine.scene().CreateObject("Lid", &crate->transform());
    // The lid is 0.1 thick, so it fills 0.5 to 0.6 above the crate's centre and lies flush on its
    // top. Contact between the two must not count, or the crate would be pushed by its own part.
    lid->transform().SetLocalPosition({0, 0.55f, 0});
    lid->AddComponent<BoxCollider>()->SetSize({0.8f, 0.1f, 0.8f});
    std::vector<std::string> all;
    for (int i = 0; i < 100; ++i) {
        auto lines = Step();
        all.insert(all.end(), lines.begin(), lines.end());
    }
    // The whole run gives one hit per side. A crate that bounced free or kept losing its contact
    // while resting would add "part" lines and further hits.
    EXPECT_EQ(all, (Lines{"Ground hit Crate", "Crate hit Ground"}));
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(body->velocity().y, 0, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Of(engine).Raycast({0, 5, 0}, Vec3::Down, hit));
    // The ray reports the collider's own object, the lid, while the body it reports is the
    // crate's, the nearest one above. The top is at 0.5 + 0.6 = 1.1.
    EXPECT_EQ(hit.gameObject(), lid);
    EXPECT_NEAR(hit.point.y, 1.1f, 0.06f);
    EXPECT_EQ(hit.rigidbody(), body);
    // At 10 m/s upwards the crate is about 1.8 m higher after ten steps and still rising, so it
    // parts once and does not land again within the loop.
    body->AddForce({0, 10, 0}, ForceMode::VelocityChange);
    all.clear();
    for (int i = 0; i < 10; ++i) {
        auto lines = Step();
        all.insert(all.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(all, (Lines{"Ground part Crate", "Crate part Ground"}));
}

// Colliders moved while no body is in play, and ones moved into a resting body, are met by bodies
// all the same.
TEST_F(PhysicsEventTest, BodiesMeetCollidersMovedBeforeAndWhileTheyAreInPlay) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {6, 1, 6}, false);
    GameObject* shelf = Box("Shelf", {30, 3, 0}, {2, 0.2f, 2}, false);
    auto dropCrate = [&](const Vector3& at) {
        GameObject* crate = Box("Crate", at, {1, 1, 1}, false);
        crate->AddComponent<Rigidbody>();
        return crate;
    };
    // Collects lines over many steps in order, so a test can demand that a landing gives exactly
    // one hit per side and nothing else.
    auto run = [&](int steps) {
        Lines all;
        for (int i = 0; i < steps; ++i) {
            auto lines = Step();
            all.insert(all.end(), lines.begin(), lines.end());
        }
        return all;
    };
    // Lets the colliders be stepped in their first place while there is no body. The move that
    // follows must not be missed just because nobody could have met them at the time.
    run(5);
    // No body yet: the ground moves away, and a crate dropped over its new place lands on it.
    ground->transform().SetPosition({10, -0.5f, 0});
    run(5);
    GameObject* crate = dropCrate({10, 2, 0});
    EXPECT_EQ(run(100), (Lines{"Ground hit Crate", "Crate hit Ground"}));
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    // A shelf slid in under the resting crate's side is met at once.
    shelf->transform().SetPosition({11.2f, 1.05f, 0});
    EXPECT_EQ(Step(), (Lines{"Shelf hit Crate", "Crate hit Shelf"}));
    shelf->transform().SetPosition({30, 3, 0});
    // Once the crate is gone, the ground moves again and the next crate finds it there.
    engine.scene().DestroyImmediate(crate);
    Now();
    run(5);
    ground->transform().SetPosition({-10, -0.5f, 0});
    run(5);
    GameObject* again = dropCrate({-10, 2, 0});
    EXPECT_EQ(run(100), (Lines{"Ground hit Crate", "Crate hit Ground"}));
    EXPECT_NEAR(again->transform().position().y, 0.5f, 0.05f);
}

// A kinematic body goes where code puts it, and a falling body meets it there.
TEST_F(PhysicsEventTest, AKinematicBodyMovedByCodeIsMetWhereItWasPut) {
    GameObject* slab = Box("Slab", {30, 0, 0}, {4, 0.5f, 4}, false);
    slab->AddComponent<Rigidbody>()->SetKinematic(true);
    GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1}, false);
    crate->AddComponent<Rigidbody>();
    // Stepped first with the slab far away, so that the body is already in play when code moves
    // it; the crate has fallen just a few centimetres by then.
    engine.StepFrames(5, kStep);
    slab->transform().SetPosition({0, 0, 0});
    Lines all;
    for (int i = 0; i < 60; ++i) {
        auto lines = Step();
        all.insert(all.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(all, (Lines{"Slab hit Crate", "Crate hit Slab"}));
    // The slab's top is at 0.25 and half the crate is 0.5, which makes 0.75. The line below checks
    // that the crate's weight did not shift the slab at all.
    EXPECT_NEAR(crate->transform().position().y, 0.75f, 0.05f);
    EXPECT_EQ(slab->transform().position(), (Vector3{0, 0, 0}));
}

TEST_F(PhysicsEventTest, FixedJointsHoldUntilBrokenOrDestroyed) {
    GameObject* anchor = engine.scene().CreateObject("Anchor");
    auto* anchorBody = anchor->AddComponent<Rigidbody>();
    anchorBody->SetKinematic(true);
    anchor->AddComponent<SphereCollider>();
    GameObject* charge = engine.scene().CreateObject("Charge");
    // The charge's top is at -0.8 and the anchor ends above it, so the two spheres do not touch.
    // Nothing but the joint can hold the charge up.
    charge->transform().SetPosition({0, -1, 0});
    charge->AddComponent<Rigidbody>();
    charge->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* joint = charge->AddComponent<FixedJoint>();
    joint->SetConnectedBody(anchorBody);
    // A second of gravity would drop a free charge by nearly 5 m, so staying within 0.05 of -1
    // shows that the joint holds.
    engine.StepFrames(50, kStep);
    EXPECT_NEAR(charge->transform().position().y, -1, 0.05f);
    joint->Break();
    engine.StepFrames(25, kStep);
    // Half a second of falling from rest is at least 1.2 m, from -1 to below -2.2. The limit of -2
    // leaves room for the way the steps add up.
    EXPECT_LT(charge->transform().position().y, -2);
    // A new joint, then destroyed.
    charge->transform().SetPosition({0, -1, 0});
    // The fall left the body with almost 5 m/s downwards. It is put back and stopped before the
    // new joint connects, so the joint starts with the same distance and no speed to absorb.
    charge->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    auto* again = charge->AddComponent<FixedJoint>();
    again->SetConnectedBody(anchorBody);
    engine.StepFrames(10, kStep);
    EXPECT_NEAR(charge->transform().position().y, -1, 0.05f);
    engine.scene().DestroyImmediate(again);
    engine.StepFrames(25, kStep);
    EXPECT_LT(charge->transform().position().y, -2);
}

// A crowd on the move (more moved colliders than a still trigger looks at one by one), some far
// wider than the rest, fewer movers, and none; walkers leaving play and coming back. The candidates each trigger keeps
// from pass to pass raise, step for step, the events that asking the broadphase for every trigger at every pass raises.
TEST(TriggerCrowdTest, KeptCandidatesRaiseTheEventsOfAQueryAtEveryPass) {
    // One world built twice with the same objects in the same order, differing in how triggers
    // find their candidates. Names, positions and indices must match in both, or the event lists
    // could not be compared line by line.
    struct World {
        explicit World(Physics::TriggerCandidates how) {
            Physics::Of(engine).SetTriggerCandidates(how);
            Scene& scene = engine.scene();
            // Still volumes on a grid, one of them large, and a field over them all.
            for (int i = 0; i < 26; ++i) {
                GameObject* zone = scene.CreateObject(fmt::format("Zone{}", i));
                zone->transform().SetPosition(
                    {static_cast<float>(i % 5) * 8 - 16, 0, static_cast<float>(i / 5) * 8 - 16});
                // The last volume would fall outside the 5 by 5 grid, so it goes to the centre. At
                // 50 wide it reaches 25 each way, beyond the 22 at which walkers are held, and so
                // covers the whole crowd.
                if (i == 25) zone->transform().SetPosition({0, 0, 0});
                auto* box = zone->AddComponent<BoxCollider>();
                box->SetSize(i == 25 ? Vector3{50, 3, 50} : i == 12 ? Vector3{9, 3, 9} : Vector3{3, 3, 3});
                box->SetTrigger(true);
                zone->AddComponent<EventLog>();
            }
            // Walkers: body volumes (triggers), solid balls, and bodies with a head of their own; two
            // of them far wider than the rest.
            for (int i = 0; i < 90; ++i) {
                GameObject* walker = scene.CreateObject(fmt::format("Walker{}", i));
                walker->transform().SetPosition(
                    {static_cast<float>(i % 10) * 4 - 18, 0, static_cast<float>(i / 10) * 4 - 18});
                // The remainder of i by 3 decides the kind: 1 is a solid ball, 0 a body volume, 2
                // a body volume with a head. Number 44 is of the last kind and 7 long, so a wide
                // walker with a head occurs too.
                if (i % 3 == 1) {
                    walker->AddComponent<SphereCollider>()->SetRadius(0.5f);
                } else {
                    auto* box = walker->AddComponent<BoxCollider>();
                    box->SetSize(i == 0 ? Vector3{12, 2, 12} : i == 44 ? Vector3{1, 2, 7} : Vector3{1, 2, 1});
                    box->SetTrigger(true);
                }
                if (i % 3 == 2) {
                    GameObject* head = scene.CreateObject(fmt::format("Head{}", i), &walker->transform());
                    // The head reaches down to 0.9 and its body up to 1, so they form a pair that
                    // moves as one. Heads alternate between trigger and solid, which covers both
                    // kinds of pair.
                    head->transform().SetLocalPosition({0, 1.2f, 0});
                    auto* sphere = head->AddComponent<SphereCollider>();
                    sphere->SetRadius(0.3f);
                    sphere->SetTrigger(i % 2 == 0);
                    head->AddComponent<EventLog>();
                }
                walker->AddComponent<EventLog>();
                walkers.push_back(walker);
            }
        }
        Engine engine;
        std::vector<GameObject*> walkers;
    };
    World kept(Physics::TriggerCandidates::Kept);
    // Asks anew at every pass and serves as the yardstick; nothing is compared with fixed lists
    // here.
    World queried(Physics::TriggerCandidates::Queried);
    Jitter draw(7u);
    std::size_t events = 0;
    for (int step = 0; step < 240; ++step) {
        SCOPED_TRACE(step);
        // Mostly the whole crowd moves; every fifth step 30 walkers do, every seventh none.
        const std::size_t moving = step % 7 == 6 ? 0 : step % 5 == 4 ? 30 : kept.walkers.size();
        // The rule for standing still is tested first, so at step 34, which fits both rules,
        // nobody moves.
        for (std::size_t i = 0; i < moving; ++i) {
            // Drawn once per walker and then applied to both worlds. Drawing inside the inner loop
            // would give the two worlds different moves.
            const Vector3 by{draw() * 0.8f, 0, draw() * 0.8f};
            for (World* world : {&kept, &queried}) {
                Transform& t = world->walkers[i]->transform();
                Vector3 at = t.position() + by;
                at.x = std::clamp(at.x, -22.0f, 22.0f);
                at.z = std::clamp(at.z, -22.0f, 22.0f);
                t.SetPosition(at);
            }
        }
        // Now and then a walker leaves play and another comes back.
        if (step % 23 == 11)
            for (World* world : {&kept, &queried})
                world->walkers[static_cast<std::size_t>(step) % 90]->SetActive(false);
        // Step 17 brings back the walker that step 11 took out: (17 - 6) % 90 = 11. Both
        // conditions repeat every 23 steps, so each walker taken out returns six steps later.
        if (step % 23 == 17)
            for (World* world : {&kept, &queried})
                world->walkers[static_cast<std::size_t>(step - 6) % 90]->SetActive(true);
        // The first world's lines are taken before the second one steps, since both write to the
        // same list. The comparison ends the test at the first difference, because later steps
        // would merely repeat it.
        const auto lines = StepEvents(kept.engine);
        ASSERT_EQ(lines, StepEvents(queried.engine));
        events += lines.size();
    }
    // Equal lists could also be empty lists. More than 10000 lines in 240 steps, over 40 a step on
    // average, shows that there was something to compare.
    EXPECT_GT(events, 10000u);
}

// Volumes over still scenery that hear only enters and exits, with walkers among them: every
// change that can end or begin such a quiet pair (a move, a layer, a new listener, a collider
// turned off, a parent with a body, a volume off or no longer a trigger, destruction) raises the
// events, step for step, of the plain pass that tells every pair at every pass.
TEST(TriggerCrowdTest, QuietPairsOverStillSceneryRaiseTheEventsOfThePlainPass) {
    struct World {
        explicit World(Physics::TriggerCandidates how) {
            Physics::Of(engine).SetTriggerCandidates(how);
            // Set up before there are any objects, so that later a mere change of a piece's layer
            // to 9 is enough to part it from the zones.
            Physics::Of(engine).IgnoreLayerCollision(0, 9);
            Scene& scene = engine.scene();
            // The two small zones overlap the large one at its sides: it ends at 12, and they
            // begin at 11 and at -11.5. Zones are thus neighbours of one another as well as of the
            // scenery.
            const Vector3 zoneAt[] = {{0, 0, 0}, {14, 0, 0}, {-14, 0, 0}};
            const Vector3 zoneSize[] = {{24, 4, 24}, {6, 4, 6}, {5, 4, 5}};
            for (int i = 0; i < 3; ++i) {
                GameObject* zone = scene.CreateObject(fmt::format("Zone{}", i));
                zone->transform().SetPosition(zoneAt[i]);
                auto* box = zone->AddComponent<BoxCollider>();
                box->SetSize(zoneSize[i]);
                box->SetTrigger(true);
                // Hears no stays, which is what lets a pair with a still piece fall quiet. The
                // walkers further down carry EventLog and do hear stays, so both kinds of pair
                // share the same zones.
                zone->AddComponent<EnterExitLog>();
                zones.push_back(zone);
            }
            // An ordinary parent without collider, body or listener at first. Every fourth piece
            // hangs below it and is affected when the group gains a body and then a listener.
            group = scene.CreateObject("Group");
            for (int i = 0; i < 40; ++i) {
                GameObject* piece =
                    scene.CreateObject(fmt::format("Piece{}", i), i % 4 == 3 ? &group->transform() : nullptr);
                piece->transform().SetPosition(
                    {static_cast<float>(i % 8) * 4 - 16, 0, static_cast<float>(i / 8) * 4 - 8});
                if (i % 5 == 2)
                    piece->AddComponent<SphereCollider>()->SetRadius(0.8f);
                else
                    piece->AddComponent<BoxCollider>()->SetSize({1.5f, 1.5f, 1.5f});
                pieces.push_back(piece);
            }
            for (int i = 0; i < 8; ++i) {
                GameObject* walker = scene.CreateObject(fmt::format("Walker{}", i));
                walker->transform().SetPosition({static_cast<float>(i) * 5 - 18, 0, 0});
                walker->AddComponent<SphereCollider>()->SetRadius(0.5f);
                walker->AddComponent<EventLog>();
                walkers.push_back(walker);
            }
        }
        // What happens at a step, alike in both worlds.
        void Change(int step) {
            // Runs after the walkers have moved and before the step. Many changes come in pairs,
            // done and later undone, so that a pair must both end and begin again.
            Scene& scene = engine.scene();
            switch (step) {
                case 20:
                    // From x = -4 to -3.5 the piece stays well inside the large zone: a move that
                    // must not end the pair. The next change lifts a piece to y = 30, which must.
                    pieces[3]->transform().SetPosition(pieces[3]->transform().position() + Vector3{0.5f, 0, 0});
                    break;
                case 30: pieces[4]->transform().SetPosition({0, 30, 0}); break;
                case 40: pieces[5]->SetLayer(9); break;
                case 60: pieces[5]->SetLayer(0); break;
                case 50: pieces[6]->AddComponent<EventLog>(); break;
                case 70: pieces[7]->GetComponent<Collider>()->SetEnabled(false); break;
                case 80: pieces[7]->GetComponent<Collider>()->SetEnabled(true); break;
                case 90: scene.Destroy(pieces[10]); break;
                case 100: zones[1]->GetComponent<Collider>()->SetTrigger(false); break;
                case 110: zones[1]->GetComponent<Collider>()->SetTrigger(true); break;
                case 120: zones[0]->SetActive(false); break;
                case 130: zones[0]->SetActive(true); break;
                // The body and the listener come five steps apart. With the body alone nobody new
                // listens; once the group has a listener, events of the pieces below it reach it
                // as well.
                case 140: group->AddComponent<Rigidbody>()->SetKinematic(true); break;
                case 145: group->AddComponent<EventLog>(); break;
                case 150: pieces[9]->transform().SetParent(&group->transform()); break;
                case 160: pieces[11]->transform().SetParent(nullptr); break;
                // By now the piece that was on layer 9 is back on 0, so this parts everything at
                // once without moving anything, and ten steps later everything may meet again.
                case 170: Physics::Of(engine).IgnoreLayerCollision(0, 0); break;
                case 180: Physics::Of(engine).IgnoreLayerCollision(0, 0, false); break;
                case 190: scene.Destroy(zones[2]); break;
                // The piece stays where it is and becomes a volume inside a volume, a change of
                // kind that must be noticed without a move.
                case 200: pieces[12]->GetComponent<Collider>()->SetTrigger(true); break;
                default: break;
            }
        }
        Engine engine;
        std::vector<GameObject*> zones, pieces, walkers;
        GameObject* group = nullptr;
    };
    World rested(Physics::TriggerCandidates::Kept);
    World plain(Physics::TriggerCandidates::Queried);
    Jitter draw(11u);
    std::vector<std::string> all;
    for (int step = 0; step < 220; ++step) {
        SCOPED_TRACE(step);
        // Half the walkers wander at every step; the scenery keeps still.
        for (std::size_t i = 0; i < rested.walkers.size(); i += 2) {
            const Vector3 by{draw() * 1.5f, 0, draw() * 1.5f};
            for (World* world : {&rested, &plain}) {
                Transform& t = world->walkers[i]->transform();
                Vector3 at = t.position() + by;
                at.x = std::clamp(at.x, -20.0f, 20.0f);
                at.z = std::clamp(at.z, -12.0f, 12.0f);
                t.SetPosition(at);
            }
        }
        // Both worlds get their change before either of them steps. StepEvents clears the list
        // first, so what the changes raise directly is left out and the steps alone are compared.
        rested.Change(step);
        plain.Change(step);
        const auto lines = StepEvents(rested.engine);
        ASSERT_EQ(lines, StepEvents(plain.engine));
        all.insert(all.end(), lines.begin(), lines.end());
    }
    // The changes were heard: a sample of what each one raised.
    for (const char* line :
         {"Zone0 exit Piece4", "Zone0 exit Piece5", "Zone0 enter Piece5", "Piece6 stay Zone0", "Zone0 exit Piece7",
          "Zone0 enter Piece7", "Zone0 exit Piece10", "Zone1 exit Piece23", "Group stay Zone0", "Zone0 enter Piece12"})
        EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line;
}

// Reuses the engine and the boxes of the event tests and adds a player with a controller. The
// controller moves when Move is called, so most of these tests run without stepping the engine.
class ControllerTest : public PhysicsEventTest {
protected:
    void SetUp() override {
        PhysicsEventTest::SetUp();
        Box("Ground", {0, -0.5f, 0}, {100, 1, 100}, false, false);
        player = engine.scene().CreateObject("Player");
        // Puts the feet 0.2 above the ground, whose top is at y = 0. The move down of up to 1 then
        // ends on the ground and sets the controller's grounded state for the tests.
        player->transform().SetPosition({0, 1.2f, 0});
        controller = player->AddComponent<CharacterController>();
        // Settle on the ground.
        controller->Move({0, -1, 0});
    }
    // Takes the bottom of the controller as 1 below the object's position, which holds as long as
    // its size and centre are left as they are.
    float Feet() const { return player->transform().position().y - 1.0f; }
    // Adds 0.1 downwards to each move, so the controller is pressed to the ground and follows it
    // down. A purely level move would give it no ground to find.
    void Walk(const Vector3& step, int times) {
        for (int i = 0; i < times; ++i) controller->Move(step + Vector3{0, -0.1f, 0});
    }
    GameObject* player = nullptr;
    CharacterController* controller = nullptr;
};

TEST_F(ControllerTest, StandsWalksAndStopsAtWalls) {
    EXPECT_TRUE(controller->isGrounded());
    // The controller does not touch the ground; it rests its skin width above it. The other height
    // checks allow for the same gap.
    EXPECT_NEAR(Feet(), controller->skinWidth, 0.02f);
    Box("Wall", {0, 1, 5}, {10, 2, 1}, false, false);
    // Forty moves of 0.2 would lead to z = 8, far past the wall's face at 4.5, so it is the wall
    // that ends the walk.
    Walk({0, 0, 0.2f}, 40);
    // The capsule's front stops at the wall's face, sliding along it when walking at an angle.
    EXPECT_NEAR(player->transform().position().z, 4.5f - 0.5f, 0.1f);
    EXPECT_TRUE(controller->collisionFlags() & kCollidedSides);
    // The part of the move towards the wall is blocked and the part along it goes through: 20 *
    // 0.1 = 2 on x, while z stays at about 4.
    Walk({0.1f, 0, 0.1f}, 20);
    EXPECT_NEAR(player->transform().position().x, 2, 0.1f);
    EXPECT_NEAR(player->transform().position().z, 4, 0.1f);
    EXPECT_TRUE(controller->isGrounded());
}

// The blocks have tops at 0.25 and 0.6 and both begin at z = 3. The test fits a controller whose
// step limit lies between these two heights.
TEST_F(ControllerTest, ClimbsLowStepsButNotHighOnes) {
    Box("Low", {0, 0.125f, 5}, {4, 0.25f, 4}, false, false);
    Box("High", {10, 0.3f, 5}, {4, 0.6f, 4}, false, false);
    // Sixty moves of 0.1 give z = 6, on top of the low block, which ends at 7. A longer walk would
    // step down again and spoil the height check.
    Walk({0, 0, 0.1f}, 60);
    EXPECT_NEAR(Feet(), 0.25f + controller->skinWidth, 0.03f);
    EXPECT_GT(player->transform().position().z, 5.5f);
    player->transform().SetPosition({10, 1.2f, 0});
    // SetPosition does not settle the controller, so it is moved down onto the ground again, as in
    // SetUp, before the second walk.
    controller->Move({0, -1, 0});
    Walk({0, 0, 0.1f}, 60);
    EXPECT_LT(player->transform().position().z, 3.0f);
    EXPECT_NEAR(Feet(), controller->skinWidth, 0.03f);
}

TEST_F(ControllerTest, WalksUpGentleSlopesButNotSteepOnes) {
    // 16 long, its lower end on the ground at z = 2.
    auto ramp = [&](const char* name, float x, float degrees) {
        GameObject* object = engine.scene().CreateObject(name);
        float a = degrees * Math::Deg2Rad;
        // The centre lies 8 along the slope from the lower end, half of the length of 16. At 30
        // degrees that is 4 up and 6.93 forward, so the lower end comes out at y = 0, z = 2.
        object->transform().SetPosition({x, 8 * std::sin(a), 2 + 8 * std::cos(a)});
        object->transform().SetRotation(Quat::Euler(-degrees, 0, 0));
        object->AddComponent<BoxCollider>()->SetSize({4, 0.2f, 16});
    };
    ramp("Gentle", 0, 30);
    ramp("Steep", 20, 60);
    Walk({0, 0, 0.1f}, 80);
    // Eight metres of level movement would end below 1 if the slope stopped the player near its
    // foot; at 30 degrees a height of 1 needs less than 2 m of ramp on z.
    EXPECT_GT(Feet(), 1.0f);
    EXPECT_TRUE(controller->isGrounded());
    player->transform().SetPosition({20, 1.2f, 0});
    controller->Move({0, -1, 0});
    Walk({0, 0, 0.1f}, 80);
    // Not zero, because the controller may ride up a little where the steep ramp meets the ground,
    // but far below what a climb would give.
    EXPECT_LT(Feet(), 0.6f);
}

TEST_F(ControllerTest, SimpleMoveFallsWithGravityAndLands) {
    player->transform().SetPosition({0, 6, 0});
    // The grounded state comes from the last move and still says "standing" after the jump in
    // position. A tiny sideways move refreshes it without starting the fall.
    controller->Move({0, 0, 0.01f});
    EXPECT_FALSE(controller->isGrounded());
    int frames = 0;
    // SimpleMove takes a speed, not a distance, and returns whether the controller stands on
    // ground. The engine is stepped between calls so that game time passes, and the limit of 200
    // ends the loop should it never land.
    while (!controller->SimpleMove({0, 5, 1}) && frames < 200) {
        engine.Step(kStep);
        ++frames;
    }
    // About a second to fall 5 m, moving forward meanwhile; its y speed is ignored.
    EXPECT_NEAR(frames, 50, 8);
    EXPECT_NEAR(Feet(), controller->skinWidth, 0.03f);
    EXPECT_GT(player->transform().position().z, 0.5f);
}

// A sweep asked again without any change answers as before; any change of what it may meet
// between two alike sweeps is seen by the second.
TEST_F(ControllerTest, ARepeatedSweepSeesEveryChangeInItsWay) {
    Physics& physics = Physics::Of(engine);
    GameObject* lid = Box("Lid", {0, 2, 0}, {1, 0.2f, 1}, false, false);
    // The path runs straight down through the lid to a point low enough to meet the ground. With
    // the lid out of the way the sweep therefore reports the ground, not "none".
    const Vector3 from{0, 4, 0}, to{0, 0.4f, 0};
    auto sweep = [&] {
        Physics::SweepHit hit;
        // The player stands in the middle of this path, so it is passed as the object to leave
        // out. Its children are left out too, which is why the lid counts no more while it hangs
        // below the player.
        if (!physics.SweepCapsule(*player, 0.4f, 1.0f, from, to, hit)) return std::string("none");
        // Name and fraction go into one string, so comparing two sweeps covers both what was met
        // and where.
        return fmt::format("{} {:.3f}", hit.collider->name(), hit.fraction);
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
        const char* meets;  // the collider met, by name
    };
    // No engine step runs between a change and its sweep, so a change has to be visible at once.
    // The rows build on each other: the lid remains on layer 9 after "layer kept apart", and the
    // next row reunites the layers instead.
    const Change changes[] = {
        {"nothing", [] {}, "Lid"},
        {"moved out",
         [&] {
             lid->transform().SetPosition({3, 2, 0});
         },
         "Ground"},
        {"moved back",
         [&] {
             lid->transform().SetPosition({0, 2, 0});
         },
         "Lid"},
        {"moved within",
         [&] {
             lid->transform().SetPosition({0, 1.5f, 0});
         },
         "Lid"},
        {"grown",
         [&] {
             lid->GetComponent<BoxCollider>()->SetSize({1, 1, 1});
         },
         "Lid"},
        {"made a trigger", [&] { lid->GetComponent<BoxCollider>()->SetTrigger(true); }, "Ground"},
        {"made solid", [&] { lid->GetComponent<BoxCollider>()->SetTrigger(false); }, "Lid"},
        {"layer kept apart",
         [&] {
             lid->SetLayer(9);
             physics.IgnoreLayerCollision(0, 9);
         },
         "Ground"},
        {"layers meet again", [&] { physics.IgnoreLayerCollision(0, 9, false); }, "Lid"},
        {"under the player", [&] { lid->transform().SetParent(&player->transform()); }, "Ground"},
        {"back on its own", [&] { lid->transform().SetParent(nullptr); }, "Lid"},
        {"disabled", [&] { lid->GetComponent<BoxCollider>()->SetEnabled(false); }, "Ground"},
        {"enabled", [&] { lid->GetComponent<BoxCollider>()->SetEnabled(true); }, "Lid"},
        {"destroyed", [&] { engine.scene().DestroyImmediate(lid); }, "Ground"},
    };
    std::string last;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        // Two alike sweeps per change: the first must not repeat the answer from before the
        // change, and the second, with nothing changed, must repeat the first.
        std::string first = sweep();
        EXPECT_EQ(first.substr(0, first.find(' ')), change.meets);
        EXPECT_EQ(sweep(), first);
        if (std::string(change.what) == "moved within" || std::string(change.what) == "grown") {
            // In these two rows the lid is met before and after, so the name cannot reveal an
            // outdated answer. Its top moves from 2.1 to 1.6 and then to 2.0, so the fraction must
            // differ.
            EXPECT_NE(first, last);
        }
        last = first;
    }
}

TEST_F(ControllerTest, TheMotorWalksJumpsAndFalls) {
    auto* motor = player->AddComponent<CharacterMotor>();
    motor->inputMoveDirection = {0, 0, 1};
    // The motor works from the engine's frames, so here the engine is stepped and Move is not
    // called by the test. Thirty steps are 0.6 s, in which it must cover more than 2 m.
    engine.StepFrames(30, kStep);
    EXPECT_TRUE(motor->grounded);
    EXPECT_GT(player->transform().position().z, 2.0f);
    float z = player->transform().position().z;
    // The direction is still set, so slowing down to less than a metre in the same 0.6 s shows
    // that input is ignored without control.
    motor->canControl = false;
    engine.StepFrames(30, kStep);
    EXPECT_LT(player->transform().position().z - z, 1.0f);
    motor->canControl = true;
    motor->inputMoveDirection = {0, 0, 0};
    // Held for a single step and then released, which gives the jump its base height. The highest
    // point of the feet is sampled after every step and compared with it.
    motor->inputJump = true;
    engine.Step(kStep);
    motor->inputJump = false;
    float top = 0;
    // Forty steps, 0.8 s, must cover both the way up and the landing, because the motor is
    // expected to be grounded again right after the loop.
    for (int i = 0; i < 40; ++i) {
        engine.Step(kStep);
        top = std::max(top, Feet());
    }
    EXPECT_NEAR(top, motor->jumping.baseHeight, 0.2f);
    EXPECT_TRUE(motor->grounded);
    EXPECT_TRUE(motor->HasMoveInput() == false);
}

}  // namespace
}  // namespace grell
