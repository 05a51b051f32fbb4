#pragma once
// A system library opened by its name at run time instead of linked: what only some commands use
// (HTTP, the window) is then not loaded, with everything it depends on, at every start. The name is
// the one the linker would have recorded (the build finds it), and the library stays open for the
// life of the process, as a linked one would.
#include <string>

namespace grell {

// `soname` opened, or none with `error` saying why.
void* OpenSharedLibrary(const char* soname, std::string& error);

// The address of `name` in the library, or none; the first missing name is told in `error`.
void* FindSymbol(void* library, const char* soname, const char* name, std::string& error);

template <class F>
bool FindFunction(void* library, const char* soname, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(FindSymbol(library, soname, name, error));
    return out != nullptr;
}

}  // namespace grell
