#pragma once
// State that the game reaches statically but that belongs to one engine (mode flags, the local
// player, the pool registry...), so a host and its clients in one process each have their own.
//
//   struct PoolRegistry { std::map<std::string, Ref<Pool>> pools; };
//   auto& pools = EngineLocal<PoolRegistry>::Current().pools;
//
// EngineLocal<T>::Of(engine) is the engine's T, made on first use (with the engine when T takes
// one, else default-made) and destroyed with the engine after its scene and services.
// EngineLocal<T>::Current() is the T of the engine in use (Engine::CurrentOrNull()), or a
// process-wide T while no engine is alive. A new engine's T starts fresh; a reset for tests
// resets the T in use.
//
// EngineLocalField keeps a static member's syntax for one member of such a state:
//
//   struct Flags { bool IS_SINGLE_PLAYER = false; };
//   struct Constants { static constexpr EngineLocalField<Flags, bool, &Flags::IS_SINGLE_PLAYER> IS_SINGLE_PLAYER{}; };
//   Constants::IS_SINGLE_PLAYER = true;  if (Constants::IS_SINGLE_PLAYER) ...
//
// It reads and assigns like the value; a container or text also answers size, empty, front, back,
// clear, push_back, indexing and range-for; other member calls go through `->`
// (Constants::GAME_NAME->find('x')), and Get() gives the value itself (for templates that deduce
// from the value, as `Constants::GAME_NAME.Get() + "x"`). Main thread only, like the engine in use.
#include <cstddef>
#include <utility>

#include "platform/core/engine.h"

namespace grell {

template <class T>
class EngineLocal {
public:
    static T& Of(Engine& engine) { return engine.State<T>(); }
    static T& Current() {
        Engine* engine = Engine::CurrentOrNull();
        return engine ? engine->State<T>() : ProcessWide();
    }
    // The T used while no engine is alive.
    static T& ProcessWide() {
        static T state;
        return state;
    }
};

template <class State, class T, T State::*Member>
struct EngineLocalField {
    using value_type = T;

    static T& Get() { return EngineLocal<State>::Current().*Member; }
    static T& Of(Engine& engine) { return EngineLocal<State>::Of(engine).*Member; }

    operator T&() const { return Get(); }
    T* operator->() const { return &Get(); }
    T& operator*() const { return Get(); }

    template <class U>
    T& operator=(U&& value) const {
        return Get() = std::forward<U>(value);
    }
    template <class U>
    T& operator+=(U&& value) const {
        return Get() += std::forward<U>(value);
    }
    template <class U>
    T& operator-=(U&& value) const {
        return Get() -= std::forward<U>(value);
    }
    T& operator++() const { return ++Get(); }
    T operator++(int) const { return Get()++; }
    T& operator--() const { return --Get(); }
    T operator--(int) const { return Get()--; }

    // For a container or text value: indexing, range-for and the common members.
    template <class I>
    decltype(auto) operator[](I&& index) const requires requires(T& t, I&& i) {
        t[std::forward<I>(i)];
    }
    { return Get()[std::forward<I>(index)]; }
    auto begin() const requires requires(T& t) { t.begin(); }
    { return Get().begin(); }
    auto end() const requires requires(T& t) { t.end(); }
    { return Get().end(); }
    auto size() const requires requires(T& t) { t.size(); }
    { return Get().size(); }
    bool empty() const requires requires(T& t) { t.empty(); }
    { return Get().empty(); }
    decltype(auto) front() const requires requires(T& t) { t.front(); }
    { return Get().front(); }
    decltype(auto) back() const requires requires(T& t) { t.back(); }
    { return Get().back(); }
    void clear() const requires requires(T& t) { t.clear(); }
    { Get().clear(); }
    template <class U>
    void push_back(U&& value) const requires requires(T& t, U&& u) {
        t.push_back(std::forward<U>(u));
    }
    { Get().push_back(std::forward<U>(value)); }

    template <class U>
    friend bool operator==(const EngineLocalField&, const U& other) {
        return Get() == other;
    }
    template <class U>
    friend auto operator<=>(const EngineLocalField&, const U& other) {
        return Get() <=> other;
    }
};

}  // namespace grell
