#pragma once
// A map that keeps its entries in insertion order: the order in which the game's stored
// dictionaries are written and read back, and in which their owners walk them. Keys must be
// hashable (ints, enumerations, texts).
#include <cstddef>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace grell {

template <typename Key, typename Value>
class OrderedMap {
public:
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& entry : entries) InsertOrAssign(entry.first, entry.second);
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    void reserve(std::size_t count) {
        entries_.reserve(count);
        index_.reserve(count);
    }

    iterator find(const Key& key) {
        auto it = index_.find(key);
        return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    const_iterator find(const Key& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    bool contains(const Key& key) const { return index_.contains(key); }

    // The value of `key`, added at the end (default-made) when absent.
    Value& operator[](const Key& key) {
        auto [it, added] = index_.try_emplace(key, entries_.size());
        if (added) entries_.emplace_back(key, Value{});
        return entries_[it->second].second;
    }
    // Replaces the value of `key` in place, or adds the entry at the end.
    void InsertOrAssign(const Key& key, Value value) { (*this)[key] = std::move(value); }
    // Adds the entry at the end unless the key is present; true when added.
    bool Insert(const Key& key, Value value) {
        auto [it, added] = index_.try_emplace(key, entries_.size());
        if (added) entries_.emplace_back(key, std::move(value));
        return added;
    }
    // Removes the entry of `key`; the others keep their order. True when something was removed.
    bool Erase(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const std::size_t position = it->second;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
        index_.erase(it);
        for (auto& [k, p] : index_) {
            if (p > position) --p;
        }
        return true;
    }

    // Removes the entry at `pos`; returns the entry after it.
    iterator erase(iterator pos) {
        const std::ptrdiff_t at = pos - begin();
        Erase(Key(pos->first));
        return begin() + at;
    }
    std::size_t count(const Key& key) const { return contains(key) ? 1 : 0; }

    // Equal when both hold the same entries in the same order.
    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

private:
    std::vector<value_type> entries_;
    std::unordered_map<Key, std::size_t> index_;
};

}  // namespace grell
