// A pick-up collected in a hosted game vanishes on the other machine too, over the in-process
// loop, and the hosting machine's record of it is over whoever collected it.
#include <gtest/gtest.h>

#include <memory>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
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

}  // namespace
}  // namespace grell
