// The weapon in a character's hand: models found or made under the hand, the sparkle, and the
// weapon changes and shot notices between a host and a client in one process.
#include <gtest/gtest.h>

#include <memory>

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/weapon_pos.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "net/message_set.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"

namespace grell {
namespace {

GunPtr MakeGun(int id, const std::string& name, int type) {
    auto gun = std::make_shared<GunClass>();
    gun->ID = id;
    gun->Name = gun->NameStatic = name;
    gun->Type = type;
    gun->PathToPrefab = "Weapons/" + name;
    gun->isAvailableInThisGame = true;
    gun->Unlocked = true;
    gun->BulletsInClip = gun->BulletsNow = 5;
    gun->BulletsMax = 10;
    return gun;
}

// Content, weapon models and the character template of one machine.
void Provide(Engine& engine) {
    Engine::Scope scope(engine);
    auto content = std::make_shared<DataContainer>();
    content->allGuns = {MakeGun(1, "Glock", 1), MakeGun(2, "AWP", 4), MakeGun(3, "Star", 6), MakeGun(4, "Rpg", 5)};
    Helpers::SetDataCont(content);
    GunDefinition::Reset();
    for (const char* name : {"Glock", "AWP", "Star", "Rpg"}) {
        // The template's own name differs from the gun's: the made model still carries the gun's.
        engine.resources().Add(std::string("Weapons/") + name, std::make_shared<Template>(Json::parse(R"({
            "name": "Model", "components": [{"class": "WeaponPos", "fields": {
                "vrh": {"ref": "Muzzle"}, "renderedObjects": [{"ref": "Body"}]}}],
            "children": [{"name": "Muzzle"}, {"name": "Body"}]})")));
    }
    engine.resources().Add("Net/Fighter", std::make_shared<Template>(Json::parse(R"({
        "name": "Fighter", "tag": "Player",
        "components": [{"class": "NetworkView"},
                       {"class": "CharConnector", "fields": {"weaponPos": {"ref": "Hand"}, "weaponPosFPS": {"ref": "HandFPS"}}}],
        "children": [{"name": "Hand"}, {"name": "HandFPS"}]})")));
}

std::vector<std::string> ChildNames(const GameObject* hand) {
    std::vector<std::string> out;
    for (Transform* child : hand->transform().children())
        out.push_back(child->gameObject().name() + (child->gameObject().activeSelf() ? "+" : "-"));
    return out;
}

class WeaponInHandTest : public ::testing::Test {
protected:
    WeaponInHandTest() {
        Constants::Reset();
        Provide(engine);
        Constants::IS_SINGLE_PLAYER.Of(engine) = true;
        engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array()}}, 1);
        Engine::Scope scope(engine);
        GameObject* fighter = engine.scene().Instantiate(*engine.resources().Load<Template>("Net/Fighter"));
        hub = fighter->GetComponent<CharConnector>();
    }
    ~WeaponInHandTest() override {
        Engine::Scope scope(engine);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }
    Engine engine;
    CharConnector* hub = nullptr;
};

TEST_F(WeaponInHandTest, ModelsAreMadeOnceUnderTheHandNamedAfterTheGunAndShownOneAtATime) {
    Engine::Scope scope(engine);
    // Without a gun record the switch does nothing.
    hub->ChangeWeapon(GunDefinition::FindByID(1));
    EXPECT_EQ(hub->weaponPosFPS->transform().childCount(), 0);
    hub->gunSelected = GunDefinition::FindByID(1);
    hub->ChangeWeapon(GunDefinition::FindByID(1));
    hub->ChangeWeapon(GunDefinition::FindByID(2));
    hub->ChangeWeapon(GunDefinition::FindByID(1));
    EXPECT_EQ(ChildNames(hub->weaponPosFPS.Get()), (std::vector<std::string>{"Glock+", "AWP-"}));
    EXPECT_EQ(hub->animType, 1);
    ASSERT_TRUE(hub->bulletSpawn);
    EXPECT_EQ(hub->bulletSpawn->name(), "Muzzle");
    EXPECT_EQ(hub->bulletSpawn->layer(), CombatNames::kFirstPersonLayer);
    EXPECT_EQ(hub->weaponInHand->transform().Find("Body")->gameObject().layer(), CombatNames::kFirstPersonLayer);
    // One sparkle, moved onto the muzzle in hand.
    ASSERT_TRUE(hub->sparcleEffect);
    EXPECT_EQ(hub->sparcleEffect->name(), CombatNames::kSparkleName);
    EXPECT_EQ(hub->sparcleEffect->transform().parent(), &hub->bulletSpawn->transform());
    // A bot's models go to the third-person hand on layer 0.
    hub->isAI = true;
    hub->ChangeWeapon(GunDefinition::FindByID(2));
    EXPECT_EQ(ChildNames(hub->weaponPos.Get()), (std::vector<std::string>{"AWP+"}));
    EXPECT_EQ(hub->bulletSpawn->layer(), CombatNames::kThirdPersonLayer);
    // A thrown star without bullets: a hidden model stays hidden, the type still follows.
    GunPtr star = GunDefinition::FindByID(3);
    hub->ChangeWeapon(star);
    star->BulletsNow = 0;
    hub->ChangeWeapon(GunDefinition::FindByID(2));
    hub->ChangeWeapon(star);
    EXPECT_EQ(ChildNames(hub->weaponPos.Get()), (std::vector<std::string>{"AWP-", "Star-"}));
    EXPECT_EQ(hub->animType, 6);
    // A missing model template is reported and makes nothing.
    LogRecorder log;
    auto missing = MakeGun(9, "Nothing", 3);
    hub->ChangeWeapon(missing);
    EXPECT_EQ(hub->weaponPos->transform().childCount(), 2);
    EXPECT_TRUE(log.Contains("No weapon model \"Weapons/Nothing\""));
}

TEST_F(WeaponInHandTest, TheCopysSparkleShowsForTheFirstNoticeOnlyAndTheAmmunitionAdditionsKeepToTheOwner) {
    Engine::Scope scope(engine);
    hub->gunSelected = GunDefinition::FindByID(4);
    hub->isAI = true;
    hub->ChangeWeaponOthers();
    hub->NetworkShoot();  // type 5: no sparkle
    EXPECT_FALSE(hub->sparcleEffect->activeSelf());
    hub->gunSelected = GunDefinition::FindByID(1);
    hub->ChangeWeaponOthers();
    hub->NetworkShoot();
    engine.Step(0.05f);
    hub->NetworkShoot();
    engine.Step(0.05f);
    hub->NetworkShoot();
    EXPECT_TRUE(hub->sparcleEffect->activeSelf());
    engine.Step(0.06f);  // 0.16 s after the first: every pending hide is gone
    EXPECT_FALSE(hub->sparcleEffect->activeSelf());
    engine.Step(0.2f);
    EXPECT_FALSE(hub->IsInvoking(CombatNames::kStopSparcleEffect));

    hub->isMine = false;
    EXPECT_FALSE(hub->AddSupplement(1));
}

// --- host and client ----------------------------------------------------------------------------

class WeaponReplicationTest : public ::testing::Test {
protected:
    WeaponReplicationTest() {
        for (Engine* e : {&host, &client}) {
            Constants::Reset();
            Provide(*e);
            Constants::IS_SINGLE_PLAYER.Of(*e) = false;
            Network::Of(*e).UseBackend<LoopNetworkBackend>(loop);
            e->LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array()}}, 1);
        }
        EXPECT_TRUE(Network::Of(host).StartHosting(4, 0, false));
        EXPECT_TRUE(Network::Of(client).Connect("127.0.0.1", Network::Of(host).serverPort()));
        Pump(50);
        EXPECT_TRUE(Network::Of(client).isConnected());
    }
    ~WeaponReplicationTest() override {
        for (Engine* e : {&host, &client}) {
            Engine::Scope scope(*e);
            Helpers::SetDataCont(nullptr);
            GunDefinition::Reset();
            Constants::Reset();
        }
    }
    void Pump(int frames = 10) {
        for (int i = 0; i < frames; ++i) {
            host.Step(0.02f);
            client.Step(0.02f);
        }
    }
    // The character made by `owner`, as `machine` holds it.
    CharConnector* Fighter(Engine& machine, int owner) {
        for (CharConnector* hub : machine.scene().FindObjectsOfType<CharConnector>())
            if (hub->gameObject().GetComponent<NetworkView>()->owner().index == owner) return hub;
        return nullptr;
    }
    CharConnector* Spawn(Engine& machine) {
        Engine::Scope scope(machine);
        GameObject* made = Network::Of(machine).Instantiate("Net/Fighter", Vector3{0, 0, 0}, Quat::Identity(), 0);
        Pump();
        return made ? made->GetComponent<CharConnector>() : nullptr;
    }
    void Arm(CharConnector* hub, Engine& machine, int gunId) {
        Engine::Scope scope(machine);
        hub->gunSelected = GunDefinition::FindByID(gunId);
    }

    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    Engine host;
    Engine client;
};

TEST_F(WeaponReplicationTest, TheOwnersWeaponChangeReachesTheCopiesAndForgedPlayerNumbersAreDropped) {
    CharConnector* clientsOwn = Spawn(client);
    CharConnector* hostsOwn = Spawn(host);
    ASSERT_TRUE(clientsOwn && hostsOwn);
    CharConnector* clientOnHost = Fighter(host, 1);
    CharConnector* hostOnClient = Fighter(client, 0);
    ASSERT_TRUE(clientOnHost && hostOnClient);
    Arm(clientsOwn, client, 1);
    Arm(clientOnHost, host, 1);
    Arm(hostsOwn, host, 1);
    Arm(hostOnClient, client, 1);

    // The client switches: the host's copy shows the catalogue record of that id in the
    // third-person hand.
    {
        Engine::Scope scope(client);
        auto leveled = std::make_shared<GunClass>(*GunDefinition::FindByID(2));
        leveled->GunLevel = 3;
        clientsOwn->ChangeWeapon(leveled);
    }
    Pump();
    ASSERT_TRUE(clientOnHost->gunSelected);
    EXPECT_EQ(clientOnHost->gunSelected->ID, 2);
    EXPECT_EQ(clientOnHost->gunSelected->GunLevel, 0);  // the level is carried, not applied
    EXPECT_EQ(ChildNames(clientOnHost->weaponPos.Get()), (std::vector<std::string>{"AWP+"}));
    EXPECT_EQ(clientOnHost->bulletSpawn->layer(), CombatNames::kThirdPersonLayer);

    // The host names the client's number on the client's character: the sender is not that
    // player, so the client's character keeps its gun.
    {
        Engine::Scope scope(host);
        clientOnHost->gameObject().GetComponent<NetworkView>()->RPC(NetNames::kChangeWeaponOnRoomLevel,
                                                                    net::SendMode::Others, {4, 0, 1});
    }
    // The client names the host's number on the host's character: the host drops it.
    {
        Engine::Scope scope(client);
        hostOnClient->gameObject().GetComponent<NetworkView>()->RPC(NetNames::kChangeWeaponOnRoomLevel,
                                                                    net::SendMode::Others, {4, 0, 0});
        // Its own number on a character it does not own: ignored by the host's copy.
        hostOnClient->gameObject().GetComponent<NetworkView>()->RPC(NetNames::kChangeWeaponOnRoomLevel,
                                                                    net::SendMode::Others, {4, 0, 1});
    }
    Pump();
    EXPECT_EQ(clientsOwn->gunSelected->ID, 2);
    EXPECT_EQ(hostsOwn->gunSelected->ID, 1);

    // An id the catalogue does not list keeps the previous record.
    LogRecorder log;
    {
        Engine::Scope scope(host);
        hostsOwn->gameObject().GetComponent<NetworkView>()->RPC(NetNames::kChangeWeaponOnRoomLevel,
                                                                net::SendMode::Others, {999, 0, 0});
    }
    Pump();
    ASSERT_TRUE(hostOnClient->gunSelected);
    EXPECT_EQ(hostOnClient->gunSelected->ID, 1);
    EXPECT_TRUE(log.Contains(std::string(CombatNames::kUnknownGunFromPeer) + "999"));
}

TEST_F(WeaponReplicationTest, ShotNoticesComeFromTheOwnerAndTheHostAnswersWeaponRequests) {
    CharConnector* hostsOwn = Spawn(host);
    CharConnector* hostOnClient = Fighter(client, 0);
    ASSERT_TRUE(hostsOwn && hostOnClient);
    Arm(hostsOwn, host, 1);
    {
        Engine::Scope scope(host);
        hostsOwn->ChangeWeapon(GunDefinition::FindByID(1));  // its model and sparkle
    }
    Pump();
    hostOnClient->gunSelected = nullptr;
    // The copy without a gun asks the host, which answers with its copy's gun.
    {
        Engine::Scope scope(client);
        NetworkView* view = hostOnClient->gameObject().GetComponent<NetworkView>();
        view->RPC(NetNames::kAskForMyWeapon, net::SendMode::Host, {view->viewID()});
    }
    Pump();
    ASSERT_TRUE(hostOnClient->gunSelected);
    EXPECT_EQ(hostOnClient->gunSelected->ID, 1);
    ASSERT_TRUE(hostOnClient->sparcleEffect);
    EXPECT_FALSE(hostOnClient->sparcleEffect->activeSelf());

    // The owner's shot shows the sparkle on the copy; a copy's machine announces nothing.
    {
        Engine::Scope scope(host);
        hostsOwn->ShootOverNetwork();
    }
    Pump(2);
    EXPECT_TRUE(hostOnClient->sparcleEffect->activeSelf());
    Pump(10);
    EXPECT_FALSE(hostOnClient->sparcleEffect->activeSelf());
    {
        Engine::Scope scope(client);
        hostOnClient->ShootOverNetwork();
        hostOnClient->gameObject().GetComponent<NetworkView>()->RPC(NetNames::kNetworkShoot, net::SendMode::Others);
    }
    Pump(2);
    ASSERT_TRUE(hostsOwn->sparcleEffect);
    EXPECT_FALSE(hostsOwn->sparcleEffect->activeSelf());
}

}  // namespace
}  // namespace grell
