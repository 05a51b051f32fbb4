#pragma once
// A virtual X display for the window's tests: Xvfb started on a free display number (it tells
// which through -displayfd once it is ready) and stopped when the test ends. DISPLAY points at it
// meanwhile.
#include <sys/types.h>

#include <memory>
#include <string>

namespace grell::testing {

class Xvfb {
public:
    // The display, or none with the reason in `why` (Xvfb missing, or it did not come up in time).
    static std::unique_ptr<Xvfb> Start(std::string& why, int width = 1280, int height = 720);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }

private:
    Xvfb() = default;
    pid_t pid_ = -1;
    std::string display_;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace grell::testing
