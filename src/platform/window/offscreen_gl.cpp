/*
 * Gives OpenGL 3.3 core a place to draw without a window: an EGL context with no surface, and a
 * framebuffer made of a colour and a depth renderbuffer. Open builds these in order and leaves the
 * context current and the framebuffer bound. After other code has changed either, Bind must come
 * before drawing or ReadPixels, which both act on whatever is bound. Destruction releases
 * everything in reverse, ending with the display.
 */
#include "platform/window/offscreen_gl.h"

#include <EGL/eglext.h>

#include <fmt/format.h>

namespace grell::window {

Result<std::unique_ptr<OffscreenGl>> OffscreenGl::Open(int width, int height) {
    if (Status libraries = OpenWindowLibraries(); !libraries) return Error{libraries.error()};
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Error{"EGL cannot name a platform display"};
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return Error{"EGL has no surfaceless display (Mesa's libegl-mesa0)"};
    // From here the object owns the display, so each error return below runs the destructor, which
    // releases just what has been made so far.
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
    gl->display_ = display;
    gl->width_ = width;
    gl->height_ = height;
    if (!eglBindAPI(EGL_OPENGL_API)) return Error{"EGL does not offer OpenGL"};
    // No surface is drawn to (the frame buffer below is), so any configuration will do, or none
    // where the driver takes contexts without one.
    const EGLint configWanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint configs = 0;
    // The call can succeed with no match, hence the check of the count as well.
    if (!eglChooseConfig(display, configWanted, &config, 1, &configs) || configs < 1) config = EGL_NO_CONFIG_KHR;
    const EGLint contextWanted[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextWanted);
    if (context == EGL_NO_CONTEXT)
        return Error{fmt::format("EGL made no OpenGL 3.3 core context ({:#x})", eglGetError())};
    gl->context_ = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return Error{"EGL cannot use a context without a surface"};
    glGenFramebuffers(1, &gl->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer_);
    glGenRenderbuffers(1, &gl->color_);
    glBindRenderbuffer(GL_RENDERBUFFER, gl->color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl->color_);
    glGenRenderbuffers(1, &gl->depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, gl->depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl->depth_);
    // A zero width or height ends here too, since an attachment without area makes the framebuffer
    // incomplete.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return Error{"the offscreen frame buffer is incomplete"};
    return gl;
}

OffscreenGl::~OffscreenGl() {
    if (!display_) return;
    if (context_) {
        // Deleting acts on the current context, so this one is made current first; otherwise the
        // names could be deleted in another context.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (color_) glDeleteRenderbuffers(1, &color_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        // A context that is still current is only marked for destruction, so it is let go first.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    eglTerminate(display_);
}

void OffscreenGl::Bind() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void OffscreenGl::Finish() {
    // Blocks until every command issued so far has completed, not merely been queued.
    glFinish();
}

std::vector<std::uint8_t> OffscreenGl::ReadPixels() {
    // Four bytes a pixel, so 1280 x 720 takes 3,686,400 bytes. The sizes are widened before
    // multiplying to keep the product out of int range limits. OpenGL returns the bottom row
    // first.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace grell::window
