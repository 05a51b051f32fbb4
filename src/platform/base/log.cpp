/*
 * Turns each log call into up to four outputs: a line on stderr, a line in the log file, and two
 * events raised for listeners. Write and Tell both go through Emit, which filters by severity for
 * stderr alone; the file and the listeners get every record. The stderr settings, the file and the
 * events live in function-local statics, built at first use, so code that logs during static
 * initialization finds them ready. LogRecorder is one such listener, keeping a copy of each record
 * to be searched later.
 */
#include "platform/base/log.h"

#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/base/text.h"

namespace grell {
namespace {

// Above every severity: only the player's lines.
constexpr int kPlayerOnly = 3;

// `minimum` is on the scale of Severity, 0 to 2, or kPlayerOnly; `quiet` overrides it and silences
// the player's lines too.
struct StderrSettings {
    int minimum = 1;  // warning
    bool quiet = false;
};

StderrSettings& Settings() {
    static StderrSettings settings;
    return settings;
}

// The log file: every line, at every level.
struct LogFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    // Only a hint that saves building a line when no file is open; `file`, checked under the
    // mutex, decides.
    std::atomic<bool> open{false};  // read without the lock on every line
    std::filesystem::path path;
};

LogFile& File() {
    static LogFile file;
    return file;
}

// Assert and Exception rank with Error, so no stderr level can show errors and hide those two.
int Severity(LogType type) {
    switch (type) {
        case LogType::Log: return 0;
        case LogType::Warning: return 1;
        default: return 2;
    }
}

}  // namespace

std::string_view LogTypeName(LogType type) {
    switch (type) {
        case LogType::Log: return "log";
        case LogType::Warning: return "warning";
        case LogType::Error: return "error";
        case LogType::Assert: return "assert";
        case LogType::Exception: return "exception";
    }
    return "log";
}

Log::MessageEvent& Log::MessageLogged() {
    static MessageEvent event;
    return event;
}

Log::RecordEvent& Log::RecordLogged() {
    static RecordEvent event;
    return event;
}

namespace {

// "[error] text  (store, settings_store.cpp:120)": the file without its folders keeps the line short.
std::string FullLine(LogType type, std::string_view message, std::string_view tag, const SourceLocation& where) {
    std::string_view file = where.file_name();
    // "src/base/log.cpp" becomes "log.cpp"; a name without a slash stays whole.
    if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    // Control characters and bytes that are not UTF-8 are shown as '?': one record, one line.
    std::string line = "[" + std::string(LogTypeName(type)) + "] " + PrintableText(message);
    // Without a file name the whole bracket is left out, the tag included.
    if (!file.empty()) {
        line += "  (";
        if (!tag.empty()) line += std::string(tag) + ", ";
        line += std::string(file) + ":" + std::to_string(where.line()) + ")";
    }
    return line;
}

// The wall-clock time of day, "hh:mm:ss.mmm".
std::string TimeOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The remainder is the part within the second: 1234567 ms gives 567.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // The text takes 12 characters and its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void WriteToFile(const std::string& line) {
    LogFile& log = File();
    std::lock_guard lock(log.mutex);
    // The file may have been closed between the caller's look at `open` and the lock taken here.
    if (!log.file) return;
    // The time is taken with the lock held, so stamps are made in the order the lines are written.
    const std::string stamped = TimeOfDay() + " " + line + "\n";
    std::fwrite(stamped.data(), 1, stamped.size(), log.file);
    // Flushed line by line, so that what was logged before a crash has already left the process's
    // buffer.
    std::fflush(log.file);
}

void Emit(LogType type, std::string_view message, std::string_view stackTrace, std::string_view tag,
          const SourceLocation& where, bool forPlayer) {
    const StderrSettings& settings = Settings();
    const bool toStderr = !settings.quiet && (forPlayer || Severity(type) >= settings.minimum);
    const bool toFile = File().open.load(std::memory_order_relaxed);
    if (toStderr || toFile) {
        const std::string line = FullLine(type, message, tag, where);
        if (toStderr) {
            // At the player's level a line of theirs is short and one line; at a developer's level
            // every line has the same long form.
            const std::string shown =
                forPlayer && settings.minimum == kPlayerOnly ? "grell: " + PrintableText(message) : line;
            std::fprintf(stderr, "%s\n", shown.c_str());
        }
        if (toFile) WriteToFile(line);
    }
    Log::MessageEvent& event = Log::MessageLogged();
    // The file lock is free again by now, so a listener may itself use the file functions. The
    // strings are made only when someone listens.
    if (event.HasListeners()) event.Raise(std::string(message), std::string(stackTrace), type);
    Log::RecordEvent& records = Log::RecordLogged();
    if (records.HasListeners())
        records.Raise(LogRecord{type, std::string(message), std::string(tag), where, forPlayer});
}

}  // namespace

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace, std::string_view tag,
                Where where) {
    Emit(type, message, stackTrace, tag, where, false);
}

void Log::Tell(LogType type, std::string_view message, std::string_view tag, Where where) {
    Emit(type, message, {}, tag, where, true);
}

void Log::SetStderrLevel(LogType minimum, bool quiet) {
    Settings().minimum = Severity(minimum);
    Settings().quiet = quiet;
}

void Log::SetStderrPlayerOnly() {
    Settings().minimum = kPlayerOnly;
    Settings().quiet = false;
}

std::vector<std::string> Log::StderrLevelNames() {
    // These names must match the ones SetStderrLevel(name) accepts.
    return {"notice", "error", "warning", "log", "none"};
}

// Returns an empty string on success, otherwise the system's reason. The earlier file is closed
// first, so after a failure no file is open; an existing file of the same name is emptied.
std::string Log::OpenFile(const std::filesystem::path& file) {
    CloseFile();
    std::error_code ec;
    // A failure here is not reported by itself: the fopen below then fails and gives the reason.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* opened = std::fopen(file.c_str(), "w");
    if (!opened) return std::string(std::strerror(errno));
    LogFile& log = File();
    std::lock_guard lock(log.mutex);
    log.file = opened;
    log.path = file;
    log.open = true;
    return {};
}

void Log::CloseFile() {
    LogFile& log = File();
    std::lock_guard lock(log.mutex);
    if (log.file) std::fclose(log.file);
    log.file = nullptr;
    log.open = false;
    log.path.clear();
}

std::filesystem::path Log::FilePath() {
    LogFile& log = File();
    std::lock_guard lock(log.mutex);
    return log.path;
}

// An unknown name returns false and leaves the settings as they were.
bool Log::SetStderrLevel(std::string_view name) {
    if (name == "notice")
        SetStderrPlayerOnly();
    else if (name == "log")
        SetStderrLevel(LogType::Log);
    else if (name == "warning")
        SetStderrLevel(LogType::Warning);
    else if (name == "error")
        SetStderrLevel(LogType::Error);
    else if (name == "none")
        SetStderrLevel(LogType::Error, true);
    else
        return false;
    return true;
}

LogRecorder::LogRecorder() {
    // The listener holds `this` and is bound to no Object, so the event cannot drop it by itself;
    // the destructor has to remove it by its id.
    listener_ = Log::RecordLogged().Add([this](const LogRecord& record) { records_.push_back(record); });
}

LogRecorder::~LogRecorder() {
    Log::RecordLogged().Remove(listener_);
}

bool LogRecorder::Contains(std::string_view text, LogType type) const {
    for (const auto& r : records_)
        if (r.type == type && r.message.find(text) != std::string::npos) return true;
    return false;
}

// An empty text is found in every message, so it asks whether anything was recorded at all.
bool LogRecorder::Contains(std::string_view text) const {
    for (const auto& r : records_)
        if (r.message.find(text) != std::string::npos) return true;
    return false;
}

bool LogRecorder::ContainsTagged(std::string_view tag, std::string_view text) const {
    for (const auto& r : records_)
        if (r.tag == tag && r.message.find(text) != std::string::npos) return true;
    return false;
}

std::size_t LogRecorder::Count(LogType type) const {
    std::size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& r : records_) n += r.type == type;
    return n;
}

}  // namespace grell
