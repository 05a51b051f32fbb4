// The bots' behaviour: the state machine by distance, sight and timers; the weapon choices; the
// sniper's picks and its aim cone; the target rules (never oneself or a team-mate, a new target
// when idle).
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "character/character_names.h"
#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/gun.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/collider.h"
#include "platform/services/camera.h"
#include "support/content_fixture.h"
#include "support/scene_data.h"

namespace grell {
namespace {

namespace N = CharacterNames;
using testing::Comp;
using testing::Obj;

constexpr float kFrame = 0.02f;

class HumanoidBotTest : public ::testing::Test {
protected:
    HumanoidBotTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = false;
        Constants::DEATHMACH = true;
        Json ground = Obj("Ground", Json::array({Comp("BoxCollider", {{"size", {200, 1, 200}}})}));
        ground["position"] = Json::array({0, -0.5, 0});
        engine.LoadSceneFromData(
            Json{{"name", "Match"},
                 {"objects", Json::array({ground, Obj("Manager", Json::array({Comp("GameManager")}))})}},
            1);
        gm = engine.scene().FindObjectOfType<GameManager>();
        RosterLink::Current().records = &roster;
    }
    ~HumanoidBotTest() override {
        Helpers::SetShooter(nullptr);
        Constants::Reset();
    }

    struct Character {
        GameObject* object;
        CharConnector* hub;
        HealthAndDamage* health;
        HumanoidController* controller;
    };
    // A started bot (or, with isAI false, a played character) at `at`, with a gun of `gunType`.
    Character Make(const std::string& name, const std::string& className, Vector3 at, int gunType, int team = 1,
                   bool isAI = true) {
        const int viewId = ++views;
        Json teme = Obj("Teme", Json::array({Comp("SphereCollider", {{"radius", 0.25}})}));
        teme["position"] = Json::array({0, 1.7, 0});
        teme["tag"] = "TemeColider";
        Json eye = Obj("Camera_FPS", Json::array({Comp("Camera")}));
        eye["position"] = Json::array({0, 1.6, 0});
        Json node =
            Obj(name,
                Json::array({Comp("NetworkView", {{"viewId", viewId}}), Comp("CharConnector"), Comp("HealthAndDamage"),
                             Comp(className), Comp("BoxCollider", {{"center", {0, 1, 0}}, {"size", {0.8, 2, 0.8}}})}),
                Json::array({teme, eye}));
        node["tag"] = "Player";
        node["position"] = Json::array({at.x, at.y, at.z});
        GameObject* object = testing::Build(engine, node);
        object->GetComponent<BoxCollider>()->isTrigger = true;
        auto* hub = object->GetComponent<CharConnector>();
        hub->initialized = true;
        hub->isMine = true;
        hub->isAI = isAI;
        hub->cameraFPS = object->transform().Find("Camera_FPS")->gameObject().GetComponent<Camera>();
        auto* health = object->GetComponent<HealthAndDamage>();
        health->connector = hub;
        health->myTeam = team;
        health->networkViewID = std::to_string(viewId);
        hub->hDamage = health;
        hub->gManager = gm;
        hub->weapons = {Gun(10), Gun(1), Gun(gunType)};
        hub->gunSelected = hub->weapons[2];
        hub->animType = gunType;
        auto* controller = object->GetComponent<HumanoidController>();
        controller->connector = hub;
        controller->hDamage = health;
        controller->gManager = gm;
        controller->initialized = true;
        controller->SetParams();
        controller->attackTime = 0;
        controller->state = HumanoidState::Chase;
        gm->allPlayers[std::to_string(viewId)] = object;
        (team == 2 ? gm->allBluePlayers : gm->allRedPlayers).push_back(std::to_string(viewId));
        PlayerDataClass record;
        record.networkViewID = std::to_string(viewId);
        record.playerName = name;
        roster.push_back(record);
        return {object, hub, health, controller};
    }
    GunPtr Gun(int type) {
        GunPtr gun = testing::MakeGun(100 + type, "Gun" + std::to_string(type), type, true, true, 1);
        gun->Damage = 20;
        return gun;
    }
    GameObject* Wall(Vector3 at, Vector3 size = {0.5f, 6, 6}) {
        Json wall = Obj("Wall", Json::array({Comp("BoxCollider", {{"size", {size.x, size.y, size.z}}})}));
        wall["position"] = Json::array({at.x, at.y, at.z});
        return testing::Build(engine, wall);
    }
    // A navigation agent that is there but off (snipers pick only with an agent).
    void GiveIdleAgent(Character& c) {
        auto* agent = c.object->AddComponent<NavMeshAgent>();
        agent->SetEnabled(false);
        c.controller->agent = agent;
    }
    void Step(int frames = 1) { engine.StepFrames(frames, kFrame); }

    Engine engine;
    Engine::Scope scope{engine};
    GameManager* gm = nullptr;
    std::vector<PlayerDataClass> roster;
    int views = 0;
    LogRecorder log;
};

// One bot step from a state, with the target at a distance, in sight or behind a wall.
TEST_F(HumanoidBotTest, StateMachineTable) {
    struct Case {
        const char* what;
        const char* controller;
        int gunType;
        HumanoidState from;
        float distance;
        bool wall;
        HumanoidState to;
        const char* pending;  // a delayed weapon choice scheduled, or none
        bool attacks;
    };
    const Case cases[] = {
        {"rifle, in sight beyond firing distance", "AnimationController", 3, HumanoidState::Chase, 20, false,
         HumanoidState::Chase, nullptr, false},
        {"rifle, in sight within firing distance", "AnimationController", 3, HumanoidState::Chase, 8, false,
         HumanoidState::Shoot, nullptr, false},
        {"rifle, behind a wall", "AnimationController", 3, HumanoidState::Chase, 8, true, HumanoidState::Chase, nullptr,
         false},
        {"rifle, within melee distance", "AnimationController", 3, HumanoidState::Chase, 1.5f, false,
         HumanoidState::Wait, N::kChangeWeaponToKnifeDelay.data(), false},
        {"melee, within reach", "AnimationController", 10, HumanoidState::Chase, 3, false, HumanoidState::Chase,
         nullptr, true},
        {"animator pair shoots at any distance in sight", "MecanimController", 3, HumanoidState::Chase, 20, false,
         HumanoidState::Shoot, nullptr, false},
        {"animator pair, in sight beyond its shot's reach", "MecanimController", 3, HumanoidState::Chase, 60, false,
         HumanoidState::Chase, nullptr, false},
        {"shooting, the target goes out of sight", "AnimationController", 3, HumanoidState::Shoot, 8, true,
         HumanoidState::Chase, nullptr, false},
        {"shooting, in sight: fires", "AnimationController", 3, HumanoidState::Shoot, 8, false, HumanoidState::Shoot,
         nullptr, true},
        {"melee, target beyond reach + 1", "AnimationController", 10, HumanoidState::Shoot, 5.5f, false,
         HumanoidState::Chase, N::kChangeWeaponToDistanceWeaponDelay.data(), false},
        {"melee, target exactly at reach + 1 stays", "AnimationController", 10, HumanoidState::Shoot, 5, false,
         HumanoidState::Shoot, nullptr, false},
        {"waiting does nothing", "AnimationController", 3, HumanoidState::Wait, 8, false, HumanoidState::Wait, nullptr,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character bot = Make("Bot", c.controller, {0, 0, 0}, c.gunType);
        Character foe = Make("Foe", "AnimationController", {c.distance, 0, 0}, 3, 2, false);
        GameObject* wall = c.wall ? Wall({c.distance / 2, 3, 0}) : nullptr;
        bot.controller->player = &foe.object->transform();
        bot.controller->state = c.from;
        bot.controller->destinationPoint = {50, 0, 50};
        Step();
        EXPECT_EQ(bot.controller->state, c.to);
        EXPECT_EQ(bot.controller->IsInvoking(N::kChangeWeaponToKnifeDelay),
                  c.pending && std::string_view(c.pending) == N::kChangeWeaponToKnifeDelay);
        EXPECT_EQ(bot.controller->IsInvoking(N::kChangeWeaponToDistanceWeaponDelay),
                  c.pending && std::string_view(c.pending) == N::kChangeWeaponToDistanceWeaponDelay);
        EXPECT_EQ(bot.controller->attackTime > 0, c.attacks);
        engine.scene().Destroy(bot.object);
        engine.scene().Destroy(foe.object);
        if (wall) engine.scene().Destroy(wall);
        gm->allPlayers.clear();
        gm->allRedPlayers.clear();
        gm->allBluePlayers.clear();
        Step();
    }
}

// A shooter and its target standing still or nearly so: the sight ray's answer stands for the
// kSightKeptFrames frames after the one it was cast in; a collider that comes into play, or an end
// of the ray moved by kSightKeptMove or more, has it cast anew at once.
TEST_F(HumanoidBotTest, AStillPairKeepsItsSightAnswerBriefly) {
    struct Case {
        const char* what;
        bool buildWall;  // a new wall, else one in play moved into the line
        float foeMoves;  // how far the target steps back along the line as the wall comes
        int keptFrames;
    };
    const Case cases[] = {
        {"a wall in play moved into the line", false, 0, N::kSightKeptFrames},
        {"the target stepped back a little", false, N::kSightKeptMove * 0.5f, N::kSightKeptFrames},
        {"the target stepped back farther", false, N::kSightKeptMove * 1.5f, 0},
        {"a wall built in the line", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character bot = Make("Bot", "AnimationController", {0, 0, 0}, 3);
        Character foe = Make("Foe", "AnimationController", {8, 0, 0}, 3, 2, false);
        GameObject* wall = c.buildWall ? nullptr : Wall({4, 3, 40});
        bot.controller->player = &foe.object->transform();
        bot.controller->state = HumanoidState::Shoot;
        bot.controller->destinationPoint = {50, 0, 50};
        Step();
        ASSERT_EQ(bot.controller->state, HumanoidState::Shoot);
        if (c.buildWall)
            wall = Wall({4, 3, 0});
        else
            wall->transform().SetPosition({4, 3, 0});
        foe.object->transform().SetPosition({8 + c.foeMoves, 0, 0});
        for (int i = 0; i < c.keptFrames; ++i) {
            Step();
            EXPECT_EQ(bot.controller->state, HumanoidState::Shoot) << "the answer of the frame before";
        }
        Step();
        EXPECT_EQ(bot.controller->state, HumanoidState::Chase) << "cast anew: the wall is in the way";
        engine.scene().Destroy(bot.object);
        engine.scene().Destroy(foe.object);
        engine.scene().Destroy(wall);
        gm->allPlayers.clear();
        gm->allRedPlayers.clear();
        gm->allBluePlayers.clear();
        Step();
    }
}

// An attack waits until the clock is past attackTime; the gunner's shot hurts the target through the
// open, a melee swing only within reach, and a thunder sword fires one volley per rest.
TEST_F(HumanoidBotTest, AttacksKeepTheirPauses) {
    Character bot = Make("Bot", "AnimationController", {0, 0, 0}, 3);
    Character foe = Make("Foe", "AnimationController", {8, 0, 0}, 3, 2, false);
    bot.controller->player = &foe.object->transform();
    bot.controller->distancePlayer = 8;
    Step();
    bot.controller->state = HumanoidState::Wait;
    bot.controller->attackTime = engine.clock().time();
    bot.controller->Attack();
    EXPECT_EQ(foe.health->Health(), 100) << "refused while the clock equals attackTime";
    Step();
    bot.controller->Attack();
    EXPECT_EQ(foe.health->Health(), 80);
    bot.controller->Attack();
    EXPECT_EQ(foe.health->Health(), 80) << "the pause of the gun holds";

    bot.hub->gunSelected = Gun(GunType::kEffectSword);
    bot.hub->animType = GunType::kEffectSword;
    bot.controller->attackTime = 0;
    const float before = bot.controller->attackTime;
    for (int i = 0; i < 5; ++i) {
        bot.controller->Attack();
        Step();
    }
    EXPECT_FALSE(bot.controller->canShootForTesla) << "one volley, then the rest";
    EXPECT_EQ(bot.controller->attackTime, before);
}

// A bot's melee swing hits its target at the attack, within the swing's reach, once per attack: the
// clip's moment arriving afterwards deals nothing more.
TEST_F(HumanoidBotTest, AMeleeSwingHitsOncePerAttack) {
    for (const char* controller : {"AnimationController", "MecanimController"}) {
        SCOPED_TRACE(controller);
        Character bot = Make("Bot", controller, {0, 0, 0}, GunType::kMelee);
        Character foe = Make("Foe", "AnimationController", {1.2f, 0, 0}, 3, 2, false);
        bot.controller->player = &foe.object->transform();
        bot.controller->state = HumanoidState::Wait;
        bot.controller->distancePlayer = 1.2f;
        Step();
        bot.controller->Attack();
        EXPECT_EQ(foe.health->Health(), 80);
        bot.controller->MakeDamageWithDamage();  // the clip's moment
        EXPECT_EQ(foe.health->Health(), 80);
        Step(60);
        bot.controller->Attack();
        EXPECT_EQ(foe.health->Health(), 60);
        engine.scene().Destroy(bot.object);
        engine.scene().Destroy(foe.object);
        gm->allPlayers.clear();
        gm->allRedPlayers.clear();
        gm->allBluePlayers.clear();
        Step();
    }
}

// The weapon choices scheduled by the distance: a draw above 70 takes the melee weapon close up and
// the bot's own weapon far off; 70 and below keep the gun, respectively take the pistol. Both end
// in Shoot.
TEST_F(HumanoidBotTest, WeaponChoiceByDistance) {
    struct Case {
        float distance;
        int inHand;
        int draw;
        int expected;  // gun type in hand afterwards
    };
    const Case cases[] = {
        {1.5f, 3, 70, 3},   // close, the draw keeps the rifle
        {1.5f, 3, 71, 10},  // close, the melee weapon
        {9, 10, 70, 1},     // far from a melee weapon: the pistol
        {9, 10, 71, 3},     // or its own weapon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " " << c.inHand << " " << c.draw);
        Character bot = Make("Bot", "MecanimController", {0, 0, 0}, 3);
        Character foe = Make("Foe", "AnimationController", {c.distance, 0, 0}, 3, 2, false);
        bot.hub->gunSelected = c.inHand == 10 ? bot.hub->weapons[0] : bot.hub->weapons[2];
        bot.hub->animType = c.inHand;
        bot.controller->SetParams();
        bot.controller->player = &foe.object->transform();
        bot.controller->state = c.inHand == 10 ? HumanoidState::Shoot : HumanoidState::Chase;
        // Every draw gives the case's number (two choices may be pending at once).
        int drawn = 0;
        bot.controller->botRandomRange = [&drawn, &c](int, int) {
            ++drawn;
            return c.draw;
        };
        bot.controller->botRandomValue = [](float min, float) { return min; };
        Step(60);  // the choice is made within a second
        EXPECT_GT(drawn, 0);
        ASSERT_TRUE(bot.hub->gunSelected);
        EXPECT_EQ(bot.hub->gunSelected->Type, c.expected);
        engine.scene().Destroy(bot.object);
        engine.scene().Destroy(foe.object);
        gm->allPlayers.clear();
        gm->allRedPlayers.clear();
        gm->allBluePlayers.clear();
        Step();
    }
}

// The sniper's aim: a target within 10 degrees of the horizontal is faced and shot in the head
// (the gun's plain damage); one higher can never be faced and is dropped; a blocked view ends the
// aim without a shot.
TEST_F(HumanoidBotTest, SniperAimConeTable) {
    struct Case {
        const char* what;
        float height;  // of the target above the sniper, 20 m away
        bool wall;
        bool shot;
        bool dropped;
    };
    const Case cases[] = {
        {"level", 0, false, true, false},
        {"8.5 degrees up", 3, false, true, false},
        {"11.3 degrees up", 4, false, false, true},
        {"view blocked", 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character bot = Make("Sniper", "AnimationController", {0, 0, 0}, GunType::kSniper);
        GiveIdleAgent(bot);
        Character foe = Make("Foe", "AnimationController", {0, c.height, 20}, 3, 2, false);
        GameObject* ledge = c.height > 0 ? Wall({0, c.height - 0.5f, 20}, {4, 1, 4}) : nullptr;
        GameObject* wall = c.wall ? Wall({0, 2, 10}, {6, 6, 0.5f}) : nullptr;
        bot.object->transform().SetRotation(Quat::Euler(0, 90, 0));  // facing away at first
        bot.controller->player = &foe.object->transform();
        bot.controller->inRotation = true;
        bot.controller->StartRoutine(bot.controller->AIShootOnEnemy());
        for (int i = 0; i < 100 && bot.controller->inRotation; ++i) engine.Step(kFrame);
        EXPECT_FALSE(bot.controller->inRotation);
        EXPECT_EQ(foe.health->Health(), c.shot ? 100 - 20 : 100);
        EXPECT_EQ(bot.controller->droppedSniperTarget.Get() == &foe.object->transform(), c.dropped);
        for (GameObject* o : {bot.object, foe.object, ledge, wall})
            if (o) engine.scene().Destroy(o);
        gm->allPlayers.clear();
        gm->allRedPlayers.clear();
        gm->allBluePlayers.clear();
        Step();
    }
}

// A sniper's aim at a target just out of its reach meets nothing and is kept aiming; that answer
// stands while neither end of the aim moved by kSightKeptMove, so a target stepping a little into
// reach is shot within kSightKeptFrames + 1 frames, one stepping farther at once, and a wall built
// in the line ends the aim at once.
TEST_F(HumanoidBotTest, ASniperAimThatMetNothingIsKeptBriefly) {
    struct Case {
        const char* what;
        float step;  // toward the sniper, from just out of reach
        bool buildWall;
        int withinFrames;
        bool shot;
    };
    const Case cases[] = {
        {"a small step into reach", N::kSightKeptMove * 0.8f, false, N::kSightKeptFrames + 1, true},
        {"a long step into reach", N::kSightKeptMove * 2, false, 1, true},
        {"a wall built in the line", 0, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character bot = Make("Sniper", "AnimationController", {0, 0, 0}, GunType::kSniper);
        GiveIdleAgent(bot);
        // The head (a sphere of 0.25 at 1.7) is met 0.05 beyond the reach of 15 from the eye.
        const float outOfReach = 15.3f;
        Character foe = Make("Foe", "AnimationController", {0, 0, outOfReach}, 3, 2, false);
        bot.controller->attackToDealDmg = 15;
        bot.controller->player = &foe.object->transform();
        bot.controller->inRotation = true;
        bot.controller->StartRoutine(bot.controller->AIShootOnEnemy());
        for (int i = 0; i < 30; ++i) engine.Step(kFrame);
        ASSERT_TRUE(bot.controller->inRotation) << "still aiming at a target out of reach";
        ASSERT_EQ(foe.health->Health(), 100);
        GameObject* wall = c.buildWall ? Wall({0, 2, 7}, {6, 6, 0.5f}) : nullptr;
        foe.object->transform().SetPosition({0, 0, outOfReach - c.step});
        for (int i = 0; i < c.withinFrames; ++i) engine.Step(kFrame);
        EXPECT_FALSE(bot.controller->inRotation);
        EXPECT_EQ(foe.health->Health(), c.shot ? 100 - 20 : 100);
        for (GameObject* o : {bot.object, foe.object, wall})
            if (o) engine.scene().Destroy(o);
        gm->allPlayers.clear();
        gm->allRedPlayers.clear();
        gm->allBluePlayers.clear();
        Step();
    }
}

// The sniper routine picks a target it can see: one behind a wall is passed over for one in the
// open. It runs once however often it is asked for, and stops with the match.
TEST_F(HumanoidBotTest, SniperPicksAVisibleTargetAndStopsWithTheMatch) {
    Character bot = Make("Sniper", "AnimationController", {0, 0, 0}, GunType::kSniper);
    GiveIdleAgent(bot);
    Character hidden = Make("Hidden", "AnimationController", {0, 0, 20}, 3, 2, false);
    Character open = Make("Open", "AnimationController", {20, 0, 0}, 3, 2, false);
    Wall({0, 2, 10}, {6, 6, 0.5f});
    // The manager's draws: the hidden one first, then the one in the open.
    std::deque<int> draws{1, 2};
    gm->randomRange = [&draws](int, int) {
        int d = draws.empty() ? 2 : draws.front();
        if (!draws.empty()) draws.pop_front();
        return d;
    };
    bot.controller->state = HumanoidState::Shoot;
    bot.controller->StartSniperRoutine();
    const RoutineHandle first = bot.controller->sniperRoutine_;
    bot.controller->StartSniperRoutine();
    EXPECT_TRUE(bot.controller->sniperRoutine_ == first) << "one routine";
    EXPECT_EQ(bot.controller->player.Get(), &open.object->transform());
    for (int i = 0; i < 60; ++i) engine.Step(kFrame);
    EXPECT_EQ(open.health->Health(), 80);
    EXPECT_EQ(hidden.health->Health(), 100);

    gm->SetIsGameFinished(true);
    bot.controller->StartStopMe(true);
    EXPECT_FALSE(bot.controller->SniperRoutineRunning());
    for (int i = 0; i < 300; ++i) engine.Step(kFrame);
    EXPECT_EQ(open.health->Health(), 80) << "nothing fires after the match end";
}

// Every pause of the in-front check, a character within the bot's in-front angle whose head it can
// see becomes the target when it is nearer than the target (here hidden behind a narrow wall); one
// behind the bot, beyond the angle, farther off, or beyond the check's sight of 50 leaves the target
// as it was.
TEST_F(HumanoidBotTest, ANearerCharacterInFrontBecomesTheTarget) {
    struct Case {
        const char* what;
        Vector3 other;
        bool taken;
        float targetAt = 30;  // straight ahead
    };
    const Case cases[] = {
        {"in front, nearer", {0, 0, 10}, true},
        {"in front, a little aside, nearer", {6, 0, 12}, true},
        {"behind, nearer", {0, 0, -10}, false},
        {"aside beyond the angle, nearer", {12, 0, 6}, false},
        {"in front, farther", {8, 0, 40}, false},
        {"in front, nearer, within the sight", {4, 0, 45}, true, 90},
        {"in front, nearer, beyond the sight", {4, 0, 58}, false, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character bot = Make("Bot", "AnimationController", {0, 0, 0}, 3);
        Character target = Make("Target", "AnimationController", {0, 0, c.targetAt}, 3, 2, false);
        Character other = Make("Other", "AnimationController", c.other, 3, 2, false);
        GameObject* wall = Wall({0, 3, 25}, {2, 6, 0.5f});
        bot.controller->player = &target.object->transform();
        Step();
        EXPECT_EQ(bot.controller->player.Get(), c.taken ? &other.object->transform() : &target.object->transform());
        for (GameObject* o : {bot.object, target.object, other.object, wall}) engine.scene().Destroy(o);
        gm->allPlayers.clear();
        gm->allRedPlayers.clear();
        gm->allBluePlayers.clear();
        Step();
    }
}

// A chasing bot turns about its upright axis only, toward its target, and faces it; when the target
// moves, it turns to face it where it now stands.
TEST_F(HumanoidBotTest, AChasingBotTurnsToFaceItsTarget) {
    Character bot = Make("Bot", "AnimationController", {0, 0, 0}, 3);
    Character target = Make("Target", "AnimationController", {10, 0, 0}, 3, 2, false);
    Wall({5, 3, 0});  // out of sight: it keeps chasing
    Wall({0, 3, -5}, {6, 6, 0.5f});
    bot.controller->player = &target.object->transform();
    for (const Vector3 at : {Vector3{10, 0, 0}, Vector3{0, 0, -10}}) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.z));
        target.object->transform().SetPosition(at);
        Step(150);
        ASSERT_EQ(bot.controller->state, HumanoidState::Chase);
        const Quaternion turned = bot.object->transform().rotation();
        EXPECT_EQ(turned.x, 0.0f);
        EXPECT_EQ(turned.z, 0.0f);
        EXPECT_LT(Vec3::Angle(bot.object->transform().forward(), at), 1.0f);
    }
}

// Targets: an arrival is taken only when fair (never oneself, never a team-mate in a team game);
// a target that turns out to be a mate is dropped; a bot without a target looks again every 2 s.
TEST_F(HumanoidBotTest, TargetRules) {
    Constants::DEATHMACH = false;
    Character bot = Make("Bot", "AnimationController", {0, 0, 0}, 3, 1);
    Character mate = Make("Mate", "AnimationController", {5, 0, 0}, 3, 1, false);
    bot.controller->player = nullptr;
    bot.controller->EnemyJoined(&bot.object->transform());
    EXPECT_EQ(bot.controller->player.Get(), nullptr) << "never itself";
    bot.controller->EnemyJoined(&mate.object->transform());
    EXPECT_EQ(bot.controller->player.Get(), nullptr) << "never a team-mate";
    bot.controller->player = &mate.object->transform();
    Step();
    EXPECT_EQ(bot.controller->player.Get(), nullptr) << "a mate is dropped";

    Step(10);
    Character foe = Make("Foe", "AnimationController", {30, 0, 0}, 3, 2, false);
    bool picked = false;
    for (int i = 0; i < 110 && !picked; ++i) {
        Step();
        picked = bot.controller->player.Get() == &foe.object->transform();
    }
    EXPECT_TRUE(picked) << "an idle bot looks again within 2 s";
    bot.controller->EnemyLeaved(&foe.object->transform());
    EXPECT_EQ(bot.controller->player.Get(), nullptr) << "nobody else to fight";
}

// A wait with nothing to wait for (no weapon choice pending, no aim, no sniper post) ends after 2 s;
// a wait for a weapon choice ends with the choice.
TEST_F(HumanoidBotTest, AWaitWithNothingPendingEndsAfterTwoSeconds) {
    Character bot = Make("Bot", "MecanimController", {0, 0, 0}, 3);
    Character foe = Make("Foe", "AnimationController", {0, 0, 30}, 3, 2, false);
    Wall({0, 3, 15}, {6, 6, 0.5f});
    bot.controller->player = &foe.object->transform();
    bot.controller->state = HumanoidState::Wait;
    Step(90);
    EXPECT_EQ(bot.controller->state, HumanoidState::Wait);
    Step(20);
    EXPECT_EQ(bot.controller->state, HumanoidState::Chase);
}

// A bodyguard follows its player, stands beside it once within 4 and defends it from there.
TEST_F(HumanoidBotTest, GuardFollowsItsPlayer) {
    Character guarded = Make("Guarded", "AnimationController", {10, 0, 0}, 3, 1, false);
    Character guard = Make("Guard", "GuardMecanim", {0, 0, 0}, 3, 1);
    guard.controller->SetGuardingTarget(&guarded.object->transform());
    guard.controller->player = nullptr;
    guard.controller->state = HumanoidState::Follow;
    Step();
    EXPECT_EQ(guard.controller->state, HumanoidState::Follow);
    EXPECT_NEAR(guard.controller->destinationPoint.x, 10 - 0.5f, 1e-4f);  // left of its player
    EXPECT_NEAR(guard.controller->destinationPoint.z, 0.5f, 1e-4f);       // ahead of it
    EXPECT_EQ(guard.controller->player.Get(), nullptr) << "a follower picks no target";
    guard.object->transform().SetPosition({7, 0, 0});
    Step();
    EXPECT_EQ(guard.object->transform().rotation(), guarded.object->transform().rotation());

    // Beside its player it fights an enemy it sees within reach, and goes back once out of sight.
    Character foe = Make("Foe", "AnimationController", {7, 0, 10}, 3, 2, false);
    gm->randomRange = [](int, int) { return 2; };  // the foe
    bool fights = false;
    for (int i = 0; i < 120 && !fights; ++i) {
        Step();
        fights = guard.controller->state == HumanoidState::Shoot;
    }
    EXPECT_TRUE(fights);
    EXPECT_EQ(guard.controller->player.Get(), &foe.object->transform());
    Wall({7, 3, 5}, {6, 6, 0.5f});
    Step(2);
    EXPECT_EQ(guard.controller->state, HumanoidState::Follow);
    EXPECT_EQ(guard.controller->player.Get(), nullptr);
}

// A following guard does not ask for a path every frame, but once its player stands where no
// path leads (another island), it stops within the short re-ask period.
TEST_F(HumanoidBotTest, AGuardStopsSoonAfterItsPlayerIsOutOfReach) {
    NavMeshInput input;
    input.AddQuad({0, 0, -10}, {0, 0, 10}, {40, 0, 10}, {40, 0, -10});
    input.AddQuad({60, 0, -10}, {60, 0, 10}, {80, 0, 10}, {80, 0, -10});
    auto mesh = NavMesh::Build(input);
    ASSERT_TRUE(mesh) << mesh.error();
    Navigation::Of(engine).SetNavMesh(mesh.value());
    Character guarded = Make("Guarded", "AnimationController", {35, 0, 0}, 3, 1, false);
    Character guard = Make("Guard", "GuardMecanim", {5, 0, 0}, 3, 1);
    auto* agent = guard.object->AddComponent<NavMeshAgent>();
    guard.controller->agent = agent;
    guard.controller->SetGuardingTarget(&guarded.object->transform());
    guard.controller->player = nullptr;
    guard.controller->state = HumanoidState::Follow;
    Step(5);
    ASSERT_TRUE(agent->hasPath()) << "the guard heads for its player";

    guarded.object->transform().SetPosition({70, 0, 0});
    Step();
    EXPECT_TRUE(agent->hasPath()) << "the last answer stands for a moment";
    Step(static_cast<int>(N::kFollowPathCheckPeriod / kFrame) + 1);
    EXPECT_FALSE(agent->hasPath()) << "out of reach: the guard stops";
    EXPECT_EQ(agent->velocity(), Vector3(0, 0, 0));
    const Vector3 stopped = guard.object->transform().position();
    Step(60);
    EXPECT_LT(Vec3::Distance(guard.object->transform().position(), stopped), 0.01f);
    EXPECT_EQ(guard.controller->state, HumanoidState::Follow);

    // Back within reach: after the next ask it walks to its player again.
    guarded.object->transform().SetPosition({30, 0, 0});
    Step(static_cast<int>(N::kFollowPathCheckPeriod / kFrame) + 15);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_GT(Vec3::Magnitude(agent->velocity()), 0.0f);
    EXPECT_GT(guard.object->transform().position().x, stopped.x);
}

}  // namespace
}  // namespace grell
