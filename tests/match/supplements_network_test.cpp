// A pick-up collected in a hosted game vanishes on the other machine too, over the in-process
// loop, and the hosting machine's record of it is over whoever collected it.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "support/matchers.h"
#include "world/pick_ups.h"

namespace grell {

// The network service object's two supplement relays, as the hosted game's networking component
// has them: the pick-up's message to the other machines, and its arrival handed to the manager.
class SupplementRelayProbe : public Component {
    GRELL_COMPONENT(SupplementRelayProbe)
public:
    void CallTurnSupplementOverNetwork(int id) {
        if (auto* view = gameObject().GetComponent<NetworkView>())
            view->RPC("TurnOffSupplementOverNetwork", net::SendMode::Others, {id});
    }
    void TurnOffSupplementOverNetwork(int id) {
        if (auto* gm = gameObject().scene().FindObjectOfType<GameManager>()) gm->TurnOffSupplementOverNetwork(id);
    }
};
GRELL_REGISTER(SupplementRelayProbe, Component) {
    b.Method("CallTurnSupplementOverNetwork", &SupplementRelayProbe::CallTurnSupplementOverNetwork);
    b.Method("TurnOffSupplementOverNetwork", &SupplementRelayProbe::TurnOffSupplementOverNetwork).Remote();
}

namespace {

const Json& MatchScene() {
    static const Json scene = Json::parse(R"({"name": "match", "objects": [
        {"name": "ServerCore", "tag": "ServerCore",
         "components": [{"class": "NetworkView", "fields": {"viewId": 1}}, {"class": "SupplementRelayProbe"}]},
        {"name": "Me", "tag": "Player", "components": [{"class": "BoxCollider"}, {"class": "CharConnector"}]},
        {"name": "Manager", "components": [{"class": "GameManager"}]}]})");
    return scene;
}

class SupplementsNetworkTest : public ::testing::Test {
protected:
    ~SupplementsNetworkTest() override {
        for (auto& e : engines) {
            Engine::Scope scope(*e);
            Helpers::SetShooter(nullptr);
            Helpers::SetDataCont(nullptr);
            GunDefinition::Reset();
            Constants::Reset();
        }
    }
    Engine& Make() {
        engines.push_back(std::make_unique<Engine>(EngineOptions{GRELL_CONTENT_DIR}));
        Engine& e = *engines.back();
        Engine::Scope scope(e);
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = false;
        Network::Of(e).UseBackend<LoopNetworkBackend>(loop);
        e.resources().Add("Test/Dropper", std::make_shared<Template>(Json::parse(R"({"name": "Dropper", "tag": "Player",
            "components": [{"class": "NetworkView"}, {"class": "HealthAndDamage"}]})")));
        e.LoadSceneFromData(MatchScene(), 1);
        Helpers::SetShooter(e.scene().Find("Me"));
        return e;
    }
    void Pump(int frames = 3) {
        for (int i = 0; i < frames; ++i)
            for (auto& e : engines) e->Step(0.02f);
    }
    GameManager& Manager(Engine& e) { return *e.scene().FindObjectOfType<GameManager>(); }
    // Drops pick-up `id` on both machines as the drop and its message do; the host keeps the record.
    void DropEverywhere(int id) {
        for (Engine* e : {host, client}) {
            Engine::Scope scope(*e);
            GameObject* pickUp = Manager(*e).SupplementById(id);
            pickUp->transform().SetParent(nullptr);
            pickUp->SetActive(true);
            if (e == host)
                SupplementDrops::Current().droppedEver.push_back(SupplementHelper{id, true, "Coin", 0, 0, 0, 10});
            pickUp->GetComponent<Supplement>()->StartTimer(10);
        }
    }
    bool Active(Engine& e, int id) {
        Engine::Scope scope(e);
        return Manager(e).SupplementById(id)->activeSelf();
    }
    bool RecordActive(int id) {
        Engine::Scope scope(*host);
        for (const auto& r : SupplementDrops::Current().droppedEver)
            if (r.id == id) return r.isActive;
        return false;
    }
    bool Collect(Engine& e, int id) {
        Engine::Scope scope(e);
        return Manager(e).SupplementById(id)->GetComponent<Supplement>()->Collect(*e.scene().Find("Me"));
    }

    // A host and a client with their pools.
    void Connect() {
        host = &Make();
        ASSERT_TRUE(Network::Of(*host).StartHosting(4, 0, false));
        client = &Make();
        ASSERT_TRUE(Network::Of(*client).Connect("127.0.0.1", Network::Of(*host).serverPort()));
        for (int i = 0; i < 50 && !Network::Of(*client).isConnected(); ++i) Pump(1);
        ASSERT_TRUE(Network::Of(*client).isConnected());
        for (Engine* e : {host, client}) {
            Engine::Scope scope(*e);
            Manager(*e).GetAvailableCollectableSuplements();
        }
    }
    // A character of `owner` that drops supplements, in every machine's table of characters.
    NetworkViewId Dropper(Engine& owner) {
        NetworkViewId id;
        {
            Engine::Scope scope(owner);
            id = Network::Of(owner)
                     .Instantiate("Test/Dropper", {10, 3, 5}, Quat::Identity(), 1)
                     ->GetComponent<NetworkView>()
                     ->viewID();
        }
        Pump();
        for (Engine* e : {host, client}) Manager(*e).allPlayers[ToString(id)] = &DropperOn(*e, id);
        return id;
    }
    GameObject& DropperOn(Engine& e, NetworkViewId id) { return Network::Of(e).FindView(id)->gameObject(); }
    // The pick-ups placed (active) on a machine.
    std::vector<GameObject*> Placed(Engine& e) {
        std::vector<GameObject*> out;
        for (const Ref<GameObject>& ref : Manager(e).allSupplementsInGame)
            if (GameObject* o = ref.Get(); o && o->activeSelf()) out.push_back(o);
        return out;
    }
    std::vector<SupplementHelper> Records() {
        Engine::Scope scope(*host);
        return SupplementDrops::Current().droppedEver;
    }
    // The drop of `dropper`'s death on `where`, with the draw and the offset fixed.
    void Drop(Engine& where, NetworkViewId dropper) {
        Engine::Scope scope(where);
        SupplementDrops& drops = SupplementDrops::Current();
        drops.draw = [] { return 0.62f; };
        drops.onUnitSphere = [] { return Vector3{0.6f, -0.3f, 0.8f}; };
        DropperOn(where, dropper).GetComponent<HealthAndDamage>()->SpawnSupplement();
    }

    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    std::vector<std::unique_ptr<Engine>> engines;
    Engine* host = nullptr;
    Engine* client = nullptr;
};

TEST_F(SupplementsNetworkTest, ACollectedPickUpVanishesOnTheOtherMachineAndItsRecordIsOver) {
    host = &Make();
    ASSERT_TRUE(Network::Of(*host).StartHosting(4, 0, false));
    client = &Make();
    ASSERT_TRUE(Network::Of(*client).Connect("127.0.0.1", Network::Of(*host).serverPort()));
    for (int i = 0; i < 50 && !Network::Of(*client).isConnected(); ++i) Pump(1);
    ASSERT_TRUE(Network::Of(*client).isConnected());
    // The pools (half a second after the HUD binding; this stage has no HUD).
    for (Engine* e : {host, client}) {
        Engine::Scope scope(*e);
        Manager(*e).GetAvailableCollectableSuplements();
    }

    // The client's player collects: the host's copy goes and its record is over.
    DropEverywhere(16);
    EXPECT_TRUE(Collect(*client, 16));
    Pump();
    EXPECT_FALSE(Active(*host, 16));
    EXPECT_FALSE(RecordActive(16));

    // The host's own player collects: the client's copy goes, and the host's record is over too.
    DropEverywhere(17);
    EXPECT_TRUE(Collect(*host, 17));
    Pump();
    EXPECT_FALSE(Active(*client, 17));
    EXPECT_FALSE(RecordActive(17)) << "a later joiner must not get it again";
    EXPECT_FALSE(Collect(*client, 17)) << "collected once";
}

TEST_F(SupplementsNetworkTest, ADropIsReplayedAtTheDroppersHeightElsewhereAndTheHostRecordsEveryDrop) {
    Connect();
    std::vector<CollectableSuplements> kinds;
    {
        Engine::Scope scope(*host);
        kinds = SupplementDrops::Current().kinds;
    }
    ASSERT_FALSE(kinds.empty());
    std::vector<float> chances;
    for (const auto& k : kinds) chances.push_back(k.Chance());
    const CollectableSuplements kind =
        kinds[static_cast<std::size_t>(HealthAndDamage::PickSupplementIndex(chances, 0.62f))];

    // The host's character: placed beside it on the host, at the same x and z on the client but
    // at the height of the client's copy of the dropper, turned as that copy is.
    const NetworkViewId hostsOwn = Dropper(*host);
    DropperOn(*client, hostsOwn).transform().SetPosition({10, 7, 5});
    const Quaternion turned = Quat::Euler(0, 90, 0);
    DropperOn(*client, hostsOwn).transform().SetRotation(turned);
    Drop(*host, hostsOwn);
    Pump();
    ASSERT_EQ(Placed(*host).size(), 1u);
    EXPECT_THAT(Placed(*host)[0]->transform().position(), testing::Vector3Near({10.6f, 3.5f, 5.8f}, 1e-4f));
    ASSERT_EQ(Placed(*client).size(), 1u);
    GameObject* there = Placed(*client)[0];
    EXPECT_THAT(there->transform().position(), testing::Vector3Near({10.6f, 7.5f, 5.8f}, 1e-4f));
    EXPECT_THAT(there->transform().rotation(), testing::SameRotation(turned, 1e-4f));
    EXPECT_EQ(there->transform().parent(), nullptr);
    EXPECT_EQ(there->GetComponent<Supplement>()->id, Placed(*host)[0]->GetComponent<Supplement>()->id);
    EXPECT_NE(there->name().find(kind.Name()), std::string::npos) << there->name();
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].name, kind.Name());
    EXPECT_FLOAT_EQ(Records()[0].x, 10.6f);
    EXPECT_FLOAT_EQ(Records()[0].y, 0.5f);
    EXPECT_FLOAT_EQ(Records()[0].z, 5.8f);
    {
        Engine::Scope scope(*client);
        EXPECT_TRUE(SupplementDrops::Current().droppedEver.empty()) << "only the host keeps records";
    }

    // A client's character: the host records the client's x and z.
    const NetworkViewId clientsOwn = Dropper(*client);
    {
        Engine::Scope scope(*client);
        DropperOn(*client, clientsOwn).transform().SetPosition({-4, 1, 2});
    }
    Drop(*client, clientsOwn);
    Pump();
    ASSERT_EQ(Records().size(), 2u);
    EXPECT_FLOAT_EQ(Records()[1].x, -3.4f);
    EXPECT_FLOAT_EQ(Records()[1].z, 2.8f);
    EXPECT_EQ(Placed(*host).size(), 2u);
    // The dropper had just dropped on the host: its death there within 0.1 s drops nothing more.
    EXPECT_TRUE(DropperOn(*host, clientsOwn).GetComponent<HealthAndDamage>()->isSpawned);
    Pump(10);
    EXPECT_FALSE(DropperOn(*host, clientsOwn).GetComponent<HealthAndDamage>()->isSpawned);
}

TEST_F(SupplementsNetworkTest, ADropOfAnUnknownKindOrByAnUnknownCharacterPlacesNothing) {
    Connect();
    LogRecorder log;
    const NetworkViewId dropper = Dropper(*host);
    int kindId = 0;
    {
        Engine::Scope scope(*host);
        kindId = SupplementDrops::Current().kinds.front().Id();
    }
    auto send = [&](const std::string& id, int kind, float x) {
        Engine::Scope scope(*host);
        DropperOn(*host, dropper)
            .GetComponent<NetworkView>()
            ->RPC("SpawnSupplementNetwork", net::SendMode::Others, {id, kind, x, 1.0f});
        Pump();
    };
    send(ToString(dropper), 999, 1.0f);
    EXPECT_TRUE(Placed(*client).empty());
    EXPECT_TRUE(log.Contains("is not one of this match"));
    send("4242", kindId, 1.0f);
    EXPECT_TRUE(Placed(*client).empty()) << "nobody to drop it";
    send(ToString(dropper), kindId, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(Placed(*client).empty());
    send(ToString(dropper), kindId, 2.0f);
    EXPECT_EQ(Placed(*client).size(), 1u);
}

}  // namespace
}  // namespace grell
