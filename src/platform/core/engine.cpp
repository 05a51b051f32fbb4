/*
 * Runs the game frame by frame: each step advances the clock, then takes input, posted tasks,
 * network, fixed steps, updates, routines, animation and GUI through a fixed order, and ends with
 * destroys and a pending scene switch. Scene requests made while game code runs are kept in one
 * pending slot that the end of the frame empties. Code without an engine at hand finds one through
 * the innermost scope, or else the newest engine alive. An engine joins the live list in its
 * constructor and leaves it at the end of Shutdown.
 */
#include "platform/core/engine.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/base/guard.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"

namespace grell {
namespace {

// Main thread only: every engine alive in the order made. The engine of the innermost scope is
// engine_detail::inUse (engine_scope.h).
struct Engines {
    std::vector<Engine*> live;
};

Engines& TheEngines() {
    static Engines engines;
    return engines;
}

// Compares addresses without following the pointer, so it may be asked about an engine that is
// already gone.
bool IsLive(const Engine* engine) {
    const auto& live = TheEngines().live;
    return engine && std::find(live.begin(), live.end(), engine) != live.end();
}

// Handed to Random as a function, not as a generator, so the engine in use is looked up when a
// source is asked for, and a scope changes the generator as well.
Rng* CurrentGenerator() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->random() : nullptr;
}

// The document, or why not (missing, or where the text goes wrong; nesting deeper than
// kMaxJsonDepth is refused as well).
Result<Json> ReadJsonFile(const std::filesystem::path& file) {
    // No binary copy is expected here, so `problem` stays empty and nothing is lost by returning
    // the document alone.
    return ReadDocumentFile(file).document;
}

}  // namespace

// --- MainThreadQueue ---------------------------------------------------------------

bool MainThreadQueue::Post(std::function<void()> task) {
    // False means the task will not run: it was empty, or the queue has been closed by Shutdown.
    if (!task) return false;
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    return true;
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

// Swaps the whole list out under the lock, so the tasks run without holding it and may post more;
// those wait for the next TakeAll.
std::vector<std::function<void()>> MainThreadQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(tasks_, {});
}

void MainThreadQueue::Close() {
    std::vector<std::function<void()>> dropped;
    {
        // Closing and emptying share one lock, so no task from another thread can slip in between
        // and stay behind.
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped = std::exchange(tasks_, {});
    }
    // `dropped` goes here, outside the lock: a task's captures may be large.
}

// --- the engines alive ---------------------------------------------------------------

std::size_t engine_detail::NextTypeSlot() {
    // One count for the whole process, giving 0, 1, 2 and so on; a number is not handed out twice.
    static std::size_t next = 0;
    return next++;
}

// The engine that was in use before the scope may have been shut down while the scope was open;
// then this gives null instead of a dangling pointer.
Engine* EngineScope::PreviousIfAlive() const {
    return IsLive(previous_) ? previous_ : nullptr;
}

// The seed is read from `options_` because the parameter has been moved from by then. The engine
// joins the live list before its scene is made, so code that asks for the current engine during
// that finds this one. SetSettings(nullptr) selects the engine's own store and so has to follow
// its creation. Without a content directory there is no scene list.
Engine::Engine(EngineOptions options) : options_(std::move(options)), scheduler_(clock_), random_(options_.seed) {
    TheEngines().live.push_back(this);
    Random::SetSource(&CurrentGenerator);
    ownSettings_ = std::make_unique<MemorySettingsStore>();
    SetSettings(nullptr);
    scene_ = std::make_unique<Scene>(*this);
    if (!options_.contentDir.empty()) {
        resources_.SetRoot(options_.contentDir / "resources");
        ReadSceneList();
    }
}

Engine::~Engine() {
    Shutdown();
}

// Runs once: the flag is set first, so a second call, such as the destructor's after an explicit
// Shutdown, returns at once. The queue closes before anything is taken down, so no posted task
// arrives for a scene that is going.
void Engine::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    mainThread_->Close();
    {
        // The hooks of the teardown see this engine, whichever is in use.
        Scope scope(*this);
        // Objects go first, while the scheduler, services and states still exist for the hooks to
        // use.
        scene_->DestroyEverything();
        scheduler_.Clear();
        scene_.reset();
        // Newest first, each unreachable before it goes; one made while others go is taken down
        // too.
        while (!serviceOrder_.empty()) {
            // Moved out and popped before it is destroyed, because its destructor may add to the
            // same list.
            auto last = std::move(serviceOrder_.back());
            serviceOrder_.pop_back();
            services_[last.first] = nullptr;
            last.second.reset();
        }
        services_.clear();
        // States go after the services, so a service's destructor can still reach them.
        while (!stateOrder_.empty()) {
            auto last = std::move(stateOrder_.back());
            stateOrder_.pop_back();
            states_[last.first] = nullptr;
            last.second.reset();
        }
    }
    // Left until the scope above has closed, so the engine counted as alive throughout its own
    // teardown. An outer scope may still name this engine, which is why `scoped` is cleared as
    // well.
    std::erase(TheEngines().live, this);
    auto& inUse = engine_detail::inUse;
    ++inUse.teardowns;
    if (inUse.scoped == this) inUse.scoped = nullptr;
}

Engine& Engine::Current() {
    Engine* engine = CurrentOrNull();
    if (!engine) throw std::logic_error("no engine is running");
    return *engine;
}

// With engines A and B made in that order and no scope open, this gives B; inside a scope on A it
// gives A.
Engine* Engine::CurrentOrNull() {
    if (Engine* scoped = engine_detail::inUse.scoped) return scoped;
    const auto& live = TheEngines().live;
    return live.empty() ? nullptr : live.back();
}

// A copy, oldest first, so the caller can shut engines down while going through it.
std::vector<Engine*> Engine::LiveEngines() {
    return TheEngines().live;
}

void Engine::RunMainThreadTasks() {
    Scope scope(*this);
    Scene::DispatchScope dispatch(*scene_);
    // The list is taken once before the loop: a task posted by one of these tasks runs in the next
    // round, so tasks that keep posting cannot hold up the frame.
    for (auto& task : mainThread_->TakeAll()) Guarded("a task posted to the main thread", task, "engine");
}

bool Engine::ReadSceneList() {
    auto list = ReadJsonFile(options_.contentDir / "scenes.json");
    if (!list || !list.value().is_array()) {
        Log::Error(fmt::format("Scene list {} is missing or unreadable ({})",
                               (options_.contentDir / "scenes.json").string(),
                               list ? std::string("not a list") : list.error()));
        return false;
    }
    // Cleared only once the new list is known to be an array; a failed read leaves the earlier
    // paths in place.
    scenePaths_.clear();
    const Json& entries = list.value();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].is_string()) {
            scenePaths_.push_back(entries[i].get<std::string>());
        } else {
            // Left out: the scenes after it move up one index.
            Log::Error(fmt::format("Scene list {}: entry {} is not a text; it is left out",
                                   (options_.contentDir / "scenes.json").string(), i));
        }
    }
    return true;
}

// Cuts at the first dot, so `scenes/Menu.scene.json` gives `Menu`, where a path's stem would give
// `Menu.scene`. An index outside the list gives an empty name.
std::string Engine::SceneName(int index) const {
    if (index < 0 || index >= sceneCount()) return {};
    std::filesystem::path path(scenePaths_[static_cast<std::size_t>(index)]);
    std::string name = path.filename().string();
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

// Callbacks of a phase run in the order they were added, and there is no removal here, so what a
// callback captures must stay valid as long as the phase may run.
void Engine::OnPhase(Phase phase, std::function<void()> callback) {
    phaseCallbacks_[static_cast<int>(phase)].push_back(std::move(callback));
}

namespace {

FrameProfile::Part ProfilePart(Phase phase) {
    switch (phase) {
        case Phase::Input: return FrameProfile::Part::Input;
        case Phase::Network: return FrameProfile::Part::Network;
        case Phase::Physics: return FrameProfile::Part::Physics;
        case Phase::Navigation: return FrameProfile::Part::Navigation;
        case Phase::Animation: return FrameProfile::Part::Animation;
        // The GUI and end-of-frame phases have no part of their own and count as game time.
        default: return FrameProfile::Part::Game;
    }
}

}  // namespace

void Engine::RunPhase(Phase phase) {
    // By index: a service made inside a callback may add callbacks to this very phase.
    auto& callbacks = phaseCallbacks_[static_cast<int>(phase)];
    // A phase that counts for the part already counting (game code around the GUI and end-of-frame
    // phases), or that has nothing to run, reads no clock.
    const FrameProfile::Part outer = profile_.current();
    const bool profiled = profiling_ && profile_.counting() && !callbacks.empty() && ProfilePart(phase) != outer;
    if (profiled) profile_.Enter(ProfilePart(phase));
    // A destructor does the switch back, so the outer part resumes counting however this function
    // is left.
    struct BackToOuter {
        FrameProfile& profile;
        bool profiled;
        FrameProfile::Part outer;
        ~BackToOuter() {
            if (profiled) profile.Enter(outer);
        }
    } backToOuter{profile_, profiled, outer};
    Scene::DispatchScope dispatch(*scene_);
    for (std::size_t i = 0; i < callbacks.size(); ++i) {
        Guarded(
            "an engine service",
            [&] {
                // Called through a copy: adding a callback to this phase may reallocate the vector
                // and move the function while it runs. The size is read again on each round, so an
                // added callback still runs in the same pass.
                auto callback = callbacks[i];
                callback();
            },
            "engine");
    }
}

// Turns frames of any length into steps of 0.02 s and carries the rest over. Frames of 1/60 s give
// no step at first; the second brings the sum to about 0.033, which runs one step and leaves about
// 0.013. A frame of 0.1 s runs five. The sum uses scaled time, so a time scale of 0 brings no
// steps.
void Engine::RunFixedSteps() {
    fixedAccumulator_ += clock_.deltaTime();
    // A small tolerance keeps 0.02 s frames from drifting into skipped steps.
    constexpr double kTolerance = 1e-6;
    while (fixedAccumulator_ + kTolerance >= Clock::kFixedDeltaTime) {
        // Because of the tolerance the rest can fall just below zero, by at most 1e-6 s; the next
        // frame makes it up.
        fixedAccumulator_ -= Clock::kFixedDeltaTime;
        // Ahead of the flag below, so Start hooks run here still read the frame's own delta time,
        // and objects made in an earlier step are started before their first fixed update.
        scene_->RunPendingStarts();
        clock_.SetInFixedStep(true);  // Time::deltaTime reads the fixed step in here
        scene_->RunFixedUpdate();
        RunPhase(Phase::Physics);
        scheduler_.Resume(Scheduler::Phase::FixedStep);
        clock_.SetInFixedStep(false);
    }
}

// The order of the calls is what game code relies on: a change here changes what each hook finds
// already done. Zero or a negative `dt` stands for the default frame time, 1/60 s at a target of
// 60, so pausing is done through the time scale and not by passing 0.
void Engine::Step(float dt) {
    Scope scope(*this);
    if (dt <= 0) dt = clock_.DefaultFrameTime();
    // Keeps the profiling flag as it was when the frame began, so the end of the frame matches its
    // start even if the flag changes in between.
    struct FrameCount {
        FrameProfile& profile;
        bool profiled;
        ~FrameCount() {
            if (!profiled) return;
            profile.Stop();
            profile.CountFrame();
        }
    } frameCount{profile_, profiling_};
    if (profiling_) profile_.Enter(FrameProfile::Part::Game);
    clock_.BeginFrame(dt);
    RunPhase(Phase::Input);
    RunMainThreadTasks();
    RunPhase(Phase::Network);
    scene_->RunPendingStarts();
    RunFixedSteps();
    // Asked again because network callbacks and fixed steps may have made new components, which
    // need their Start before the Update that follows.
    scene_->RunPendingStarts();
    scene_->RunUpdate();
    // Routines waiting for a frame go on after all Updates and before LateUpdate, with due delayed
    // calls right behind them.
    scheduler_.Resume(Scheduler::Phase::Frame);
    scheduler_.RunDueInvokes();
    RunPhase(Phase::Navigation);
    RunPhase(Phase::Animation);
    scene_->RunLateUpdate();
    RunPhase(Phase::GuiBegin);
    scene_->RunGui();
    RunPhase(Phase::GuiEnd);
    scheduler_.Resume(Scheduler::Phase::EndOfFrame);
    RunPhase(Phase::EndOfFrame);
    // Before the scene switch, so objects marked during this frame are gone before the next scene
    // is built.
    scene_->RunDestroys();
    if (pendingLoad_) {
        // Spreads an asynchronous load over frames. With three frames the progress reads 0.3, 0.6
        // and 0.9 at the end of each, and the end of the fourth does the switch and sets 1.0. A
        // plain LoadScene has no frames left and switches at the end of the frame in which it was
        // asked for.
        if (pendingLoad_->framesLeft > 0) {
            --pendingLoad_->framesLeft;
            if (pendingLoad_->operation && pendingLoad_->frames > 0)
                pendingLoad_->operation->progress =
                    0.9f * static_cast<float>(pendingLoad_->frames - pendingLoad_->framesLeft) /
                    static_cast<float>(pendingLoad_->frames);
        } else {
            // Taken out and cleared before the switch, because hooks of the new scene may ask for
            // another load; that request then stays in the slot for a later frame and is not wiped
            // out here.
            PendingLoad load = std::move(*pendingLoad_);
            pendingLoad_.reset();
            SwitchScene(load.index, std::move(load.data));
            if (load.operation) {
                load.operation->progress = 1.0f;
                load.operation->isDone = true;
            }
        }
    }
}

void Engine::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

void Engine::LoadScene(int index) {
    if (pendingLoad_ && pendingLoad_->operation) {
        // The newer request wins; whoever waits on the older one is released.
        pendingLoad_->operation->isDone = true;
    }
    // The index is not checked yet. Without a document in the request, LoadSceneNow checks it when
    // the switch comes and logs a wrong one.
    pendingLoad_ = PendingLoad{index, nullptr, 0, 0, nullptr};
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int index) {
    // Comes first because it releases an older request and fills the slot anew; the fields set
    // below would otherwise be overwritten. `frames` keeps the total that the progress is measured
    // against, while `framesLeft` counts down.
    LoadScene(index);
    pendingLoad_->operation = std::make_shared<AsyncOperation>();
    pendingLoad_->framesLeft = asyncLoadFrames_;
    pendingLoad_->frames = asyncLoadFrames_;
    return pendingLoad_->operation;
}

// True means the scene was loaded, or was read and waits for the end of the frame. On false the
// present scene is untouched, since the document is read and checked before anything is unloaded.
bool Engine::LoadSceneNow(int index) {
    if (index < 0 || index >= sceneCount()) {
        Log::Error(fmt::format("Scene {} does not exist (there are {})", index, sceneCount()));
        return false;
    }
    auto data = ReadScene(index);
    if (!data || !data.value().is_object()) {
        Log::Error(fmt::format("Scene {} ({}) is unreadable ({})", index, scenePaths_[static_cast<std::size_t>(index)],
                               data ? std::string("not an object") : data.error()));
        return false;
    }
    // Asked for by game code while the engine runs it: the switch waits for the end of the frame
    // and builds from the document read here.
    if (scene_->dispatching()) {
        // LoadScene resets the slot, so the document is attached after it.
        LoadScene(index);
        pendingLoad_->data = std::make_shared<const Json>(std::move(data).value());
        return true;
    }
    LoadSceneFromData(data.value(), index);
    return true;
}

// Starts reading a scene's file on another thread for a later load. An index out of range, or one
// already being read, is ignored.
void Engine::PrefetchScene(int index, BinaryCopy copy) {
    if (index < 0 || index >= sceneCount() || prefetched_.count(index)) return;
    // The path is put together here and captured by value, so the worker touches no member of the
    // engine. The stored future comes from std::async, so destroying it unused waits for the read
    // to end.
    prefetched_.emplace(index,
                        std::async(std::launch::async,
                                   [copy, file = options_.contentDir / scenePaths_[static_cast<std::size_t>(index)]] {
                                       return ReadDocumentFile(file, copy);
                                   }));
}

Result<Json> Engine::ReadScene(int index) {
    if (auto it = prefetched_.find(index); it != prefetched_.end()) {
        // Waits if the read is still going on. The entry is erased after use, so a later load of
        // the same scene reads the file afresh, and the worker's problem is logged here on the
        // calling thread.
        DocumentRead read = it->second.get();
        prefetched_.erase(it);
        if (!read.problem.empty()) Log::Error(read.problem, "scene");
        return std::move(read.document);
    }
    return ReadJsonFile(options_.contentDir / scenePaths_[static_cast<std::size_t>(index)]);
}

void Engine::SwitchScene(int index, std::shared_ptr<const Json> data) {
    if (data) {
        LoadSceneFromData(*data, index);
        return;
    }
    LoadSceneNow(index);
}

// The old objects go before the active scene changes, so their last hooks still read the old index
// and name. The new name and load time are set before Build, so hooks of the new objects find both
// in place.
void Engine::LoadSceneFromData(const Json& sceneData, int index) {
    Scope scope(*this);
    scene_->UnloadSceneObjects();
    activeScene_ = index;
    activeSceneName_ = SceneName(index);
    // A text under `name` replaces the name taken from the file; anything else is logged and the
    // file's name stays.
    if (const auto name = sceneData.find("name"); name != sceneData.end()) {
        if (name->is_string()) {
            activeSceneName_ = name->get<std::string>();
        } else {
            Log::Error(fmt::format("Scene {} ({}): \"name\" is not a text", index, activeSceneName_));
        }
    }
    clock_.MarkLevelLoaded();
    // Static so that `objects` can be a reference in both cases, without copying the scene's list.
    // A document without the key builds an empty scene.
    static const Json kNoObjects = Json::array();
    const Json& objects = sceneData.contains("objects") ? sceneData["objects"] : kNoObjects;
    scene_->Build(objects, "scene " + activeSceneName_);
    // Sent after the whole scene is built, so a component can look for others in this hook
    // whatever their order in the document.
    scene_->Broadcast(kHookSceneLoaded, [index](Component& c) { c.OnSceneLoaded(index); });
    (void)settings_->Checkpoint();  // a moment where a pause goes unseen; a failure is logged
}

// The settings are saved after the hooks, so values the hooks store on a pause are included;
// resuming saves nothing.
void Engine::Pause(bool paused) {
    Scope scope(*this);
    scene_->Broadcast(kHookPause, [paused](Component& c) { c.OnApplicationPause(paused); });
    if (paused) (void)settings_->Checkpoint();
}

// Raises the flag and runs the quit hooks at once, but takes nothing down: the engine stays usable
// until Shutdown.
void Engine::Quit() {
    quitRequested_ = true;
    Scope scope(*this);
    scene_->Broadcast(kHookQuit, [](Component& c) { c.OnApplicationQuit(); });
    (void)settings_->Checkpoint();
}

// The store is not owned and must outlive its use, as scene loads, pauses and quitting save
// through it. Null goes back to the engine's own store in memory.
void Engine::SetSettings(SettingsStore* store) {
    settings_ = store ? store : ownSettings_.get();
}

GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation, Transform* parent,
                        const PrepareCopy& prepare) {
    // The parent decides the scene, so a copy never lands in another engine's scene than its
    // parent; without one it goes to the engine in use. The scope makes that engine the current
    // one for hooks that run during the copy.
    Scene& scene = parent ? parent->gameObject().scene() : Engine::Current().scene();
    Engine::Scope scope(scene.engine());
    return scene.Instantiate(source, position, rotation, parent, prepare);
}

GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent, const PrepareCopy& prepare) {
    // Without a parent the copy joins the original's scene, which may belong to another engine
    // than the one in use.
    Scene& scene = parent ? parent->gameObject().scene() : original.scene();
    Engine::Scope scope(scene.engine());
    return scene.Instantiate(original, position, rotation, parent, prepare);
}

void Destroy(Object* target, float delay) {
    if (!target) return;
    // The target's own scene handles it, whichever engine is in use; a target that belongs to no
    // scene goes to the current engine's.
    Scene* scene = Scene::Of(target);
    (scene ? *scene : Engine::Current().scene()).Destroy(target, delay);
}

// --- the clock in use ----------------------------------------------------------

float Time::time() {
    // As with the other readers below, the engine is looked up on each call, so the value follows
    // the innermost scope, and a call while no engine is alive throws.
    return Engine::Current().clock().time();
}
float Time::deltaTime() {
    return Engine::Current().clock().deltaTime();
}
float Time::unscaledTime() {
    return Engine::Current().clock().unscaledTime();
}
float Time::unscaledDeltaTime() {
    return Engine::Current().clock().unscaledDeltaTime();
}
float Time::timeScale() {
    return Engine::Current().clock().timeScale();
}
void Time::SetTimeScale(float scale) {
    Engine::Current().clock().SetTimeScale(scale);
}
int Time::frameCount() {
    return Engine::Current().clock().frameCount();
}
float Time::timeSinceLevelLoad() {
    return Engine::Current().clock().timeSinceLevelLoad();
}

}  // namespace grell
