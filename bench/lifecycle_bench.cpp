// Costs of the lifecycle at scene sizes of 1,000, 10,000 and 100,000 objects: each should stay
// flat per object (no cost that grows with the square of the scene). `per_object` is the time
// per object handled.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace grell {
namespace {

// Times the ways objects leave a scene or fall idle, and the load of a scene whose objects refer
// to each other. Each benchmark hands Measure a setup, run with the clock stopped, and a work
// step, run with it going; what setup returns is passed on to work. Busy gives the objects
// something to clean up or resolve: a routine that never ends, a method called by name and a
// reference to another object.
class Busy : public Component {
    GRELL_COMPONENT(Busy)
public:
    void Ping() {}
    Routine Wait() {
        while (true) co_await NextFrame{};
    }
    Ref<GameObject> partner;
};
// The names matter: Invoke and CancelInvoke ask for "Ping" by its text, and the scene data names
// the class "Busy" and its field "partner".
GRELL_REGISTER(Busy, Component) {
    b.Field("partner", &Busy::partner);
    b.Method("Ping", &Busy::Ping);
}

// One fresh engine per iteration; making it and tearing it down are not timed.
template <class Setup, class Work>
void Measure(benchmark::State& state, Setup setup, Work work) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The optional lets reset() destroy the engine inside the paused stretch instead of at the
        // end of the loop body, where the clock runs again.
        std::optional<Engine> engine(std::in_place);
        engine->Step(0.02f);
        auto subjects = setup(*engine, count);
        state.ResumeTiming();
        work(*engine, subjects);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    // The rate is count times iterations over time, and kInvert turns it over: 10 iterations on
    // 1000 objects in 5 ms give 500 ns per object.
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<Busy*> BusyObjects(Engine& engine, int count, bool routine, bool delayedCall) {
    std::vector<Busy*> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto* busy = engine.scene().CreateObject("B" + std::to_string(i))->AddComponent<Busy>();
        if (routine) busy->StartRoutine(busy->Wait());
        // 60 s is far beyond the 0.02 s step that follows at most, so the call is still pending
        // when its object is destroyed or the call cancelled.
        if (delayedCall) busy->Invoke("Ping", 60.0f);
        out.push_back(busy);
    }
    return out;
}

void BM_DestroyWithRoutineAndDelayedCall(benchmark::State& state) {
    Measure(
        state, [](Engine& e, int n) { return BusyObjects(e, n, true, true); },
        [](Engine& e, const std::vector<Busy*>& all) {
            for (Busy* b : all) Destroy(&b->gameObject());
            // Timed together with the Destroy calls, so work they leave for the frame is counted
            // too.
            e.Step(0.02f);
        });
}

void BM_CancelInvokeEach(benchmark::State& state) {
    Measure(
        state, [](Engine& e, int n) { return BusyObjects(e, n, false, true); },
        [](Engine&, const std::vector<Busy*>& all) {
            for (Busy* b : all) b->CancelInvoke("Ping");
        });
}

void BM_DeactivateWithRoutines(benchmark::State& state) {
    Measure(
        state, [](Engine& e, int n) { return BusyObjects(e, n, true, false); },
        [](Engine&, const std::vector<Busy*>& all) {
            for (Busy* b : all) b->gameObject().SetActive(false);
        });
}

void BM_DestroyImmediateEach(benchmark::State& state) {
    Measure(
        state, [](Engine& e, int n) { return BusyObjects(e, n, false, false); },
        [](Engine& e, const std::vector<Busy*>& all) {
            for (Busy* b : all) e.scene().DestroyImmediate(&b->gameObject());
        });
}

std::vector<GameObject*> Children(Engine& engine, int count) {
    GameObject* parent = engine.scene().CreateObject("Parent");
    std::vector<GameObject*> out;
    for (int i = 0; i < count; ++i)
        out.push_back(engine.scene().CreateObject("C" + std::to_string(i), &parent->transform()));
    return out;
}

void BM_DestroyChildrenOfOneParent(benchmark::State& state) {
    Measure(state, Children, [](Engine& e, const std::vector<GameObject*>& all) {
        for (GameObject* child : all) Destroy(child);
        e.Step(0.02f);
    });
}

void BM_DestroyImmediateChildrenOfOneParent(benchmark::State& state) {
    Measure(state, Children, [](Engine& e, const std::vector<GameObject*>& all) {
        // Children go in creation order, so a parent that shifted its list on each removal would
        // move n-1, n-2 and so on entries, which would show as a rising per_object.
        for (GameObject* child : all) e.scene().DestroyImmediate(child);
    });
}

// Half the objects are roots that refer to a child of "Group" by path; the other half are those
// children, each referring to a root by name.
Json SceneWithReferences(int count) {
    // A count of 1000 gives 500 roots and 500 children, plus Group itself. R0 refers to Group/C0
    // and C0 to R499: the children take the roots in reverse.
    const int half = count / 2;
    Json objects = Json::array();
    Json children = Json::array();
    for (int i = 0; i < half; ++i) {
        objects.push_back(Json{
            {"name", "R" + std::to_string(i)},
            {"components", Json::array({Json{{"class", "Busy"},
                                             {"fields", {{"partner", {{"ref", "Group/C" + std::to_string(i)}}}}}}})}});
        children.push_back(
            Json{{"name", "C" + std::to_string(i)},
                 {"components",
                  Json::array({Json{{"class", "Busy"},
                                    {"fields", {{"partner", {{"ref", "R" + std::to_string(half - 1 - i)}}}}}}})}});
    }
    // Group comes last, so each root's reference names an object further on in the data.
    objects.push_back(Json{{"name", "Group"}, {"children", children}});
    return Json{{"objects", objects}};
}

void BM_LoadSceneWithReferences(benchmark::State& state) {
    Measure(
        state, [](Engine&, int n) { return SceneWithReferences(n); },
        [](Engine& e, const Json& data) { e.LoadSceneFromData(data); });
}

#define GRELL_SIZES(name) BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
GRELL_SIZES(BM_DestroyWithRoutineAndDelayedCall);
GRELL_SIZES(BM_CancelInvokeEach);
GRELL_SIZES(BM_DeactivateWithRoutines);
GRELL_SIZES(BM_DestroyImmediateEach);
GRELL_SIZES(BM_DestroyChildrenOfOneParent);
GRELL_SIZES(BM_DestroyImmediateChildrenOfOneParent);
GRELL_SIZES(BM_LoadSceneWithReferences);

}  // namespace
}  // namespace grell
