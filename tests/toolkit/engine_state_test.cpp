// The game's static state with a host and a client engine in one process: mode flags, the local
// player, the gun lists and the pool registry are each engine's own, while stepping, in a scope and
// after the other engine is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "toolkit/debug_console.h"
#include "toolkit/pool.h"

namespace grell {
namespace {

// What the game state looked like from one engine's frame.
struct Seen {
    bool singlePlayer = false;
    int team = 0;
    GameObject* shooter = nullptr;
    bool hasMonsters = false;
    std::size_t ownedGuns = 0;
};

class StateReader : public Component {
    GRELL_COMPONENT(StateReader)
public:
    void Update() override {
        seen.push_back(Seen{Constants::IS_SINGLE_PLAYER, Constants::TEAM_PLAYER, Helpers::GetShooter(),
                            PoolManager::ContainsPool("Monsters"), GunDefinition::allMyGuns.size()});
    }
    std::vector<Seen> seen;
};

GRELL_REGISTER(StateReader, Component) {}

std::shared_ptr<Template> MonsterTemplate() {
    return std::make_shared<Template>(Json{{"name", "Monster"}});
}

// One engine set up as a host or a client sets itself up: mode flags, its avatar, its pools.
struct Side {
    Side(bool singlePlayer, int team, int guns, bool monsters) {
        Engine::Scope scope(engine);
        Constants::IS_SINGLE_PLAYER = singlePlayer;
        Constants::TEAM_PLAYER = team;
        avatar = engine.scene().CreateObject("Avatar");
        Helpers::SetShooter(avatar);
        for (int i = 0; i < guns; ++i) GunDefinition::allMyGuns.push_back(std::make_shared<GunClass>());
        if (monsters) PoolManager::CreatePool("Monsters", MonsterTemplate(), 1, false, 0);
        reader = engine.scene().CreateObject("Reader")->AddComponent<StateReader>();
    }
    bool monsters() {
        Engine::Scope scope(engine);
        return PoolManager::ContainsPool("Monsters");
    }

    Engine engine;
    GameObject* avatar = nullptr;
    StateReader* reader = nullptr;
};

void ExpectSeen(const Seen& seen, bool singlePlayer, int team, GameObject* shooter, bool monsters, std::size_t guns) {
    EXPECT_EQ(seen.singlePlayer, singlePlayer);
    EXPECT_EQ(seen.team, team);
    EXPECT_EQ(seen.shooter, shooter);
    EXPECT_EQ(seen.hasMonsters, monsters);
    EXPECT_EQ(seen.ownedGuns, guns);
}

TEST(EngineStateTest, HostAndClientEachSeeTheirOwnGameState) {
    Side host(true, 1, 3, true);
    Side client(false, 2, 1, false);
    for (int frame = 0; frame < 2; ++frame) {
        host.engine.Step();
        client.engine.Step();
    }
    ASSERT_EQ(host.reader->seen.size(), 2u);
    ASSERT_EQ(client.reader->seen.size(), 2u);
    for (const Seen& s : host.reader->seen) ExpectSeen(s, true, 1, host.avatar, true, 3);
    for (const Seen& s : client.reader->seen) ExpectSeen(s, false, 2, client.avatar, false, 1);

    // A reset for tests resets the engine in use only.
    {
        Engine::Scope scope(host.engine);
        Constants::Reset();
        GunDefinition::Reset();
        EXPECT_FALSE(Constants::IS_SINGLE_PLAYER);
        EXPECT_TRUE(GunDefinition::allMyGuns.empty());
    }
    EXPECT_EQ(Constants::TEAM_PLAYER, 2) << "outside a scope the newest engine answers";
    EXPECT_EQ(GunDefinition::allMyGuns.size(), 1u);
}

TEST(EngineStateTest, APoolRegistersWithItsOwnEngineWhicheverIsInUse) {
    Side host(false, 0, 0, false);
    Side client(false, 0, 0, false);
    ASSERT_EQ(&Engine::Current(), &client.engine);
    // A host scene with a pool built while the client is the engine in use.
    Json node = {{"name", "Monsters"}, {"components", Json::array({Json{{"class", "Pool"}}})}};
    auto roots = host.engine.scene().Build(Json::array({node}), "host scene");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_FALSE(PoolManager::ContainsPool("Monsters"));
    {
        Engine::Scope scope(host.engine);
        EXPECT_EQ(PoolManager::GetPool("Monsters"), roots.front()->GetComponent<Pool>());
    }
    Destroy(roots.front());
    host.engine.Step();
    EXPECT_FALSE(host.monsters()) << "the destroyed pool gave its name back to the host";
}

TEST(EngineStateTest, ListPoolsFillTheParentsScene) {
    Side host(false, 0, 0, false);
    Side client(false, 0, 0, false);
    ASSERT_EQ(&Engine::Current(), &client.engine);
    Transform* parent = &host.engine.scene().CreateObject("List")->transform();
    Template item(Json{{"name", "Item"}});
    Helpers::PoolList list;
    Helpers::Pool(item, parent, list, 2);
    ASSERT_EQ(list.size(), 2u);
    for (const auto& ref : list) EXPECT_EQ(&ref->engine(), &host.engine);
    const Helpers::PoolList first = list;
    Helpers::Pool(item, parent, list, 1);
    client.engine.Step();
    EXPECT_FALSE(first[0].IsNone()) << "the client's frame leaves the host's objects alone";
    host.engine.Step();
    EXPECT_TRUE(first[0].IsNone());
    EXPECT_TRUE(first[1].IsNone());
    EXPECT_EQ(&list[0]->engine(), &host.engine);
}

TEST(EngineStateTest, EitherEngineGoesFirstAndTheOtherKeepsItsState) {
    for (bool hostFirst : {true, false}) {
        SCOPED_TRACE(hostFirst ? "host first" : "client first");
        auto host = std::make_unique<Side>(true, 1, 2, true);
        auto client = std::make_unique<Side>(false, 2, 1, false);
        // Each has a console that stays across loads; one per engine.
        for (Side* side : {host.get(), client.get()}) {
            Engine::Scope scope(side->engine);
            side->engine.scene().CreateObject("Console")->AddComponent<DebugConsoleNative>();
            EXPECT_NE(DebugConsoleNative::Instance(), nullptr);
        }
        (hostFirst ? host : client).reset();
        Side& survivor = hostFirst ? *client : *host;
        survivor.engine.Step();
        ASSERT_EQ(survivor.reader->seen.size(), 1u);
        ExpectSeen(survivor.reader->seen.back(), !hostFirst, hostFirst ? 2 : 1, survivor.avatar, !hostFirst,
                   hostFirst ? 1u : 2u);
        EXPECT_EQ(&DebugConsoleNative::Instance()->engine(), &survivor.engine);
        (hostFirst ? client : host).reset();
    }
    // No engine: the process-wide state, at its initial values.
    EXPECT_FALSE(Constants::IS_SINGLE_PLAYER);
    EXPECT_EQ(Helpers::GetShooter(), nullptr);
    EXPECT_FALSE(PoolManager::ContainsPool("Monsters"));
}

}  // namespace
}  // namespace grell
