#pragma once
// The debug log. Texts written here are part of the game's behaviour (tests read them), so callers
// pass them word for word. Every line is raised on MessageLogged() and RecordLogged() and, above the
// configured level, written to standard error. A line carries beside its text an optional subsystem
// tag ("store", "scene", ...) and the place in the source that wrote it, taken at the call site.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/event.h"
#include "platform/base/source_location.h"

namespace grell {

enum class LogType { Log, Warning, Error, Assert, Exception };

std::string_view LogTypeName(LogType type);

// One logged line. The tag is copied, so a record outlives the text it was made from.
struct LogRecord {
    LogType type = LogType::Log;
    std::string message;
    std::string tag;  // the subsystem that wrote it; empty when the caller gave none
    SourceLocation location;
};

class Log {
public:
    using Where = SourceLocation;

    static void Info(std::string_view message, std::string_view tag = {}, Where where = Where::current()) {
        Write(LogType::Log, message, {}, tag, where);
    }
    static void Warning(std::string_view message, std::string_view tag = {}, Where where = Where::current()) {
        Write(LogType::Warning, message, {}, tag, where);
    }
    static void Error(std::string_view message, std::string_view tag = {}, Where where = Where::current()) {
        Write(LogType::Error, message, {}, tag, where);
    }
    static void Assert(std::string_view message, std::string_view tag = {}, Where where = Where::current()) {
        Write(LogType::Assert, message, {}, tag, where);
    }
    static void Exception(std::string_view message, std::string_view tag = {}, Where where = Where::current()) {
        Write(LogType::Exception, message, {}, tag, where);
    }
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {},
                      std::string_view tag = {}, Where where = Where::current());

    // (message, stack trace, kind)
    using MessageEvent = Event<const std::string&, const std::string&, LogType>;
    static MessageEvent& MessageLogged();
    // The whole record (tag and source place included); raised after MessageLogged().
    using RecordEvent = Event<const LogRecord&>;
    static RecordEvent& RecordLogged();

    // Lines below this level are not written to standard error. Levels order Log < Warning <
    // Error; Assert and Exception count as Error. `quiet` silences standard error entirely.
    static void SetStderrLevel(LogType minimum, bool quiet = false);
    // Parses "log", "warning", "error" or "none"; false on anything else.
    static bool SetStderrLevel(std::string_view name);
};

// Records every line logged while it lives (tests).
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<LogRecord>& Records() const { return records_; }
    // Whether some line of `type` contains `text`.
    bool Contains(std::string_view text, LogType type) const;
    bool Contains(std::string_view text) const;
    // Whether some line with this tag contains `text`.
    bool ContainsTagged(std::string_view tag, std::string_view text) const;
    std::size_t Count(LogType type) const;
    void Clear() { records_.clear(); }

private:
    std::vector<LogRecord> records_;
    ListenerId listener_;
};

}  // namespace grell
