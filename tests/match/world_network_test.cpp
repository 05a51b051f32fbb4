// The world objects of a hosted match, with a host and clients in one process: hazard kills
// credit the zone's thrower or nobody and hurt each character once, on its owner's machine; fuel
// barrels blow once everywhere and a joiner sees the hidden ones; the geysers of a client fall into
// the host's step; the host decides the elevator's trips and tells a joiner; a bot does not see a
// player hidden in a bush.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/helpers.h"
#include "hosted_match_fixture.h"
#include "net/message_set.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "world/enemy_generator.h"
#include "world/enviromental_damage.h"
#include "world/fuel_barrels.h"
#include "world/geysers.h"
#include "world/map_objects.h"
#include "world/map_volumes.h"
#include "world/movers.h"
#include "world/world_names.h"

namespace grell::testing {
namespace {

class WorldNetworkTest : public HostedMatchTest {
protected:
    static GameObject* CopyOn(Engine& e, const GameObject* original) {
        const auto* view = original ? original->GetComponent<NetworkView>() : nullptr;
        NetworkView* copy = view ? Network::Of(e).FindView(view->viewID()) : nullptr;
        return copy ? &copy->gameObject() : nullptr;
    }
    static std::string ViewId(const GameObject* o) { return CharacterViewId(o); }
    GameObject* Avatar(Engine& e) { return Gm(e).shooter.Get(); }
    // Puts a character at `at` on the machine that moves it; the others see it there soon after.
    void Put(Engine& owner, GameObject* who, const Vector3& at) {
        Engine::Scope s(owner);
        who->transform().SetPosition(at);
        if (auto* motor = who->GetComponent<CharacterMotor>()) motor->SetVelocity({0, 0, 0});
    }
    // A trigger box made on one machine.
    GameObject* Box(Engine& e, const std::string& name, const Vector3& at, const Vector3& size) {
        Engine::Scope s(e);
        GameObject* o = e.scene().CreateObject(name);
        o->SetLayer(2);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(true);
        return o;
    }
    PlayerDataClass* Record(Engine& e, const GameObject* character) { return Db(e).FindCharacter(ViewId(character)); }
    // The host's own spawning schedule stops (the tests place their bots themselves).
    void QuietSpawner(Engine& h) {
        Engine::Scope s(h);
        h.scene().FindObjectOfType<EnemyGenerator>()->StopRoutine(WorldNames::kSpawnMonsters);
    }
    template <class T>
    static T& One(Engine& e) {
        return *e.scene().FindObjectOfType<T>();
    }
};

TEST_F(WorldNetworkTest, HazardKillsCreditTheZonesThrowerOrNobodyAndHurtOnlyOnTheOwnersMachine) {
    Engine& h = Host();
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine& c = Join("C");
    Run(0.6f, 0.02f);
    GameObject* thrower = nullptr;
    GameObject* victim = nullptr;
    {
        Engine::Scope s(h);
        auto* spawner = h.scene().FindObjectOfType<EnemyGenerator>();
        thrower = spawner->MakeBot();
        victim = spawner->MakeBot();
    }
    ASSERT_TRUE(thrower && victim);
    Pump();
    // On every machine: a zone of the bot's elemental weapon, and a map's fire, each lethal at once.
    for (Engine* e : {&h, &c}) {
        Engine::Scope s(*e);
        auto* zone = Box(*e, "ToxicZone", {30, 1, -30}, {4, 4, 4})->AddComponent<EnviromentalDamage>();
        zone->PlayerOwner = CopyOn(*e, thrower);
        zone->isSetByPlayer = true;
        zone->killName = EnviromentalDamage::KillName::Toxic;
        zone->damageDealt = 500;
        auto* fire = Box(*e, "Fire", {-30, 1, -30}, {4, 4, 4})->AddComponent<EnviromentalDamage>();
        fire->killName = EnviromentalDamage::KillName::Fire;
        fire->damageDealt = 30;
    }
    Pump();
    const std::string hostsOwn = CharacterViewId(Avatar(h));
    Put(h, victim, {30, 0, -30});
    Pump(6);
    // The host owns the bot it hurts: the kill is the thrower's on every machine.
    for (Engine* e : {&h, &c}) {
        SCOPED_TRACE(e == &h ? "host" : "client");
        EXPECT_EQ(Record(*e, thrower)->playerKills(), 1);
        EXPECT_EQ(Record(*e, victim)->playerDead(), 1);
        EXPECT_EQ(Db(*e).FindCharacter(hostsOwn)->playerKills(), 0);
    }
    // The bots go (they would shoot); the client's player, at a known health, in the map's fire:
    // hurt once a tick, on its own machine; the host's copy takes the health the client tells.
    for (GameObject* bot : {thrower, victim}) {
        Engine::Scope s(h);
        Network::Of(h).Destroy(bot->GetComponent<NetworkView>()->viewID());
    }
    Pump();
    GameObject* clientAvatar = Avatar(c);
    {
        Engine::Scope s(c);
        clientAvatar->GetComponent<HealthAndDamage>()->SetHealth(70);
    }
    Put(c, clientAvatar, {-30, 0, -30});
    Run(0.3f, 0.02f);
    EXPECT_EQ(clientAvatar->GetComponent<HealthAndDamage>()->Health(), 40);
    EXPECT_EQ(CopyOn(h, clientAvatar)->GetComponent<HealthAndDamage>()->Health(), 40);
    Run(2.0f, 0.02f);
    EXPECT_EQ(clientAvatar->GetComponent<HealthAndDamage>()->Health(), 0);
    // A map hazard credits nobody; the death counts once.
    for (Engine* e : {&h, &c}) {
        EXPECT_EQ(Record(*e, clientAvatar)->playerDead(), 1);
        EXPECT_EQ(Db(*e).FindCharacter(hostsOwn)->playerKills(), 0);
    }
}

TEST_F(WorldNetworkTest, ABarrelBlowsOnceEverywhereHurtsEachCharacterOnceAndAJoinerSeesItHidden) {
    extraObjects.push_back(FuelBarrelsObject({{0, 0.6f, 0}, {0, 0.6f, 30}}));
    Engine& h = Host();
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine& c = Join("C");
    Run(0.6f, 0.02f);
    GameObject* clientAvatar = Avatar(c);
    Put(c, clientAvatar, {2, 0, 0});
    Put(h, Avatar(h), {-30, 0, 30});
    Run(0.5f, 0.02f);
    ASSERT_EQ(One<FuelBarrelRPC>(h).Barrells.size(), 2u);
    // A known health on both copies of the client's player.
    for (auto [e, who] : {std::pair{&c, clientAvatar}, std::pair{&h, CopyOn(h, clientAvatar)}}) {
        Engine::Scope s(*e);
        who->GetComponent<HealthAndDamage>()->SetHealth(90);
    }
    const int hostsHealth = Avatar(h)->GetComponent<HealthAndDamage>()->Health();
    // Both machines shoot barrel 0 in the same frame.
    for (Engine* e : {&h, &c}) {
        Engine::Scope s(*e);
        One<FuelBarrelRPC>(*e).CheckForBarrel(One<FuelBarrelRPC>(*e).Barrells[0].Get());
    }
    Pump(3);
    EXPECT_EQ(clientAvatar->GetComponent<HealthAndDamage>()->Health(), 50);
    EXPECT_EQ(CopyOn(h, clientAvatar)->GetComponent<HealthAndDamage>()->Health(), 50);
    EXPECT_EQ(Avatar(h)->GetComponent<HealthAndDamage>()->Health(), hostsHealth);
    Run(0.4f, 0.02f);
    for (Engine* e : {&h, &c}) {
        EXPECT_FALSE(One<FuelBarrelRPC>(*e).Barrells[0]->activeSelf());
        EXPECT_TRUE(One<FuelBarrelRPC>(*e).Barrells[1]->activeSelf());
    }
    Engine& j = Join("J", {true, 0, false});
    Pump(4);
    EXPECT_FALSE(One<FuelBarrelRPC>(j).Barrells[0]->activeSelf());
    EXPECT_TRUE(One<FuelBarrelRPC>(j).Barrells[1]->activeSelf());
    // 59 s after the blow the host brings it back on every machine.
    Run(59.0f, 0.1f);
    for (Engine* e : {&h, &c, &j}) EXPECT_TRUE(One<FuelBarrelRPC>(*e).IsStanding(0));
}

TEST_F(WorldNetworkTest, AClientsGeysersFallIntoTheHostsStepAndIgnoreAnswersFromAnyoneElse) {
    std::vector<Place> places;
    for (int i = 0; i < 17; ++i) places.push_back({-32.0f + 4.0f * static_cast<float>(i), 0, 35});
    extraObjects.push_back(GeysersObject(places));
    Engine& h = Host({true, 0, false});
    Run(13.4f, 0.02f);  // into step 4
    Engine& c = Join("C", {true, 0, false});
    auto erupting = [&](Engine& e) {
        std::vector<int> out;
        auto& sequencer = One<GejzirRPC>(e);
        for (std::size_t i = 0; i < sequencer.Gejziri.size(); ++i)
            if (sequencer.Gejziri[i]->goingUp) out.push_back(static_cast<int>(i));
        return out;
    };
    Run(1.5f, 0.02f);
    for (int step = 0; step < 4; ++step) {
        Run(3.0f, 0.02f);
        EXPECT_EQ(One<GejzirRPC>(c).indexGejzir, One<GejzirRPC>(h).indexGejzir);
        EXPECT_EQ(erupting(c), erupting(h));
    }
    // Another client's "answer" is dropped by the host; an answer of no step is dropped here.
    Engine& d = Join("D", {true, 0, false});
    const int now = One<GejzirRPC>(c).indexGejzir;
    {
        Engine::Scope s(d);
        One<GejzirRPC>(d).gameObject().GetComponent<NetworkView>()->RPC(NetNames::kReturnTimeToClient,
                                                                        net::SendMode::Others, {3, 0.1f});
    }
    {
        Engine::Scope s(c);
        One<GejzirRPC>(c).ReturnTimeToClient(50, 1.0f);
    }
    Pump(2);
    EXPECT_EQ(One<GejzirRPC>(c).indexGejzir, now);
    Run(3.0f, 0.02f);
    EXPECT_EQ(erupting(c), erupting(h));
}

TEST_F(WorldNetworkTest, TheHostDecidesTheElevatorsTripsAndAJoinerIsToldTheCurrentOne) {
    extraObjects.push_back(ElevatorObject(1, {10, 0, 0}, 10));
    Engine& h = Host();
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine& c = Join("C");
    Run(0.6f, 0.02f);
    Put(h, Avatar(h), {-30, 0, -30});
    Put(c, Avatar(c), {10, 0.2f, 0});
    Run(0.6f, 0.02f);
    for (Engine* e : {&h, &c}) {
        SCOPED_TRACE(e == &h ? "host" : "client");
        EXPECT_TRUE(One<Elevate>(*e).inMove);
        EXPECT_TRUE(One<Elevate>(*e).lastTripUp());
    }
    Run(4.0f, 0.02f);
    const float clientHeight = One<Elevate>(c).transform().position().y;
    EXPECT_NEAR(clientHeight, 10, 0.05f);
    // A joiner makes the trip up; the client, up already, does not start it again.
    Engine& j = Join("J", {true, 0, false});
    Pump(2);
    EXPECT_TRUE(One<Elevate>(j).lastTripUp());
    EXPECT_TRUE(One<Elevate>(j).inMove);
    EXPECT_NEAR(One<Elevate>(c).transform().position().y, clientHeight, 0.05f);
    Run(7.5f, 0.02f);
    for (Engine* e : {&h, &c, &j}) {
        EXPECT_FALSE(One<Elevate>(*e).inMove);
        EXPECT_FALSE(One<Elevate>(*e).goingUp);
        EXPECT_NEAR(One<Elevate>(*e).transform().position().y, 10, 0.05f);
    }
}

TEST_F(WorldNetworkTest, ABotDoesNotSeeOrPickAPlayerHiddenInABush) {
    Engine& h = Host();
    Run(0.6f, 0.02f);
    QuietSpawner(h);
    Engine::Scope s(h);
    GameObject* me = Avatar(h);
    GameObject* bot = h.scene().FindObjectOfType<EnemyGenerator>()->MakeBot();
    ASSERT_TRUE(me && bot);
    Pump();
    Box(h, "Bush", {0, 1, 20}, {3, 3, 3})->AddComponent<HiddenInTheBush>();
    bot->transform().SetPosition({0, 0, 10});
    bot->transform().LookAt(Vector3{0, 1, 20});
    GameManager& gm = Gm(h);
    auto seen = [&] {
        gm.RefreshPlayers();
        Transform* picked = gm.GetEnemyForMeExclude(&bot->transform(), nullptr, 0);
        GameObject* inFront = gm.GetMeEnemyInFront(bot);
        return std::pair{picked ? &picked->gameObject() : nullptr, inFront};
    };
    me->transform().SetPosition({0, 0, 25});
    Pump(2);
    EXPECT_EQ(seen().first, me);
    me->transform().SetPosition({0, 0, 20});
    Pump(3);
    EXPECT_TRUE(me->GetComponent<HealthAndDamage>()->isHidden);
    EXPECT_EQ(seen().first, nullptr);
    EXPECT_EQ(seen().second, nullptr);
    me->transform().SetPosition({0, 0, 25});
    Pump(3);
    EXPECT_FALSE(me->GetComponent<HealthAndDamage>()->isHidden);
    EXPECT_EQ(seen().first, me);
}

}  // namespace
}  // namespace grell::testing
