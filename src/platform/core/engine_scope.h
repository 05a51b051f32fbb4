#pragma once
// Makes one engine the engine in use (Engine::Current()) until the end of a scope, then puts back
// the one before. Spelled `Engine::Scope` (engine.h); a header of its own so that the scene's
// dispatch scope can hold one without the whole engine.
namespace grell {

class Engine;

class EngineScope {
public:
    explicit EngineScope(Engine& engine);
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

private:
    Engine* previous_;
};

}  // namespace grell
