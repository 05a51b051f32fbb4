#pragma once
// Plumbing shared by the engine's services.
//
//   class Analytics : public EngineService<Analytics>, public BackendSlot<AnalyticsBackend, NoAnalytics> {...};
//
// EngineService gives X::Of(engine) (made on first use, one per engine) and X::Current() (on the
// engine in use); the service needs a constructor taking the engine. BackendSlot holds the part
// that does the work (a headless stand-in, a recorder, a real device) and lets a front end or a test
// swap it; every backend says what it is (Describe), and that goes to the log when it is put in.
#include <memory>
#include <utility>

#include "platform/base/log.h"
#include "platform/core/engine.h"

namespace grell {

template <class Service>
class EngineService {
public:
    // Inline where the service is there (every call but the first); making it is out of line.
    static Service& Of(Engine& engine) {
        if (auto* service = engine.Service<Service>()) [[likely]]
            return *service;
        return Make(engine);
    }
    static Service& Current() { return Of(Engine::Current()); }

private:
    [[gnu::noinline]] static Service& Make(Engine& engine) { return engine.AddService<Service>(engine); }
};

template <class Backend, class DefaultBackend>
class BackendSlot {
public:
    template <class B, class... A>
    B& UseBackend(A&&... args) {
        auto backend = std::make_unique<B>(std::forward<A>(args)...);
        B& ref = *backend;
        SetBackend(std::move(backend));
        return ref;
    }
    // None puts the default back.
    void SetBackend(std::unique_ptr<Backend> backend) {
        if (!backend) backend = std::make_unique<DefaultBackend>();
        backend_ = std::move(backend);
        Log::Info(backend_->Describe());
    }
    Backend& backend() const { return *backend_; }

protected:
    std::unique_ptr<Backend> backend_;
};

}  // namespace grell
