// When memory goes, what a dying object refuses, the copy preparation step and scene loads asked
// for inside a frame.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::Journal;

// Writes "<object>.<hook>" and runs what a case puts in its slots.
class Mortal : public Component {
    GRELL_COMPONENT(Mortal)
public:
    void Note(const std::string& what) { Journal().push_back(name() + "." + what); }
    void Awake() override { Note(fmt::format("Awake(partner {})", partner ? partner->name() : "none")); }
    void OnEnable() override { Note("OnEnable"); }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnSceneLoaded(int index) override { Note("OnSceneLoaded" + std::to_string(index)); }
    void Hit() {
        Note("Hit");
        if (onHit) onHit(*this);
    }
    Routine Tick() {
        while (true) {
            Note("Tick");
            co_await NextFrame{};
        }
    }
    Routine HitThenNote() {
        Hit();
        Note("after the hit");  // its object was destroyed at once by the hit
        co_return;
    }
    std::function<void(Mortal&)> onUpdate, onDestroy, onHit;
    Ref<GameObject> partner;
    bool loaded = false;
};

GRELL_REGISTER(Mortal, Component) {
    b.Field("partner", &Mortal::partner);
    b.Method("Hit", &Mortal::Hit);
    b.Method("Tick", &Mortal::Tick);
    b.Method("HitThenNote", &Mortal::HitThenNote);
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    Engine engine;
    Scene& scene = engine.scene();
};

Json MortalTree() {
    return Json{{"name", "Crate"},
                {"components", Json::array({Json{{"class", "Mortal"}, {"fields", {{"partner", {{"ref", "Lid"}}}}}}})},
                {"children", Json::array({Json{{"name", "Lid"}}})}};
}

TEST_F(LifecycleTest, PreparationRunsBetweenBuildingACopyAndItsCreationSteps) {
    Template crate(MortalTree());
    std::vector<std::string> seen;
    GameObject* copy = scene.Instantiate(crate, Vector3{1, 0, 0}, Quat::Identity(), nullptr, [&](GameObject& root) {
        auto* mortal = root.GetComponent<Mortal>();
        seen.push_back(root.name());
        seen.push_back(mortal && mortal->partner ? mortal->partner->name() : "unresolved");
        seen.push_back(std::to_string(Journal().size()));  // no creation step yet
        root.SetName("Bound");
    });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"Crate(Clone)", "Lid", "0"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Bound.Awake(partner Lid)", "Bound.OnEnable"}));

    // The copy of a live object and the short forms take it too.
    Journal().clear();
    int prepared = 0;
    EXPECT_NE(scene.Instantiate(*copy, nullptr, [&](GameObject&) { ++prepared; }), nullptr);
    EXPECT_NE(Instantiate(crate, Vec3::Zero, Quat::Identity(), nullptr, [&](GameObject&) { ++prepared; }), nullptr);
    EXPECT_EQ(prepared, 2);
}

TEST_F(LifecycleTest, APreparationThatFailsOrDestroysTheCopy) {
    Template crate(MortalTree());
    LogRecorder log;
    // A throw is logged and the copy goes on to its creation steps.
    GameObject* copy = scene.Instantiate(crate, nullptr, [](GameObject&) { throw std::runtime_error("no id"); });
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(log.Contains("no id", LogType::Exception));
    EXPECT_EQ(Journal().size(), 2u);
    // A copy destroyed by its preparation gets no creation step and is not returned.
    Journal().clear();
    EXPECT_EQ(scene.Instantiate(crate, nullptr, [this](GameObject& root) { scene.DestroyImmediate(&root); }), nullptr);
    EXPECT_EQ(Journal(), std::vector<std::string>{});
}

// Each case sets a victim up so that a hook or a receiver reaches for something that is dying,
// then steps two frames. The address sanitizer catches any use of freed memory; the case checks
// what was refused and that nothing is left behind.
TEST_F(LifecycleTest, DyingTargets) {
    struct Case {
        const char* what;
        std::function<void(Engine&, Mortal& victim)> act;
        const char* logged;  // the error the refusal writes, or empty
        std::vector<std::string> journal;
        std::size_t objectsLeft = 0;
    };
    const std::vector<Case> cases = {
        {"a routine started in OnDestroy is refused",
         [](Engine& e, Mortal& v) {
             v.onDestroy = [](Mortal& m) { m.StartRoutine(m.Tick()); };
             e.scene().Destroy(&v.gameObject());
         },
         "Routine '<unnamed>' not started: Mortal on 'Victim' is being destroyed",
         {"Victim.OnDestroy"}},
        {"a routine started by name in the OnDestroy of a component destroyed alone is refused",
         [](Engine& e, Mortal& v) {
             v.onDestroy = [](Mortal& m) { m.StartRoutine("Tick"); };
             e.scene().Destroy(&v);
         },
         "Routine 'Tick' not started: Mortal on 'Victim' is being destroyed",
         {"Victim.OnDestroy"},
         1},
        {"a component added in OnDestroy is refused",
         [](Engine& e, Mortal& v) {
             v.onDestroy = [](Mortal& m) { EXPECT_EQ(m.gameObject().AddComponent<Mortal>(), nullptr); };
             e.scene().Destroy(&v.gameObject());
         },
         "Cannot add component 'Mortal' to 'Victim': the object is being destroyed",
         {"Victim.OnDestroy"}},
        {"an object created under a dying parent is refused",
         [](Engine& e, Mortal& v) {
             v.onDestroy = [](Mortal& m) {
                 EXPECT_EQ(m.gameObject().scene().CreateObject("Late", &m.transform()), nullptr);
             };
             e.scene().Destroy(&v.gameObject());
         },
         "Cannot create 'Late' under 'Victim': the parent is being destroyed",
         {"Victim.OnDestroy"}},
        {"an object moved under a dying parent is refused",
         [](Engine& e, Mortal& v) {
             Ref<GameObject> stray(e.scene().CreateObject("Stray"));
             v.onDestroy = [stray](Mortal& m) { stray->transform().SetParent(&m.transform()); };
             e.scene().Destroy(&v.gameObject());
             e.scene().Destroy(stray.Get(), 0.03f);  // goes in the second frame
         },
         "Cannot move 'Stray' under 'Victim': the parent is being destroyed",
         {"Victim.OnDestroy"}},
        {"a delayed call asked for in OnDestroy is refused",
         [](Engine& e, Mortal& v) {
             v.onDestroy = [](Mortal& m) { m.Invoke("Hit", 0.0f); };
             e.scene().Destroy(&v.gameObject());
         },
         "Delayed call 'Hit' not scheduled: Mortal on 'Victim' is being destroyed",
         {"Victim.OnDestroy"}},
        {"a receiver that destroys its object at once inside SendMessage",
         [](Engine& e, Mortal& v) {
             v.onHit = [&e](Mortal& m) { e.scene().DestroyImmediate(&m.gameObject()); };
             v.gameObject().AddComponent<Mortal>();  // a second receiver, skipped once the object dies
             v.gameObject().SendMessage("Hit");
         },
         "",
         {"Victim.Awake(partner none)", "Victim.OnEnable", "Victim.Hit", "Victim.OnDestroy", "Victim.OnDestroy"}},
        {"a receiver that destroys itself alone, then one that destroys the object, inside SendMessage",
         [](Engine& e, Mortal& v) {
             v.onHit = [&e](Mortal& m) { e.scene().DestroyImmediate(&m); };
             v.gameObject().AddComponent<Mortal>()->onHit = [&e](Mortal& m) {
                 e.scene().DestroyImmediate(&m.gameObject());
             };
             v.gameObject().SendMessage("Hit");
         },
         "",
         {"Victim.Awake(partner none)", "Victim.OnEnable", "Victim.Hit", "Victim.OnDestroy", "Victim.Hit",
          "Victim.OnDestroy"}},
        {"a receiver in a child that destroys the whole tree at once inside BroadcastMessage",
         [](Engine& e, Mortal& v) {
             GameObject* child = e.scene().CreateObject("Child", &v.transform());
             child->AddComponent<Mortal>()->onHit = [&e](Mortal& m) {
                 e.scene().DestroyImmediate(&m.transform().parent()->gameObject());
             };
             child->AddComponent<Mortal>();
             v.gameObject().BroadcastMessage("Hit");
         },
         "",
         {"Child.Awake(partner none)", "Child.OnEnable", "Child.Awake(partner none)", "Child.OnEnable", "Victim.Hit",
          "Child.Hit", "Victim.OnDestroy", "Child.OnDestroy", "Child.OnDestroy"}},
        {"a receiver that destroys the tree at once inside SendMessageUpwards from a child",
         [](Engine& e, Mortal& v) {
             GameObject* child = e.scene().CreateObject("Child", &v.transform());
             child->AddComponent<Mortal>()->onHit = [&e](Mortal& m) {
                 e.scene().DestroyImmediate(&m.transform().parent()->gameObject());
             };
             child->AddComponent<Mortal>();
             child->SendMessageUpwards("Hit");
         },
         "",
         {"Child.Awake(partner none)", "Child.OnEnable", "Child.Awake(partner none)", "Child.OnEnable", "Child.Hit",
          "Victim.OnDestroy", "Child.OnDestroy", "Child.OnDestroy"}},
        {"a routine that destroys its own object at once and reads it after",
         [](Engine&, Mortal& v) {
             v.onHit = [](Mortal& m) { m.gameObject().scene().DestroyImmediate(&m.gameObject()); };
             v.StartRoutine("HitThenNote");
         },
         "",
         {"Victim.Hit", "Victim.OnDestroy", "Victim.after the hit"}},
        {"an object destroyed at once through another engine's scene goes from its own",
         [](Engine&, Mortal& v) {
             Engine other;
             other.scene().DestroyImmediate(&v.gameObject());
         },
         "",
         {"Victim.OnDestroy"}},
        {"a component destroyed later through another engine's scene goes on its own scene's clock",
         [](Engine&, Mortal& v) {
             Engine other;
             other.scene().Destroy(&v, 0.03f);  // the other engine is gone before it is due
         },
         "",
         {"Victim.OnDestroy"},
         1},
        {"a scene built at once from an update destroys the caller in its update",
         [](Engine&, Mortal& v) {
             v.onUpdate = [](Mortal& m) {
                 if (m.loaded) return;
                 m.loaded = true;
                 m.engine().LoadSceneFromData(Json{{"objects", Json::array()}});
                 m.Note("after the load");  // the memory waits for the end of the update pass
             };
         },
         "",
         {"Victim.OnDestroy", "Victim.after the load"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        auto* victim = engine.scene().CreateObject("Victim")->AddComponent<Mortal>();
        Journal().clear();
        LogRecorder log;
        c.act(engine, *victim);
        engine.Step(0.02f);
        engine.Step(0.02f);
        EXPECT_EQ(Journal(), c.journal);
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged, LogType::Error)) << c.logged;
        }
        EXPECT_EQ(log.Count(LogType::Exception), 0u);
        EXPECT_EQ(engine.scene().objects().size(), c.objectsLeft);
        EXPECT_EQ(engine.scheduler().RunningRoutineCount(), 0u);
        EXPECT_EQ(engine.scheduler().PendingInvokeCount(), 0u);
    }
}

TEST_F(LifecycleTest, ASceneLoadAskedForInsideAFrameTakesEffectAtItsEnd) {
    testing::TempDir dir;
    dir.Write("scenes.json", R"(["scenes/Menu.scene.json", "scenes/Arena.scene.json"])");
    dir.Write("scenes/Menu.scene.json", R"({"name": "Menu", "objects": [
        {"name": "Loader", "components": [{"class": "Mortal"}]},
        {"name": "Other", "components": [{"class": "Mortal"}]}]})");
    dir.Write("scenes/Arena.scene.json", R"({"name": "Arena", "objects": [
        {"name": "Arena", "components": [{"class": "Mortal"}]}]})");
    Engine engine({dir.path()});
    ASSERT_TRUE(engine.LoadSceneNow(0));
    engine.scene().Find("Loader")->GetComponent<Mortal>()->onUpdate = [](Mortal& m) {
        if (m.loaded) return;
        m.loaded = true;
        m.Note(m.engine().LoadSceneNow(1) ? "asked" : "refused");
        m.Note("scene " + std::to_string(m.engine().activeSceneIndex()));
    };
    engine.scene().Find("Other")->GetComponent<Mortal>()->onUpdate = [](Mortal& m) { m.Note("Update"); };
    Journal().clear();
    engine.Step();
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Loader.asked", "Loader.scene 0", "Other.Update", "Loader.OnDestroy",
                                                   "Other.OnDestroy", "Arena.Awake(partner none)", "Arena.OnEnable",
                                                   "Arena.OnSceneLoaded1"}));
    EXPECT_EQ(engine.scene().objects().size(), 1u);
    // Outside a frame it still switches at once; a missing scene is still refused at once.
    LogRecorder log;
    EXPECT_FALSE(engine.LoadSceneNow(5));
    EXPECT_TRUE(engine.LoadSceneNow(0));
    EXPECT_EQ(engine.activeSceneIndex(), 0);
}

// The switch asked for inside a frame builds from the document read and checked at the request:
// the file is read once, so a change to it before the frame ends is not seen.
TEST_F(LifecycleTest, ASceneLoadAskedForInsideAFrameBuildsWhatWasReadAtTheRequest) {
    testing::TempDir dir;
    dir.Write("scenes.json", R"(["scenes/Menu.scene.json", "scenes/Arena.scene.json"])");
    dir.Write("scenes/Menu.scene.json", R"({"name": "Menu", "objects": [
        {"name": "Loader", "components": [{"class": "Mortal"}]}]})");
    dir.Write("scenes/Arena.scene.json", R"({"name": "Arena", "objects": [{"name": "AsAsked"}]})");
    Engine engine({dir.path()});
    ASSERT_TRUE(engine.LoadSceneNow(0));
    engine.scene().Find("Loader")->GetComponent<Mortal>()->onUpdate = [&dir](Mortal& m) {
        if (m.loaded) return;
        m.loaded = true;
        ASSERT_TRUE(m.engine().LoadSceneNow(1));
        dir.Write("scenes/Arena.scene.json", R"({"name": "Arena", "objects": [{"name": "Rewritten"}]})");
    };
    engine.Step();
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_NE(engine.scene().Find("AsAsked"), nullptr);
    EXPECT_EQ(engine.scene().Find("Rewritten"), nullptr);
    // A later request reads the file as it is then.
    engine.LoadScene(1);
    engine.Step();
    EXPECT_NE(engine.scene().Find("Rewritten"), nullptr);
}

// A scene read ahead loads as its file said, once: the next load reads the file again; one that
// does not parse is refused as without the read ahead.
TEST_F(LifecycleTest, AScenePrefetchedLoadsAsItsFileSaysOnce) {
    testing::TempDir dir;
    dir.Write("scenes.json", R"(["scenes/Menu.scene.json", "scenes/Broken.scene.json"])");
    dir.Write("scenes/Menu.scene.json", R"({"name": "Menu", "objects": [{"name": "First"}]})");
    dir.Write("scenes/Broken.scene.json", R"({"name": "Broken", "objects": [)");
    Engine engine({dir.path()});
    engine.PrefetchScene(0);
    engine.PrefetchScene(1);
    engine.PrefetchScene(7);  // no such scene: nothing to read
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_NE(engine.scene().Find("First"), nullptr);
    dir.Write("scenes/Menu.scene.json", R"({"name": "Menu", "objects": [{"name": "Second"}]})");
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_EQ(engine.scene().Find("First"), nullptr);
    EXPECT_NE(engine.scene().Find("Second"), nullptr);
    LogRecorder log;
    EXPECT_FALSE(engine.LoadSceneNow(1));
    EXPECT_TRUE(log.Contains("Scene 1 (scenes/Broken.scene.json) is unreadable", LogType::Error));
    EXPECT_EQ(engine.activeSceneIndex(), 0);
}

// Records the clock as the fixed and per-frame steps see it.
class ClockReader : public Component {
    GRELL_COMPONENT(ClockReader)
public:
    void FixedUpdate() override { fixed.push_back(Time::deltaTime()); }
    void Update() override { frame.push_back(Time::deltaTime()); }
    Routine AfterFixedSteps() {
        while (true) {
            co_await NextFixedStep{};
            routine.push_back(Time::deltaTime());
        }
    }
    std::vector<float> fixed, frame, routine;
};
GRELL_REGISTER(ClockReader, Component) {}

TEST_F(LifecycleTest, DecisionsOnSceneLoadedDeltaTimeAndChildCount) {
    // A component disabled in scene data is awoken but hears no scene-loaded call.
    Json disabled = Json{{"name", "Off"}, {"components", Json::array({Json{{"class", "Mortal"}, {"enabled", false}}})}};
    Json enabled = Json{{"name", "On"}, {"components", Json::array({Json{{"class", "Mortal"}}})}};
    engine.LoadSceneFromData(Json{{"objects", Json::array({disabled, enabled})}}, 4);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Off.Awake(partner none)", "On.Awake(partner none)", "On.OnEnable",
                                                   "On.OnSceneLoaded4"}));

    // Inside a fixed step (and the routines after it) the frame time read is the fixed step.
    auto* reader = scene.CreateObject("Clock")->AddComponent<ClockReader>();
    reader->StartRoutine(reader->AfterFixedSteps());
    engine.Step(0.05f);  // two fixed steps
    EXPECT_EQ(reader->fixed, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_EQ(reader->routine, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_EQ(reader->frame, (std::vector<float>{0.05f}));

    // A child whose destroy is deferred still counts until the end of the frame; one destroyed
    // at once does not.
    GameObject* parent = scene.CreateObject("Parent");
    GameObject* later = scene.CreateObject("Later", &parent->transform());
    GameObject* now = scene.CreateObject("Now", &parent->transform());
    scene.CreateObject("Stays", &parent->transform());
    scene.Destroy(later);
    EXPECT_EQ(parent->transform().childCount(), 3);
    scene.DestroyImmediate(now);
    EXPECT_EQ(parent->transform().childCount(), 2);
    engine.Step();
    EXPECT_EQ(parent->transform().childCount(), 1);
    EXPECT_EQ(parent->transform().GetChild(0)->gameObject().name(), "Stays");
}

TEST_F(LifecycleTest, IndexesKeepFirstMatchAndCreationOrder) {
    // References: the first root of a name that has the path, the first child of a name.
    Json twinA = Json{{"name", "Twin"}, {"children", Json::array({Json{{"name", "Dup"}, {"tag", "first"}}})}};
    Json twinB = Json{{"name", "Twin"},
                      {"children", Json::array({Json{{"name", "Inner"}, {"tag", "b"}}, Json{{"name", "Dup"}}})}};
    auto referrer = [](const char* name, const char* path) {
        return Json{
            {"name", name},
            {"components", Json::array({Json{{"class", "Mortal"}, {"fields", {{"partner", {{"ref", path}}}}}}})}};
    };
    engine.LoadSceneFromData(
        Json{{"objects", Json::array({twinA, twinB, referrer("ToInner", "Twin/Inner"), referrer("ToDup", "Twin/Dup"),
                                      referrer("ToTwin", "Twin")})}});
    auto partnerOf = [&](const char* name) { return scene.Find(name)->GetComponent<Mortal>()->partner.Get(); };
    ASSERT_NE(partnerOf("ToInner"), nullptr);
    EXPECT_EQ(partnerOf("ToInner")->tag(), "b");
    EXPECT_EQ(partnerOf("ToDup")->tag(), "first");
    EXPECT_EQ(partnerOf("ToTwin"), scene.Find("Twin"));
    EXPECT_EQ(partnerOf("ToTwin")->transform().GetChild(0)->gameObject().tag(), "first");

    static_assert(std::forward_iterator<Scene::ObjectList::iterator>);
    // Scene-wide look-ups and the object list keep creation order across freed slots and their
    // compaction.
    Engine fresh;
    Scene& s = fresh.scene();
    std::vector<GameObject*> made;
    for (int i = 0; i < 10; ++i) {
        made.push_back(s.CreateObject("O" + std::to_string(i)));
        made.back()->SetTag(i % 2 ? "odd" : "even");
    }
    s.DestroyImmediate(made[0]);
    EXPECT_EQ(s.FindWithTag("even"), made[2]);
    for (int i = 2; i < 10; i += 2) s.DestroyImmediate(made[static_cast<std::size_t>(i)]);  // the list compacts
    GameObject* late = s.CreateObject("Late");
    late->SetTag("odd");
    std::vector<std::string> names;
    for (const auto& o : s.objects()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"O1", "O3", "O5", "O7", "O9", "Late"}));
    EXPECT_EQ(s.FindWithTag("odd"), made[1]);
    EXPECT_EQ(s.FindGameObjectsWithTag("odd").size(), 6u);
    EXPECT_EQ(s.FindGameObjectsWithTag("odd").back(), late);

    // Children keep their order across detached slots; sibling indexes follow.
    GameObject* parent = s.CreateObject("P");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 6; ++i) kids.push_back(s.CreateObject("K" + std::to_string(i), &parent->transform()));
    s.DestroyImmediate(kids[1]);
    kids[3]->transform().SetParent(nullptr);
    EXPECT_EQ(kids[4]->transform().GetSiblingIndex(), 2);
    kids[5]->transform().SetAsFirstSibling();
    std::vector<std::string> order;
    for (Transform* t : parent->transform().children()) order.push_back(t->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"K5", "K0", "K2", "K4"}));
    EXPECT_EQ(parent->transform().Find("K4"), &kids[4]->transform());
    EXPECT_EQ(kids[0]->transform().GetSiblingIndex(), 1);
}

// Delayed calls keep their order by due time, then by the order they were asked for, when some of
// them are cancelled through the per-component index.
TEST_F(LifecycleTest, DelayedCallsKeepTheirOrderAcrossCancels) {
    std::vector<Mortal*> mortals;
    for (int i = 0; i < 4; ++i) mortals.push_back(scene.CreateObject("M" + std::to_string(i))->AddComponent<Mortal>());
    Journal().clear();
    for (Mortal* m : mortals) m->Invoke("Hit", 0.01f);
    mortals[0]->Invoke("Hit", 0.0f);
    mortals[2]->CancelInvoke("Hit");
    EXPECT_FALSE(mortals[2]->IsInvoking());
    EXPECT_TRUE(mortals[0]->IsInvoking("Hit"));
    EXPECT_FALSE(mortals[0]->IsInvoking("Tick"));
    mortals[1]->CancelInvoke();
    engine.Step(0.02f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"M0.Hit", "M0.Hit", "M3.Hit"}));
    EXPECT_EQ(engine.scheduler().PendingInvokeCount(), 0u);
}

}  // namespace
}  // namespace grell
