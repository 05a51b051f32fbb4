#pragma once
// SDL2, SDL2_ttf, SDL2_mixer, OpenGL (the vendor-neutral dispatch, libOpenGL) and EGL are not
// linked: they and the many libraries they pull in (X11, Wayland, fonts, sound decoders...) would
// load at every start, headless commands included. A window, the offscreen context or the sound
// output opens them first (`OpenWindowLibraries`, `OpenSoundLibrary`), and every function the
// window code calls is reached through a pointer of the same name declared here in `grell`, which
// inside the namespace hides the header's declaration. A call that misses this table (outside
// `grell`, or a function not listed) has no definition to link against, so it stops the build.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <EGL/egl.h>
#include <GL/glcorearb.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "platform/base/result.h"

// clang-format off
// SDL2 (window, events, surfaces), then its font library.
#define GRELL_SDL_FUNCTIONS(X) \
    X(SDL_ConvertSurfaceFormat) \
    X(SDL_CreateWindow) \
    X(SDL_DestroyWindow) \
    X(SDL_FreeSurface) \
    X(SDL_GL_CreateContext) \
    X(SDL_GL_DeleteContext) \
    X(SDL_GL_GetDrawableSize) \
    X(SDL_GL_MakeCurrent) \
    X(SDL_GL_SetAttribute) \
    X(SDL_GL_SetSwapInterval) \
    X(SDL_GL_SwapWindow) \
    X(SDL_GetCurrentDisplayMode) \
    X(SDL_GetError) \
    X(SDL_GetKeyName) \
    X(SDL_GetMouseState) \
    X(SDL_GetWindowDisplayIndex) \
    X(SDL_GetWindowID) \
    X(SDL_GetWindowSize) \
    X(SDL_InitSubSystem) \
    X(SDL_PollEvent) \
    X(SDL_PushEvent) \
    X(SDL_Quit) \
    X(SDL_QuitSubSystem) \
    X(SDL_SetHint) \
    X(SDL_StartTextInput) \
    X(SDL_WasInit)
#define GRELL_TTF_FUNCTIONS(X) \
    X(TTF_CloseFont) \
    X(TTF_Init) \
    X(TTF_OpenFont) \
    X(TTF_RenderUTF8_Blended_Wrapped) \
    X(TTF_WasInit)
// The sound output (only with sound on).
#define GRELL_MIXER_FUNCTIONS(X) \
    X(Mix_AllocateChannels) \
    X(Mix_CloseAudio) \
    X(Mix_FreeChunk) \
    X(Mix_HaltChannel) \
    X(Mix_LoadWAV) \
    X(Mix_OpenAudio) \
    X(Mix_PlayChannel) \
    X(Mix_Playing) \
    X(Mix_SetPanning) \
    X(Mix_Volume)
// EGL, for the offscreen context; OpenGL 3.3 core, resolved by the dispatch to the current context.
#define GRELL_EGL_FUNCTIONS(X) \
    X(eglBindAPI) \
    X(eglChooseConfig) \
    X(eglCreateContext) \
    X(eglDestroyContext) \
    X(eglGetError) \
    X(eglGetProcAddress) \
    X(eglInitialize) \
    X(eglMakeCurrent) \
    X(eglTerminate)
#define GRELL_GL_FUNCTIONS(X) \
    X(glActiveTexture) \
    X(glAttachShader) \
    X(glBindBuffer) \
    X(glBindFramebuffer) \
    X(glBindRenderbuffer) \
    X(glBindTexture) \
    X(glBindVertexArray) \
    X(glBlendFunc) \
    X(glBufferData) \
    X(glCheckFramebufferStatus) \
    X(glClear) \
    X(glClearColor) \
    X(glCompileShader) \
    X(glCreateProgram) \
    X(glCreateShader) \
    X(glCullFace) \
    X(glDeleteBuffers) \
    X(glDeleteFramebuffers) \
    X(glDeleteProgram) \
    X(glDeleteRenderbuffers) \
    X(glDeleteShader) \
    X(glDeleteTextures) \
    X(glDeleteVertexArrays) \
    X(glDepthFunc) \
    X(glDepthMask) \
    X(glDisable) \
    X(glDrawArrays) \
    X(glDrawElementsInstanced) \
    X(glEnable) \
    X(glEnableVertexAttribArray) \
    X(glFinish) \
    X(glFramebufferRenderbuffer) \
    X(glFrontFace) \
    X(glGenBuffers) \
    X(glGenFramebuffers) \
    X(glGenRenderbuffers) \
    X(glGenTextures) \
    X(glGenVertexArrays) \
    X(glGetIntegerv) \
    X(glGetProgramInfoLog) \
    X(glGetProgramiv) \
    X(glGetShaderInfoLog) \
    X(glGetShaderiv) \
    X(glGetString) \
    X(glGetUniformLocation) \
    X(glIsEnabled) \
    X(glLinkProgram) \
    X(glPixelStorei) \
    X(glReadBuffer) \
    X(glReadPixels) \
    X(glRenderbufferStorage) \
    X(glScissor) \
    X(glShaderSource) \
    X(glTexImage2D) \
    X(glTexParameteri) \
    X(glUniform1i) \
    X(glUniform3f) \
    X(glUniformMatrix4fv) \
    X(glUseProgram) \
    X(glVertexAttribDivisor) \
    X(glVertexAttribPointer) \
    X(glViewport)
// clang-format on

namespace grell {

#define GRELL_WINDOW_FUNCTION(name) extern decltype(&::name) name;
GRELL_SDL_FUNCTIONS(GRELL_WINDOW_FUNCTION)
GRELL_TTF_FUNCTIONS(GRELL_WINDOW_FUNCTION)
GRELL_MIXER_FUNCTIONS(GRELL_WINDOW_FUNCTION)
GRELL_EGL_FUNCTIONS(GRELL_WINDOW_FUNCTION)
GRELL_GL_FUNCTIONS(GRELL_WINDOW_FUNCTION)
#undef GRELL_WINDOW_FUNCTION

namespace window {

// SDL2, SDL2_ttf, OpenGL and EGL opened and their functions found, at the first call (from any
// thread, once); an error naming the library or function missing otherwise, every call after.
Status OpenWindowLibraries();

// SDL2_mixer, the same way (after the window libraries).
Status OpenSoundLibrary();

}  // namespace window
}  // namespace grell
