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
//  11. a pending scene switch
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/scheduler.h"

namespace grell {

class SettingsStore;

struct EngineOptions {
    std::filesystem::path contentDir;  // holds scenes.json and resources/
    std::uint64_t seed = 1;            // the random generator's seed
};

enum class Phase { Input, Network, Physics, Navigation, Animation, GuiBegin, GuiEnd, EndOfFrame, COUNT };

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine in use: the most recently made one still alive.
    static Engine& Current();
    static Engine* CurrentOrNull();

    Clock& clock() { return clock_; }
    Scene& scene() { return *scene_; }
    Scheduler& scheduler() { return scheduler_; }
    Resources& resources() { return resources_; }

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
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
    // Switches at once (start-up and tests). False when the scene is missing or unreadable.
    bool LoadSceneNow(int index);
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
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // A second AddService of one type keeps the first instance (its phase callbacks are live).
    template <class T, class... A>
    T& AddService(A&&... args) {
        if (T* existing = Service<T>()) return *existing;
        auto holder = std::make_shared<T>(std::forward<A>(args)...);
        T& ref = *holder;
        services_[std::type_index(typeid(T))] = holder;
        serviceOrder_.push_back(holder);
        return ref;
    }
    void OnPhase(Phase phase, std::function<void()> callback);

    // The settings store in use: an in-memory one unless the game gives a lasting one. The
    // engine does not own a store it is given.
    SettingsStore& settings() const { return *settings_; }
    void SetSettings(SettingsStore* store);

private:
    void RunPhase(Phase phase);
    void RunFixedSteps();
    void SwitchScene(int index);
    bool ReadSceneList();

    EngineOptions options_;
    Clock clock_;
    Scheduler scheduler_;
    Resources resources_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::string> scenePaths_;
    int activeScene_ = -1;
    std::string activeSceneName_;
    struct PendingLoad {
        int index;
        std::shared_ptr<AsyncOperation> operation;
        int framesLeft;
    };
    std::optional<PendingLoad> pendingLoad_;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::shared_ptr<void>> serviceOrder_;
    std::vector<std::function<void()>> phaseCallbacks_[static_cast<int>(Phase::COUNT)];
    std::unique_ptr<SettingsStore> ownSettings_;
    SettingsStore* settings_ = nullptr;
    Engine* previous_ = nullptr;
};

// Short forms on the engine in use.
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
