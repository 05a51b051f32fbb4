#pragma once
// Where the frames' time goes, by part of the engine, summed while profiling is on
// (`Engine::SetProfiling`). A phase's services count for their part, with whatever game code they
// call (remote calls run in the network part, clip events in the animation part); everything else
// the frame runs (first-frame, fixed, per-frame and late steps, routines, delayed calls, the GUI
// pass, destroys, scene switches) counts as game code.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace grell {

class FrameProfile {
public:
    enum class Part { Input, Network, Physics, Navigation, Animation, Game, COUNT };
    static constexpr std::size_t kParts = static_cast<std::size_t>(Part::COUNT);

    static std::string_view PartName(Part part);

    double Seconds(Part part) const { return seconds_[static_cast<std::size_t>(part)]; }
    double TotalSeconds() const;
    std::int64_t frames() const { return frames_; }
    // Zero again, keeping the time source.
    void Reset();
    // Seconds from any fixed start; the steady clock unless a test gives its own.
    void SetTimeSource(std::function<double()> now) { now_ = std::move(now); }

    // The engine's side: time from now on counts for `part`, until the next Enter or Stop.
    void Enter(Part part);
    void Stop();
    void CountFrame() { ++frames_; }
    Part current() const { return current_; }
    bool counting() const { return counting_; }

private:
    double Now() const;

    std::array<double, kParts> seconds_{};
    std::int64_t frames_ = 0;
    Part current_ = Part::Game;
    bool counting_ = false;
    double since_ = 0;
    std::function<double()> now_;
};

}  // namespace grell
