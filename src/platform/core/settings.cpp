/*
 * Holds settings in an in-memory map and picks the store that game code reaches. Getters find the
 * key, then check which type it holds; setters and deletes change the map and return a default
 * Status. The choice of store is made anew on each Store call, so a switch takes effect at the
 * next access.
 */
#include "platform/core/settings.h"

#include "platform/core/engine.h"

namespace grell {

// ---------------------------------------------------------------------------------------------
// Memory store

int MemorySettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // Nothing is converted between types: after SetFloat("x", 2.0f), GetInt("x", 7) returns 7.
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float MemorySettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string MemorySettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

bool MemorySettingsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

Status MemorySettingsStore::SetInt(std::string_view key, int value) {
    // Lookups compare the view directly, but a stored key must own its text.
    values_.insert_or_assign(std::string(key), Value{value});
    return {};
}

Status MemorySettingsStore::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), Value{value});
    return {};
}

Status MemorySettingsStore::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), Value{std::string(value)});
    return {};
}

Status MemorySettingsStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    return {};
}

Status MemorySettingsStore::DeleteAll() {
    values_.clear();
    return {};
}

namespace {

SettingsStore*& CurrentStore() {
    static SettingsStore* store = nullptr;
    return store;
}

}  // namespace

void Prefs::Use(SettingsStore* store) {
    // Only the pointer is kept, so the caller must keep the store alive until another Use call
    // replaces it.
    CurrentStore() = store;
}

SettingsStore& Prefs::Store() {
    static MemorySettingsStore fallback;
    // Order matters: a store set by Use wins over a live engine's. Values written to the fallback
    // are not carried over to either.
    if (SettingsStore* store = CurrentStore()) return *store;
    if (Engine* engine = Engine::CurrentOrNull()) return engine->settings();
    return fallback;
}

}  // namespace grell
