// A machine that joins a hosted match late: the characters already there (the host's player, its
// bots, another client's player) are set up on the joiner from the host's roster, each with its
// controller, its name, its team and the gun its owner holds; and the assists of hits dealt before
// the join are credited on the joiner as on every other machine.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/gun.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "hosted_match_fixture.h"
#include "net/message_set.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "progression/inventory_item.h"
#include "world/enemy_generator.h"

namespace grell::testing {
namespace {

class LateJoinTest : public HostedMatchTest {
protected:
    GameObject* CopyOn(Engine& e, NetworkViewId id) {
        NetworkView* view = Network::Of(e).FindView(id);
        return view ? &view->gameObject() : nullptr;
    }
    static NetworkViewId IdOf(GameObject& o) { return o.GetComponent<NetworkView>()->viewID(); }
    std::string AvatarId(Engine& e) {
        Engine::Scope s(e);
        return Helpers::NetViewID();
    }

    // A gun no bot draws for itself (bots never carry a pistol or a melee weapon as their own), so
    // a copy that holds it was told.
    GunPtr OwnGun(Engine& e, int type) {
        Engine::Scope s(e);
        for (const GunPtr& gun : GunDefinition::allGuns)
            if (gun->Type == type) return gun;
        return nullptr;
    }
    // The owner's hub takes `gun` as its own weapon change does.
    void Arm(Engine& owner, GameObject& character, const GunPtr& gun) {
        Engine::Scope s(owner);
        auto* hub = character.GetComponent<CharConnector>();
        if (!hub->gunSelected) hub->gunSelected = std::make_shared<GunClass>();
        hub->ChangeWeapon(gun);
    }
    // The host's bots, made now, standing still (their thinking off) so nothing but the test
    // changes their guns and health.
    std::vector<GameObject*> Bots(Engine& h, int n) {
        Engine::Scope s(h);
        std::vector<GameObject*> bots;
        auto* spawner = h.scene().FindObjectOfType<EnemyGenerator>();
        for (int i = 0; i < n; ++i) {
            GameObject* bot = spawner ? spawner->MakeBot() : nullptr;
            EXPECT_NE(bot, nullptr);
            if (!bot) continue;
            if (auto* controller = bot->GetComponent<HumanoidController>()) controller->SetEnabled(false);
            bots.push_back(bot);
        }
        return bots;
    }
    // A client that joins the team match on `team` with its player.
    Engine& JoinWithAvatar(const std::string& name, int team) {
        Engine& c = Join(name, {false, 0});
        {
            Engine::Scope s(c);
            if (team == 1)
                Gm(c).AddPlayerToRedTeam();
            else
                Gm(c).AddPlayerToBlueTeam();
        }
        Pump();
        {
            Engine::Scope s(c);
            Gm(c).JoinGame();
        }
        Pump();
        EXPECT_TRUE(Gm(c).shooter);
        return c;
    }
    // A machine that joins and stays on the team panel (no player of its own), once the host's
    // roster has reached it and its copies have their answers.
    Engine& LateJoiner() {
        Engine& j = Join("J", {false, 0});
        EXPECT_TRUE(PumpUntil([&] { return Gm(j).serverDataReceived; }));
        Run(1.0f, 0.02f);
        return j;
    }
};

TEST_F(LateJoinTest, EveryCopyOnALateJoinerIsSetUpWithItsControllerTeamAndOwnersGun) {
    // Each player is past the quick bar's starting gun before its owner arms it.
    Engine& h = Host({false, 1});
    Run(InventoryItem::kStartingWeaponDelay + 0.6f, 0.02f);
    ASSERT_TRUE(Gm(h).shooter);
    std::vector<GameObject*> bots = Bots(h, 3);
    ASSERT_EQ(bots.size(), 3u);
    Engine& a = JoinWithAvatar("A", 2);
    Run(InventoryItem::kStartingWeaponDelay + 0.5f, 0.02f);

    // The owners' guns: a pistol for the host's player, a melee weapon for the client's, and for
    // each bot a pistol its owner gave it after its own draw.
    const GunPtr pistol = OwnGun(h, GunType::kSingleShot);
    const GunPtr melee = OwnGun(h, GunType::kMelee);
    ASSERT_TRUE(pistol && melee);
    Arm(h, *Gm(h).shooter, pistol);
    for (GameObject* bot : bots) Arm(h, *bot, pistol);
    Arm(a, *Gm(a).shooter, melee);
    Pump();

    // Who owns what, as the owners see it.
    struct Present {
        NetworkViewId id;
        Engine* owner;
        std::string name;
        int team;
        int gun;
    };
    std::vector<Present> present;
    auto add = [&](Engine& owner, GameObject& o) {
        auto* health = o.GetComponent<HealthAndDamage>();
        auto* hub = o.GetComponent<CharConnector>();
        present.push_back({IdOf(o), &owner, health->playerName, health->myTeam, hub->gunSelected->ID});
    };
    add(h, *Gm(h).shooter);
    for (GameObject* bot : bots) add(h, *bot);
    add(a, *Gm(a).shooter);
    std::map<int, int> perTeam;
    for (const Present& p : present) ++perTeam[p.team];
    EXPECT_EQ(perTeam[0], 0) << "every character of a team match is on a team";

    Engine& j = LateJoiner();
    for (const Present& p : present) {
        SCOPED_TRACE(p.name);
        GameObject* copy = CopyOn(j, p.id);
        ASSERT_NE(copy, nullptr);
        auto* hub = copy->GetComponent<CharConnector>();
        auto* health = copy->GetComponent<HealthAndDamage>();
        EXPECT_TRUE(hub->initialized);
        EXPECT_NE(hub->animCtrl.Get(), nullptr);
        EXPECT_EQ(copy->name(), p.name);
        EXPECT_EQ(health->playerName, p.name);
        EXPECT_EQ(health->myTeam, p.team);
        ASSERT_TRUE(hub->gunSelected);
        EXPECT_EQ(hub->gunSelected->ID, p.gun);
        EXPECT_TRUE(hub->ownersGunKnown);
        // The model in the copy's hand is the owner's gun.
        ASSERT_TRUE(hub->weaponInHand);
        EXPECT_EQ(hub->weaponInHand->name(), hub->gunSelected->NameStatic);
        EXPECT_TRUE(hub->weaponInHand->activeSelf());
    }
    // The machines present before agree too: the host asked the client for its player's gun.
    GameObject* onHost = CopyOn(h, present.back().id);
    ASSERT_NE(onHost, nullptr);
    EXPECT_EQ(onHost->GetComponent<CharConnector>()->gunSelected->ID, melee->ID);
    EXPECT_EQ(onHost->GetComponent<HealthAndDamage>()->myTeam, 2);
}

TEST_F(LateJoinTest, ACopyLearnsALaterTeamChangeFromTheRecordAndAnOwnersLaterGun) {
    Engine& h = Host({false, 1});
    Run(0.6f, 0.02f);
    std::vector<GameObject*> bots = Bots(h, 1);
    ASSERT_EQ(bots.size(), 1u);
    GameObject* bot = bots.front();
    Engine& j = LateJoiner();
    GameObject* copy = CopyOn(j, IdOf(*bot));
    ASSERT_NE(copy, nullptr);
    auto* health = copy->GetComponent<HealthAndDamage>();
    const int before = bot->GetComponent<HealthAndDamage>()->myTeam;
    ASSERT_EQ(health->myTeam, before);

    // The host moves the bot to the other side through its record (as autobalance does).
    const int other = before == 1 ? 2 : 1;
    {
        Engine::Scope s(h);
        Db(h).ChangeBotTeam(ToString(IdOf(*bot)), other);
    }
    Pump();
    EXPECT_EQ(health->myTeam, other);
    EXPECT_EQ(bot->GetComponent<HealthAndDamage>()->myTeam, other);

    // A later change of gun by the owner reaches the copy as before.
    const GunPtr melee = OwnGun(h, GunType::kMelee);
    ASSERT_TRUE(melee);
    Arm(h, *bot, melee);
    Pump();
    EXPECT_EQ(copy->GetComponent<CharConnector>()->gunSelected->ID, melee->ID);
}

TEST_F(LateJoinTest, AssistsOfHitsBeforeTheJoinAreCreditedOnTheJoinerToo) {
    // A team match: the host and a client on red, the host's bot on blue.
    Engine& h = Host({false, 1});
    Run(0.6f, 0.02f);
    Engine& a = JoinWithAvatar("A", 1);
    std::vector<GameObject*> bots = Bots(h, 1);
    ASSERT_EQ(bots.size(), 1u);
    const NetworkViewId botId = IdOf(*bots.front());
    Run(0.5f, 0.02f);
    const std::string hostPlayer = AvatarId(h);
    const std::string clientPlayer = AvatarId(a);

    // The client hurts the bot; the hit is computed on the client's machine.
    {
        Engine::Scope s(a);
        auto* victim = CopyOn(a, botId)->GetComponent<HealthAndDamage>();
        victim->myAttacker = Gm(a).shooter->name();
        victim->JustHited(10, 0, clientPlayer);
    }
    Pump();

    Engine& j = LateJoiner();
    auto* joinersCopy = CopyOn(j, botId)->GetComponent<HealthAndDamage>();
    EXPECT_THAT(joinersCopy->assistants, ::testing::ElementsAre(clientPlayer));
    EXPECT_EQ(joinersCopy->Health(), bots.front()->GetComponent<HealthAndDamage>()->Health());

    // The host's player kills it.
    {
        Engine::Scope s(h);
        auto* victim = bots.front()->GetComponent<HealthAndDamage>();
        victim->myAttacker = Gm(h).shooter->name();
        victim->JustHited(1000, 0, hostPlayer);
    }
    Pump(6);
    auto counts = [this](Engine& e) {
        std::vector<std::string> out;
        for (const auto& r : Db(e).PlayerList)
            out.push_back(fmt::format("{} {}/{}/{}", r.playerName, r.playerKills(), r.playerDead(), r.playerAssists()));
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> onHost = counts(h);
    EXPECT_THAT(onHost, ::testing::Contains("A 0/0/1"));
    EXPECT_THAT(onHost, ::testing::Contains("H 1/0/0"));
    for (Engine* e : {&a, &j}) EXPECT_EQ(counts(*e), onHost);
}

TEST_F(LateJoinTest, ADamagersAnswerFromAnyoneButTheHostOrOfNoIdsIsRefused) {
    Engine& h = Host({false, 1});
    Run(0.6f, 0.02f);
    std::vector<GameObject*> bots = Bots(h, 1);
    ASSERT_EQ(bots.size(), 1u);
    Engine& j = LateJoiner();
    Engine::Scope s(j);
    auto* copy = CopyOn(j, IdOf(*bots.front()))->GetComponent<HealthAndDamage>();
    copy->assistants = {"77"};
    const NetworkPlayer me = Network::Of(j).player();
    MessageInfo fromHost;
    fromHost.sender = NetworkPlayer{0};
    MessageInfo fromClient;
    fromClient.sender = NetworkPlayer{2};
    struct Case {
        const char* text;
        const MessageInfo* info;
        std::vector<std::string> after;
    };
    for (const Case& k : {Case{R"(["5","6"])", &fromClient, {"77"}}, Case{"[5]", &fromHost, {"77"}},
                          Case{R"({"a":"5"})", &fromHost, {"77"}}, Case{"[\"\"]", &fromHost, {"77"}},
                          Case{"not json", &fromHost, {"77"}}, Case{R"(["5","5","6"])", &fromHost, {"5", "6"}},
                          Case{"[]", &fromHost, {}}}) {
        copy->GiveMeMyDamagersForJoin(me, k.text, *k.info);
        EXPECT_EQ(copy->assistants, k.after) << k.text;
    }
    // Another machine's answer changes nothing here.
    copy->GiveMeMyDamagersForJoin(NetworkPlayer{me.index + 1}, R"(["9"])", fromHost);
    EXPECT_TRUE(copy->assistants.empty());
    EXPECT_TRUE(log.Contains("are not a list of ids"));
}

}  // namespace
}  // namespace grell::testing
