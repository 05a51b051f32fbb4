#pragma once
// The place in the source a call came from. std::source_location where the compiler provides it;
// otherwise (clang 14 with this standard library, used for the fuzz build) the same interface over
// the compiler's file, function and line built-ins.
#include <source_location>

namespace grell {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            const char* function = __builtin_FUNCTION(),
                                            unsigned line = __builtin_LINE()) noexcept {
        SourceLocation at;
        at.file_ = file;
        at.function_ = function;
        at.line_ = line;
        return at;
    }
    constexpr SourceLocation() noexcept = default;
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr unsigned column() const noexcept { return 0; }

private:
    const char* file_ = "";
    const char* function_ = "";
    unsigned line_ = 0;
};
#endif

}  // namespace grell
