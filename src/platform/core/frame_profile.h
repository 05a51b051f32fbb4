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

    double Seconds(Part part) const { return counted_[static_cast<std::size_t>(part)] * SecondsPerCount(); }
    double TotalSeconds() const;
    std::int64_t frames() const { return frames_; }
    // Zero again, keeping the time source.
    void Reset();
    // Seconds from any fixed start, for tests. Without one the profile counts the processor's
    // time stamp (far cheaper to read than the steady clock, and read a dozen times a frame) and
    // turns counts into seconds by the steady clock's time over the counted span.
    void SetTimeSource(std::function<double()> now) { now_ = std::move(now); }

    // The engine's side: time from now on counts for `part`, until the next Enter or Stop.
    void Enter(Part part);
    void Stop();
    void CountFrame() { ++frames_; }
    Part current() const { return current_; }
    bool counting() const { return counting_; }

private:
    // Seconds of the time source, or the time stamp's count.
    double Now() const;
    double SecondsPerCount() const;

    std::array<double, kParts> counted_{};
    std::int64_t frames_ = 0;
    Part current_ = Part::Game;
    bool counting_ = false;
    double since_ = 0;
    std::function<double()> now_;
    // Where the span began: the count and the steady clock's seconds at the first Enter.
    bool spanStarted_ = false;
    double spanCount_ = 0;
    double spanSeconds_ = 0;
};

}  // namespace grell
