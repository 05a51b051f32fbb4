#include "platform/base/log.h"

#include <cstdio>

namespace grell {
namespace {

struct StderrSettings {
    int minimum = 1;  // warning
    bool quiet = false;
};

StderrSettings& Settings() {
    static StderrSettings settings;
    return settings;
}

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

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace, std::string_view tag,
                Where where) {
    const StderrSettings& settings = Settings();
    if (!settings.quiet && Severity(type) >= settings.minimum) {
        // "[error] text  (store, settings_store.cpp:120)": the file without its folders keeps the line short.
        std::string_view file = where.file_name();
        if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
        const std::string_view kind = LogTypeName(type);
        if (file.empty()) {
            std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(kind.size()), kind.data(),
                         static_cast<int>(message.size()), message.data());
        } else {
            std::fprintf(stderr, "[%.*s] %.*s  (%.*s%s%.*s:%u)\n", static_cast<int>(kind.size()), kind.data(),
                         static_cast<int>(message.size()), message.data(), static_cast<int>(tag.size()), tag.data(),
                         tag.empty() ? "" : ", ", static_cast<int>(file.size()), file.data(),
                         static_cast<unsigned>(where.line()));
        }
    }
    MessageEvent& event = MessageLogged();
    if (event.HasListeners()) event.Raise(std::string(message), std::string(stackTrace), type);
    RecordEvent& records = RecordLogged();
    if (records.HasListeners()) records.Raise(LogRecord{type, std::string(message), std::string(tag), where});
}

void Log::SetStderrLevel(LogType minimum, bool quiet) {
    Settings().minimum = Severity(minimum);
    Settings().quiet = quiet;
}

bool Log::SetStderrLevel(std::string_view name) {
    if (name == "log")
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
    for (const auto& r : records_) n += r.type == type;
    return n;
}

}  // namespace grell
