// Kills, deaths and assists across machines: a host and a client in one process over the loop
// network, each with its own roster, counting one death from the same announcements.
#include <gtest/gtest.h>

#include <memory>

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "progression/achievements.h"
#include "support/scene_data.h"

namespace grell {
namespace {

struct Machine {
    std::unique_ptr<Engine> engine;
    std::vector<PlayerDataClass> roster;
    std::vector<PlayerDataClass> dead;
    // The kill-players progress of definition 4 on this machine.
    int KillsOf4() {
        Engine::Scope scope(*engine);
        return Achivements::Of(*engine).globalAchivements[AchievementType::KillsPlayers][4].TrackingValue;
    }
    Network& net() { return Network::Of(*engine); }
    const PlayerDataClass& Record(const std::string& name) const {
        for (const auto& r : roster)
            if (r.playerName == name) return r;
        for (const auto& r : dead)
            if (r.playerName == name) return r;
        throw std::runtime_error("no record " + name);
    }
    HealthAndDamage* Copy(NetworkViewId id) {
        NetworkView* view = net().FindView(id);
        return view ? view->gameObject().GetComponent<HealthAndDamage>() : nullptr;
    }
};

class KillAccountingTest : public ::testing::Test {
protected:
    KillAccountingTest() {
        for (Machine* m : {&host, &client}) {
            m->engine = std::make_unique<Engine>();
            Engine::Scope scope(*m->engine);
            Constants::Reset();
            Constants::IS_SINGLE_PLAYER = false;
            Constants::HUNTER = false;
            Constants::DEATHMACH = true;
            m->net().UseBackend<LoopNetworkBackend>(loop);
            m->engine->resources().Add("Test/Character", std::make_shared<Template>(Json::parse(R"({"name": "Character",
                "components": [{"class": "NetworkView"}, {"class": "CharConnector"}, {"class": "HealthAndDamage"}]})")));
            m->engine->LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array()}}, 1);
            Achievement record;
            record.ID = 4;
            Achivements::Of(*m->engine).globalAchivements[AchievementType::KillsPlayers][4] = record;
            EngineLocal<RosterLink>::Of(*m->engine) = RosterLink{&m->roster, &m->dead, nullptr};
        }
        EXPECT_TRUE(host.net().StartHosting(4, 0, false));
        EXPECT_TRUE(client.net().Connect("127.0.0.1", host.net().serverPort()));
        Pump(20);
        EXPECT_TRUE(client.net().isConnected());

        hana = Spawn(host);
        bot = Spawn(host);
        cole = Spawn(client);
        Pump(5);
        for (Machine* m : {&host, &client}) {
            m->roster = {Record(hana, "Hana", false), Record(cole, "Cole", false), Record(bot, "Bot", true)};
            Engine::Scope scope(*m->engine);
            for (NetworkViewId id : {hana, bot, cole}) {
                HealthAndDamage* health = m->Copy(id);
                EXPECT_NE(health, nullptr);
                if (!health) continue;
                auto* hub = health->gameObject().GetComponent<CharConnector>();
                hub->isMine = health->gameObject().GetComponent<NetworkView>()->isMine();
                hub->isAI = id == bot || !hub->isMine;
                hub->prefabID = 4;
                health->StartFromCharConnector(hub);
            }
        }
        {
            Engine::Scope scope(*host.engine);
            Helpers::SetNetViewID(ToString(hana));
        }
        {
            Engine::Scope scope(*client.engine);
            Helpers::SetNetViewID(ToString(cole));
        }
        Pump(5);
    }
    ~KillAccountingTest() override {
        for (Machine* m : {&client, &host}) {
            Engine::Scope scope(*m->engine);
            Constants::Reset();
            m->engine.reset();
        }
    }

    static PlayerDataClass Record(NetworkViewId id, const std::string& name, bool ai) {
        PlayerDataClass r;
        r.networkViewID = ToString(id);
        r.playerName = name;
        r.isAI = ai;
        r.isCharacter = true;
        return r;
    }
    NetworkViewId Spawn(Machine& m) {
        Engine::Scope scope(*m.engine);
        GameObject* object = m.net().Instantiate("Test/Character", {}, {}, 0);
        EXPECT_NE(object, nullptr);
        return object->GetComponent<NetworkView>()->viewID();
    }
    void Pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            host.engine->Step(0.02f);
            client.engine->Step(0.02f);
        }
    }
    // A hit computed on `m` by `attackerName` (view `attacker`) on its copy of `victim`.
    void Hit(Machine& m, NetworkViewId victim, const std::string& attackerName, NetworkViewId attacker, int damage) {
        Engine::Scope scope(*m.engine);
        HealthAndDamage* health = m.Copy(victim);
        health->myAttacker = attackerName;
        health->JustHited(damage, 0, ToString(attacker));
    }

    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    Machine host;
    Machine client;
    NetworkViewId hana, bot, cole;
    LogRecorder log;
};

TEST_F(KillAccountingTest, KillOnTheHostCountsOnceOnBothWithTheAssistOnBoth) {
    Hit(client, bot, "Cole", cole, 30);  // Cole hurts the bot from his machine
    Pump(5);
    EXPECT_EQ(host.Copy(bot)->Health(), 70);
    EXPECT_EQ(client.Copy(bot)->Health(), 70);
    // Every copy records the damager from the same announcement.
    for (Machine* m : {&host, &client}) EXPECT_EQ(m->Copy(bot)->assistants, std::vector<std::string>{ToString(cole)});

    Hit(host, bot, "Hana", hana, 100);  // Hana finishes it on the host
    Pump(5);
    // A second machine computing the same death (a replayed shot) announces it again.
    {
        Engine::Scope scope(*client.engine);
        client.Copy(bot)->gameObject().GetComponent<NetworkView>()->RPC(
            CombatNames::kUpdateMyCurrentAttackerEverywhere, net::SendMode::All,
            {std::string("Cole"), 0, 0, ToString(cole), std::string("Bot"), ToString(bot), 4, false});
    }
    Pump(5);

    for (Machine* m : {&host, &client}) {
        SCOPED_TRACE(m == &host ? "host" : "client");
        EXPECT_EQ(m->Record("Hana").playerKills(), 1);
        EXPECT_EQ(m->Record("Bot").playerDead(), 1);
        EXPECT_EQ(m->Record("Cole").playerKills(), 0);
        EXPECT_EQ(m->Record("Hana").playerAssists(), 0);
        EXPECT_TRUE(m->Copy(bot)->destroyed);
    }
    // The assist on every machine, once; the kill achievement only on the killer's machine.
    for (Machine* m : {&host, &client}) {
        EXPECT_EQ(m->Record("Cole").playerAssists(), 1);
        EXPECT_TRUE(m->Copy(bot)->assistants.empty());
    }
    EXPECT_EQ(host.KillsOf4(), 1);
    EXPECT_EQ(client.KillsOf4(), 0);
    EXPECT_TRUE(log.Contains(std::string(CombatNames::kGivingAssist) + "Cole"));
}

TEST_F(KillAccountingTest, HostAndClientCountTheSameAssistsWhoeverOwnsTheVictim) {
    struct Step {
        Machine* where;  // the machine that computes the hit
        NetworkViewId victim;
        const char* attackerName;
        NetworkViewId attacker;
        int damage;
    };
    // The client's player dies to the host's bot after both host characters hurt him; then the
    // host's player, hurt by the bot and the client's player, dies to the client's player, who hurt
    // him first (a killer earns no assist for the same death).
    const std::vector<Step> steps = {
        {&host, cole, "Hana", hana, 20},   {&host, cole, "Bot", bot, 10}, {&host, cole, "Bot", bot, 100},
        {&client, hana, "Cole", cole, 10}, {&host, hana, "Bot", bot, 10}, {&client, hana, "Cole", cole, 100},
    };
    for (const Step& s : steps) {
        Hit(*s.where, s.victim, s.attackerName, s.attacker, s.damage);
        Pump(5);
    }
    for (Machine* m : {&host, &client}) {
        SCOPED_TRACE(m == &host ? "host" : "client");
        EXPECT_EQ(m->Record("Hana").playerAssists(), 1);  // hurt Cole, the bot killed him
        EXPECT_EQ(m->Record("Bot").playerAssists(), 1);   // hurt Hana, Cole killed her
        EXPECT_EQ(m->Record("Cole").playerAssists(), 0);  // killed the one he hurt
        EXPECT_EQ(m->Record("Bot").playerKills(), 1);
        EXPECT_EQ(m->Record("Cole").playerKills(), 1);
        EXPECT_EQ(m->Record("Hana").playerDead(), 1);
        EXPECT_EQ(m->Record("Cole").playerDead(), 1);
    }
}

TEST_F(KillAccountingTest, ForgedDeathFromAClientIsDroppedAtTheHost) {
    // The client declares the host's player killed by the host's bot: it owns neither, so the
    // host neither applies nor relays it (only the forger's own copy took it, as it sent it).
    {
        Engine::Scope scope(*client.engine);
        client.Copy(hana)->gameObject().GetComponent<NetworkView>()->RPC(
            CombatNames::kUpdateMyCurrentAttackerEverywhere, net::SendMode::All,
            {std::string("Bot"), 0, 0, ToString(bot), std::string("Hana"), ToString(hana), 4, false});
    }
    Pump(5);
    EXPECT_EQ(host.Record("Hana").playerDead(), 0);
    EXPECT_EQ(host.Record("Bot").playerKills(), 0);
    EXPECT_FALSE(host.Copy(hana)->destroyed);
    EXPECT_TRUE(log.Contains("message from player 1 dropped (sender not allowed for this message)", LogType::Warning));
}

TEST_F(KillAccountingTest, HazardAndSuicideDeathsCreditNoKill) {
    Hit(host, hana, "Lava", hana, 200);
    Pump(5);
    Hit(client, cole, "Cole", cole, 200);
    Pump(5);
    for (Machine* m : {&host, &client}) {
        SCOPED_TRACE(m == &host ? "host" : "client");
        EXPECT_EQ(m->Record("Hana").playerDead(), 1);
        EXPECT_EQ(m->Record("Cole").playerDead(), 1);
        for (const char* name : {"Hana", "Cole", "Bot"}) EXPECT_EQ(m->Record(name).playerKills(), 0) << name;
    }
    EXPECT_EQ(host.KillsOf4(), 0);
}

TEST_F(KillAccountingTest, JoinTimeHealthComesFromTheHost) {
    {
        Engine::Scope scope(*host.engine);
        host.Copy(bot)->maxHealth = 120;
        host.Copy(bot)->SetHealth(55);
    }
    {
        Engine::Scope scope(*client.engine);
        client.Copy(bot)->GiveMeMyHealthForJoinServer(client.net().player());
    }
    // The host answers only when asked from its own copy; the client asks the host.
    {
        Engine::Scope scope(*client.engine);
        client.Copy(bot)->gameObject().GetComponent<NetworkView>()->RPC(CombatNames::kGiveMeMyHealthForJoinServer,
                                                                        net::SendMode::Host, {client.net().player()});
    }
    Pump(5);
    EXPECT_EQ(client.Copy(bot)->MaxHealth(), 120);
    EXPECT_EQ(client.Copy(bot)->Health(), 55);
    EXPECT_EQ(host.Copy(bot)->Health(), 55);
}

}  // namespace
}  // namespace grell
