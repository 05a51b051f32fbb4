#pragma once
// Makes one engine the engine in use (Engine::Current()) until the end of a scope, then puts back
// the one before. Spelled `Engine::Scope` (engine.h); a header of its own so that the scene's
// dispatch scope can hold one without the whole engine. Inline: every dispatch of game code
// holds one.
#include <cstdint>

namespace grell {

class Engine;

namespace engine_detail {

// Main thread only. `scoped` is the engine of the innermost scope (none outside every scope);
// `teardowns` counts engines destroyed, so a scope knows whether the engine before may be gone.
struct InUse {
    Engine* scoped = nullptr;
    std::uint64_t teardowns = 0;
};
inline InUse inUse;

}  // namespace engine_detail

class EngineScope {
public:
    explicit EngineScope(Engine& engine)
        : previous_(engine_detail::inUse.scoped), teardowns_(engine_detail::inUse.teardowns) {
        engine_detail::inUse.scoped = &engine;
    }
    ~EngineScope() {
        auto& inUse = engine_detail::inUse;
        inUse.scoped = inUse.teardowns == teardowns_ ? previous_ : PreviousIfAlive();
    }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

private:
    // The engine before when it is still alive, else none. Out of line and reading the member
    // itself, so that the compiler never sees a maybe-freed pointer handed to a call.
    Engine* PreviousIfAlive() const;

    Engine* previous_;
    std::uint64_t teardowns_;
};

}  // namespace grell
