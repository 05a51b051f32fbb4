#pragma once
// An OpenGL 3.3 core context without a window (EGL on Mesa's surfaceless platform) with a frame
// buffer of its own to draw into: the renderer's benchmark draws frames here, with no display.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/result.h"
#include "platform/window/gl.h"

namespace grell::window {

class OffscreenGl {
public:
    static Result<std::unique_ptr<OffscreenGl>> Open(int width, int height);
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Makes the context current with its frame buffer bound.
    void Bind();
    // Waits until everything drawn so far is done.
    void Finish();
    std::vector<std::uint8_t> ReadPixels();

private:
    OffscreenGl() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace grell::window
