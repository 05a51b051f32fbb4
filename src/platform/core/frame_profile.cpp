#include "platform/core/frame_profile.h"

#include <chrono>

namespace grell {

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
    for (double s : seconds_) total += s;
    return total;
}

void FrameProfile::Reset() {
    seconds_ = {};
    frames_ = 0;
    current_ = Part::Game;
    counting_ = false;
}

double FrameProfile::Now() const {
    if (now_) return now_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FrameProfile::Enter(Part part) {
    const double now = Now();
    if (counting_) seconds_[static_cast<std::size_t>(current_)] += now - since_;
    current_ = part;
    counting_ = true;
    since_ = now;
}

void FrameProfile::Stop() {
    if (!counting_) return;
    seconds_[static_cast<std::size_t>(current_)] += Now() - since_;
    counting_ = false;
}

}  // namespace grell
