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

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    const StderrSettings& settings = Settings();
    if (!settings.quiet && Severity(type) >= settings.minimum) {
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogTypeName(type).size()), LogTypeName(type).data(),
                     static_cast<int>(message.size()), message.data());
    }
    MessageEvent& event = MessageLogged();
    if (event.HasListeners()) event.Raise(std::string(message), std::string(stackTrace), type);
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
    listener_ = Log::MessageLogged().Add([this](const std::string& message, const std::string&, LogType type) {
        records_.push_back(LogRecord{type, message});
    });
}

LogRecorder::~LogRecorder() {
    Log::MessageLogged().Remove(listener_);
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

std::size_t LogRecorder::Count(LogType type) const {
    std::size_t n = 0;
    for (const auto& r : records_) n += r.type == type;
    return n;
}

}  // namespace grell
