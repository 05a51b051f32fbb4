#pragma once
// The persistent key-value store of the game: progress, options and profile under fixed keys, each
// holding an int, a float or a string. Game code goes through the `Prefs` façade; the engine picks
// the store at start (a SQLite file in the data folder, `storage/settings_store.h`; tests use a
// memory store).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/base/result.h"

namespace grell {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // A missing key, or a key holding another type, gives `defaultValue`.
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = "") const = 0;
    virtual bool HasKey(std::string_view key) const = 0;

    // A set replaces whatever the key held, whatever its type. A failure is logged and returned.
    virtual Status SetInt(std::string_view key, int value) = 0;
    virtual Status SetFloat(std::string_view key, float value) = 0;
    virtual Status SetString(std::string_view key, std::string_view value) = 0;
    virtual Status DeleteKey(std::string_view key) = 0;
    virtual Status DeleteAll() = 0;
    // Writes are durable when their call returns; Save only tidies up and returns at once (the
    // SQLite store has its write-ahead log folded back into the main file off the caller's thread).
    virtual Status Save() = 0;
    // Tidies up now, on the caller's thread (the SQLite store folds its write-ahead log back, which
    // may take a few milliseconds). The engine calls it at moments where a pause goes unseen: after
    // a scene load, on pause and on quit.
    virtual Status Checkpoint() { return Save(); }
};

class MemorySettingsStore final : public SettingsStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    bool HasKey(std::string_view key) const override;
    Status SetInt(std::string_view key, int value) override;
    Status SetFloat(std::string_view key, float value) override;
    Status SetString(std::string_view key, std::string_view value) override;
    Status DeleteKey(std::string_view key) override;
    Status DeleteAll() override;
    Status Save() override { return {}; }

private:
    using Value = std::variant<int, float, std::string>;
    std::map<std::string, Value, std::less<>> values_;
};

// The settings store in use, for game code: the store of the engine in use (`Engine::settings()`),
// or a process-wide memory store when no engine is alive. Use(store) puts one store in front of
// every engine's (tools, tests); Use(nullptr) goes back to the engines'.
class Prefs {
public:
    static void Use(SettingsStore* store);
    static SettingsStore& Store();

    static int GetInt(std::string_view key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static Status SetInt(std::string_view key, int value) { return Store().SetInt(key, value); }
    static Status SetFloat(std::string_view key, float value) { return Store().SetFloat(key, value); }
    static Status SetString(std::string_view key, std::string_view value) { return Store().SetString(key, value); }
    static Status DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
    static Status DeleteAll() { return Store().DeleteAll(); }
    static Status Save() { return Store().Save(); }
};

}  // namespace grell
