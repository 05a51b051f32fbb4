// What the other machines of a hosted game replay of a character's blasts and beams, over the
// in-process loop: the area rules of an explosion on the thrower's machine (radius by the
// projectile's name, teams, the bodyguard), the explosion notice and the effect each name shows
// elsewhere, and the beam replays, which draw their bolts at the enemies near the shooter's copy
// without dealing damage there.
#include <gtest/gtest.h>

#include <memory>

#include "character/anim_connector.h"
#include "combat/char_connector.h"
#include "combat/thunderbolt.h"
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
#include "support/matchers.h"
#include "throw_fixture.h"

namespace grell {

// The explosion notices a copy of a character receives (beside its hub, which shows the effect).
class BlastNoticeProbe : public Component {
    GRELL_COMPONENT(BlastNoticeProbe)
public:
    std::vector<std::string> notices;
    // Joins the two names with a space, so "Shooter" and "Grenade_AMO" are kept as "Shooter
    // Grenade_AMO", and an empty projectile name leaves a trailing space. The three floats are
    // dropped here; where an effect appears is checked on the effect object itself.
    void ReceiveExplosionHit(const std::string& attName, const std::string& bullName, float, float, float) {
        notices.push_back(attName + " " + bullName);
    }
};
GRELL_REGISTER(BlastNoticeProbe, Component) {
    b.Method("ReceiveExplosionHit", &BlastNoticeProbe::ReceiveExplosionHit).Remote();
}

// A bodyguard's controller: writes down whom it is told to defend against.
class GuardControllerProbe : public IAnimConnector {
    GRELL_COMPONENT(GuardControllerProbe)
public:
    // Ids in the order the calls came in. The bodyguard test compares the whole list, so a changed
    // order fails it as well as a missing or repeated id.
    std::vector<std::string> defended;
    void Shoot() override {}
    void ReloadWeapon() override {}
    void SetAnimsOnAvatar(GameObject*, CharConnector*) override {}
    void Deffend(std::string id) { defended.push_back(std::move(id)); }
};
GRELL_REGISTER(GuardControllerProbe, IAnimConnector) {
    b.Method("Deffend", &GuardControllerProbe::Deffend);
}

namespace {

using throwtest::HealthProbe;
using throwtest::MonsterProbe;

// A character with a third-person hand for its weapon models.
const char* kCharacter = R"({"name": "Char", "tag": "Player",
    "components": [{"class": "NetworkView"}, {"class": "BoxCollider"},
                   {"class": "CharConnector", "fields": {"weaponPos": {"ref": "Hand"}, "weaponPosFPS": {"ref": "Hand"}}},
                   {"class": "HealthProbe"}, {"class": "BlastNoticeProbe"}],
    "children": [{"name": "Hand"}]})";

// Runs a host and a client as two engines in one process, joined by one loop network. A network
// test calls SetUpMatch first, spawns and acts on the host, pumps frames so that messages get
// through, and then reads the copies on either machine. Combat calls and gun lookups are made
// inside an Engine::Scope of the machine they stand for.
class ReplayNetworkTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so each engine is still there to be made
    // current while the gun list and constants that Make set under it are reset.
    ~ReplayNetworkTest() override {
        for (auto& e : engines) {
            Engine::Scope scope(*e);
            GunDefinition::Reset();
            Constants::Reset();
        }
    }

    Engine& Make(bool deathmatch) {
        engines.push_back(std::make_unique<Engine>(EngineOptions{GRELL_CONTENT_DIR}));
        Engine& e = *engines.back();
        Engine::Scope scope(e);
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = false;
        Constants::DEATHMACH = deathmatch;
        Network::Of(e).UseBackend<LoopNetworkBackend>(loop);
        e.resources().Add("Test/Character", std::make_shared<Template>(Json::parse(kCharacter)));
        e.resources().Add("Weapons/Bombs/eksplozija", std::make_shared<Template>(Json::parse(R"({"name": "boom"})")));
        e.resources().Add("Weapons/Bombs/SmokeBomb", std::make_shared<Template>(Json::parse(R"({"name": "smoke"})")));
        auto gun = [](int id, int type, const char* name, const char* path) {
            auto g = std::make_shared<GunClass>();
            g->ID = id, g->Type = type, g->NameStatic = name, g->PathToPrefab = path, g->Damage = 25;
            return g;
        };
        GunDefinition::allGuns =
            std::vector<GunPtr>{gun(1, GunType::kThrown, "Star", "Weapons/Star"), gun(2, 15, "Tesla", "Weapons/Tesla"),
                                gun(3, 16, "ForceLightning", "Weapons/ForceLightning")};
        e.LoadSceneFromData(Json::parse(R"({"name": "match", "objects": [
            {"name": "Manager", "components": [{"class": "GameManager"}]}]})"),
                            1);
        return e;
    }

    // Steps the engines in turn, frame by frame, in the order they were made, so the host moves
    // before the client. A frame is 0.02 s, so 50 frames are one second of game time on each
    // machine.
    void Pump(int frames = 3) {
        for (int i = 0; i < frames; ++i)
            for (auto& e : engines) e->Step(0.02f);
    }

    // A host and one client; the host makes the shooter at the origin, team 1.
    void SetUpMatch(bool deathmatch = false) {
        host = &Make(deathmatch);
        ASSERT_TRUE(Network::Of(*host).StartHosting(4, 0, false));
        client = &Make(deathmatch);
        ASSERT_TRUE(Network::Of(*client).Connect("127.0.0.1", Network::Of(*host).serverPort()));
        for (int i = 0; i < 50 && !Network::Of(*client).isConnected(); ++i) Pump(1);
        ASSERT_TRUE(Network::Of(*client).isConnected());
        shooterId = Spawn({0, 0, 0}, "Shooter", 1);
    }

    // A character made on the host at `at` (on every machine), with its name and team.
    NetworkViewId Spawn(const Vector3& at, const std::string& name, int team) {
        NetworkViewId id;
        {
            Engine::Scope scope(*host);
            GameObject* o = Network::Of(*host).Instantiate("Test/Character", at, {1, 0, 0, 0}, 0);
            id = o->GetComponent<NetworkView>()->viewID();
        }
        // The host's copy exists at once; the client's comes by message and needs frames before Of
        // can look it up there.
        Pump(3);
        // The template knows only the name "Char", so name, team, player name and gun are written
        // by hand into both copies. The gun is looked up inside each machine's scope, as Make
        // filled the list.
        for (Engine* e : {host, client}) {
            GameObject& o = Of(*e, id);
            o.SetName(name);
            o.GetComponent<HealthProbe>()->myTeam = team;
            o.GetComponent<HealthProbe>()->playerName = name;
            Engine::Scope scope(*e);
            o.GetComponent<CharConnector>()->gunSelected = GunDefinition::FindByID(1);
        }
        return id;
    }
    // The same view id names a character on both machines, so the engine passed in picks which
    // copy is returned. The view must already exist there, because the lookup result is used
    // directly.
    GameObject& Of(Engine& e, NetworkViewId id) { return Network::Of(e).FindView(id)->gameObject(); }
    CharConnector& Hub(Engine& e, NetworkViewId id) { return *Of(e, id).GetComponent<CharConnector>(); }
    HealthProbe& Health(Engine& e, NetworkViewId id) { return *Of(e, id).GetComponent<HealthProbe>(); }
    GameManager& Manager(Engine& e) { return *e.scene().FindObjectOfType<GameManager>(); }
    int Count(Engine& e, const std::string& name) {
        int n = 0;
        for (const auto& o : e.scene().objects())
            if (o && !o->destroyed() && o->name() == name) ++n;
        return n;
    }
    // The shooter's projectile `name` goes off at `at` on the host, the thrower's machine.
    void Blast(const std::string& name, const Vector3& at = {0, 0, 0}) {
        Engine::Scope scope(*host);
        GameObject* projectile = host->scene().CreateObject(name);
        // The projectile is a bare object with a name and a position, which is all the blast is
        // given to work from. It is gone before the next frame, so what the other machine learns
        // has to travel as values in the notice.
        projectile->transform().SetPosition(at);
        Hub(*host, shooterId).ExplosionPosition(projectile);
        host->scene().DestroyImmediate(projectile);
    }

    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    std::vector<std::unique_ptr<Engine>> engines;
    Engine* host = nullptr;
    Engine* client = nullptr;
    NetworkViewId shooterId;
    LogRecorder log;
};

// The cases bracket each radius, edge included: Grenade_AMO reaches 4, rocket_BMFG and
// Frag_Grenade 5, the rest 2. A Grenade_AMO hits at 4.0 and misses at 4.01. The name has to match
// whole: "Grenade_AMO(Clone)" already misses at 2.01, well inside 4, so it gets the 2 of an
// unknown name.
TEST_F(ReplayNetworkTest, TheBlastRadiusGoesByTheProjectilesExactName) {
    SetUpMatch();
    const NetworkViewId victim = Spawn({0, 0, 0}, "Victim", 2);
    struct Case {
        const char* name;
        float distance;
        bool hit;
    };
    const Case cases[] = {
        {"Grenade_AMO", 4.0f, true},
        {"Grenade_AMO", 4.01f, false},
        {"rocket_BMFG", 5.0f, true},
        {"rocket_BMFG", 5.01f, false},
        {"Frag_Grenade", 5.0f, true},
        {"Frag_Grenade", 5.01f, false},
        {"Flashbang", 2.0f, true},
        {"Flashbang", 2.01f, false},
        {"Other", 2.0f, true},
        {"", 2.01f, false},
        {"Grenade_AMO(Clone)", 2.01f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(k.distance));
        Of(*host, victim).transform().SetPosition({k.distance, 0, 0});
        Health(*host, victim).hits.clear();
        Of(*client, shooterId).GetComponent<BlastNoticeProbe>()->notices.clear();
        // The blast goes off at the origin, where the shooter stands, so the victim's x is its
        // distance. The expected count of one therefore also shows that the shooter adds no notice
        // for itself.
        Blast(k.name);
        Pump(3);
        ASSERT_EQ(Health(*host, victim).hits.size(), k.hit ? 1u : 0u);
        if (k.hit) {
            EXPECT_EQ(Health(*host, victim).hits[0].damage, 25);
            // The probe copies myAttacker at the moment of the hit, so this holds only if the
            // blast writes the name into the victim before it calls the hit method.
            EXPECT_EQ(Health(*host, victim).hits[0].attacker, "Shooter");
            EXPECT_EQ(Health(*host, victim).hits[0].attackerId, ToString(shooterId));
        }
        // One notice per character in range, none out of it; the other machine deals nothing.
        EXPECT_EQ(Of(*client, shooterId).GetComponent<BlastNoticeProbe>()->notices.size(), k.hit ? 1u : 0u);
        EXPECT_TRUE(Health(*client, victim).hits.empty());
    }
}

TEST_F(ReplayNetworkTest, TeamsAndTheBodyguardDecideWhoTheBlastHurtsAndEveryoneInRangeIsNoticed) {
    for (bool deathmatch : {false, true}) {
        SCOPED_TRACE(deathmatch ? "deathmatch" : "team match");
        // Destroys the previous pair of engines before a new match is built on the same loop.
        // `host` and `client` must not be used again until SetUpMatch has set them.
        engines.clear();
        SetUpMatch(deathmatch);
        const NetworkViewId mate = Spawn({1, 0, 0}, "Mate", 1);
        const NetworkViewId mate2 = Spawn({0, 0, 1.5f}, "Mate2", 1);
        const NetworkViewId enemy = Spawn({-1, 0, 0}, "Enemy", 2);
        // This name reaches 4 and the three stand 1, 1.5 and 1 away, so distance spares nobody and
        // only the team rule can. In the team match Enemy alone is hit, in deathmatch all three
        // are.
        Blast("Grenade_AMO");
        Pump(3);
        EXPECT_EQ(Health(*host, mate).hits.size(), deathmatch ? 1u : 0u);
        EXPECT_EQ(Health(*host, mate2).hits.size(), deathmatch ? 1u : 0u);
        EXPECT_EQ(Health(*host, enemy).hits.size(), 1u);
        EXPECT_TRUE(Health(*host, shooterId).hits.empty()) << "never the thrower itself";
        const auto& notices = Of(*client, shooterId).GetComponent<BlastNoticeProbe>()->notices;
        ASSERT_EQ(notices.size(), 3u) << "teammates in range are noticed too";
        EXPECT_EQ(notices[0], "Shooter Grenade_AMO");
        // Each notice shows its own effect, so one blast with three characters in range puts three
        // of them on the client.
        EXPECT_EQ(Count(*client, "boom(Clone)"), 3);
    }

    // A bodyguard in range takes nothing; it defends against every other character hit, first.
    engines.clear();
    // Played as deathmatch so that being on the shooter's team does not protect the guard; what
    // spares it is its role.
    SetUpMatch(true);
    const NetworkViewId guard = Spawn({1, 0, 0}, "Guard", 1);
    const NetworkViewId a = Spawn({-1, 0, 0}, "A", 2);
    const NetworkViewId b = Spawn({0, 0, 1}, "B", 2);
    auto* probe = Of(*host, guard).AddComponent<GuardControllerProbe>();
    Hub(*host, guard).SetAnimCtrl(probe);
    Hub(*host, shooterId).SetMyGuard(&Hub(*host, guard));
    Blast("Frag_Grenade");
    Pump(3);
    EXPECT_TRUE(Health(*host, guard).hits.empty());
    EXPECT_EQ(Health(*host, a).hits.size(), 1u);
    EXPECT_EQ(Health(*host, b).hits.size(), 1u);
    EXPECT_EQ(probe->defended, (std::vector<std::string>{ToString(a), ToString(b)}));
    // The guard takes no damage but is still in range, so it counts: guard, A and B give three
    // notices.
    EXPECT_EQ(Of(*client, shooterId).GetComponent<BlastNoticeProbe>()->notices.size(), 3u);
}

TEST_F(ReplayNetworkTest, InSinglePlayerTheBlastHurtsMonstersInRangeAndNoticesNobody) {
    Engine& e = Make(false);
    Engine::Scope scope(e);
    Constants::IS_SINGLE_PLAYER = true;
    GameObject* thrower = throwtest::MakeCharacter(e, "Thrower", {0, 0, 0}, 1);
    thrower->GetComponent<CharConnector>()->gunSelected = GunDefinition::FindByID(1);
    GameObject* near = e.scene().CreateObject("Near");
    near->SetTag("Enemy");
    near->transform().SetPosition({1.5f, 0, 0});
    auto* nearHp = near->AddComponent<MonsterProbe>();
    GameObject* far = e.scene().CreateObject("Far");
    far->SetTag("Enemy");
    far->transform().SetPosition({2.5f, 0, 0});
    auto* farHp = far->AddComponent<MonsterProbe>();
    GameObject* bot = throwtest::MakeCharacter(e, "Bot", {0, 0, 1}, 2);
    GameObject* projectile = e.scene().CreateObject("Other");
    // "Other" has the fallback radius of 2, and the monsters stand at 1.5 and 2.5, one on either
    // side of it. The bot is 1 away and on another team, so distance and team would let it be hit;
    // its empty list comes from the mode.
    thrower->GetComponent<CharConnector>()->ExplosionPosition(projectile);
    EXPECT_EQ(nearHp->damages, std::vector<int>{25});
    EXPECT_TRUE(farHp->damages.empty());
    EXPECT_TRUE(bot->GetComponent<HealthProbe>()->hits.empty()) << "single player hurts the monsters only";
}

TEST_F(ReplayNetworkTest, EachProjectileNameShowsItsEffectElsewhereForTwoSeconds) {
    SetUpMatch();
    struct Case {
        const char* name;
        const char* effect;  // none: nothing shown
    };
    const Case cases[] = {{"rocket_BMFG", "boom(Clone)"},
                          {"Grenade_AMO", "boom(Clone)"},
                          {"Frag_Grenade", "boom(Clone)"},
                          {"Flashbang", "boom(Clone)"},
                          {"SmokeGrenade", "smoke(Clone)"},
                          {"Other", nullptr},
                          {"", nullptr},
                          {"Frag_Grenade(Clone)", nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        {
            Engine::Scope scope(*host);
            GameObject* projectile = host->scene().CreateObject(k.name);
            projectile->transform().SetPosition({3, 1, -2});
            // Sends the notice alone, without resolving a blast, so the effect does not depend on
            // anyone being in range.
            Hub(*host, shooterId).CallReceiveExplosionHit(projectile);
            host->scene().DestroyImmediate(projectile);
        }
        Pump(2);
        EXPECT_EQ(Count(*host, "boom(Clone)") + Count(*host, "smoke(Clone)"), 0) << "the sender shows nothing";
        const int boom = Count(*client, "boom(Clone)");
        const int smoke = Count(*client, "smoke(Clone)");
        if (!k.effect) {
            EXPECT_EQ(boom + smoke, 0);
            continue;
        }
        ASSERT_EQ(boom + smoke, 1);
        GameObject* shown = client->scene().Find(k.effect);
        ASSERT_NE(shown, nullptr);
        EXPECT_THAT(shown->transform().position(), testing::Vector3Near({3, 1, -2}, 1e-5f));
        Pump(93);  // 1.9 s in all
        EXPECT_EQ(Count(*client, k.effect), 1);
        // Seven more make 102 frames, or 2.04 s, just past the two seconds. The effect has to be
        // gone before the next case counts its own.
        Pump(7);
        EXPECT_EQ(Count(*client, k.effect), 0);
    }
}

TEST_F(ReplayNetworkTest, ABeamReplayDrawsBoltsAtTheEnemiesNearTheCopyAndDealsNothingThere) {
    SetUpMatch(true);
    const NetworkViewId a = Spawn({3, 0, 0}, "A", 2);
    const NetworkViewId b = Spawn({0, 0, 4}, "B", 2);
    const NetworkViewId far = Spawn({15, 0, 0}, "Far", 2);
    for (Engine* e : {host, client}) {
        Engine::Scope scope(*e);
        CharConnector& hub = Hub(*e, shooterId);
        hub.gunSelected = GunDefinition::FindByID(2);
        hub.isAI = true;  // a copy (and, here, the shooter too) holds its gun in the third-person hand
        hub.ChangeWeaponOthers();
        ASSERT_TRUE(hub.weaponInHand);
        ASSERT_EQ(hub.weaponInHand->name(), "Tesla");
        Manager(*e).RefreshPlayers();
    }
    // On the client, B stands away from the shooter's copy: the replay finds only A there.
    Of(*client, b).transform().SetPosition({0, 0, 40});

    {
        Engine::Scope scope(*host);
        // On the host A is 3 away, B 4 and Far 15, which gives two bolts. The client chooses from
        // its own positions, where B is 40 away, and so gets one.
        Hub(*host, shooterId).ShootTesla();
    }
    Pump(3);
    CharConnector& copy = Hub(*client, shooterId);
    ASSERT_EQ(copy.tesla.size(), 1u);
    Thunderbolt* bolt = copy.tesla[0].Get();
    ASSERT_NE(bolt, nullptr);
    EXPECT_FALSE(bolt->isDoneLocaly);
    EXPECT_EQ(bolt->enemy.Get(), &Of(*client, a));
    EXPECT_EQ(Hub(*host, shooterId).tesla.size(), 2u) << "the shooter's own shot found both";
    // Gives the bolts 0.6 s to act. The host's have dealt damage by then, so the empty lists on
    // the client are not a matter of too little time.
    Pump(30);
    for (NetworkViewId id : {a, b, far}) EXPECT_TRUE(Health(*client, id).hits.empty()) << "a replay deals nothing";
    EXPECT_FALSE(Health(*host, a).hits.empty()) << "the shooter's machine deals the damage";
    EXPECT_TRUE(Health(*host, far).hits.empty());

    // With everyone near the copy the list grows to three; one enemy later leaves the others.
    Of(*client, b).transform().SetPosition({0, 0, 4});
    // On the client the three now stand 3, 4 and 2 away, all within reach, so the replay needs two
    // bolts more than the one already in the list.
    Of(*client, far).transform().SetPosition({-2, 0, 0});
    {
        Engine::Scope scope(*host);
        Hub(*host, shooterId).CallTeslaFollow();
    }
    Pump(3);
    ASSERT_EQ(copy.tesla.size(), 3u);
    Thunderbolt* third = copy.tesla[2].Get();
    // Lets the bolts of this replay run out. Otherwise the third could still be on from before,
    // and finding it off below would say nothing about the next replay.
    Pump(30);
    Of(*client, b).transform().SetPosition({0, 0, 40});
    Of(*client, far).transform().SetPosition({-40, 0, 0});
    {
        Engine::Scope scope(*host);
        Hub(*host, shooterId).CallTeslaFollow();
    }
    Pump(2);
    // The list does not shrink: the one enemy takes the first bolt again, and the other two stay
    // in place.
    EXPECT_EQ(copy.tesla.size(), 3u);
    EXPECT_EQ(copy.tesla[0]->enemy.Get(), &Of(*client, a));
    EXPECT_FALSE(third->gameObject().activeSelf()) << "an unused bolt is not touched";

    // A replay that finds nobody near the copy does nothing.
    Of(*client, a).transform().SetPosition({40, 0, 40});
    // Waits for the first bolt to switch off, so that finding it off afterwards shows that the
    // last replay did not switch it on.
    Pump(30);
    {
        Engine::Scope scope(*host);
        Hub(*host, shooterId).CallTeslaFollow();
    }
    Pump(2);
    EXPECT_FALSE(copy.tesla[0]->gameObject().activeSelf());
}

TEST_F(ReplayNetworkTest, ALightningReplayUsesItsOwnBoltsAndTheCopysTeamInATeamMatch) {
    SetUpMatch(false);
    const NetworkViewId mate = Spawn({2, 0, 0}, "Mate", 1);
    const NetworkViewId enemy = Spawn({-2, 0, 0}, "Enemy", 2);
    for (Engine* e : {host, client}) {
        Engine::Scope scope(*e);
        CharConnector& hub = Hub(*e, shooterId);
        hub.gunSelected = GunDefinition::FindByID(3);
        hub.isAI = true;
        hub.ChangeWeaponOthers();
        ASSERT_TRUE(hub.weaponInHand);
        GameManager& gm = Manager(*e);
        gm.RefreshPlayers();
        // The team lists as the roster gives them.
        gm.allRedPlayers = {ToString(shooterId), ToString(mate)};
        gm.allBluePlayers = {ToString(enemy)};
    }
    {
        Engine::Scope scope(*host);
        Hub(*host, shooterId).CallLightningFollow();
    }
    Pump(3);
    CharConnector& copy = Hub(*client, shooterId);
    EXPECT_TRUE(copy.tesla.empty());
    ASSERT_EQ(copy.lightning.size(), 1u);
    // Mate and Enemy both stand 2 away from the shooter, so distance cannot explain the choice;
    // the team does.
    EXPECT_EQ(copy.lightning[0]->enemy.Get(), &Of(*client, enemy)) << "the shooter's teammate is no target";
    EXPECT_FALSE(copy.lightning[0]->isDoneLocaly);
    Pump(30);
    EXPECT_TRUE(Health(*client, enemy).hits.empty());
}

}  // namespace
}  // namespace grell
