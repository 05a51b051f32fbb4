// Scene objects: lifecycle order, look-ups, handles and destroying.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "support/recorder.h"
#include "support/scene_data.h"
#include "support/seeded_random.h"

namespace grell {
namespace {

using testing::Journal;

// Writes "<object>.<hook>" for every hook it gets.
class Probe : public Component {
    GRELL_COMPONENT(Probe)
public:
    // Each hook goes through the one shared journal, so records of several objects form a single
    // sequence and a test can check the order across objects. The object's name is read at the
    // moment of the call, which is why a copy shows up as "T(Clone).Awake".
    void Note(const char* hook) { Journal().push_back(name() + "." + hook); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    // The hook is noted before the parent is switched off, so "B.OnDisable" stands ahead of the
    // "A.OnDisable" it sets off. The flag may be set only on an object that has a parent, because
    // the parent is used without a check.
    void OnDisable() override {
        Note("OnDisable");
        if (deactivateParentOnDisable) transform().parent()->gameObject().SetActive(false);
    }
    // Destroys another object from inside this object's own destroy step. The target is held as a
    // handle, so one that is already gone reads as null and is passed over.
    void OnDestroy() override {
        Note("OnDestroy");
        if (GameObject* other = destroyWithMe.Get()) gameObject().scene().DestroyImmediate(other);
    }
    // The scene index is joined straight to the hook's name: loading with index 3 gives
    // "A.OnSceneLoaded3".
    void OnSceneLoaded(int index) override { Journal().push_back(name() + ".OnSceneLoaded" + std::to_string(index)); }
    bool deactivateParentOnDisable = false;
    int speed = 0;
    Ref<GameObject> partner;
    Ref<GameObject> destroyWithMe;
};

GRELL_REGISTER(Probe, Component) {
    // These strings are the keys that scene data uses under "fields". The other two members are
    // not registered here, so tests set them directly on the component.
    b.Field("speed", &Probe::speed);
    b.Field("partner", &Probe::partner);
}

class SceneTest : public ::testing::Test {
protected:
    // The journal outlives a single test, so it is emptied here to keep an earlier test's records
    // out of the comparisons.
    void SetUp() override { Journal().clear(); }
    // The engine must be declared before the reference below, as members are built in this order
    // and the reference is taken from the engine. Tests go on using the same reference after
    // loading other scene data.
    Engine engine;
    Scene& scene = engine.scene();
};

// Builds the data of an object with a single Probe whose fields are empty. Tests patch the result
// before loading it, for example through ["components"][0]["fields"], and nest calls to give it
// children.
Json ProbeObject(const std::string& name, bool active = true, Json children = Json::array()) {
    return testing::ObjectWith(name, "Probe", Json::object(), std::move(children), active);
}

// Each case acts on a new engine, and the whole journal is compared, so an extra, missing or
// swapped hook fails as well as a wrong one.
TEST_F(SceneTest, LifecycleOrder) {
    struct Case {
        const char* what;
        std::function<void(Engine&)> act;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"scene load: every creation step, then every enable, then scene-loaded; Start before Update",
         [](Engine& e) {
             e.LoadSceneFromData(Json{{"objects", Json::array({ProbeObject("A"), ProbeObject("B")})}}, 3);
             e.Step();
         },
         {"A.Awake", "B.Awake", "A.OnEnable", "B.OnEnable", "A.OnSceneLoaded3", "B.OnSceneLoaded3", "A.Start",
          "B.Start", "A.Update", "B.Update"}},
        {"inactive object: nothing until it is activated",
         [](Engine& e) {
             // The inactive object gets no hook from the load, not even the scene-loaded one, and
             // the first step adds nothing either. All four expected records come from the
             // activation and the step after it.
             e.LoadSceneFromData(Json{{"objects", Json::array({ProbeObject("A", false)})}}, 0);
             e.Step();
             e.scene().objects().front()->SetActive(true);
             e.Step();
         },
         {"A.Awake", "A.OnEnable", "A.Start", "A.Update"}},
        {"template copy: creation and enable inside the call, Start before the next Update",
         [](Engine& e) {
             Template t(ProbeObject("T", true, Json::array({ProbeObject("C")})));
             e.scene().Instantiate(t);
             // The marker splits the journal: what stands before it ran inside Instantiate, what
             // stands after it ran in the following step.
             Journal().push_back("returned");
             e.Step();
         },
         {"T(Clone).Awake", "C.Awake", "T(Clone).OnEnable", "C.OnEnable", "returned", "T(Clone).Start", "C.Start",
          "T(Clone).Update", "C.Update"}},
        {"destroy is deferred to the end of the frame; disable runs before destroy",
         [](Engine& e) {
             // The first step gives Start and Update. The second still updates A after Destroy and
             // takes it down at its end, and the third shows that nothing more is called on it.
             GameObject* a = e.scene().CreateObject("A");
             a->AddComponent<Probe>();
             e.Step();
             e.scene().Destroy(a);
             Journal().push_back("after Destroy");
             e.Step();
             e.Step();
         },
         {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "after Destroy", "A.Update", "A.OnDisable", "A.OnDestroy"}},
        {"deactivating from inside a disable step is safe",
         [](Engine& e) {
             // Both probes wake as they are added. Switching B off notes B.OnDisable and, from
             // inside that hook, switches A off; B must not be disabled a second time by its
             // parent going inactive. The step that follows finds both inactive, so no Start or
             // Update is recorded.
             GameObject* a = e.scene().CreateObject("A");
             GameObject* b = e.scene().CreateObject("B", &a->transform());
             a->AddComponent<Probe>();
             b->AddComponent<Probe>()->deactivateParentOnDisable = true;
             b->SetActive(false);
             e.Step();
             // A comes back alone, because B was switched off by itself and stays so until its own
             // SetActive(true) below.
             a->SetActive(true);
             // With the flag cleared, the last deactivation shows the plain order: A.OnDisable for
             // the parent, then B.OnDisable for the child.
             b->GetComponent<Probe>()->deactivateParentOnDisable = false;
             b->SetActive(true);
             a->SetActive(false);
         },
         {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "B.OnDisable", "A.OnDisable", "A.OnEnable", "B.OnEnable",
          "A.OnDisable", "B.OnDisable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for every case, so whatever the case before left in the journal, also while its
        // engine went away, does not count.
        Journal().clear();
        Engine e;
        c.act(e);
        EXPECT_EQ(Journal(), c.expected);
    }
}

TEST_F(SceneTest, DisabledComponentGetsNoUpdateButStillTakesCalls) {
    GameObject* a = scene.CreateObject("A");
    auto* probe = a->AddComponent<Probe>();
    // Adding the component has already run Awake and OnEnable, so disabling it records OnDisable.
    // The step below then adds nothing: Start has to wait until the component is enabled again.
    probe->SetEnabled(false);
    engine.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.OnDisable"}));
    // The name is looked up although the component is disabled, and the answer tells that no such
    // method exists.
    EXPECT_EQ(probe->Call("NoSuchMethod"), CallResult::NoSuchMethod);
    probe->SetEnabled(true);
    engine.Step();
    EXPECT_EQ(Journal().back(), "A.Update");
}

TEST_F(SceneTest, LookUps) {
    // Five probes: two roots of the same name, and Root holding the inactive Hidden, which holds
    // Deep. Deep is active by its own flag but sits below an inactive object, so it counts as
    // inactive in the scene.
    engine.LoadSceneFromData(Json{
        {"objects",
         Json::array({ProbeObject("Twin"), ProbeObject("Twin"),
                      ProbeObject("Root", true,
                                  Json::array({ProbeObject("Hidden", false, Json::array({ProbeObject("Deep")}))}))})}});
    auto roots = scene.RootObjects();
    ASSERT_EQ(roots.size(), 3u);
    roots[0]->SetTag("Player");
    roots[1]->SetTag("Player");

    // Scene-wide finds: active objects only, in creation order.
    EXPECT_EQ(scene.Find("Twin"), roots[0]);
    EXPECT_EQ(scene.FindWithTag("Player"), roots[0]);
    EXPECT_EQ(scene.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{roots[0], roots[1]}));
    EXPECT_EQ(scene.Find("Hidden"), nullptr);
    EXPECT_EQ(scene.Find("Deep"), nullptr);
    // Three of the five probes count: the two twins and Root. Hidden is inactive, and Deep is
    // inactive through it.
    EXPECT_EQ(scene.FindObjectsOfType<Probe>().size(), 3u);
    roots[0]->SetActive(false);
    // With the first twin off, the finds by name and by type both move on to the second, the next
    // in creation order.
    EXPECT_EQ(scene.Find("Twin"), roots[1]);
    EXPECT_EQ(scene.FindObjectOfType<Probe>(), roots[1]->GetComponent<Probe>());

    // Relative finds see inactive children, by name, path and index.
    Transform& root = roots[2]->transform();
    ASSERT_NE(root.Find("Hidden"), nullptr);
    ASSERT_NE(root.Find("Hidden/Deep"), nullptr);
    // A plain name is matched against direct children, so Deep is reached from Root only by the
    // path through Hidden.
    EXPECT_EQ(root.Find("Deep"), nullptr);
    EXPECT_EQ(root.Find("Hidden/Nope"), nullptr);
    EXPECT_EQ(root.GetChild(0), root.Find("Hidden"));
    // An index past the end or below zero gives null.
    EXPECT_EQ(root.GetChild(1), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);

    // The search includes the object it starts from: without inactive objects it finds Root's own
    // probe, and with them also those of Hidden and Deep.
    EXPECT_EQ(roots[2]->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(roots[2]->GetComponentsInChildren<Probe>(true).size(), 3u);
    EXPECT_EQ(roots[2]->GetComponent("Probe"), roots[2]->GetComponent<Probe>());
}

// Finds by tag answer in creation order whatever order the tags were given in, follow a change
// of tag, and skip inactive and destroyed objects; the default tag is found like any other.
TEST_F(SceneTest, FindsByTagFollowCreationOrderAndRetagging) {
    // A gets its tag from the scene data and the others get theirs from SetTag, later and in the
    // order D, C, B, the reverse of their creation. Both ways must feed the same look-up.
    Json first = ProbeObject("A");
    first["tag"] = "Player";
    engine.LoadSceneFromData(Json{{"objects", Json::array({first, ProbeObject("B"), ProbeObject("C")})}});
    auto roots = scene.RootObjects();
    ASSERT_EQ(roots.size(), 3u);
    GameObject* a = roots[0];
    GameObject* b = roots[1];
    GameObject* c = roots[2];
    GameObject* d = scene.CreateObject("D");
    d->SetTag("Player");
    c->SetTag("Player");
    b->SetTag("Player");
    EXPECT_EQ(scene.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{a, b, c, d}));
    a->SetTag("Respawn");
    // Giving a tag the object already holds must leave it findable under that tag.
    a->SetTag("Respawn");
    c->SetActive(false);
    // A is gone from the answer because it was tagged anew, C because it is inactive. C keeps its
    // tag all the while and is found again once it is activated below.
    EXPECT_EQ(scene.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{b, d}));
    EXPECT_EQ(scene.FindWithTag("Respawn"), a);
    EXPECT_EQ(scene.FindWithTag("Nobody"), nullptr);
    EXPECT_TRUE(scene.FindGameObjectsWithTag("Nobody").empty());
    b->SetTag(std::string(GameObject::kDefaultTag));
    // Of the four objects only B has the default tag at this point: A is "Respawn", and C and D
    // are "Player".
    EXPECT_EQ(scene.FindGameObjectsWithTag(GameObject::kDefaultTag), (std::vector<GameObject*>{b}));
    EXPECT_EQ(scene.FindWithTag("Player"), d);
    scene.DestroyImmediate(d);
    // Null although C still has the tag, since C is inactive.
    EXPECT_EQ(scene.FindWithTag("Player"), nullptr);
    c->SetActive(true);
    EXPECT_EQ(scene.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{c}));
    // A copy of a tagged object is tagged alike and comes after the original.
    GameObject* copy = scene.Instantiate(*c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(scene.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{c, copy}));
}

TEST_F(SceneTest, HandlesReadAsNoneOnceDestroyed) {
    GameObject* a = scene.CreateObject("A");
    GameObject* child = scene.CreateObject("Child", &a->transform());
    Ref<GameObject> ref(a);
    Ref<Probe> probe(child->AddComponent<Probe>());
    Ref<Transform> childTransform(&child->transform());
    scene.Destroy(a);
    // Destroy waits for the end of the frame, so the handle still reads as living here. The step
    // then clears the handles to the object, to its child's component and to the child's transform
    // alike.
    EXPECT_TRUE(ref);
    engine.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probe);
    EXPECT_FALSE(childTransform);
    // A new object in the same slot does not revive old handles.
    GameObject* b = scene.CreateObject("B");
    EXPECT_FALSE(ref);
    EXPECT_EQ(Ref<GameObject>(b).Get(), b);
}

TEST_F(SceneTest, ADestroyStepMayDestroyOtherObjectsAtOnce) {
    // A's destroy step destroys B at once while A's own tree is still being taken down.
    GameObject* a = scene.CreateObject("A");
    scene.CreateObject("AChild", &a->transform())->AddComponent<Probe>();
    GameObject* b = scene.CreateObject("B");
    b->AddComponent<Probe>();
    a->AddComponent<Probe>()->destroyWithMe = b;
    Ref<GameObject> refB(b);
    // Drops the Awake and OnEnable records of the three probes, so the comparison starts at the
    // destroy.
    Journal().clear();
    scene.DestroyImmediate(a);
    EXPECT_FALSE(refB);
    EXPECT_EQ(scene.objects().size(), 0u);
    // The tree is disabled first, parent before child, and then destroyed in the same order. B's
    // disable and destroy fall between A.OnDestroy and AChild.OnDestroy because they run inside
    // A's hook, and B is finished before A's tree goes on.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.OnDisable", "AChild.OnDisable", "A.OnDestroy", "B.OnDisable",
                                                   "B.OnDestroy", "AChild.OnDestroy"}));
}

TEST_F(SceneTest, ComponentDestroyLeavesTheObject) {
    GameObject* a = scene.CreateObject("A");
    Ref<Probe> probe(a->AddComponent<Probe>());
    // Destroying a component is deferred to the end of the frame like destroying an object, so the
    // checks come after a step.
    scene.Destroy(probe.Get());
    engine.Step();
    EXPECT_FALSE(probe);
    EXPECT_EQ(a->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(scene.Find("A"), a);
}

TEST_F(SceneTest, FieldsAndReferencesLoadFromSceneData) {
    Json partnered = ProbeObject("A");
    // The reference is a path to an object that comes later in the list, so it can be resolved
    // only once the objects after A have been made.
    partnered["components"][0]["fields"] = Json{{"speed", 7}, {"partner", Json{{"ref", "B/Inner"}}}};
    engine.LoadSceneFromData(
        Json{{"objects",
              Json::array({partnered, Json{{"name", "B"}, {"children", Json::array({Json{{"name", "Inner"}}})}}})}});
    auto* probe = scene.Find("A")->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->speed, 7);
    EXPECT_EQ(probe->partner.Get(), scene.Find("B/Inner"));
}

TEST_F(SceneTest, BadSceneDataIsReportedAndSkipped) {
    LogRecorder log;
    Json bad = ProbeObject("A");
    // The unknown class is appended, so index 0 below still means the Probe. One object then
    // carries three faults: the unknown class, a text for a number and a field nobody registered.
    // The Probe must still be built, and each fault logged under its own name.
    bad["components"].push_back(Json{{"class", "NoSuchClass"}});
    bad["components"][0]["fields"] = Json{{"speed", "fast"}, {"nope", 1}};
    engine.LoadSceneFromData(Json{{"objects", Json::array({bad})}});
    EXPECT_NE(scene.Find("A")->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(log.Contains("unknown component class 'NoSuchClass'", LogType::Error));
    EXPECT_TRUE(log.Contains("A.Probe.speed", LogType::Error));
    EXPECT_TRUE(log.Contains("A.Probe.nope", LogType::Error));
}

// A member of the wrong type is left out with one line naming the scene, the object and the
// member; the rest of the object is built.
TEST_F(SceneTest, MembersOfTheWrongTypeAreLeftOutWithALine) {
    struct Case {
        Json object;
        const char* logged;
    };
    // In the first two cases the inner braces hold a key and a value, which makes them an object
    // where a list is expected. Where a list is meant it is spelled out with Json::array.
    const Case cases[] = {
        {{{"name", "A"}, {"children", {{"name", "B"}}}}, "In scene Checked: A: \"children\" is not a list"},
        {{{"name", "A"}, {"components", {{"class", "Probe"}}}}, "In scene Checked: A: \"components\" is not a list"},
        {{{"name", "A"}, {"components", Json::array({{{"class", "Probe"}, {"fields", Json::array({1})}}})}},
         "In scene Checked: A.Probe: \"fields\" is not an object"},
        {{{"name", "A"}, {"components", Json::array({{{"class", "Probe"}, {"enabled", "yes"}}})}},
         "In scene Checked: A.Probe: \"enabled\" is not true or false"},
        {{{"name", "A"}, {"tag", 5}}, "In scene Checked: A: \"tag\" is not a text"},
        {{{"name", "A"}, {"layer", "Water"}}, "In scene Checked: A: \"layer\" is not a whole number"},
        {{{"name", "A"}, {"layer", 2.5}}, "In scene Checked: A: \"layer\" is not a whole number"},
        {{{"name", "A"}, {"active", 0}}, "In scene Checked: A: \"active\" is not true or false"},
        {{{"name", "A"}, {"keepAcrossLoads", "true"}}, "In scene Checked: A: \"keepAcrossLoads\" is not true or false"},
        {{{"name", "A"}, {"template", 3}}, "In scene Checked: object: \"template\" is not a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // A new recorder for each case, so the count of one below speaks of this load alone.
        LogRecorder log;
        engine.LoadSceneFromData(Json{{"name", "Checked"}, {"objects", Json::array({c.object})}});
        GameObject* a = scene.Find("A");
        ASSERT_NE(a, nullptr);
        // A value of the wrong type leaves the default and is not converted: layer 2.5 does not
        // become 2, and active 0 does not switch the object off.
        EXPECT_EQ(a->tag(), "Untagged");
        EXPECT_EQ(a->layer(), 0);
        EXPECT_TRUE(a->activeSelf());
        EXPECT_EQ(log.Count(LogType::Error), 1u);
        EXPECT_TRUE(log.Contains(c.logged, LogType::Error));
    }
}

TEST_F(SceneTest, CopyOfALiveObjectKeepsFieldsAndRemapsInnerReferences) {
    GameObject* a = scene.CreateObject("A");
    GameObject* inner = scene.CreateObject("Inner", &a->transform());
    GameObject* outside = scene.CreateObject("Outside");
    auto* probe = a->AddComponent<Probe>();
    probe->speed = 4;
    // One reference points inside the tree to be copied, the other (on the inner probe) to an
    // object outside it. The copy must turn the first to its own Inner and leave the second as it
    // is.
    probe->partner = inner;
    auto* innerProbe = inner->AddComponent<Probe>();
    innerProbe->partner = outside;

    GameObject* copy = scene.Instantiate(*a, Vector3{1, 2, 3}, Quat::Identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "A(Clone)");
    EXPECT_EQ(copy->transform().position(), (Vector3{1, 2, 3}));
    auto* copied = copy->GetComponent<Probe>();
    EXPECT_EQ(copied->speed, 4);
    EXPECT_EQ(copied->partner.Get(), &copy->transform().Find("Inner")->gameObject());
    EXPECT_NE(copied->partner.Get(), inner);
    EXPECT_EQ(copy->transform().Find("Inner")->gameObject().GetComponent<Probe>()->partner.Get(), outside);
}

TEST_F(SceneTest, KeptObjectsSurviveASceneSwitch) {
    engine.LoadSceneFromData(Json{{"objects", Json::array({ProbeObject("Kept"), ProbeObject("Gone")})}}, 0);
    scene.KeepAcrossLoads(*scene.Find("Kept"));
    // Drops the first load's records, so the journal below holds the switch alone.
    Journal().clear();
    engine.LoadSceneFromData(Json{{"objects", Json::array({ProbeObject("New")})}}, 1);
    EXPECT_NE(scene.Find("Kept"), nullptr);
    EXPECT_EQ(scene.Find("Gone"), nullptr);
    // The old scene is taken down before the new one is built. Kept gets no second Awake or
    // OnEnable but does hear of the new scene, ahead of New since it is the older object.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Gone.OnDisable", "Gone.OnDestroy", "New.Awake", "New.OnEnable",
                                                   "Kept.OnSceneLoaded1", "New.OnSceneLoaded1"}));
}

TEST_F(SceneTest, TransformPoseUnderAParent) {
    GameObject* parent = scene.CreateObject("P");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Quat::Euler({0, 90, 0}));
    GameObject* child = scene.CreateObject("C");
    child->transform().SetPosition({10, 0, 5});
    child->transform().SetParent(&parent->transform(), true);
    // Parented with its world pose kept, the child stays at (10, 0, 5), which is 5 along world +Z
    // from the parent. The parent's turn carries its own +X to world -Z, so that offset reads as
    // -5 on the local X axis.
    EXPECT_NEAR(child->transform().position().z, 5.0f, 1e-4f);
    EXPECT_NEAR(child->transform().localPosition().x, -5.0f, 1e-4f);
    // Turning 90 degrees about Y points forward along +X.
    EXPECT_NEAR(parent->transform().forward().x, 1.0f, 1e-5f);
    child->transform().SetParent(nullptr, false);
    // Unparented without keeping the world pose, the child takes its local position as its new
    // world position, so x becomes -5 and not the 10 it had.
    EXPECT_NEAR(child->transform().position().x, -5.0f, 1e-4f);
}

// A write of the value a transform holds already, bit for bit, is no change: no stamp moves, so
// what mirrors world poses has nothing to look at again. A zero of the other sign is a change.
TEST_F(SceneTest, WritingTheHeldPoseChangesNothing) {
    GameObject* root = scene.CreateObject("Root");
    GameObject* child = scene.CreateObject("Child", &root->transform());
    Transform& r = root->transform();
    Transform& c = child->transform();
    r.SetLocalPosition({1, 2, 3});
    r.SetLocalEulerAngles({0, 30, 0});
    r.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 0});
    c.SetLocalRotation(Quat::Euler({10, 0, 0}));
    // The order of the rows matters: the writes that change nothing come first and repeat the pose
    // set above, and the changing ones come last because each alters that pose.
    struct Case {
        const char* write;
        std::function<void()> apply;
        bool changes;
    } cases[] = {
        {"local position",
         [&] {
             r.SetLocalPosition({1, 2, 3});
         },
         false},
        {"world position of a root",
         [&] {
             // A root has no parent, so its world position is its local one and the same numbers
             // must count as no change.
             r.SetPosition({1, 2, 3});
         },
         false},
        {"local rotation", [&] { r.SetLocalRotation(r.localRotation()); }, false},
        {"world rotation of a root", [&] { r.SetRotation(r.rotation()); }, false},
        {"local angles",
         [&] {
             r.SetLocalEulerAngles({0, 30, 0});
         },
         false},
        {"local scale",
         [&] {
             r.SetLocalScale({2, 2, 2});
         },
         false},
        {"child's local position",
         [&] {
             c.SetLocalPosition({0, 0, 0});
         },
         false},
        {"child's local rotation", [&] { c.SetLocalRotation(c.localRotation()); }, false},
        {"the same parent", [&] { c.SetParent(&r); }, false},
        {"a negative zero",
         [&] {
             // An ordinary comparison finds -0.0f equal to 0.0f, so this row fails if the held
             // value is compared as numbers and not as bits.
             c.SetLocalPosition({-0.0f, 0, 0});
         },
         true},
        {"a new position",
         [&] {
             r.SetLocalPosition({1, 2, 4});
         },
         true},
        {"a new scale",
         [&] {
             r.SetLocalScale({2, 2, 1});
         },
         true},
    };
    for (const Case& each : cases) {
        // The counter covers all transforms, while the two stamps belong to the root and the
        // child. They are read just before the write, so each row is judged on its own.
        const std::uint64_t changes = Transform::poseChanges();
        const std::uint64_t rootStamp = r.worldPoseStamp();
        const std::uint64_t childStamp = c.worldPoseStamp();
        each.apply();
        EXPECT_EQ(Transform::poseChanges() != changes, each.changes) << each.write;
        // The child's stamp must also move when the root is written, since the child's world pose
        // depends on the root.
        EXPECT_EQ(c.worldPoseStamp() != childStamp, each.changes) << each.write;
        // The root's stamp is compared only for writes without effect: a changing row may write
        // the child, and that leaves the root's stamp alone.
        if (!each.changes) {
            EXPECT_EQ(r.worldPoseStamp(), rootStamp) << each.write;
        }
    }
    // The negative zero was really stored, and the later writes to the root left the child's local
    // value untouched.
    EXPECT_EQ(std::signbit(c.localPosition().x), true);
}

// Destroys an object drawn with `next` and everything below it once there are enough to spare,
// and keeps `objects` to the living (never empty).
template <class Next>
void DestroyAnyTree(Scene& scene, std::vector<GameObject*>& objects, Next& next) {
    if (objects.size() <= 8) return;
    GameObject* doomed = objects[next(objects.size())];
    const Transform& top = doomed->transform();
    // The list is thinned out before the destroy, while the transforms can still be asked. The
    // doomed object itself must pass this test too, or the list would keep a pointer to a
    // destroyed object.
    std::erase_if(objects, [&top](GameObject* o) { return o->transform().IsChildOf(top); });
    scene.DestroyImmediate(doomed);
    // The tree may have held every object, and the callers draw an index below the size of the
    // list, so one object is put back.
    if (objects.empty()) objects.push_back(scene.CreateObject("Fresh"));
}

// The world pose stamp is the latest own stamp along the line of ancestors, through any mix of
// moves, new parents, new objects, destroys and reads (random steps from a fixed seed).
TEST_F(SceneTest, WorldPoseStampIsTheLatestChangeAlongTheLineOfAncestors) {
    // The reference answer, worked out anew each time by walking up to the root and taking the
    // largest own stamp. The walk ends only if the parents form no loop.
    auto expected = [](const Transform& t) {
        std::uint64_t stamp = 0;
        for (const Transform* a = &t; a; a = a->parent()) stamp = std::max(stamp, a->poseStamp());
        return stamp;
    };
    std::vector<GameObject*> objects;
    // A fixed seed lets a failing step, whose number is printed, be reached again.
    testing::SeededRandom random(12345);
    auto next = [&random](std::size_t n) { return random.Below(n); };
    auto any = [&]() -> Transform& { return objects[next(objects.size())]->transform(); };
    for (int i = 0; i < 8; ++i) objects.push_back(scene.CreateObject("O" + std::to_string(i)));
    int checked = 0;
    for (int step = 0; step < 4000; ++step) {
        switch (next(8)) {
            case 0: any().SetLocalPosition({1, 2, 3}); break;
            case 1: any().SetRotation(Quat::Euler({0, 30, 0})); break;
            case 2: any().SetLocalScale({2, 2, 2}); break;
            // Any object may be drawn as the new parent, also the object itself or one below it.
            // The test does not filter these out and relies on SetParent not closing a loop.
            // Roughly one draw in four makes the object a root.
            case 3: any().SetParent(next(4) == 0 ? nullptr : &any(), next(2) == 0); break;
            case 4:
                objects.push_back(scene.CreateObject("N" + std::to_string(step), next(2) == 0 ? nullptr : &any()));
                break;
            case 5: DestroyAnyTree(scene, objects, next); break;
            default: {
                const Transform& t = any();
                // Two of the eight draws land here, so stamps are read at irregular points between
                // changes, and one that was kept too long would show up.
                ASSERT_EQ(t.worldPoseStamp(), expected(t)) << "step " << step;
                ++checked;
            }
        }
    }
    // The random reads reach only some objects, so at the end each living one is checked.
    for (GameObject* o : objects) EXPECT_EQ(o->transform().worldPoseStamp(), expected(o->transform()));
    // About 1000 of the 4000 steps should be reads. The bound makes sure the check above was
    // reached often.
    EXPECT_GT(checked, 500);
}

// Two readers of the changed transforms, reading at their own times through any mix of moves,
// new parents, new objects and destroys (random steps from a fixed seed): each sees every
// transform whose own pose changed since it last read, once, and nothing else that lives; a
// change of the tree since tells it to look at everything instead.
TEST_F(SceneTest, EachReaderOfChangedTransformsSeesEveryChangeOnce) {
    // Pairs the reader under test with the test's own account of it: the change counter at its
    // last read, and whether the tree has changed since then.
    struct Reader {
        PoseChangeReader reader;
        std::uint64_t readAt = Transform::poseChanges();
        bool treeChanged = false;
        int listedReads = 0;
    };
    Reader readers[2];
    std::vector<GameObject*> objects;
    testing::SeededRandom random(777);
    auto next = [&random](std::size_t n) { return random.Below(n); };
    auto any = [&]() -> Transform& { return objects[next(objects.size())]->transform(); };
    auto treeChanged = [&] {
        // Both readers are marked, and each mark is taken off only when that reader reads, as they
        // read at different times.
        for (Reader& r : readers) r.treeChanged = true;
    };
    for (int i = 0; i < 8; ++i) objects.push_back(scene.CreateObject("O" + std::to_string(i)));
    // Each reader reads once before the random steps, with its answer unchecked, so every checked
    // read follows an earlier one.
    for (Reader& r : readers) Transform::ReadPoseChanges(r.reader, [](const Transform&) {});
    for (int step = 0; step < 4000; ++step) {
        switch (next(10)) {
            // The step number goes into the value so that the write differs from the pose held;
            // writing the same pose again would count as no change.
            case 0: any().SetLocalPosition({static_cast<float>(step), 2, 3}); break;
            case 1: any().SetRotation(Quat::Euler({0, static_cast<float>(step), 0})); break;
            case 2: any().SetLocalScale({2, 2, static_cast<float>(step)}); break;
            case 3: {
                // Changes to the tree are held to one in eight of these draws. Each costs both
                // readers a listed read, and with many of them the lists would hardly be tested.
                if (next(8) != 0) break;
                Transform& t = any();
                Transform* parent = next(4) == 0 ? nullptr : &any();
                const Transform* before = t.parent();
                t.SetParent(parent, next(2) == 0);
                // The parent is compared with the one before, because the draw may name the parent
                // the object already has or one SetParent does not accept, and then the tree is as
                // it was.
                if (t.parent() != before) treeChanged();
                break;
            }
            case 4: {
                if (next(8) != 0) break;
                Transform* parent = next(2) == 0 ? nullptr : &any();
                objects.push_back(scene.CreateObject("N" + std::to_string(step), parent));
                // A new object under a parent changes the tree for the readers; a new root does
                // not.
                if (parent) treeChanged();
                break;
            }
            case 5: {
                if (next(8) != 0 || objects.size() <= 8) break;
                // A tree that leaves its parent changes the tree; a whole tree going does not.
                GameObject* doomed = objects[next(objects.size())];
                // Asked before the destroy, while the object still has its parent.
                if (doomed->transform().parent()) treeChanged();
                const Transform& top = doomed->transform();
                std::erase_if(objects, [&top](GameObject* o) { return o->transform().IsChildOf(top); });
                scene.DestroyImmediate(doomed);
                if (objects.empty()) objects.push_back(scene.CreateObject("Fresh"));
                break;
            }
            default: {
                Reader& r = readers[next(2)];
                std::vector<const Transform*> seen;
                const bool listed =
                    Transform::ReadPoseChanges(r.reader, [&](const Transform& t) { seen.push_back(&t); });
                // The read gives a list exactly when the tree has not changed since this reader's
                // own last read, whatever the other reader has done.
                ASSERT_EQ(listed, !r.treeChanged) << "step " << step;
                if (listed) {
                    ++r.listedReads;
                    // Sorting the addresses serves both checks below: a transform seen twice would
                    // stand next to itself, and each living one can be searched for.
                    std::vector<const Transform*> sorted = seen;
                    std::sort(sorted.begin(), sorted.end());
                    ASSERT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "step " << step;
                    for (GameObject* o : objects) {
                        const Transform& t = o->transform();
                        // What counts is the transform's own stamp. One that moved only because
                        // its parent did is not expected in the list.
                        const bool changed = t.poseStamp() > r.readAt;
                        ASSERT_EQ(std::binary_search(sorted.begin(), sorted.end(), &t), changed) << "step " << step;
                    }
                } else {
                    // When the answer is to look at everything, nothing may have been passed to
                    // the callback.
                    EXPECT_TRUE(seen.empty());
                }
                // A refused read brings the reader up to date as well: its next read is expected
                // to list only what changes from here on.
                r.readAt = Transform::poseChanges();
                r.treeChanged = false;
            }
        }
    }
    for (const Reader& r : readers) EXPECT_GT(r.listedReads, 300);
}

// The world rotation and scale below a root are kept from one read to the next; whatever moved
// in between, a read gives, bit for bit, the product along the line of ancestors.
TEST_F(SceneTest, KeptWorldRotationAndScaleFollowEveryChange) {
    // Multiplies from the root down, parent's world rotation first. Both order and grouping
    // matter: swapped factors give another rotation, and products grouped otherwise can round
    // differently, which the comparison of bits would notice.
    std::function<Quaternion(const Transform&)> rotation = [&](const Transform& t) {
        return t.parent() ? rotation(*t.parent()) * t.localRotation() : t.localRotation();
    };
    std::function<Vector3(const Transform&)> scale = [&](const Transform& t) {
        return t.parent() ? scale(*t.parent()) * t.localScale() : t.localScale();
    };
    // Compares the bytes with no tolerance, so a kept value that differs in the last bit, or in
    // the sign of a zero, fails.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::vector<GameObject*> objects;
    testing::SeededRandom random(777);
    auto next = [&random](std::size_t n) { return random.Below(n); };
    auto angle = [&] { return static_cast<float>(next(360)) - 180.0f; };
    auto any = [&]() -> Transform& { return objects[next(objects.size())]->transform(); };
    // A copy brings its whole tree, so every object in it joins the list and can later be moved,
    // read and destroyed like the rest.
    std::function<void(GameObject&)> addTree = [&](GameObject& o) {
        objects.push_back(&o);
        for (Transform* child : o.transform().children()) addTree(child->gameObject());
    };
    for (int i = 0; i < 8; ++i) objects.push_back(scene.CreateObject("O" + std::to_string(i)));
    int checked = 0;
    for (int step = 0; step < 4000; ++step) {
        switch (next(8)) {
            case 0: any().SetLocalRotation(Quat::Euler({angle(), angle(), angle()})); break;
            case 1: any().SetRotation(Quat::Euler({0, angle(), 0})); break;
            // The x scale is 1, 2 or 3 while y and z have fixed, different values, so a mix-up of
            // the axes shows in the product.
            case 2: any().SetLocalScale({1.0f + static_cast<float>(next(3)), 0.5f, 2.0f}); break;
            case 3: any().SetParent(next(4) == 0 ? nullptr : &any(), next(2) == 0); break;
            case 4:
                if (next(2) == 0) {
                    // New objects here are placed below an existing one, which gives the kept
                    // values longer lines of ancestors to follow.
                    objects.push_back(scene.CreateObject("N" + std::to_string(step), &any()));
                } else if (GameObject* copy = scene.Instantiate(any().gameObject(), next(2) == 0 ? &any() : nullptr)) {
                    addTree(*copy);
                }
                break;
            case 5: DestroyAnyTree(scene, objects, next); break;
            default: {
                const Transform& t = any();
                ASSERT_TRUE(same(t.rotation(), rotation(t))) << "step " << step;
                ASSERT_TRUE(same(t.lossyScale(), scale(t))) << "step " << step;
                ++checked;
            }
        }
    }
    // Values kept since an early step and not read again are compared here, for every living
    // object.
    for (GameObject* o : objects) {
        EXPECT_TRUE(same(o->transform().rotation(), rotation(o->transform())));
        EXPECT_TRUE(same(o->transform().lossyScale(), scale(o->transform())));
    }
    // With two draws in eight going to reads, about 1000 are expected; the bound guards against a
    // run that checked next to nothing.
    EXPECT_GT(checked, 500);
}

}  // namespace
}  // namespace grell
