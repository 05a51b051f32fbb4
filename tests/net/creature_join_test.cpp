// A creature's state reaches a machine that joins late: the host's join snapshot carries it, and
// the joiner's copy shows it as soon as it is set up, without waiting for the creature's next
// change. Values that are no state, from the snapshot or the state message, are dropped with a log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "character/character_templates.h"
#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "net/join_snapshot.h"
#include "net/message_set.h"
#include "net_machines.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "world/creature.h"
#include "world/world_names.h"

namespace grell::nettest {
namespace {

constexpr std::string_view kRaptorPath = "Net/Raptor";
constexpr int kRaptorId = 2;  // the raptor's id in the creature catalogue

class CreatureJoinTest : public NetMachines {
protected:
    CreatureJoinTest() {
        Constants::Reset();
        options.contentDir = GRELL_CONTENT_DIR;
        // The committed raptor, with a network view as a hosted game makes its creatures.
        std::ifstream in(std::string(GRELL_CONTENT_DIR) + "/resources/" + CharacterTemplatePath("Raptor") +
                         ".template.json");
        std::stringstream text;
        text << in.rdbuf();
        raptorTemplate = Json::parse(text.str());
        bool hasView = false;
        for (const Json& c : raptorTemplate["components"]) hasView = hasView || c.value("class", "") == "NetworkView";
        if (!hasView) raptorTemplate["components"].push_back(Json{{"class", "NetworkView"}});
    }
    ~CreatureJoinTest() override {
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }

    Engine& Machine(const std::string& name) {
        Engine& e = Make(name);
        e.resources().Add(kRaptorPath, std::make_shared<Template>(raptorTemplate));
        return e;
    }

    // The host's raptor, set up and announced as the spawner does, then put in `state` and kept
    // there (its thinking off, so only the snapshot can tell a joiner).
    Raptor& HostRaptor(int state) {
        host = &Machine("H");
        EXPECT_TRUE(NetOf(*host).StartHosting(8, 0, false));
        Engine::Scope s(*host);
        Prefs::SetString("playerName", "Hana");
        Db(*host).InitializeMeAsServer(&ManagerOf(*host));
        GameObject* object = NetOf(*host).Instantiate(kRaptorPath, {5, 0, 5}, Quat::Identity(), 1);
        EXPECT_NE(object, nullptr);
        auto catalogue = LoadCharactersAsset(host->resources());
        EXPECT_TRUE(catalogue);
        CharConnector* hub = object->GetComponent<CharConnector>();
        hub->AwakeFromAbove(&ManagerOf(*host), catalogue->GetMonsterForID(kRaptorId), true);
        Db(*host).AIPlayer(&ManagerOf(*host), object, "Raptor", 1, 0, true, kRaptorId, false, true, "");
        Raptor* raptor = object->GetComponent<Raptor>();
        EXPECT_NE(raptor, nullptr);
        EXPECT_TRUE(raptor->IsMine());
        raptor->ChangeAnimatorState(state);
        raptor->SetEnabled(false);
        Pump();
        return *raptor;
    }

    // A machine that joins now and asks for the roster; the snapshot is read when this returns.
    Engine& LateJoiner() {
        Engine& j = Machine("J");
        EXPECT_TRUE(NetOf(j).Connect("127.0.0.1", NetOf(*host).serverPort()));
        EXPECT_TRUE(PumpUntil([&] { return NetOf(j).isConnected(); }));
        Pump();
        {
            Engine::Scope s(j);
            Db(j).TellServerIJoined(&ManagerOf(j), "Juno", 2, 0, 4, true, "Private");
        }
        EXPECT_TRUE(PumpUntil([&] { return ProbeOf(j).Count("DataReceivedFromServerOnJoin") == 1; }));
        return j;
    }

    Raptor* CopyOn(Engine& e, const Raptor& original) {
        NetworkView* view = NetOf(e).FindView(original.gameObject().GetComponent<NetworkView>()->viewID());
        return view ? view->gameObject().GetComponent<Raptor>() : nullptr;
    }
    static int Shown(const Creature& c) { return c.anim ? c.anim->GetInteger(WorldNames::kStateParameter) : -99; }

    Json raptorTemplate;
};

TEST_F(CreatureJoinTest, ALateJoinersCopyShowsTheCreaturesStateAtOnce) {
    Raptor& raptor = HostRaptor(3);
    ASSERT_EQ(raptor.SentState(), 3);
    Engine& joiner = LateJoiner();
    Engine::Scope s(joiner);
    // The snapshot names the creature's state.
    EXPECT_TRUE(log.Contains("part 0"));
    PlayerDataClass* record = Db(joiner).FindCharacter(raptor.ViewIdText());
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->isCharacter);

    // The copy is made before the snapshot but set up only after it: the state waits for it. (The
    // manager raises its data-received event on the snapshot; a second raise changes nothing.)
    ManagerOf(joiner).onServerDataReceived.Raise();
    Raptor* copy = CopyOn(joiner, raptor);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->initialized);
    EXPECT_FALSE(copy->IsMine());
    EXPECT_EQ(Shown(*copy), 3);
    // The copy decides nothing of its own: it only shows the owner's state.
    EXPECT_EQ(copy->lastState, 0);

    // A later change still travels as the state message.
    {
        Engine::Scope h(*host);
        raptor.ChangeAnimatorState(2);
    }
    Pump();
    EXPECT_EQ(Shown(*copy), 2);
}

TEST_F(CreatureJoinTest, ValuesThatAreNoStateAreDroppedWithALogAndTheRecordStays) {
    Raptor& raptor = HostRaptor(4);
    Engine& joiner = LateJoiner();
    Engine::Scope s(joiner);
    ManagerOf(joiner).onServerDataReceived.Raise();
    Raptor* copy = CopyOn(joiner, raptor);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(Shown(*copy), 4);
    const std::string id = raptor.ViewIdText();

    struct Case {
        std::string value;  // the JSON of "creatureState"
        int shown;          // what the copy shows afterwards
        bool logged;
    };
    const std::vector<Case> cases = {
        {R"("1")", 1, false},    // a set-up copy takes a state at once
        {R"("9")", 1, true},     // no creature has it
        {R"("-2")", 1, true},    // below dead
        {R"("5")", 1, true},     // the deer's rest, not the raptor's
        {R"("abc")", 1, true},   // not a number
        {R"("2.5")", 1, true},   // not a whole number
        {R"(3)", 1, true},       // not text
        {R"(null)", 1, true},    // not text
        {R"("-1")", -1, false},  // dead is a state
    };
    for (const Case& c : cases) {
        log.Clear();
        ProbeOf(joiner).calls.clear();
        const std::string text = R"({"0": {"networkPlayer": "0", "networkViewID": ")" + id +
                                 R"(", "playerName": "Raptor", "isAI": "True", "idCharacter": "2",
            "isCharacter": "False", "isDestroyed": "False", "creatureState": )" +
                                 c.value + "}}";
        Db(joiner).ReturnDataToPlayer(NetOf(joiner).player(), text, 0);
        EXPECT_EQ(Shown(*copy), c.shown) << c.value;
        EXPECT_EQ(log.Contains("dropped", LogType::Error), c.logged) << c.value;
        // The record itself is read, and the snapshot completes.
        EXPECT_NE(Db(joiner).FindCharacter(id), nullptr) << c.value;
        EXPECT_EQ(ProbeOf(joiner).Count("DataReceivedFromServerOnJoin"), 1) << c.value;
    }

    // The state message takes only states too: a value no raptor has changes nothing.
    log.Clear();
    {
        Engine::Scope h(*host);
        raptor.gameObject().GetComponent<NetworkView>()->RPC(WorldNames::kSetStateOverTheNetwork, net::SendMode::Others,
                                                             {42});
    }
    Pump();
    EXPECT_EQ(Shown(*copy), -1);
    EXPECT_TRUE(log.Contains("received state 42", LogType::Error));
}

TEST_F(CreatureJoinTest, ADefendRequestNamesOnlyAnAttackerItsSenderOwns) {
    Raptor& raptor = HostRaptor(0);
    Engine& joiner = LateJoiner();
    const Json walker = Json::parse(R"({"name": "Walker", "components": [{"class": "NetworkView"}]})");
    for (Engine* e : {host, &joiner}) e->resources().Add("Net/Walker", std::make_shared<Template>(walker));
    auto avatarOf = [&](Engine& e) {
        Engine::Scope s(e);
        GameObject* avatar = NetOf(e).Instantiate("Net/Walker", {1, 0, 1}, Quat::Identity(), 0);
        EXPECT_NE(avatar, nullptr);
        return avatar->GetComponent<NetworkView>()->viewID();
    };
    const NetworkViewId hostsAvatar = avatarOf(*host);
    const NetworkViewId joinersAvatar = avatarOf(joiner);
    Pump();
    // The host's match knows both players.
    for (NetworkViewId id : {hostsAvatar, joinersAvatar})
        ManagerOf(*host).allPlayers[std::to_string(id.id)] = &NetOf(*host).FindView(id)->gameObject();
    {
        Engine::Scope s(joiner);
        ManagerOf(joiner).onServerDataReceived.Raise();  // the copy is set up after the snapshot
    }
    Raptor* copy = CopyOn(joiner, raptor);
    ASSERT_NE(copy, nullptr);
    NetworkView* copyView = copy->gameObject().GetComponent<NetworkView>();

    // A forged request naming someone else's character, the creature itself or nothing is dropped
    // by the host, and the creature stays calm.
    for (const std::string& named : {std::to_string(hostsAvatar.id), raptor.ViewIdText(), std::string("12345"),
                                     std::string("not an id"), std::string()}) {
        log.Clear();
        {
            Engine::Scope s(joiner);
            copyView->RPC(NetNames::kDeffendOnOwner, net::SendMode::Host, {named});
        }
        Pump();
        EXPECT_FALSE(raptor.hasEnemyTarget) << named;
        EXPECT_TRUE(log.Contains("sender not allowed for this message")) << named;
    }

    // A hit dealt on the joiner by its own character: the copy forwards it, and the owner turns on
    // the attacker.
    log.Clear();
    {
        Engine::Scope s(joiner);
        copy->Deffend(std::to_string(joinersAvatar.id));
    }
    Pump();
    EXPECT_FALSE(log.Contains("sender not allowed"));
    EXPECT_TRUE(raptor.hasEnemyTarget);
    EXPECT_EQ(raptor.target.Get(), &NetOf(*host).FindView(joinersAvatar)->gameObject());
}

TEST(JoinSnapshotStateTest, OnlyCreatureRecordsCarryAStateAndOlderTextsReadWithout) {
    PlayerDataClass bot;
    bot.networkViewID = "1048577";
    bot.isAI = true;
    bot.isCharacter = true;
    PlayerDataClass creature = bot;
    creature.networkViewID = "1048578";
    creature.isCharacter = false;
    const std::string text = JoinSnapshot::Write({bot, creature}, {}, [](const PlayerDataClass&) { return 3; });
    std::vector<JoinSnapshot::Record> read;
    EXPECT_EQ(JoinSnapshot::Read(text, [&](const JoinSnapshot::Record& r) { read.push_back(r); }), "");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].creatureState, std::nullopt);
    EXPECT_EQ(read[1].creatureState, 3);
    // The key follows the record's own keys, which keep their order for older readers.
    EXPECT_LT(text.find("playerRank"), text.find(JoinSnapshot::kCreatureStateKey));
    // A text without the key (an older host) reads as before.
    read.clear();
    EXPECT_EQ(JoinSnapshot::Read(JoinSnapshot::Write({creature}, {}),
                                 [&](const JoinSnapshot::Record& r) { read.push_back(r); }),
              "");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].creatureState, std::nullopt);
}

}  // namespace
}  // namespace grell::nettest
