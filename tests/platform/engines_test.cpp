// Several engines in one process (a host and a client): each answers static calls for itself while
// it steps, in a scope and during its teardown; teardown in either order; the free Destroy and
// Instantiate on an object of the engine not in use; work posted from another thread.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/services/camera.h"
#include "platform/ui/immediate_gui.h"

namespace grell {
namespace {

// What one engine's component saw through the static calls in one Update.
struct Sample {
    Engine* current = nullptr;
    int frame = 0;
    float deltaTime = 0;
    int stored = 0;
    int draw = 0;
    Camera* mainCamera = nullptr;
    ImmediateGui* gui = nullptr;
};

class Sampler : public Component {
    GRELL_COMPONENT(Sampler)
public:
    void Update() override {
        samples.push_back(Sample{Engine::CurrentOrNull(), Time::frameCount(), Time::deltaTime(), Prefs::GetInt("side"),
                                 Random::Range(0, 1 << 30), Camera::main(), &ImmediateGui::Current()});
    }
    void Awake() override { awakeIn = Engine::CurrentOrNull(); }
    void OnDestroy() override {
        if (destroyedIn) *destroyedIn = Engine::CurrentOrNull();
    }
    void Note() { notedIn = Engine::CurrentOrNull(); }
    std::vector<Sample> samples;
    Engine* awakeIn = nullptr;
    Engine* notedIn = nullptr;
    Engine** destroyedIn = nullptr;
};

GRELL_REGISTER(Sampler, Component) {
    b.Method("Note", &Sampler::Note);
}

// A per-engine counter made on first use.
struct Counter {
    int value = 0;
};

// One engine with a main camera and a sampler, as a host or a client has.
struct Side {
    explicit Side(std::uint64_t seed, int side) : engine(EngineOptions{{}, seed}) {
        Engine::Scope scope(engine);
        Prefs::SetInt("side", side);
        GameObject* eye = engine.scene().CreateObject("Eye");
        eye->SetTag("MainCamera");
        camera = eye->AddComponent<Camera>();
        sampler = engine.scene().CreateObject("Sampler")->AddComponent<Sampler>();
    }
    Engine engine;
    Camera* camera = nullptr;
    Sampler* sampler = nullptr;
};

TEST(EnginesTest, HostAndClientSteppedAlternatelyEachSeeTheirOwn) {
    Side host(11, 1);
    Side client(22, 2);
    Rng hostDraws(11), clientDraws(22);
    for (int frame = 1; frame <= 3; ++frame) {
        host.engine.Step(0.01f);
        client.engine.Step(0.05f);
        client.engine.Step(0.05f);
    }
    ASSERT_EQ(host.sampler->samples.size(), 3u);
    ASSERT_EQ(client.sampler->samples.size(), 6u);
    for (const auto& [side, seen, draws, dt, store] :
         {std::tuple{&host, &host.sampler->samples, &hostDraws, 0.01f, 1},
          std::tuple{&client, &client.sampler->samples, &clientDraws, 0.05f, 2}}) {
        for (std::size_t i = 0; i < seen->size(); ++i) {
            const Sample& s = (*seen)[i];
            EXPECT_EQ(s.current, &side->engine) << "frame " << i;
            EXPECT_EQ(s.frame, static_cast<int>(i) + 1);
            EXPECT_FLOAT_EQ(s.deltaTime, dt);
            EXPECT_EQ(s.stored, store);
            EXPECT_EQ(s.draw, draws->Range(0, 1 << 30)) << "each engine draws from its own generator";
            EXPECT_EQ(s.mainCamera, side->camera);
            EXPECT_EQ(s.gui, &ImmediateGui::Of(side->engine));
        }
    }
    // Outside a step the newest engine answers, as with one engine.
    EXPECT_EQ(&Engine::Current(), &client.engine);
    EXPECT_EQ(Prefs::GetInt("side"), 2);
    EXPECT_EQ(&Random::Generator(), &client.engine.random());
}

TEST(EnginesTest, ScopesNestAndPutBackTheEngineBefore) {
    Engine host;
    Engine client;
    EXPECT_EQ(&Engine::Current(), &client);
    {
        Engine::Scope outer(host);
        EXPECT_EQ(&Engine::Current(), &host);
        EXPECT_EQ(&Prefs::Store(), &host.settings());
        EngineLocal<Counter>::Current().value = 5;
        {
            Engine::Scope inner(client);
            EXPECT_EQ(&Engine::Current(), &client);
            EXPECT_EQ(EngineLocal<Counter>::Current().value, 0) << "a new engine's state starts fresh";
            EngineLocal<Counter>::Current().value = 7;
        }
        EXPECT_EQ(&Engine::Current(), &host);
        EXPECT_EQ(EngineLocal<Counter>::Current().value, 5);
    }
    EXPECT_EQ(&Engine::Current(), &client);
    EXPECT_EQ(EngineLocal<Counter>::Of(host).value, 5);
    EXPECT_EQ(EngineLocal<Counter>::Of(client).value, 7);
    EXPECT_EQ(Engine::LiveEngines(), (std::vector<Engine*>{&host, &client}));

    // An engine named by an outer scope may go inside an inner one: the newest answers after it.
    auto gone = std::make_unique<Engine>();
    {
        Engine::Scope outer(*gone);
        {
            Engine::Scope inner(host);
            gone.reset();
            EXPECT_EQ(&Engine::Current(), &host);
        }
        EXPECT_EQ(&Engine::Current(), &client);
    }
    EXPECT_EQ(&Engine::Current(), &client);
}

TEST(EnginesTest, HooksAndMessagesRunFromOutsideAFrameSeeTheirOwnEngine) {
    Engine host;
    Engine client;
    ASSERT_EQ(&Engine::Current(), &client);
    GameObject* object = host.scene().CreateObject("Host object");
    auto* sampler = object->AddComponent<Sampler>();
    EXPECT_EQ(sampler->awakeIn, &host);
    object->SendMessage("Note");
    EXPECT_EQ(sampler->notedIn, &host);
    EXPECT_EQ(&Engine::Current(), &client) << "the engine in use is put back";
}

TEST(EnginesTest, TornDownInEitherOrder) {
    for (bool firstMadeGoesFirst : {true, false}) {
        SCOPED_TRACE(firstMadeGoesFirst ? "host first" : "client first");
        auto host = std::make_unique<Side>(1, 1);
        auto client = std::make_unique<Side>(2, 2);
        Engine* hostEngine = &host->engine;
        Engine* clientEngine = &client->engine;
        Engine* hostTeardown = nullptr;
        Engine* clientTeardown = nullptr;
        host->sampler->destroyedIn = &hostTeardown;
        client->sampler->destroyedIn = &clientTeardown;
        auto& first = firstMadeGoesFirst ? host : client;
        auto& second = firstMadeGoesFirst ? client : host;
        Engine* survivor = &second->engine;

        first.reset();
        EXPECT_EQ(Engine::CurrentOrNull(), survivor);
        EXPECT_EQ(&Prefs::Store(), &survivor->settings());
        survivor->Step();
        EXPECT_EQ(Prefs::GetInt("side"), firstMadeGoesFirst ? 2 : 1);
        second.reset();
        EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
        EXPECT_TRUE(Engine::LiveEngines().empty());
        EXPECT_EQ(hostTeardown, hostEngine) << "teardown hooks see their own engine";
        EXPECT_EQ(clientTeardown, clientEngine);
        EXPECT_EQ(Prefs::GetInt("side", -1), -1) << "no engine: the process-wide store";
    }
}

TEST(EnginesTest, FreeDestroyAndInstantiateActOnTheObjectsOwnEngine) {
    Side host(1, 1);
    Side client(2, 2);
    ASSERT_EQ(&Engine::Current(), &client.engine);
    Ref<GameObject> hostObject = &host.sampler->gameObject();

    GameObject* copy = Instantiate(host.sampler->gameObject(), Vector3{}, Quaternion{});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->engine(), &host.engine);
    EXPECT_EQ(host.engine.scene().FindObjectsOfType<Sampler>().size(), 2u);
    EXPECT_EQ(client.engine.scene().FindObjectsOfType<Sampler>().size(), 1u);

    Destroy(hostObject.Get());
    client.engine.Step();
    EXPECT_FALSE(hostObject.IsNone()) << "the client's frame does not destroy the host's object";
    host.engine.Step();
    EXPECT_TRUE(hostObject.IsNone());
    client.engine.Step();
    host.engine.Step();
    EXPECT_EQ(client.sampler->samples.size(), 2u);
    EXPECT_EQ(host.engine.scene().FindObjectsOfType<Sampler>().size(), 1u);
    EXPECT_EQ(host.engine.scene().FindObjectOfType<Sampler>()->samples.size(), 2u) << "the copy steps with the host";
}

TEST(EnginesTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadAtTheNextFrame) {
    Engine host;
    Engine client;
    std::vector<int> received;
    std::vector<Engine*> ranIn;
    const std::thread::id mainThread = std::this_thread::get_id();
    bool allOnMainThread = true;
    std::thread worker([&, queue = host.mainThreadQueue()] {
        for (int i = 0; i < 50; ++i) {
            queue->Post([&, i] {
                received.push_back(i);
                ranIn.push_back(Engine::CurrentOrNull());
                allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
            });
        }
    });
    worker.join();
    EXPECT_TRUE(received.empty()) << "nothing runs before the frame";
    EXPECT_EQ(host.mainThreadQueue()->pending(), 50u);
    client.Step();
    EXPECT_TRUE(received.empty()) << "another engine's frame leaves them";

    host.PostToMainThread([&] { host.PostToMainThread([&] { received.push_back(-1); }); });
    host.Step();
    ASSERT_EQ(received.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(received[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(allOnMainThread);
    for (Engine* e : ranIn) EXPECT_EQ(e, &host);
    host.Step();
    EXPECT_EQ(received.back(), -1) << "a task posted by a task runs at the next frame";

    // A worker that outlives its engine keeps only the queue; its posts are dropped.
    auto queue = std::make_unique<Engine>()->mainThreadQueue();
    bool ran = false;
    std::thread late([&] { EXPECT_FALSE(queue->Post([&] { ran = true; })); });
    late.join();
    EXPECT_FALSE(ran);
}

TEST(EnginesTest, ATaskThatThrowsIsLoggedAndTheOthersStillRun) {
    Engine engine;
    int ran = 0;
    engine.PostToMainThread([] { throw std::runtime_error("bad reply"); });
    engine.PostToMainThread([] { throw 42; });
    engine.PostToMainThread([&] { ++ran; });
    LogRecorder log;
    engine.Step();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("bad reply", LogType::Exception));
    EXPECT_EQ(log.Count(LogType::Exception), 2u);
}

}  // namespace
}  // namespace grell
