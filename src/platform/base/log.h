#pragma once
// The debug log. Texts written here are part of the game's behaviour (tests read them), so callers
// pass them word for word. Every line is raised on MessageLogged() and RecordLogged(), written to
// the log file when one is open (every level), and, above the configured level, to standard error.
// A line carries beside its text an optional subsystem tag ("store", "scene", ...) and the place in
// the source that wrote it, taken at the call site.
//
// Most lines are the game's own debug texts and the engine's diagnostics, for the log file. A line
// the player must know (a refused setting, a store moved aside, a lost connection, why a command
// stopped) is written with Tell(): standard error shows those by default, one line each.
#include <filesystem>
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
    bool forPlayer = false;  // written with Tell(): something the player must know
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
    // A line the player must know, of kind `type` (Warning or Error as a rule). On standard error
    // at the default level it reads "grell: <message>" on one line (line breaks and control
    // characters shown as '?').
    static void Tell(LogType type, std::string_view message, std::string_view tag = {}, Where where = Where::current());

    // (message, stack trace, kind)
    using MessageEvent = Event<const std::string&, const std::string&, LogType>;
    static MessageEvent& MessageLogged();
    // The whole record (tag and source place included); raised after MessageLogged().
    using RecordEvent = Event<const LogRecord&>;
    static RecordEvent& RecordLogged();

    // Lines below this level are not written to standard error; the player's lines (Tell) always
    // are. Levels order Log < Warning < Error; Assert and Exception count as Error. `quiet`
    // silences standard error entirely.
    static void SetStderrLevel(LogType minimum, bool quiet = false);
    // Standard error shows only the player's lines (Tell), in their short form.
    static void SetStderrPlayerOnly();
    // Parses "notice" (the player's lines only), "log", "warning", "error" or "none"; false on
    // anything else.
    static bool SetStderrLevel(std::string_view name);
    static std::vector<std::string> StderrLevelNames();

    // From now on every line, at every level, also goes to `file` (made anew: it holds this run's
    // log), one line each: "hh:mm:ss.mmm [kind] message  (tag, file.cpp:120)". Returns why a
    // file could not be made (then nothing is written), empty on success. Thread-safe.
    static std::string OpenFile(const std::filesystem::path& file);
    // Closes the log file (at exit, and before another is opened).
    static void CloseFile();
    // The log file open now; empty when none.
    static std::filesystem::path FilePath();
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
