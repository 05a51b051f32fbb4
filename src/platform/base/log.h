#pragma once
// The debug log. Texts written here are part of the game's behaviour (tests read them), so callers
// pass them word for word. Every line is raised on MessageLogged() and, above the configured level,
// written to standard error.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/event.h"

namespace grell {

enum class LogType { Log, Warning, Error, Assert, Exception };

std::string_view LogTypeName(LogType type);

class Log {
public:
    static void Info(std::string_view message) { Write(LogType::Log, message); }
    static void Warning(std::string_view message) { Write(LogType::Warning, message); }
    static void Error(std::string_view message) { Write(LogType::Error, message); }
    static void Assert(std::string_view message) { Write(LogType::Assert, message); }
    static void Exception(std::string_view message) { Write(LogType::Exception, message); }
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // (message, stack trace, kind)
    using MessageEvent = Event<const std::string&, const std::string&, LogType>;
    static MessageEvent& MessageLogged();

    // Lines below this level are not written to standard error. Levels order Log < Warning <
    // Error; Assert and Exception count as Error. `quiet` silences standard error entirely.
    static void SetStderrLevel(LogType minimum, bool quiet = false);
    // Parses "log", "warning", "error" or "none"; false on anything else.
    static bool SetStderrLevel(std::string_view name);
};

struct LogRecord {
    LogType type;
    std::string message;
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
    std::size_t Count(LogType type) const;
    void Clear() { records_.clear(); }

private:
    std::vector<LogRecord> records_;
    ListenerId listener_;
};

}  // namespace grell
