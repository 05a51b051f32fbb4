/*
 * Shares out running time by charging each stretch between two marks to the part that was current.
 * Enter closes the open stretch and begins the next with one clock reading, and Stop closes the
 * last. Sums stay in raw counts and become seconds only when asked for, at a rate measured since
 * the first Enter.
 */
#include "platform/core/frame_profile.h"

#include <chrono>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace grell {

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor's time stamp where there is one that user code may read, else the steady clock's
// nanoseconds. Either grows at a fixed rate.
double TimeStamp() {
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<double>(__rdtsc());
#elif defined(__aarch64__)
    std::uint64_t count;
    asm volatile("mrs %0, cntvct_el0" : "=r"(count));
    return static_cast<double>(count);
#else
    return static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

}  // namespace

std::string_view FrameProfile::PartName(Part part) {
    switch (part) {
        case Part::Input: return "input";
        case Part::Network: return "network";
        case Part::Physics: return "physics";
        case Part::Navigation: return "navigation";
        case Part::Animation: return "animation";
        case Part::Game: return "game code";
        case Part::COUNT: break;
    }
    return "?";
}

double FrameProfile::TotalSeconds() const {
    double total = 0;
    for (double c : counted_) total += c;
    return total * SecondsPerCount();
}

void FrameProfile::Reset() {
    counted_ = {};
    frames_ = 0;
    current_ = Part::Game;
    counting_ = false;
    // Until the next Enter starts a new span, the time stamp has no rate and SecondsPerCount gives
    // 0.
    spanStarted_ = false;
}

double FrameProfile::Now() const {
    if (now_) return now_();
    return TimeStamp();
}

double FrameProfile::SecondsPerCount() const {
    // A set time source already counts in seconds.
    if (now_) return 1.0;
    if (!spanStarted_) return 0.0;
    const double counts = TimeStamp() - spanCount_;
    const double seconds = SteadySeconds() - spanSeconds_;
    // The rate is measured anew on each call: 6e9 counts in 2 seconds make a third of a nanosecond
    // per count. If either clock has not moved, 0 avoids a division by zero.
    return counts > 0 && seconds > 0 ? seconds / counts : 0.0;
}

void FrameProfile::Enter(Part part) {
    const double now = Now();
    // Both clocks are read here together, so their later differences cover the same time.
    if (!spanStarted_ && !now_) {
        spanStarted_ = true;
        spanCount_ = now;
        spanSeconds_ = SteadySeconds();
    }
    if (counting_) counted_[static_cast<std::size_t>(current_)] += now - since_;
    current_ = part;
    counting_ = true;
    since_ = now;
}

void FrameProfile::Stop() {
    if (!counting_) return;
    counted_[static_cast<std::size_t>(current_)] += Now() - since_;
    counting_ = false;
}

}  // namespace grell
