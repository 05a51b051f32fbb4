/*
 * Defines the function pointers through which the window code reaches SDL, OpenGL and EGL, and
 * fills them at run time from the shared libraries. The function lists in the header are expanded
 * twice here: once to define each pointer as null, once to look each name up. The two public
 * functions run the loading once and keep its outcome, and they must succeed before any of the
 * pointers is called.
 */
#include "platform/window/window_libraries.h"

#include <string>

#include <fmt/format.h>

#include "platform/base/shared_library.h"

#ifndef GRELL_SDL2_SONAME
// The build may define another name for each library; these are the defaults.
#define GRELL_SDL2_SONAME "libSDL2-2.0.so.0"
#endif
#ifndef GRELL_SDL2_TTF_SONAME
#define GRELL_SDL2_TTF_SONAME "libSDL2_ttf-2.0.so.0"
#endif
#ifndef GRELL_SDL2_MIXER_SONAME
#define GRELL_SDL2_MIXER_SONAME "libSDL2_mixer-2.0.so.0"
#endif
#ifndef GRELL_OPENGL_SONAME
#define GRELL_OPENGL_SONAME "libOpenGL.so.0"
#endif
#ifndef GRELL_EGL_SONAME
#define GRELL_EGL_SONAME "libEGL.so.1"
#endif

namespace grell {

// The leading :: takes the type from the library's own header, so SDL_Quit becomes a null pointer
// to a function of exactly that signature.
#define GRELL_WINDOW_FUNCTION(name) decltype(&::name) name = nullptr;
GRELL_SDL_FUNCTIONS(GRELL_WINDOW_FUNCTION)
GRELL_TTF_FUNCTIONS(GRELL_WINDOW_FUNCTION)
GRELL_MIXER_FUNCTIONS(GRELL_WINDOW_FUNCTION)
GRELL_EGL_FUNCTIONS(GRELL_WINDOW_FUNCTION)
GRELL_GL_FUNCTIONS(GRELL_WINDOW_FUNCTION)
#undef GRELL_WINDOW_FUNCTION

namespace window {
namespace {

// One library opened and its functions found by `findAll`; the first failure, or nothing.
template <class FindAll>
std::string Open(const char* soname, FindAll findAll) {
    std::string error;
    void* library = OpenSharedLibrary(soname, error);
    // The handle is not closed here, since the pointers found lead into the library.
    if (library) findAll(library, soname, error);
    return error;
}

// Uses the name twice, as text to look up and as the pointer to fill. It expects library, soname
// and error in the scope where it is expanded.
#define GRELL_FIND(name) FindFunction(library, soname, #name, name, error);

std::string OpenWindow() {
    std::string error = Open(GRELL_SDL2_SONAME, [](void* library, const char* soname, std::string& error) {
        GRELL_SDL_FUNCTIONS(GRELL_FIND)
    });
    // Each library is opened only if those before it succeeded, so the message is about the first
    // failure.
    if (error.empty())
        error = Open(GRELL_SDL2_TTF_SONAME,
                     [](void* library, const char* soname, std::string& error) { GRELL_TTF_FUNCTIONS(GRELL_FIND) });
    if (error.empty())
        error = Open(GRELL_OPENGL_SONAME,
                     [](void* library, const char* soname, std::string& error) { GRELL_GL_FUNCTIONS(GRELL_FIND) });
    if (error.empty())
        error = Open(GRELL_EGL_SONAME,
                     [](void* library, const char* soname, std::string& error) { GRELL_EGL_FUNCTIONS(GRELL_FIND) });
    return error.empty() ? error : fmt::format("the window libraries could not be loaded: {}", error);
}

std::string OpenSound() {
    std::string error = Open(GRELL_SDL2_MIXER_SONAME, [](void* library, const char* soname, std::string& error) {
        GRELL_MIXER_FUNCTIONS(GRELL_FIND)
    });
    return error.empty() ? error : fmt::format("the sound library could not be loaded: {}", error);
}

#undef GRELL_FIND

}  // namespace

Status OpenWindowLibraries() {
    // A static local is initialized once, even with several threads calling. A failure is kept as
    // well, so later calls return the same error without trying again.
    static const std::string error = OpenWindow();
    if (!error.empty()) return Error{error};
    return {};
}

Status OpenSoundLibrary() {
    // The sound output also calls SDL's own functions, which come from the window libraries.
    if (Status window = OpenWindowLibraries(); !window) return window;
    static const std::string error = OpenSound();
    if (!error.empty()) return Error{error};
    return {};
}

}  // namespace window
}  // namespace grell
