#include "platform/core/engine.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"

namespace grell {
namespace {

Engine*& CurrentSlot() {
    static Engine* current = nullptr;
    return current;
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    Json parsed = Json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)), scheduler_(clock_) {
    previous_ = CurrentSlot();
    CurrentSlot() = this;
    Random::Seed(options_.seed);
    ownSettings_ = std::make_unique<MemorySettingsStore>();
    SetSettings(nullptr);
    scene_ = std::make_unique<Scene>(*this);
    if (!options_.contentDir.empty()) {
        resources_.SetRoot(options_.contentDir / "resources");
        ReadSceneList();
    }
}

Engine::~Engine() {
    scene_->DestroyEverything();
    scheduler_.Clear();
    scene_.reset();
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) it->reset();
    serviceOrder_.clear();
    services_.clear();
    if (CurrentSlot() == this) {
        CurrentSlot() = previous_;
        Prefs::Use(previous_ ? &previous_->settings() : nullptr);
    }
}

Engine& Engine::Current() {
    Engine* engine = CurrentSlot();
    if (!engine) throw std::logic_error("no engine is running");
    return *engine;
}

Engine* Engine::CurrentOrNull() {
    return CurrentSlot();
}

bool Engine::ReadSceneList() {
    auto list = ReadJsonFile(options_.contentDir / "scenes.json");
    if (!list || !list->is_array()) {
        Log::Error(
            fmt::format("Scene list {} is missing or unreadable", (options_.contentDir / "scenes.json").string()));
        return false;
    }
    scenePaths_.clear();
    for (const auto& entry : *list)
        if (entry.is_string()) scenePaths_.push_back(entry.get<std::string>());
    return true;
}

std::string Engine::SceneName(int index) const {
    if (index < 0 || index >= sceneCount()) return {};
    std::filesystem::path path(scenePaths_[static_cast<std::size_t>(index)]);
    std::string name = path.filename().string();
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

void Engine::OnPhase(Phase phase, std::function<void()> callback) {
    phaseCallbacks_[static_cast<int>(phase)].push_back(std::move(callback));
}

void Engine::RunPhase(Phase phase) {
    // By index: a service made inside a callback may add callbacks to this very phase.
    auto& callbacks = phaseCallbacks_[static_cast<int>(phase)];
    for (std::size_t i = 0; i < callbacks.size(); ++i) {
        try {
            auto callback = callbacks[i];
            callback();
        } catch (const std::exception& e) {
            Log::Exception(fmt::format("{} (in an engine service)", e.what()));
        }
    }
}

void Engine::RunFixedSteps() {
    fixedAccumulator_ += clock_.deltaTime();
    // A small tolerance keeps 0.02 s frames from drifting into skipped steps.
    constexpr double kTolerance = 1e-6;
    while (fixedAccumulator_ + kTolerance >= Clock::kFixedDeltaTime) {
        fixedAccumulator_ -= Clock::kFixedDeltaTime;
        scene_->RunPendingStarts();
        scene_->RunFixedUpdate();
        RunPhase(Phase::Physics);
        scheduler_.Resume(Scheduler::Phase::FixedStep);
    }
}

void Engine::Step(float dt) {
    if (dt <= 0) dt = clock_.DefaultFrameTime();
    clock_.BeginFrame(dt);
    RunPhase(Phase::Input);
    RunPhase(Phase::Network);
    scene_->RunPendingStarts();
    RunFixedSteps();
    scene_->RunPendingStarts();
    scene_->RunUpdate();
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
    scene_->RunDestroys();
    if (pendingLoad_) {
        if (pendingLoad_->framesLeft > 0) {
            --pendingLoad_->framesLeft;
            if (pendingLoad_->operation) pendingLoad_->operation->progress = 0.5f;
        } else {
            PendingLoad load = std::move(*pendingLoad_);
            pendingLoad_.reset();
            SwitchScene(load.index);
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
    pendingLoad_ = PendingLoad{index, nullptr, 0};
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int index) {
    LoadScene(index);
    pendingLoad_->operation = std::make_shared<AsyncOperation>();
    pendingLoad_->framesLeft = 1;
    return pendingLoad_->operation;
}

bool Engine::LoadSceneNow(int index) {
    if (index < 0 || index >= sceneCount()) {
        Log::Error(fmt::format("Scene {} does not exist (there are {})", index, sceneCount()));
        return false;
    }
    auto data = ReadJsonFile(options_.contentDir / scenePaths_[static_cast<std::size_t>(index)]);
    if (!data || !data->is_object()) {
        Log::Error(fmt::format("Scene {} ({}) is unreadable", index, scenePaths_[static_cast<std::size_t>(index)]));
        return false;
    }
    LoadSceneFromData(*data, index);
    return true;
}

void Engine::SwitchScene(int index) {
    LoadSceneNow(index);
}

void Engine::LoadSceneFromData(const Json& sceneData, int index) {
    scene_->UnloadSceneObjects();
    activeScene_ = index;
    activeSceneName_ = sceneData.value("name", SceneName(index));
    clock_.MarkLevelLoaded();
    static const Json kNoObjects = Json::array();
    const Json& objects = sceneData.contains("objects") ? sceneData["objects"] : kNoObjects;
    scene_->Build(objects, "scene " + activeSceneName_);
    scene_->Broadcast(kHookSceneLoaded, [index](Component& c) { c.OnSceneLoaded(index); });
}

void Engine::Pause(bool paused) {
    scene_->Broadcast(kHookPause, [paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::Quit() {
    quitRequested_ = true;
    scene_->Broadcast(kHookQuit, [](Component& c) { c.OnApplicationQuit(); });
}

void Engine::SetSettings(SettingsStore* store) {
    settings_ = store ? store : ownSettings_.get();
    if (CurrentSlot() == this) Prefs::Use(settings_);
}

GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation, Transform* parent,
                        const PrepareCopy& prepare) {
    return Engine::Current().scene().Instantiate(source, position, rotation, parent, prepare);
}

GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent, const PrepareCopy& prepare) {
    return Engine::Current().scene().Instantiate(original, position, rotation, parent, prepare);
}

void Destroy(Object* target, float delay) {
    Engine::Current().scene().Destroy(target, delay);
}

// --- the clock in use ----------------------------------------------------------

float Time::time() {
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
