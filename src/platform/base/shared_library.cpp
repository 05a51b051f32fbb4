/*
 * Wraps dlopen and dlsym so that a failure gives a null pointer and a message.
 */
#include "platform/base/shared_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace grell {

void* OpenSharedLibrary(const char* soname, std::string& error) {
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = why ? why : fmt::format("cannot open {}", soname);
    }
    return library;
}

void* FindSymbol(void* library, const char* soname, const char* name, std::string& error) {
    void* found = library ? dlsym(library, name) : nullptr;
    // An earlier message stays, so a failed open is not hidden by later lookups.
    if (!found && error.empty()) error = fmt::format("{} has no {}", soname, name);
    return found;
}

}  // namespace grell
