#pragma once
// The engine: owns the scene, the clock, the scheduler, resources and the services, and runs
// one frame per Step in a fixed order:
//
//   1. input             (services registered for Phase::Input)
//   2. network poll      (Phase::Network)
//   3. first-frame steps of new components, then fixed steps at 0.02 s of game time, each
//      followed by Phase::Physics and the routines waiting for the next fixed step
//   4. first-frame steps, then per-frame steps
//   5. due routines, then due delayed calls
//   6. navigation agents (Phase::Navigation), then animation with its clip events
//      (Phase::Animation)
//   7. late steps
//   8. the GUI pass (Phase::GuiBegin, every OnGUI, Phase::GuiEnd)
//   9. routines waiting for the end of the frame (Phase::EndOfFrame services too)
//  10. deferred destroys
//  11. a pending scene switch (LoadScene, or LoadSceneNow asked for during the frame)
//
// Tasks posted from other threads (PostToMainThread) run at the start of step 2, before the
// Phase::Network callbacks.
//
// Several engines may be alive in one process (a host and its clients in a test). Code that works
// statically (`Time`, `Prefs`, `Random`, `X::Current()` services, `EngineLocal` state) answers for
// the engine in use: the engine that is stepping (or loading, pausing, being torn down), the one
// an `Engine::Scope` names, and otherwise the most recently made engine still alive.
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/random.h"
#include "platform/core/clock.h"
#include "platform/core/document_file.h"
#include "platform/core/engine_scope.h"
#include "platform/core/frame_profile.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/scheduler.h"

namespace grell {

class SettingsStore;

namespace engine_detail {
// A small number per type, the same in every engine: where an engine keeps its service or state
// of that type.
std::size_t NextTypeSlot();
// The slot plus one, 0 until T's first use (main thread); a zero-initialised static needs no
// guard, so the uses after that read it with one test.
template <class T>
struct SlotCache {
    static inline std::size_t slotPlusOne = 0;
};
template <class T>
inline std::size_t TypeSlot() {
    std::size_t& cached = SlotCache<T>::slotPlusOne;
    if (cached == 0) [[unlikely]]
        cached = NextTypeSlot() + 1;
    return cached - 1;
}
}  // namespace engine_detail

struct EngineOptions {
    std::filesystem::path contentDir;  // holds scenes.json and resources/
    std::uint64_t seed = 1;            // the seed of this engine's random generator
};

// Work handed to the main thread of one engine by other threads (HTTP and network workers). Safe
// to call from any thread; workers keep the shared queue, never the engine, so a post after the
// engine is gone is dropped. Tasks run on the main thread at the start of the network phase, in
// the order posted; a task posted by a running task waits for the next frame. Tasks must not
// capture objects, components or handles made on the worker: they carry plain data.
class MainThreadQueue {
public:
    // False (the task is dropped) once the engine is gone.
    bool Post(std::function<void()> task);
    std::size_t pending() const;

private:
    friend class Engine;
    std::vector<std::function<void()>> TakeAll();
    void Close();

    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    bool closed_ = false;
};

enum class Phase { Input, Network, Physics, Navigation, Animation, GuiBegin, GuiEnd, EndOfFrame, COUNT };

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    // Takes the engine down as its destructor does (every object destroyed with its hooks, the
    // services newest first, the engine no longer in use) and leaves only its memory to release,
    // which the destructor then does. A process that ends next may leave that to its end (see
    // `grell play`). Once only; the destructor calls it when nobody did.
    void Shutdown();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine in use (main thread only): the engine stepping or named by the innermost Scope,
    // else the most recently made engine still alive. Current() throws when there is none.
    static Engine& Current();
    static Engine* CurrentOrNull();
    // Every engine alive, oldest first.
    static std::vector<Engine*> LiveEngines();

    // Makes `engine` the engine in use until the end of the scope, then puts back the one before
    // (test code that works on one engine of several):  Engine::Scope s(client);
    // Every scene dispatch of game code (hooks, messages, routines) holds one for its engine.
    using Scope = EngineScope;

    Clock& clock() { return clock_; }
    Scene& scene() { return *scene_; }
    Scheduler& scheduler() { return scheduler_; }
    Resources& resources() { return resources_; }
    // This engine's random generator (the static `Random` answers with the engine in use's).
    Rng& random() { return random_; }

    // Thread-safe: runs `task` on the main thread at the start of the next network phase.
    bool PostToMainThread(std::function<void()> task) { return mainThread_->Post(std::move(task)); }
    // The queue itself, for a worker that may outlive the engine.
    std::shared_ptr<MainThreadQueue> mainThreadQueue() const { return mainThread_; }
    // Runs the tasks posted so far (Step does it; tests without a frame may call it).
    void RunMainThreadTasks();

    // One frame. dt <= 0 uses the frame time of the frame-rate target.
    void Step(float dt = 0.0f);
    void StepFrames(int frames, float dt = 0.0f);

    // Scenes by index in content/scenes.json; scene 0 is the menu.
    int sceneCount() const { return static_cast<int>(scenePaths_.size()); }
    int activeSceneIndex() const { return activeScene_; }
    const std::string& activeSceneName() const { return activeSceneName_; }
    std::string SceneName(int index) const;
    // Switches at the end of the current frame; of several requests in one frame the last wins.
    void LoadScene(int index);
    // Switches after `asyncLoadFrames()` frames, the operation's progress rising towards 0.9
    // meanwhile; at the switch it reads 1 and done. A newer request releases the older one.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
    int asyncLoadFrames() const { return asyncLoadFrames_; }
    void SetAsyncLoadFrames(int frames) { asyncLoadFrames_ = frames < 1 ? 1 : frames; }
    // Switches at once (start-up and tests); asked for while the engine runs game code (a hook,
    // routine or callback), at the end of the frame. False when the scene is missing or unreadable.
    bool LoadSceneNow(int index);
    // Starts reading scene `index`'s file (the text and its parse) on a thread of its own, so that
    // its load soon after finds it read: the menu at start, while the content asset is read on
    // this thread. A scene out of range, or one already being read, is left alone. With
    // BinaryCopy::Expected the document comes from the file's binary copy (document_file.h).
    void PrefetchScene(int index, BinaryCopy copy = BinaryCopy::None);
    // A scene switch has been asked for and has not happened yet.
    bool sceneLoadPending() const { return pendingLoad_.has_value(); }
    // Builds a scene from data at once, as if it were the scene with this index.
    void LoadSceneFromData(const Json& sceneData, int index = -1);

    // Application events, passed to every component that listens.
    void Pause(bool paused);
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // Services: one instance per type, made by later layers (UI, audio, physics, network...).
    template <class T>
    T* Service() const {
        const std::size_t slot = engine_detail::TypeSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }
    // A second AddService of one type keeps the first instance (its phase callbacks are live).
    template <class T, class... A>
    T& AddService(A&&... args) {
        if (T* existing = Service<T>()) return *existing;
        auto holder = std::make_shared<T>(std::forward<A>(args)...);
        T& ref = *holder;
        const std::size_t slot = engine_detail::TypeSlot<T>();
        if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
        services_[slot] = holder.get();
        serviceOrder_.emplace_back(slot, std::move(holder));
        return ref;
    }
    void OnPhase(Phase phase, std::function<void()> callback);

    // Per-engine state made on first use and kept until the engine goes (after its scene and
    // services); see `EngineLocal` in engine_local.h, which is how game code reaches it.
    template <class T>
    T& State() {
        const std::size_t slot = engine_detail::TypeSlot<T>();
        if (slot < states_.size() && states_[slot]) return *static_cast<T*>(states_[slot]);
        return MakeState<T>(slot);
    }
    // The state of that type when it has been made, else none (nothing is made).
    template <class T>
    T* FindState() const {
        const std::size_t slot = engine_detail::TypeSlot<T>();
        return slot < states_.size() ? static_cast<T*>(states_[slot]) : nullptr;
    }

    // The settings store in use: an in-memory one unless the game gives a lasting one. The
    // engine does not own a store it is given.
    SettingsStore& settings() const { return *settings_; }
    void SetSettings(SettingsStore* store);

    // Frame-time breakdown by part of the engine (benchmarks); off unless switched on.
    void SetProfiling(bool on) { profiling_ = on; }
    FrameProfile& profile() { return profile_; }
    void ResetProfile() { profile_.Reset(); }

private:
    // The first use of a state type in this engine makes it (kept out of State's quick path).
    template <class T>
    [[gnu::noinline]] T& MakeState(std::size_t slot) {
        std::shared_ptr<T> holder;
        if constexpr (std::is_constructible_v<T, Engine&>) {
            holder = std::make_shared<T>(*this);
        } else {
            holder = std::make_shared<T>();
        }
        T& ref = *holder;
        if (slot >= states_.size()) states_.resize(slot + 1, nullptr);
        states_[slot] = holder.get();
        stateOrder_.emplace_back(slot, std::move(holder));
        return ref;
    }
    void RunPhase(Phase phase);
    void RunFixedSteps();
    // `data` is the scene's document when it was read at the request, else it is read now.
    void SwitchScene(int index, std::shared_ptr<const Json> data = nullptr);
    bool ReadSceneList();
    // Scene `index`'s document: the one read ahead by PrefetchScene if any, else read now.
    Result<Json> ReadScene(int index);

    EngineOptions options_;
    Clock clock_;
    Scheduler scheduler_;
    Resources resources_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::string> scenePaths_;
    std::map<int, std::future<DocumentRead>> prefetched_;
    int activeScene_ = -1;
    std::string activeSceneName_;
    struct PendingLoad {
        int index;
        std::shared_ptr<AsyncOperation> operation;
        int framesLeft;
        int frames = 0;
        // Read and checked by LoadSceneNow inside a frame; the switch builds from it.
        std::shared_ptr<const Json> data;
    };
    int asyncLoadFrames_ = 3;
    std::optional<PendingLoad> pendingLoad_;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    bool profiling_ = false;
    FrameProfile profile_;
    // Services and per-engine state by type slot (engine_detail::TypeSlot), and in the order made.
    std::vector<void*> services_;
    std::vector<std::pair<std::size_t, std::shared_ptr<void>>> serviceOrder_;
    std::vector<std::function<void()>> phaseCallbacks_[static_cast<int>(Phase::COUNT)];
    std::unique_ptr<SettingsStore> ownSettings_;
    SettingsStore* settings_ = nullptr;
    Rng random_;
    std::shared_ptr<MainThreadQueue> mainThread_ = std::make_shared<MainThreadQueue>();
    std::vector<void*> states_;
    std::vector<std::pair<std::size_t, std::shared_ptr<void>>> stateOrder_;
};

// Short forms. Instantiate and Destroy act on the scene of the object they are given (the parent's,
// else the original's; a template goes to the engine in use); the finds search the engine in use.
GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr, const PrepareCopy& prepare = {});
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr, const PrepareCopy& prepare = {});
void Destroy(Object* target, float delay = 0.0f);
template <class T>
T* FindObjectOfType() {
    return Engine::Current().scene().FindObjectOfType<T>();
}
template <class T>
std::vector<T*> FindObjectsOfType() {
    return Engine::Current().scene().FindObjectsOfType<T>();
}

}  // namespace grell
