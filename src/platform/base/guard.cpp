#include "platform/base/guard.h"

#include <new>
#include <stdexcept>

namespace grell {

void LogThrown(std::exception_ptr error, std::string_view where, std::string_view tag, SourceLocation at) {
    std::string text;
    if (!error) error = std::make_exception_ptr(std::runtime_error("unknown error"));
    try {
        // Making the line may itself run out of memory: the text is then shorter, never lost.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
            text = "unknown error: not a standard exception";
        }
        text += " (in ";
        text += where;
        text += ')';
    } catch (const std::bad_alloc&) {
        text = "out of memory";
    }
    Log::Write(LogType::Exception, text, {}, tag, at);
}

}  // namespace grell
