// Throws and blasts between machines of a hosted game, over the in-process loop: what the thrower's
// machine resolves, what the others show, and the bomb records a machine refuses.
#include <gtest/gtest.h>

#include <memory>

#include "combat/bomb_pool.h"
#include "combat/bomb_record.h"
#include "combat/char_connector.h"
#include "combat/weapon_behaviour.h"
#include "data/constants.h"
#include "data/gun.h"
#include "data/gun_definition.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "platform/physics/rigidbody.h"
#include "support/matchers.h"
#include "throw_fixture.h"

namespace grell {

// The receiving end of "SetBombOnNetwork" on the scene object "ServerCore", as the networking
// component hands it to the scene's pool.
class BombRelayProbe : public Component {
    GRELL_COMPONENT(BombRelayProbe)
public:
    void SetBombOnNetwork(const std::string& bombData, const std::string& netId) {
        // A scene without a BombPool drops the record silently. The second argument is the
        // thrower's view id as text.
        if (auto* pool = gameObject().scene().FindObjectOfType<BombPool>()) pool->SetBombOn(bombData, netId);
    }
};
GRELL_REGISTER(BombRelayProbe, Component) {
    b.Method("SetBombOnNetwork", &BombRelayProbe::SetBombOnNetwork).Remote();
}

namespace {

using throwtest::HealthProbe;
using throwtest::ProjectileTemplate;

// ServerCore has the fixed view id 1 in every engine that loads this scene, so a call sent through
// it on one machine reaches the matching object on the other. The scene is parsed once and shared
// by all engines.
const Json& MatchScene() {
    static const Json scene = Json::parse(R"({"name": "match", "objects": [
        {"name": "ServerCore", "components": [{"class": "NetworkView", "fields": {"viewId": 1}},
                                              {"class": "BombRelayProbe"}]},
        {"name": "Bombs", "components": [{"class": "BombPool"}]},
        {"name": "Manager", "components": [{"class": "GameManager"}]}]})");
    return scene;
}

// Runs a host and a client in one process over one loop network. The characters are spawned over
// the network, while projectiles come from each engine's own BombPool and are matched through the
// records sent between them. The tests act on one machine, pump frames, and compare the pools and
// victims of both.
class ThrowNetworkTest : public ::testing::Test {
protected:
    ~ThrowNetworkTest() override {
        for (auto& e : engines) {
            Engine::Scope scope(*e);
            GunDefinition::Reset();
            Constants::Reset();
        }
    }

    Engine& Make() {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        Engine::Scope scope(e);
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = false;
        Network::Of(e).UseBackend<LoopNetworkBackend>(loop);
        e.resources().Add("Test/Character", std::make_shared<Template>(Json::parse(R"({"name": "Char", "tag": "Player",
            "components": [{"class": "NetworkView"}, {"class": "BoxCollider"}, {"class": "CharConnector"},
                           {"class": "HealthProbe"}]})")));
        e.resources().Add("Weapons/TrowablePrefabs/Star",
                          std::make_shared<Template>(ProjectileTemplate("Star", WeaponBehaviour::snowball, true)));
        e.resources().Add("Weapons/TrowablePrefabs/EggGun",
                          std::make_shared<Template>(ProjectileTemplate("EggGun", WeaponBehaviour::egg, true)));
        e.resources().Add("Weapons/Bombs/eksplozija",
                          std::make_shared<Template>(Json::parse(R"({"name": "eksplozija"})")));
        auto star = std::make_shared<GunClass>();
        star->ID = 2, star->Type = GunType::kThrown, star->NameStatic = "Star", star->Damage = 25;
        auto egg = std::make_shared<GunClass>();
        egg->ID = 3, egg->Type = GunType::kEgg, egg->NameStatic = "EggGun", egg->Damage = 30;
        GunDefinition::allGuns = std::vector<GunPtr>{star, egg};
        e.LoadSceneFromData(MatchScene(), 1);
        return e;
    }

    void Pump(int frames = 3) {
        for (int i = 0; i < frames; ++i)
            for (auto& e : engines) e->Step(0.02f);
    }

    // Host and one client; the host makes the thrower (team 1) and the victim (team 2).
    void SetUpMatch() {
        host = &Make();
        ASSERT_TRUE(Network::Of(*host).StartHosting(4, 0, false));
        client = &Make();
        ASSERT_TRUE(Network::Of(*client).Connect("127.0.0.1", Network::Of(*host).serverPort()));
        for (int i = 0; i < 50 && !Network::Of(*client).isConnected(); ++i) Pump(1);
        ASSERT_TRUE(Network::Of(*client).isConnected());
        {
            Engine::Scope scope(*host);
            GameObject* t = Network::Of(*host).Instantiate("Test/Character", {0, 0, 0}, {1, 0, 0, 0}, 0);
            GameObject* v = Network::Of(*host).Instantiate("Test/Character", {3, 0, 0}, {1, 0, 0, 0}, 0);
            throwerId = t->GetComponent<NetworkView>()->viewID();
            victimId = v->GetComponent<NetworkView>()->viewID();
        }
        Pump(5);
        for (Engine* e : {host, client}) {
            Network& net = Network::Of(*e);
            ASSERT_TRUE(net.FindView(throwerId) && net.FindView(victimId));
            auto* gm = e->scene().FindObjectOfType<GameManager>();
            // The characters arrive as bare copies of the template, so names, teams and the
            // manager's table are filled in by hand on both machines. The table is keyed by the
            // view id as text, the same form in which a record's thrower is sent.
            for (auto [id, name, team] : {std::tuple{throwerId, "Thrower", 1}, std::tuple{victimId, "Victim", 2}}) {
                GameObject& object = net.FindView(id)->gameObject();
                object.SetName(name);
                object.GetComponent<HealthProbe>()->myTeam = team;
                object.GetComponent<HealthProbe>()->playerName = name;
                gm->allPlayers[ToString(id)] = &object;
            }
            // The lambda is called on the spot, so the engine's scope covers the gun lookup and
            // ends with it.
            Thrower(*e).gunSelected = [&] {
                Engine::Scope scope(*e);
                return GunDefinition::FindByID(2);
            }();
        }
    }

    CharConnector& Thrower(Engine& e) {
        return *Network::Of(e).FindView(throwerId)->gameObject().GetComponent<CharConnector>();
    }
    HealthProbe& Victim(Engine& e) {
        return *Network::Of(e).FindView(victimId)->gameObject().GetComponent<HealthProbe>();
    }
    int Count(Engine& e, const std::string& name) {
        int n = 0;
        for (const auto& o : e.scene().objects())
            if (o && !o->destroyed() && o->name() == name) ++n;
        return n;
    }
    int ActiveCopies(Engine& e) {
        int n = 0;
        // Counts the copies that are switched on, across all kinds. A copy can rest inactive in
        // the pool, so its mere presence in the list proves nothing about a throw.
        for (auto& [kind, copies] : e.scene().FindObjectOfType<BombPool>()->allTrowables)
            for (auto& c : copies) n += c->activeSelf() ? 1 : 0;
        return n;
    }
    void SendRecord(Engine& from, const std::string& record, NetworkViewId thrower) {
        Engine::Scope scope(from);
        // Goes straight to the network call, past the sender's own pool, so a test can send any
        // text under any thrower's id. Others leaves out the sending machine, whose own pool gets
        // nothing.
        from.scene()
            .Find("ServerCore")
            ->GetComponent<NetworkView>()
            ->RPC("SetBombOnNetwork", net::SendMode::Others, {record, ToString(thrower)});
    }

    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    std::vector<std::unique_ptr<Engine>> engines;
    Engine* host = nullptr;
    Engine* client = nullptr;
    NetworkViewId throwerId, victimId;
    LogRecorder log;
};

// Both machines make the same call, but the thrower belongs to the host. The grenade at x = 1 is 2
// away from the victim at x = 3. If the client resolved the blast as well, its victim would record
// a hit and the host would be sent an effect to show.
TEST_F(ThrowNetworkTest, ExplosionOnTheHostIsResolvedThereAndShownOnceOnTheClient) {
    SetUpMatch();
    // The same grenade goes off on both machines; only the thrower's machine resolves it.
    for (Engine* e : {host, client}) {
        Engine::Scope scope(*e);
        GameObject* grenade = e->scene().CreateObject("Frag_Grenade");
        grenade->transform().SetPosition({1, 0, 0});
        Thrower(*e).ExplosionPosition(grenade);
    }
    Pump(5);
    ASSERT_EQ(Victim(*host).hits.size(), 1u);
    EXPECT_EQ(Victim(*host).hits[0].damage, 25);
    EXPECT_EQ(Victim(*host).hits[0].attackerId, ToString(throwerId));
    EXPECT_EQ(Victim(*host).hits[0].attacker, "Thrower");
    EXPECT_TRUE(Victim(*client).hits.empty());
    EXPECT_EQ(Count(*client, "eksplozija(Clone)"), 1);
    EXPECT_EQ(Count(*host, "eksplozija(Clone)"), 0);
    for (GameObject* shown = client->scene().Find("eksplozija(Clone)"); shown;) {
        EXPECT_THAT(shown->transform().position(), testing::Vector3Near({1, 0, 0}, 1e-5f));
        break;
    }
    Pump(110);  // the effect goes 2 s later
    EXPECT_EQ(Count(*client, "eksplozija(Clone)"), 0);
}

TEST_F(ThrowNetworkTest, ThrowIsPlacedAndLaunchedAlikeOnBothMachines) {
    SetUpMatch();
    GameObject* mine = nullptr;
    {
        Engine::Scope scope(*host);
        auto* pool = host->scene().FindObjectOfType<BombPool>();
        // Nothing is called on the client for this throw; the copy that appears in its pool comes
        // from what the host sends during this call and the launch below.
        mine = pool->GetBomb(WeaponBehaviour::snowball, {0, 2, 1}, {0, 45, 0}, {}, ToString(throwerId), -1, 25);
        ASSERT_TRUE(mine);
        pool->SetupAndShootLocal(mine, WeaponBehaviour::snowball, -1, &Thrower(*host));
    }
    Pump(1);
    ASSERT_EQ(ActiveCopies(*client), 1);
    GameObject* theirs = client->scene().FindObjectOfType<BombPool>()->allTrowables[0].front().Get();
    auto* body = theirs->GetComponent<Rigidbody>();
    EXPECT_TRUE(body->useGravity);  // the snowball flies as it does on the thrower's machine
    // The client's projectile is tied to the client's own copy of the thrower, not to the host's
    // object, although both live in one process.
    EXPECT_EQ(theirs->GetComponent<WeaponBehaviour>()->charController.Get(), &Thrower(*client));
    Pump(1);
    // Gravity changes the velocity at every step, so the two agree only if both bodies were
    // launched alike and have taken the same number of steps. With a gravity of 9.81, one frame of
    // 0.02 s makes a difference of about 0.2, far above the tolerance.
    EXPECT_THAT(body->velocity(), testing::Vector3Near(mine->GetComponent<Rigidbody>()->velocity(), 1e-3f));
}

TEST_F(ThrowNetworkTest, ForgedAndMalformedBombRecordsAreDropped) {
    SetUpMatch();
    BombRecord good;
    good.position = {0, 5, 0};
    const std::string record = WriteBombRecord(good);
    BombRecord egg;
    egg.type = WeaponBehaviour::egg;
    egg.indexForEggMaterial = 7;

    // A client throwing in the name of the host's character: refused by the host's sender check
    // (and by the pool itself wherever a record arrives from the wrong machine).
    SendRecord(*client, record, throwerId);
    Pump(3);
    EXPECT_EQ(ActiveCopies(*host), 0);
    EXPECT_EQ(ActiveCopies(*client), 0);
    // The refusal can come from the network layer or from the pool, so either message is accepted.
    EXPECT_TRUE(log.Contains("Network: message from player 1 dropped") ||
                log.ContainsTagged("combat", "player 1 threw for another"));
    {
        // The pool's own check, as a client meets a relayed record of the wrong machine.
        Engine::Scope scope(*client);
        MessageInfo forged;
        forged.sender = NetworkPlayer{1};
        auto* pool = client->scene().FindObjectOfType<BombPool>();
        // Calls the pool directly with a sender set by hand. The record is good and the thrower is
        // known, but the thrower does not belong to player 1, so the sender is the only reason
        // left to refuse it.
        pool->SetBombOnFrom(record, ToString(throwerId), &forged);
        EXPECT_EQ(ActiveCopies(*client), 0);
        EXPECT_TRUE(log.ContainsTagged("combat", "player 1 threw for another"));
    }

    // From the thrower's own machine, but not a record the client can replay.
    BombRecord unknown;
    unknown.type = 99;
    // The host sends these for its own thrower, so only the content can be refused: a text cut
    // short, an array instead of an object, kind 99, and egg material 7.
    for (const std::string& bad :
         {std::string("{\"posX\":"), std::string("[]"), WriteBombRecord(unknown), WriteBombRecord(egg)})
        SendRecord(*host, bad, throwerId);
    Pump(3);
    EXPECT_EQ(ActiveCopies(*client), 0);
    // At least four, one for each bad record; the refusals before them may have logged errors too.
    EXPECT_EQ(log.Count(LogType::Error) >= 4, true);
    EXPECT_TRUE(log.ContainsTagged("combat", "no projectile of kind 99"));
    EXPECT_TRUE(log.ContainsTagged("combat", "egg material 7 is not one of ours"));
    EXPECT_TRUE(log.ContainsTagged("combat", "not a JSON object"));

    // An unknown thrower view.
    SendRecord(*host, record, NetworkViewId{999999});
    // The record is the good one and the host sends it; only the id fails, as it matches no view.
    Pump(3);
    EXPECT_EQ(ActiveCopies(*client), 0);
    EXPECT_TRUE(log.ContainsTagged("combat", "the thrower is unknown"));

    // The same record from the right machine is replayed.
    SendRecord(*host, record, throwerId);
    Pump(3);
    // Shows that the record itself was good all along, so its refusals above were due to the
    // sender or the thrower. The count was zero until here, so the one copy comes from this send.
    EXPECT_EQ(ActiveCopies(*client), 1);
}

}  // namespace
}  // namespace grell
