/*
 * Builds and steps several engines in one process so that tests can play a networked match between
 * them. Make prepares an engine with its own settings and recording backends on the shared loop;
 * Host and Join then load a scene into it and start or connect the match. Host has to come before
 * Join, which reads the host's port. Nothing advances by itself: Pump steps the engines in turn,
 * and Run and PumpUntil are built on it. The remaining helpers look up objects in a given engine's
 * current scene.
 */
#include "hosted_match_fixture.h"

#include <fmt/format.h>

#include <stdexcept>

#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/hud_canvas.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "support/scene_data.h"

namespace grell::testing {

// The strings are the names under which these methods can be called, so they have to stay equal to
// the names the manager uses.
GRELL_REGISTER(MatchEffects, Component) {
    b.Method("AnimateBestGunXP", &MatchEffects::AnimateBestGunXP);
    b.Method("SendScoreNow", &MatchEffects::SendScoreNow);
    b.Method("TrackTimePlayedAchievement", &MatchEffects::TrackTimePlayedAchievement);
    b.Method("MapAchivementsPlayed", &MatchEffects::MapAchivementsPlayed);
    b.Method("MapAchivementsWon", &MatchEffects::MapAchivementsWon);
}

namespace {

// The floor box is 1 thick and centred at -0.5, which puts its top at height 0, with the spawn
// points 2 above it. Red spawns lie at negative x and blue at positive x. The extra objects are
// appended last, after the manager.
Json MatchScene(const Json& extra) {
    auto point = [](const char* name, float x) {
        Json p = Obj(name);
        p["position"] = Json::array({x, 2.0f, 0.0f});
        return p;
    };
    Json floor = Obj("Floor", Json::array({Comp("BoxCollider", {{"size", Json::array({80, 1, 80})}})}));
    floor["position"] = Json::array({0, -0.5f, 0});
    Json spawns = Obj("SpawnPos", Json::array(),
                      Json::array({Obj("red", Json::array(), Json::array({point("R1", -20), point("R2", -15)})),
                                   Obj("blue", Json::array(), Json::array({point("B1", 20), point("B2", 15)}))}));
    Json core = Obj("ServerCore", Json::array({Comp("NetworkView", {{"viewId", 1}}), Comp("ServerControl"),
                                               Comp("PlayerDatabase"), Comp("CommunicationWindow")}));
    core["tag"] = "ServerCore";
    Json manager = Obj("Manager", Json::array({Comp("GameManager"), Comp("MatchEffects")}));
    manager["tag"] = "manager";
    Json objects = Json::array({floor, spawns, Json{{"template", std::string(kHudCanvasTemplate)}}, core,
                                Obj("EnemyGenerator", Json::array({Comp("EnemyGenerator")})), manager});
    for (const Json& o : extra) objects.push_back(o);
    return Json{{"name", "Arena"}, {"objects", objects}};
}

}  // namespace

HostedMatchTest::HostedMatchTest() {
    Constants::Reset();
}

// Engines go one at a time from the back, so the last one made is destroyed first. The shared data
// container, gun definitions and constants are cleared only after that, while no engine is left to
// use them.
HostedMatchTest::~HostedMatchTest() {
    while (!engines.empty()) engines.pop_back();
    Helpers::SetDataCont(nullptr);
    GunDefinition::Reset();
    Constants::Reset();
}

Engine& HostedMatchTest::Make(const std::string& name, const MatchMode& mode) {
    // Each engine is held by pointer, so references handed out earlier and the host pointer stay
    // valid when the vector grows. The name is pushed along with it because ByName relies on equal
    // indexes.
    engines.push_back(std::make_unique<Engine>(EngineOptions{GRELL_CONTENT_DIR}));
    Engine& engine = *engines.back();
    names.push_back(name);
    // The Prefs calls below name no engine and act on the one made current here.
    Engine::Scope scope(engine);
    Network::Of(engine).UseBackend<LoopNetworkBackend>(loop);
    Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    // No web service: the server-time and score requests fail at once, as offline.
    Http::Of(engine).UseBackend<RecordingHttpBackend>().RefuseAll();
    Constants::IS_SINGLE_PLAYER.Of(engine) = false;
    Constants::DEATHMACH.Of(engine) = mode.deathmatch;
    Constants::TEAM_PLAYER.Of(engine) = mode.team;
    Constants::HUNTER.Of(engine) = mode.hunter;
    Prefs::SetString("playerName", name);
    if (mode.character) Prefs::SetInt("AvatarSkin", *mode.character);
    Constants::MORE_CHARACTERS.Of(engine) = mode.moreCharacters;
    return engine;
}

Engine& HostedMatchTest::Host(const MatchMode& mode, int connections) {
    host = &Make("H", mode);
    Engine::Scope scope(*host);
    if (mode.scene > 0) {
        // As the menus host: the menu scene first, then the map, whose loading starts the match.
        EXPECT_TRUE(host->LoadSceneNow(0));
        EXPECT_TRUE(Network::Of(*host).StartHosting(connections, 0, false));
        EXPECT_TRUE(host->LoadSceneNow(mode.scene));
        // The flag can be set only once the map has created the manager, and it is set before the
        // first frame is stepped.
        if (!mode.avatars) Gm(*host).joinedGame = true;
        return *host;
    }
    EXPECT_TRUE(Network::Of(*host).StartHosting(connections, 0, false));
    host->LoadSceneFromData(MatchScene(extraObjects), 1);
    if (!mode.avatars) Gm(*host).joinedGame = true;
    // Loading the built arena does not start the match as opening a map does, so the start is
    // called directly, after the flag is set.
    Gm(*host).InitializeServer();
    return *host;
}

Engine& HostedMatchTest::Join(const std::string& name, const MatchMode& mode) {
    Engine& client = Make(name, mode);
    if (mode.scene > 0) {
        // As the menus join: the chosen game's address, then the map, whose loading connects.
        Engine::Scope scope(client);
        EXPECT_TRUE(client.LoadSceneNow(0));
        net::HostEntry entry;
        entry.addresses = {"127.0.0.1"};
        entry.port = Network::Of(*host).serverPort();
        // The address goes to the menu scene's ServerControl and has to be there before the map
        // loads, since that load connects.
        Control(client).SetHostData(entry);
        EXPECT_TRUE(client.LoadSceneNow(mode.scene));
        if (!mode.avatars) Gm(client).joinedGame = true;
    } else {
        Engine::Scope scope(client);
        client.LoadSceneFromData(MatchScene(extraObjects), 1);
        if (!mode.avatars) Gm(client).joinedGame = true;
        // Connecting comes last because the join runs from the connection event and needs the
        // scene and the flag in place.
        EXPECT_TRUE(Network::Of(client).Connect("127.0.0.1", Network::Of(*host).serverPort()));
    }
    // Waiting steps the host as well as the client, since both have to run for the connection to
    // complete. The four frames after it let the join's messages pass between them.
    EXPECT_TRUE(PumpUntil([&] { return Network::Of(client).isConnected(); }));
    Pump();
    return client;
}

// All engines take one step before any takes the next, so their game times stay level.
void HostedMatchTest::Pump(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        for (auto& engine : engines) engine->Step(dt);
}

void HostedMatchTest::Run(float seconds, float dt) {
    // Adding 0.5 rounds to the nearest whole frame: 0.26 s in steps of 0.1 gives 3 frames, 0.24 s
    // gives 2.
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    Pump(frames, dt);
}

// The condition is tested before each step, so one that already holds costs no frames, and once
// more after the last. The default cap of 2000 frames is 40 s of game time.
bool HostedMatchTest::PumpUntil(const std::function<bool()>& done, int cap) {
    for (int i = 0; i < cap; ++i) {
        if (done()) return true;
        Pump(1);
    }
    return done();
}

// The manager is looked up afresh on each call, so do not keep the reference across a scene load.
GameManager& HostedMatchTest::Gm(Engine& e) {
    return *e.scene().FindWithTag("manager")->GetComponent<GameManager>();
}
PlayerDatabase& HostedMatchTest::Db(Engine& e) {
    return *e.scene().FindWithTag("ServerCore")->GetComponent<PlayerDatabase>();
}
ServerControl& HostedMatchTest::Control(Engine& e) {
    return *e.scene().FindWithTag("ServerCore")->GetComponent<ServerControl>();
}
MatchEffects& HostedMatchTest::Effects(Engine& e) {
    return *e.scene().FindWithTag("manager")->GetComponent<MatchEffects>();
}
RecordingAnalytics& HostedMatchTest::AnalyticsOf(Engine& e) {
    // The cast holds because Make installs this backend type on every engine.
    return static_cast<RecordingAnalytics&>(Analytics::Of(e).backend());
}

// If two machines share a name, the one made first is returned. An unknown name throws, which
// fails the test.
Engine& HostedMatchTest::ByName(const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return *engines[i];
    throw std::runtime_error("no machine " + name);
}

// A row without a view id shows "-" in second place, so the texts keep six values.
std::vector<std::string> HostedMatchTest::RosterOf(Engine& e) {
    std::vector<std::string> out;
    for (const auto& r : Db(e).PlayerList)
        out.push_back(fmt::format("{} {} {} {} {}/{}", r.networkPlayer, r.networkViewID.value_or("-"), r.playerName,
                                  r.playerTeam, r.playerKills(), r.playerDead()));
    return out;
}

GameObject* HostedMatchTest::Hud(Engine& e, std::string_view field) {
    return Gm(e).HudObject(field);
}

// A field with no object counts as not shown. Only the object's own active flag is read, not those
// of its parents.
bool HostedMatchTest::Shown(Engine& e, std::string_view field) {
    GameObject* object = Hud(e, field);
    return object && object->activeSelf();
}

}  // namespace grell::testing
