// Bots playing a hosted match on the committed maps: four bots for 60 s of game time find each other
// over the navigation mesh, move through the level and score kills; none ever targets itself, and
// in a team match none targets a team-mate.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "character/character_names.h"
#include "character/collider_reach.h"
#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "data/map_scenes.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/net/network.h"
#include "platform/net/transport.h"
#include "support/scene_data.h"
#include "world/enemy_generator.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

struct BotRun {
    float travelled = 0;
    Vector3 last{0, 0, 0};
    int deaths = 0;
    bool wasDead = false;
};

void PlayMatch(bool deathmatch, int scene = 1) {
    Engine engine{EngineOptions{GRELL_CONTENT_DIR, 5}};
    Engine::Scope scope(engine);
    Constants::Reset();
    Constants::IS_SINGLE_PLAYER = false;
    Constants::DEATHMACH = deathmatch;
    Network::Of(engine).UseBackend<LoopNetworkBackend>(std::make_shared<net::LoopNetwork>());
    ASSERT_TRUE(engine.LoadSceneNow(scene));
    Json core = Obj("ServerCore", Json::array({Comp("NetworkView", {{"viewId", 1}}), Comp("PlayerDatabase")}));
    core["tag"] = "ServerCore";
    testing::Build(engine, core);
    ASSERT_TRUE(Network::Of(engine).StartHosting(8, 0, false));
    auto* gm = engine.scene().FindObjectOfType<GameManager>();
    auto* spawner = engine.scene().FindObjectOfType<EnemyGenerator>();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(spawner, nullptr);

    std::vector<HumanoidController*> bots;
    std::map<HumanoidController*, BotRun> runs;
    for (int i = 0; i < 4; ++i) {
        GameObject* bot = spawner->MakeBot();
        ASSERT_NE(bot, nullptr);
        auto* health = bot->GetComponent<HealthAndDamage>();
        ASSERT_NE(health, nullptr);
        if (!deathmatch) health->SetTeam(i % 2 + 1);  // two a side
        auto* controller = bot->GetComponent<HumanoidController>();
        ASSERT_NE(controller, nullptr);
        bots.push_back(controller);
        runs[controller].last = bot->transform().position();
    }
    engine.StepFrames(5, 0.02f);
    // The characters present, as the roster gives them to the match manager.
    gm->allPlayers.clear();
    gm->allRedPlayers.clear();
    gm->allBluePlayers.clear();
    for (HumanoidController* c : bots) {
        auto* health = c->gameObject().GetComponent<HealthAndDamage>();
        const std::string id = c->Hub()->ViewIdText();
        gm->allPlayers[id] = &c->gameObject();
        RosterLink& roster = RosterLink::Current();
        ASSERT_TRUE(roster.Present());
        if (!roster.Find(id)) {
            PlayerDataClass record;
            record.networkViewID = id;
            record.playerName = c->gameObject().name();
            record.isAI = true;
            record.isCharacter = true;
            record.playerTeam = health->myTeam;
            roster.records->push_back(record);
        }
        (health->myTeam == 2 ? gm->allBluePlayers : gm->allRedPlayers).push_back(id);
    }

    for (int frame = 0; frame < 60 * 50; ++frame) {
        engine.Step(0.02f);
        for (HumanoidController* c : bots) {
            BotRun& run = runs[c];
            const Vector3 now = c->transform().position();
            if (!c->destroyed) run.travelled += Vec3::Distance(now, run.last);
            run.last = now;
            if (c->destroyed && !run.wasDead) ++run.deaths;
            run.wasDead = c->destroyed;
            Transform* target = c->player.Get();
            if (!target) continue;
            ASSERT_NE(&target->root(), &c->transform().root()) << "a bot targets itself";
            if (!deathmatch) {
                const auto* mine = c->gameObject().GetComponent<HealthAndDamage>();
                const auto* theirs = target->gameObject().GetComponent<HealthAndDamage>();
                if (theirs) {
                    ASSERT_NE(theirs->myTeam, mine->myTeam) << "a bot targets a team-mate";
                }
            }
        }
    }
    int deaths = 0;
    for (HumanoidController* c : bots) {
        SCOPED_TRACE(c->gameObject().name());
        EXPECT_GT(runs[c].travelled, 1) << "every bot moves";
        deaths += runs[c].deaths;
    }
    EXPECT_GE(deaths, 1) << "at least one kill in a minute";
    // Guns in hand included, a character's colliders stay within its reach.
    for (HumanoidController* c : bots)
        EXPECT_LT(testing::CollidersReach(c->gameObject()), CharacterNames::kCharacterReach) << c->gameObject().name();
    Network::Of(engine).Disconnect();
    Helpers::SetDataCont(nullptr);
    GunDefinition::Reset();
    Constants::Reset();
}

TEST(BotMatchTest, FourBotsInADeathmatchMoveAndKill) {
    PlayMatch(true);
}

TEST(BotMatchTest, FourBotsInATeamMatchFightOnlyTheOtherTeam) {
    PlayMatch(false);
}

// Every map of this game: its navigation mesh, spawn points and cover let bots meet and score.
// One case per map, so each map's match is its own test and they run side by side.
class BotMapTest : public ::testing::TestWithParam<int> {};

TEST_P(BotMapTest, BotsScore) {
    PlayMatch(true, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryOtherMap, BotMapTest, ::testing::Range(2, static_cast<int>(kMapScenes.size()) + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kMapScenes[static_cast<std::size_t>(info.param - 1)].sceneName);
                         });

}  // namespace
}  // namespace grell
