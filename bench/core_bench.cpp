// Costs of the scene core on hot paths: the per-frame step, calls by name, copies of templates,
// routines and delayed calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/registry.h"

namespace grell {
namespace {

class Spinner : public Component {
    GRELL_COMPONENT(Spinner)
public:
    void Update() override { angle += 1.0f; }
    void Hit(int damage, float force) { angle += static_cast<float>(damage) * force; }
    void Ping() { ++pings; }
    Routine Wait() {
        while (true) co_await NextFrame{};
    }
    float angle = 0;
    int pings = 0;
};
GRELL_REGISTER(Spinner, Component) {
    b.Method("Hit", &Spinner::Hit);
    b.Method("Ping", &Spinner::Ping);
}

// Goal: at most 30 ns per component per frame.
void BM_FrameDispatch(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.scene().CreateObject("S")->AddComponent<Spinner>();
    engine.Step();
    for (auto _ : state) engine.Step(0.02f);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Finding a component by class on an object of eight, the wanted one last (what a character's
// code does many times a frame), beside the plain run-time cast loop over the same list.
class Marker : public Spinner {
    GRELL_COMPONENT(Marker)
};
GRELL_REGISTER(Marker, Spinner) {}

class Filler : public Component {
    GRELL_COMPONENT(Filler)
};
GRELL_REGISTER(Filler, Component) {}

GameObject* EightComponents(Engine& engine) {
    GameObject* object = engine.scene().CreateObject("Busy");
    for (int i = 0; i < 7; ++i) object->AddComponent<Filler>();
    object->AddComponent<Marker>();
    return object;
}

void BM_GetComponent(benchmark::State& state) {
    Engine engine;
    GameObject* object = EightComponents(engine);
    for (auto _ : state) benchmark::DoNotOptimize(object->GetComponent<Spinner>());
}
BENCHMARK(BM_GetComponent);

void BM_GetComponentRawDynamicCast(benchmark::State& state) {
    Engine engine;
    GameObject* object = EightComponents(engine);
    for (auto _ : state) {
        Spinner* found = nullptr;
        for (const auto& c : object->components())
            if ((found = dynamic_cast<Spinner*>(c.get()))) break;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_GetComponentRawDynamicCast);

// Up three parents to the one that has it.
void BM_GetComponentInParent(benchmark::State& state) {
    Engine engine;
    GameObject* object = EightComponents(engine);
    for (int i = 0; i < 3; ++i) {
        GameObject* child = engine.scene().CreateObject("Child", &object->transform());
        for (int j = 0; j < 3; ++j) child->AddComponent<Filler>();
        object = child;
    }
    for (auto _ : state) benchmark::DoNotOptimize(object->GetComponentInParent<Marker>());
}
BENCHMARK(BM_GetComponentInParent);

// A class that no object on the line has (a static trigger asking for its body): each object's
// set of classes rules it out without a look at its components, beside the walk that tests every
// component of every level.
GameObject* LineWithoutMarker(Engine& engine) {
    GameObject* object = engine.scene().CreateObject("Busy");
    for (int i = 0; i < 8; ++i) object->AddComponent<Filler>();
    for (int i = 0; i < 3; ++i) {
        GameObject* child = engine.scene().CreateObject("Child", &object->transform());
        for (int j = 0; j < 3; ++j) child->AddComponent<Filler>();
        object = child;
    }
    return object;
}

void BM_GetComponentInParentMissing(benchmark::State& state) {
    Engine engine;
    GameObject* object = LineWithoutMarker(engine);
    for (auto _ : state) benchmark::DoNotOptimize(object->GetComponentInParent<Marker>());
}
BENCHMARK(BM_GetComponentInParentMissing);

void BM_GetComponentInParentMissingEveryComponent(benchmark::State& state) {
    Engine engine;
    GameObject* object = LineWithoutMarker(engine);
    const registry_detail::ClassKey& key = Marker::StaticClass().key();
    for (auto _ : state) {
        Component* found = nullptr;
        for (const Transform* t = &object->transform(); t && !found; t = t->parent())
            for (const auto& c : t->gameObject().components())
                if (c->IsA(key)) {
                    found = c.get();
                    break;
                }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_GetComponentInParentMissingEveryComponent);

// By class name, as the game looks for a part that may not be built.
void BM_GetComponentByName(benchmark::State& state) {
    Engine engine;
    GameObject* object = EightComponents(engine);
    for (auto _ : state) benchmark::DoNotOptimize(object->GetComponent("Marker"));
}
BENCHMARK(BM_GetComponentByName);

// Goal: at most 100 ns.
void BM_CallByNameTwoArgs(benchmark::State& state) {
    Engine engine;
    auto* spinner = engine.scene().CreateObject("S")->AddComponent<Spinner>();
    const Args args{Value(3), Value(0.5f)};
    for (auto _ : state) benchmark::DoNotOptimize(spinner->Call("Hit", args));
}
BENCHMARK(BM_CallByNameTwoArgs);

Json TwentyObjectTemplate() {
    Json root{{"name", "Crate"}, {"components", Json::array({Json{{"class", "Spinner"}}})}};
    Json children = Json::array();
    for (int i = 0; i < 19; ++i)
        children.push_back(Json{{"name", "Part" + std::to_string(i)}, {"position", Json::array({i, 0, 0})}});
    root["children"] = children;
    return root;
}

// Goal: at most 30 us for the pair.
void BM_InstantiateAndDestroy20(benchmark::State& state) {
    Engine engine;
    Template crate(TwentyObjectTemplate());
    for (auto _ : state) {
        GameObject* copy = engine.scene().Instantiate(crate, Vec3::Zero, Quat::Identity());
        engine.scene().DestroyImmediate(copy);
    }
}
BENCHMARK(BM_InstantiateAndDestroy20)->Unit(benchmark::kMicrosecond);

// Goal: at most 100 ns per waiting routine resumed.
void BM_Resume10kRoutines(benchmark::State& state) {
    Engine engine;
    auto* spinner = engine.scene().CreateObject("S")->AddComponent<Spinner>();
    for (int i = 0; i < 10000; ++i) spinner->StartRoutine(spinner->Wait());
    for (auto _ : state) {
        engine.clock().BeginFrame(0.02f);
        engine.scheduler().Resume(Scheduler::Phase::Frame);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_Resume10kRoutines)->Unit(benchmark::kMicrosecond);

// Due delayed calls: 1000 repeating calls, all due each frame.
void BM_DueDelayedCalls(benchmark::State& state) {
    Engine engine;
    auto* spinner = engine.scene().CreateObject("S")->AddComponent<Spinner>();
    for (int i = 0; i < 1000; ++i) spinner->InvokeRepeating("Ping", 0.0f, 0.02f);
    for (auto _ : state) {
        engine.clock().BeginFrame(0.02f);
        engine.scheduler().RunDueInvokes();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_DueDelayedCalls)->Unit(benchmark::kMicrosecond);

// Per-engine state and a service reached by type, as game code does on every use.
struct BenchTally {
    int count = 0;
};
void BM_EngineLocalState(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) benchmark::DoNotOptimize(++EngineLocal<BenchTally>::Of(engine).count);
}
BENCHMARK(BM_EngineLocalState);

// The world pose stamps of a match's worth of colliders (80 under a map root, and two on each of
// 11 characters four deep), read after one character moved, as physics reads them before a ray;
// beside the plain walk up each line of ancestors.
struct StampScene {
    explicit StampScene(Engine& engine) {
        GameObject* map = engine.scene().CreateObject("Map");
        for (int i = 0; i < 80; ++i)
            colliders.push_back(&engine.scene().CreateObject("C", &map->transform())->transform());
        for (int c = 0; c < 11; ++c) {
            Transform* t = &engine.scene().CreateObject("Character")->transform();
            roots.push_back(t);
            for (int depth = 0; depth < 3; ++depth) t = &engine.scene().CreateObject("Bone", t)->transform();
            for (int i = 0; i < 2; ++i) colliders.push_back(&engine.scene().CreateObject("Hit", t)->transform());
        }
    }
    std::vector<Transform*> roots;
    std::vector<Transform*> colliders;
};

void BM_WorldPoseStamps(benchmark::State& state) {
    Engine engine;
    StampScene scene(engine);
    float x = 0;
    for (auto _ : state) {
        scene.roots[0]->SetLocalPosition({x += 1, 0, 0});
        std::uint64_t sum = 0;
        for (const Transform* t : scene.colliders) sum += t->worldPoseStamp();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WorldPoseStamps);

void BM_WorldPoseStampsPlainWalk(benchmark::State& state) {
    Engine engine;
    StampScene scene(engine);
    float x = 0;
    for (auto _ : state) {
        scene.roots[0]->SetLocalPosition({x += 1, 0, 0});
        std::uint64_t sum = 0;
        for (const Transform* t : scene.colliders) {
            std::uint64_t stamp = 0;
            for (const Transform* a = t; a; a = a->parent()) stamp = std::max(stamp, a->poseStamp());
            sum += stamp;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WorldPoseStampsPlainWalk);

}  // namespace
}  // namespace grell
