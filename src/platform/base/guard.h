#pragma once
// The one guard around game code the engine runs (hooks, routines, delayed calls, callbacks):
// whatever it throws is logged with the kind "exception" and ends only that call.
//
//   Guarded("an engine service", [&] { callback(); });
//   Guarded([&] { return fmt::format("{}.Update on '{}'", cls, name); }, [&] { c.Update(); });
//
// `where` names the call for the log line "<what> (in <where>)"; it is a text, or a function that
// makes the text, which then runs only when something was thrown (hot paths build no text).
// A thrown value that is not a std::exception is logged as well, as "unknown error: not a standard
// exception (in <where>)".
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/base/log.h"
#include "platform/base/source_location.h"

namespace grell {

// Logs `error` (a caught exception) as thrown in `where`.
void LogThrown(std::exception_ptr error, std::string_view where, std::string_view tag = {},
               SourceLocation at = SourceLocation::current());

// Runs `fn`; true when it returned, false when it threw (and the throw was logged).
template <class Where, class Fn>
bool Guarded(Where&& where, Fn&& fn, std::string_view tag = {}, SourceLocation at = SourceLocation::current()) {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        if constexpr (std::is_invocable_v<Where&>) {
            std::string text;
            try {
                text = where();
            } catch (...) {
                text = "a call whose name could not be made";
            }
            LogThrown(std::current_exception(), text, tag, at);
        } else {
            LogThrown(std::current_exception(), std::string_view(where), tag, at);
        }
        return false;
    }
}

}  // namespace grell
