#pragma once
// The engine's clock. Headless runs step it by a fixed frame time, so tests are deterministic.

namespace grell {

class Clock {
public:
    static constexpr float kFixedDeltaTime = 0.02f;

    // Scaled game time since start, and the last frame's scaled duration.
    float time() const { return static_cast<float>(time_); }
    double timeAsDouble() const { return time_; }
    // Inside a fixed step, the fixed step.
    float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    double unscaledTimeAsDouble() const { return unscaledTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    // 0 pauses scaled time; negative values count as 0.
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0.0f; }
    int frameCount() const { return frameCount_; }
    float timeSinceLevelLoad() const { return static_cast<float>(time_ - levelLoadTime_); }
    // Frames per second the game asks for; headless runs use 1 / target as their frame time.
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    float DefaultFrameTime() const {
        return targetFrameRate_ > 0 ? 1.0f / static_cast<float>(targetFrameRate_) : 1.0f / 60.0f;
    }

    void BeginFrame(float unscaledDelta) {
        ++frameCount_;
        unscaledDeltaTime_ = unscaledDelta;
        unscaledTime_ += unscaledDelta;
        deltaTime_ = unscaledDelta * timeScale_;
        time_ += deltaTime_;
    }
    void MarkLevelLoaded() { levelLoadTime_ = time_; }
    void SetInFixedStep(bool inside) { inFixedStep_ = inside; }

private:
    double time_ = 0;
    double unscaledTime_ = 0;
    double levelLoadTime_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    int frameCount_ = 0;
    int targetFrameRate_ = 60;
    bool inFixedStep_ = false;
};

// The clock of the engine in use, for code that reads time without holding the engine.
class Time {
public:
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return Clock::kFixedDeltaTime; }
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();
    static float timeSinceLevelLoad();
};

}  // namespace grell
