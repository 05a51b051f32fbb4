// Finding components by class: registered classes, their heirs, classes that do not declare
// themselves to the registry and plain interfaces all answer as a C++ cast would, in component
// order; handles carried as arguments resolve to the right kind of thing; services and per-engine
// state of many types stay apart and go newest first.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/engine_service.h"
#include "platform/core/registry.h"
#include "support/seeded_random.h"

namespace grell {
namespace {

// Something several unrelated classes offer.
struct Hearing {
    virtual ~Hearing() = default;
    virtual int loudness() const = 0;
};

class Animal : public Component {
    GRELL_COMPONENT(Animal)
public:
    int legs = 4;
};
GRELL_REGISTER(Animal, Component) {}

class Bird : public Animal {
    GRELL_COMPONENT(Bird)
public:
    void Tweet(Animal* who) { heard = who; }
    Animal* heard = nullptr;
};
GRELL_REGISTER(Bird, Animal) {
    b.Method("Tweet", &Bird::Tweet);
}

// An heir that does not declare itself: it is made and named as a Bird.
class Parrot : public Bird, public Hearing {
public:
    int loudness() const override { return 7; }
};

class Stone : public Component, public Hearing {
    GRELL_COMPONENT(Stone)
public:
    int loudness() const override { return 0; }
};
GRELL_REGISTER(Stone, Component) {}

// Hears what stays in its trigger; its heir also hears what comes in.
class Frog : public Component {
    GRELL_COMPONENT(Frog)
public:
    void OnTriggerStay(Collider&) override {}
};
GRELL_REGISTER(Frog, Component) {}

class Toad : public Frog {
    GRELL_COMPONENT(Toad)
public:
    void OnTriggerEnter(Collider&) override {}
};
GRELL_REGISTER(Toad, Frog) {}

class ComponentLookupTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.scene();
};

TEST_F(ComponentLookupTest, AClassMatchesItselfAndItsHeirsInComponentOrder) {
    GameObject* object = scene.CreateObject("Zoo");
    auto* stone = object->AddComponent<Stone>();
    auto* bird = object->AddComponent<Bird>();
    auto* animal = object->AddComponent<Animal>();
    auto* parrot = static_cast<Parrot*>(scene.AttachComponent(*object, std::make_unique<Parrot>(), true));
    ASSERT_NE(parrot, nullptr);

    EXPECT_EQ(object->GetComponent<Component>(), stone);
    EXPECT_EQ(object->GetComponent<Animal>(), bird);  // an heir counts, and the first one wins
    EXPECT_EQ(object->GetComponent<Bird>(), bird);
    EXPECT_EQ(object->GetComponent<Stone>(), stone);
    EXPECT_EQ(object->GetComponent<Parrot>(), parrot);
    EXPECT_EQ(object->GetComponent<Hearing>(), static_cast<Hearing*>(stone));
    EXPECT_EQ(object->GetComponents<Animal>(), (std::vector<Animal*>{bird, animal, parrot}));
    EXPECT_EQ(object->GetComponents<Bird>(), (std::vector<Bird*>{bird, parrot}));
    EXPECT_EQ(object->GetComponents<Hearing>(), (std::vector<Hearing*>{stone, parrot}));
    EXPECT_EQ(object->GetComponent("Animal"), bird);
    EXPECT_EQ(object->GetComponent("Bird"), bird);
    EXPECT_EQ(object->GetComponent("Nothing"), nullptr);

    // A component being destroyed is passed over.
    scene.DestroyImmediate(bird);
    EXPECT_EQ(object->GetComponent<Animal>(), animal);
    EXPECT_EQ(object->GetComponent<Bird>(), parrot);
    EXPECT_EQ(object->GetComponent("Bird"), parrot);
}

TEST_F(ComponentLookupTest, ParentsChildrenAndTheSceneAnswerTheSame) {
    GameObject* root = scene.CreateObject("Root");
    GameObject* middle = scene.CreateObject("Middle", &root->transform());
    GameObject* leaf = scene.CreateObject("Leaf", &middle->transform());
    auto* rootBird = root->AddComponent<Bird>();
    auto* middleAnimal = middle->AddComponent<Animal>();
    leaf->AddComponent<Stone>();

    EXPECT_EQ(leaf->GetComponentInParent<Animal>(), middleAnimal);
    EXPECT_EQ(leaf->GetComponentInParent<Bird>(), rootBird);
    EXPECT_EQ(root->GetComponentInChildren<Stone>(), leaf->GetComponent<Stone>());
    EXPECT_EQ(root->GetComponentsInChildren<Animal>(), (std::vector<Animal*>{rootBird, middleAnimal}));
    EXPECT_EQ(scene.FindObjectsOfType<Animal>(), (std::vector<Animal*>{rootBird, middleAnimal}));
    EXPECT_EQ(scene.FindObjectOfType<Bird>(), rootBird);
    EXPECT_EQ(scene.FindObjectOfType<Hearing>(), static_cast<Hearing*>(leaf->GetComponent<Stone>()));
}

TEST_F(ComponentLookupTest, HandleArgumentsResolveOnlyToTheirKind) {
    GameObject* object = scene.CreateObject("Tree");
    auto* bird = object->AddComponent<Bird>();
    auto* animal = object->AddComponent<Animal>();
    auto* stone = object->AddComponent<Stone>();

    EXPECT_EQ(bird->Call("Tweet", {Value(static_cast<Component*>(animal))}), CallResult::Ran);
    EXPECT_EQ(bird->heard, animal);
    EXPECT_EQ(bird->Call("Tweet", {Value(static_cast<Component*>(bird))}), CallResult::Ran);
    EXPECT_EQ(bird->heard, bird);
    // A component of another class, an object handle and a gone component do not fit.
    EXPECT_EQ(bird->Call("Tweet", {Value(static_cast<Component*>(stone))}), CallResult::ArgumentsDoNotFit);
    EXPECT_EQ(bird->Call("Tweet", {Value(static_cast<const Object*>(object))}), CallResult::ArgumentsDoNotFit);
    const Value gone(static_cast<Component*>(animal));
    scene.DestroyImmediate(animal);
    EXPECT_EQ(bird->Call("Tweet", {gone}), CallResult::ArgumentsDoNotFit);
    EXPECT_EQ(bird->heard, bird);

    EXPECT_EQ(Object::Resolve(bird->Id()), bird);
    EXPECT_EQ(Object::Resolve(gone.As<ComponentHandle>()->id), nullptr);
    EXPECT_EQ(Object::Resolve(ObjectId{}), nullptr);
    EXPECT_EQ(Object::Resolve(ObjectId{0xFFFFFFF0u, 1}), nullptr);
    EXPECT_EQ(object->kind(), ObjectKind::GameObject);
    EXPECT_EQ(object->transform().kind(), ObjectKind::Transform);
    EXPECT_EQ(bird->kind(), ObjectKind::Component);
}

TEST_F(ComponentLookupTest, TheRegistryKnowsEachClassLine) {
    const ClassInfo& bird = Bird::StaticClass();
    EXPECT_EQ(bird.depth(), 2u);
    EXPECT_EQ(bird.lineage(),
              (std::vector<const ClassInfo*>{&Component::StaticClass(), &Animal::StaticClass(), &bird}));
    EXPECT_TRUE(bird.IsA(Animal::StaticClass()));
    EXPECT_TRUE(bird.IsA(Component::StaticClass()));
    EXPECT_FALSE(Animal::StaticClass().IsA(bird));
    EXPECT_FALSE(bird.IsA(Stone::StaticClass()));
    EXPECT_EQ(Registry::Instance().Find("Bird"), &bird);
    EXPECT_EQ(Registry::Instance().Find("bird"), nullptr);
    ASSERT_NE(bird.MethodsNamed("Tweet"), nullptr);
    EXPECT_EQ(bird.MethodsNamed("Tweet")->size(), 1u);
    EXPECT_EQ(Animal::StaticClass().MethodsNamed("Tweet"), nullptr);
}

// An object skips the classes none of its components has: through any mix of adds, destroys at
// once and at the end of the frame, and frames (random steps from a fixed seed), every look-up by
// class answers what the look-up by class name does, and the set of classes is remade once the
// destroyed components' memory goes.
TEST_F(ComponentLookupTest, LookUpsByClassFollowAddsAndDestroys) {
    std::vector<GameObject*> objects{scene.CreateObject("Root")};
    for (int i = 0; i < 5; ++i)
        objects.push_back(
            scene.CreateObject("O" + std::to_string(i), &objects[static_cast<std::size_t>(i / 2)]->transform()));
    testing::SeededRandom random(777);
    auto next = [&random](std::size_t n) { return random.Below(n); };
    auto byNameInParent = [](GameObject* o, const char* name) -> Component* {
        for (Transform* t = &o->transform(); t; t = t->parent())
            if (Component* c = t->gameObject().GetComponent(name)) return c;
        return nullptr;
    };
    int checked = 0;
    for (int step = 0; step < 3000; ++step) {
        GameObject* o = objects[next(objects.size())];
        switch (next(7)) {
            case 0: o->AddComponent<Bird>(); break;
            case 1: o->AddComponent<Stone>(); break;
            case 2: scene.AttachComponent(*o, std::make_unique<Parrot>(), true); break;
            case 3:
            case 4:
                if (!o->components().empty()) {
                    Component* c = o->components()[next(o->components().size())].get();
                    if (next(2) == 0) {
                        // As a hook would: the destroyed stays in the list until the scope ends.
                        Scene::DispatchScope hook(scene);
                        o->GetComponent<Bird>();
                        o->GetComponent<Animal>();
                        scene.DestroyImmediate(c);
                        ASSERT_EQ(o->GetComponent<Bird>(), o->GetComponent("Bird")) << step;
                        ASSERT_EQ(o->GetComponent<Animal>(), o->GetComponent("Animal")) << step;
                    } else {
                        scene.Destroy(c);
                    }
                }
                break;
            case 5: engine.StepFrames(1, 0.02f); break;
            default:
                for (GameObject* each : objects) {
                    ASSERT_EQ(each->GetComponent<Animal>(), each->GetComponent("Animal")) << step;
                    ASSERT_EQ(each->GetComponent<Bird>(), each->GetComponent("Bird")) << step;
                    ASSERT_EQ(each->GetComponent<Stone>(), each->GetComponent("Stone")) << step;
                    ASSERT_EQ(each->GetComponentInParent<Bird>(), byNameInParent(each, "Bird")) << step;
                    ASSERT_EQ(each->GetComponents<Animal>().empty(), each->GetComponent("Animal") == nullptr) << step;
                }
                Component* firstStone = nullptr;
                for (GameObject* each : objects)
                    if ((firstStone = each->GetComponent("Stone"))) break;
                ASSERT_EQ(scene.FindObjectOfType<Stone>(), firstStone) << step;
                ++checked;
        }
    }
    EXPECT_GT(checked, 300);
    // With the memory of the destroyed gone, a class no component has is ruled out at once.
    GameObject* lone = scene.CreateObject("Lone");
    Bird* bird = lone->AddComponent<Bird>();
    lone->AddComponent<Stone>();
    EXPECT_TRUE(lone->MayHold<Animal>());
    scene.DestroyImmediate(bird);
    EXPECT_FALSE(lone->MayHold<Animal>());
    EXPECT_FALSE(lone->MayHold<Bird>());
    EXPECT_TRUE(lone->MayHold<Stone>());
    EXPECT_TRUE(lone->MayHold<Hearing>());  // not a registered class: always perhaps
}

TEST_F(ComponentLookupTest, AnObjectKnowsTheHooksOfItsComponents) {
    GameObject* pond = scene.CreateObject("Pond");
    const std::uint32_t enter = kHookTriggerEnter, stay = kHookTriggerStay, exit = kHookTriggerExit;
    EXPECT_FALSE(pond->MayHaveHook(enter | stay | exit));
    pond->AddComponent<Stone>();
    EXPECT_FALSE(pond->MayHaveHook(enter | stay | exit));
    Frog* frog = pond->AddComponent<Frog>();
    Toad* toad = pond->AddComponent<Toad>();
    struct Case {
        const char* what;
        std::uint32_t hooks;
        bool withFrogAndToad, withToad, withNeither;
    };
    const Case cases[] = {
        {"stay", stay, true, true, false},
        {"enter", enter, true, true, false},
        {"exit", exit, false, false, false},
        {"exit or stay", exit | stay, true, true, false},
    };
    // A component destroyed alone counts until its memory goes at the end of the outermost scope.
    {
        Scene::DispatchScope hook(scene);
        scene.DestroyImmediate(frog);
        for (const Case& c : cases) EXPECT_EQ(pond->MayHaveHook(c.hooks), c.withFrogAndToad) << c.what;
    }
    for (const Case& c : cases) EXPECT_EQ(pond->MayHaveHook(c.hooks), c.withToad) << c.what;
    scene.DestroyImmediate(toad);
    for (const Case& c : cases) EXPECT_EQ(pond->MayHaveHook(c.hooks), c.withNeither) << c.what;
}

// Services and per-engine state of many types, each engine with its own, and the order they go.
std::vector<std::string>& Gone() {
    static std::vector<std::string> gone;
    return gone;
}

template <int N>
struct Numbered : EngineService<Numbered<N>> {
    explicit Numbered(Engine& e) : engine(&e) {}
    ~Numbered() {
        // Every older service is still there while this one goes.
        if constexpr (N > 0) {
            EXPECT_NE(engine->Service<Numbered<N - 1>>(), nullptr);
        }
        Gone().push_back("service " + std::to_string(N));
    }
    Engine* engine;
};

template <int N>
struct Tally {
    int count = N;
};

TEST(EngineSlotsTest, ServicesAndStateByTypeStayApartPerEngine) {
    Gone().clear();
    {
        Engine first;
        Engine second;
        Numbered<0>::Of(first);
        Numbered<1>::Of(first);
        Numbered<2>::Of(first);
        EXPECT_EQ(first.Service<Numbered<1>>(), &Numbered<1>::Of(first));
        EXPECT_EQ(second.Service<Numbered<0>>(), nullptr);
        EXPECT_NE(&Numbered<0>::Of(second), &Numbered<0>::Of(first));

        EngineLocal<Tally<3>>::Of(first).count = 30;
        EXPECT_EQ(EngineLocal<Tally<3>>::Of(second).count, 3);
        EXPECT_EQ(EngineLocal<Tally<3>>::Of(first).count, 30);
        EXPECT_EQ(EngineLocal<Tally<4>>::Of(first).count, 4);
        Gone().clear();
        // `second` goes first, with its one service; then the services of `first`, newest first.
    }
    EXPECT_EQ(Gone(), (std::vector<std::string>{"service 0", "service 2", "service 1", "service 0"}));
}

}  // namespace
}  // namespace grell
