// The world objects of the maps on one machine, stepped on the engine's clock: fuel barrels (the
// knock-back, who the blast reaches, hiding and coming back), geysers (the timeline, the push-up),
// the elevator's trips, teleporters and the portal, the lava and instant-death volumes, the
// particle trap, the trigger volumes of the maps (who sets off what), rain, the terrain gates,
// the river and the rotators.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "character/movement_input.h"
#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "combat/player_health.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/services/audio.h"
#include "platform/services/mesh.h"
#include "platform/services/particles.h"
#include "platform/services/render.h"
#include "progression/achievements.h"
#include "support/matchers.h"
#include "toolkit/orv_tween.h"
#include "world/enemy_ai.h"
#include "world/enemy_hp.h"
#include "world/fuel_barrels.h"
#include "world/geysers.h"
#include "world/hazards.h"
#include "world/map_volumes.h"
#include "world/movers.h"
#include "world/scenery.h"

namespace grell {
namespace {

using ::testing::ElementsAre;
using testing::Vector2Near;
using testing::Vector3Near;

// A power of two is held exactly by a float, so the frame length itself adds no rounding when a
// test counts time in frames.
constexpr float kFrame = 1.0f / 64.0f;  // whole seconds are whole frames
// A parking spot clear of the volumes the tests build, yet still over the floor. Moving somebody
// here makes them leave a volume, so that the next move into it counts as a fresh entry.
const Vector3 kAway{60, 0, 60};

class WorldObjectsTest : public ::testing::Test {
protected:
    // The engine and its scope are members, so both are already alive when this body runs. The
    // constants are global and outlive a test, which is why they are reset here and again in the
    // destructor.
    WorldObjectsTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        GameObject* floor = engine.scene().CreateObject("Floor");
        // The box is 1 high and centred half a unit down, so its top lies at y = 0, the height at
        // which the tests place feet.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    }
    // A destructor body runs before the members are destroyed, so the shooter is forgotten while
    // its object still exists and the next test does not start with a pointer into a dead scene.
    ~WorldObjectsTest() override {
        Helpers::SetShooter(nullptr);
        Constants::Reset();
    }

    // A character tagged "Player": body, hub, health, motor; a bot moves by navigation (its
    // motor and character collider off), the local player has the survival health too.
    GameObject& Character(const std::string& name, const Vector3& at, bool bot = false, bool local = false) {
        GameObject* c = engine.scene().CreateObject(name);
        c->SetTag("Player");
        c->transform().SetPosition(at);
        auto* body = c->AddComponent<BoxCollider>();
        // The box is 2 high and centred at y = 1, so the object's position is at the feet and the
        // body reaches from there to 2 above. The positions passed to MoveTo are therefore foot
        // positions.
        body->center = {0, 1, 0};
        body->size = {0.8f, 2, 0.8f};
        auto* hub = c->AddComponent<CharConnector>();
        hub->isAI = bot;
        // Bots are marked as this machine's own as well. What makes a character the local player
        // is the block at the end: the survival health, the input controller and being registered
        // as the shooter.
        hub->isMine = true;
        c->AddComponent<HealthAndDamage>();
        auto* controller = c->AddComponent<CharacterController>();
        auto* motor = c->AddComponent<CharacterMotor>();
        if (bot) {
            // Both components stay on the object, only switched off, so a test can see them being
            // switched on for a bot's flight and off again after it.
            motor->SetEnabled(false);
            controller->SetEnabled(false);
        }
        if (local) {
            c->AddComponent<PlayerHealth>();
            c->AddComponent<MobileFPSInputController>();
            // There is one shooter at a time, so a second local character in the same test would
            // replace the first.
            Helpers::SetShooter(c);
        }
        return *c;
    }
    // A trigger box of `size` at `at`, on the trigger layer.
    GameObject& Box(const std::string& name, const Vector3& at, const Vector3& size) {
        GameObject* o = engine.scene().CreateObject(name);
        o->SetLayer(2);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(true);
        return *o;
    }
    // Places the character directly, with no walk in between, then runs two frames so that the
    // volume entries and exits this causes have been delivered before the caller checks anything.
    // The two frames also count towards any timer under test.
    void MoveTo(GameObject& who, const Vector3& at) {
        who.transform().SetPosition(at);
        engine.StepFrames(2, kFrame);
    }
    // Steps whole frames until the clock is within half a frame of the target, which rounds the
    // time to the nearest frame. 0.25 s is exactly 16 frames, while 0.1 s is 6.4 frames and runs
    // 6. Without the half frame, a tiny rounding error in the sum could add one frame more.
    void Run(float seconds) {
        const float until = Time::time() + seconds - kFrame / 2;
        while (Time::time() < until) engine.Step(kFrame);
    }
    // The component must be there, as it is on everything made by Character; a monster has none
    // and must not be passed in.
    static HealthAndDamage& Health(GameObject& o) { return *o.GetComponent<HealthAndDamage>(); }

    // Declared before the scope, which refers to it: members are built in this order and destroyed
    // in reverse, so the scope ends while the engine still exists.
    Engine engine;
    Engine::Scope scope{engine};
};

// --- fuel barrels -------------------------------------------------------------------------------

TEST(FuelBarrelKnockBackTest, StrengthFallsWithDistanceAndPointsAwayAndTheCentreThrowsUp) {
    struct Case {
        Vector3 target;
        Vector3 direction;
        float strength;
    };
    // With a force of 3 the expected strengths follow 30 / distance: 30 / 2 = 15, 30 / 6 = 5, and
    // for (3, 4, 0), at distance 5, 30 / 5 = 6. The last two targets are at or almost at the
    // centre, where there is no useful direction and the division would run away, so they expect
    // straight up and 300, which is 30 / 0.1.
    const Vector3 barrel{0, 0, 0};
    for (const Case& c :
         {Case{{2, 0, 0}, {1, 0, 0}, 15}, Case{{0, 0, -6}, {0, 0, -1}, 5}, Case{{3, 4, 0}, {0.6f, 0.8f, 0}, 6},
          Case{{0, 0, 0}, {0, 1, 0}, 300}, Case{{0.05f, 0, 0}, {0, 1, 0}, 300}}) {
        const auto [direction, strength] = FuelBarrel::KnockBack(barrel, c.target, 3);
        EXPECT_THAT(direction, Vector3Near(c.direction, 1e-5f)) << c.target.x << "," << c.target.z;
        EXPECT_NEAR(strength, c.strength, 1e-3f);
        EXPECT_TRUE(std::isfinite(strength));
    }
}

class FuelBarrelTest : public WorldObjectsTest {
protected:
    // Builds two barrels under one registry. Each has a solid root, which is what the registry
    // lists, and a child with the trigger sphere and the FuelBarrel component, which is what
    // BlastOf returns.
    FuelBarrelTest() {
        GameObject* holder = engine.scene().CreateObject("FuelBarrels");
        registry = holder->AddComponent<FuelBarrelRPC>();
        for (int i = 0; i < 2; ++i) {
            GameObject* root = engine.scene().CreateObject("Barrel" + std::to_string(i + 1), &holder->transform());
            root->SetTag("Barrel");
            // The barrels stand 3 apart and the blast radius is 5, so each one lies inside the
            // other's blast. That is needed to show that one barrel does not set off the next.
            root->transform().SetPosition({static_cast<float>(i) * 3, 0.6f, 0});
            root->AddComponent<CapsuleCollider>();
            GameObject* blast = engine.scene().CreateObject("Blast", &root->transform());
            blast->SetLayer(2);
            auto* sphere = blast->AddComponent<SphereCollider>();
            sphere->SetRadius(5);
            sphere->SetTrigger(true);
            auto* barrel = blast->AddComponent<FuelBarrel>();
            barrel->explosionForce = 3;
            // 40 off a full health of 100 gives the 60 expected of those who are hit.
            barrel->explosionDamage = 40;
            GameObject* effect = engine.scene().CreateObject("Explosion", &blast->transform());
            auto* particles = effect->AddComponent<ParticleSystem>();
            particles->playOnAwake = false;
            particles->loop = false;
            registry->Barrells.emplace_back(root);
        }
        // Lets the components start and the spheres notice what already stands inside them before
        // a test begins.
        engine.StepFrames(2, kFrame);
    }

    // A monster has neither hub nor HealthAndDamage, so the blast has to deal with it through its
    // tag and its enemy components instead of the way it treats characters.
    GameObject& Monster(const Vector3& at) {
        GameObject* m = engine.scene().CreateObject("Zombie");
        m->SetTag("Enemy");
        m->transform().SetPosition(at);
        m->AddComponent<BoxCollider>();
        m->AddComponent<EnemyAI>();
        m->AddComponent<EnemyHp>();
        return *m;
    }

    FuelBarrelRPC* registry = nullptr;
};

TEST_F(FuelBarrelTest, TheBlastReachesEachMemberByItsTagAndTheBarrelComesBackAfter59Seconds) {
    // Ana, Bot and the monster stand 2, 3 and 3 away from the first barrel, well inside the radius
    // of 5. Far stands at 20 and checks that the blast has an edge.
    GameObject& player = Character("Ana", {2, 0, 0}, false, true);
    GameObject& bot = Character("Bot", {-3, 0, 0}, true);
    GameObject& monster = Monster({0, 0, 3});
    GameObject& outside = Character("Far", {20, 0, 0}, true);
    engine.StepFrames(2, kFrame);
    FuelBarrel* blast = registry->BlastOf(0);
    ASSERT_NE(blast, nullptr);
    // Players, bots and monsters are members by entry, the other barrel by staying; each once.
    std::set<std::string> members;
    for (const Ref<GameObject>& m : blast->inTrigger) members.insert(m->name());
    EXPECT_EQ(members, (std::set<std::string>{"Ana", "Bot", "Zombie", "Barrel1", "Barrel2"}));
    // A set swallows repeats, and the names here are all different, so equal sizes prove that
    // nobody is listed twice. A double entry would mean being hurt twice.
    EXPECT_EQ(blast->inTrigger.size(), members.size());

    registry->CheckForBarrel(registry->Barrells[0].Get());
    EXPECT_EQ(player.GetComponent<PlayerHealth>()->health, 60);  // single player: the survival health
    EXPECT_EQ(Health(bot).Health(), 60);
    EXPECT_EQ(Health(bot).myAttacker, "Fuel Barrel");
    EXPECT_EQ(Health(outside).Health(), 100);
    // With no HealthAndDamage to read, the monster's hit shows as the destroyed flag of its
    // EnemyAI.
    EXPECT_TRUE(monster.GetComponent<EnemyAI>()->destroyed);
    // The bot flies with the blast, then walks again.
    EXPECT_TRUE(bot.GetComponent<CharacterMotor>()->enabled());
    // Character had switched both off for the bot, so finding them on means that the blast turned
    // them on to let the body be thrown.
    EXPECT_TRUE(bot.GetComponent<CharacterController>()->enabled());
    EXPECT_TRUE(registry->Barrells[1]->activeSelf());  // barrels do not set each other off

    // A second shot before the barrel stands again changes nothing.
    registry->CheckForBarrel(registry->Barrells[0].Get());
    EXPECT_EQ(Health(bot).Health(), 60);

    // The root does not vanish at once: it is still active 0.25 s after the blast and hidden at
    // about 0.34 s. The two runs bracket that moment.
    Run(0.25f);
    EXPECT_TRUE(registry->Barrells[0]->activeSelf());
    Run(0.1f);
    EXPECT_FALSE(registry->Barrells[0]->activeSelf());
    // The member list is emptied along with the hiding, so the barrel does not return with members
    // left over from the last blast.
    EXPECT_TRUE(blast->inTrigger.empty());
    // About 1.55 s after the blast the flight is over and the bot is back to moving by navigation,
    // with motor and controller off, while the barrel is still down.
    Run(1.2f);
    EXPECT_FALSE(bot.GetComponent<CharacterMotor>()->enabled());
    EXPECT_FALSE(bot.GetComponent<CharacterController>()->enabled());
    EXPECT_FALSE(registry->IsStanding(0));
    // Rounded to frames, the runs so far add up to about 58.84 s, just short of the 59 s. The next
    // one brings the total to about 59.05 s, so the return is pinned to a window of some 0.2 s,
    // counted from the blast.
    Run(57.3f);
    EXPECT_FALSE(registry->Barrells[0]->activeSelf());
    Run(0.2f);
    EXPECT_TRUE(registry->Barrells[0]->activeSelf());
    EXPECT_TRUE(registry->IsStanding(0));
}

// The registry holds barrels 0 and 1, so 7, -1 and 99 lie outside it, and 2 is the first index
// past the end. The last call has a good index but a delay that is not a number, and it must be
// dropped too. A crate that is not in the list must not pass for a barrel either.
TEST_F(FuelBarrelTest, IndicesOutsideTheRegistryAreDropped) {
    registry->BlowBarrel(7);
    registry->BlowBarrel(-1);
    registry->SetBarrelInactive(2);
    registry->SetBarrelActive(99);
    registry->RandomTimeExpBarrel(0, std::nanf(""));
    EXPECT_TRUE(registry->IsStanding(0));
    EXPECT_TRUE(registry->IsStanding(1));
    registry->CheckForBarrel(engine.scene().CreateObject("Crate"));
    EXPECT_TRUE(registry->IsStanding(0));
}

// --- geysers ------------------------------------------------------------------------------------

class GeyserTest : public WorldObjectsTest {
protected:
    GeyserTest() {
        GameObject* holder = engine.scene().CreateObject("Geysers");
        for (int i = 0; i < 17; ++i) {
            // The volumes are 2 wide and 4 apart, so a player can stand in one geyser without
            // touching its neighbours. They are centred at y = 0 and 6 high, reaching from -3 to
            // 3.
            GameObject& g = Box("Geyser" + std::to_string(i + 1), {static_cast<float>(i) * 4, 0, 30}, {2, 6, 2});
            g.transform().SetParent(&holder->transform());
            GameObject* spray = engine.scene().CreateObject("Spray", &g.transform());
            spray->AddComponent<ParticleSystem>()->playOnAwake = false;
            geysers.push_back(g.AddComponent<Gejzir>());
        }
        sequencer = holder->AddComponent<GejzirRPC>();
        // The list is filled before any frame has run, so the sequencer finds all 17 when it
        // starts. Its order gives the indices that the group table and Erupting speak of.
        for (Gejzir* g : geysers) sequencer->Gejziri.emplace_back(g);
    }
    // The geysers erupting now.
    std::vector<int> Erupting() const {
        // Collected by walking the geysers in order, so the result is sorted by index. A group the
        // table writes as 7, 5, 0, 12 would come out here as 0, 5, 7, 12.
        std::vector<int> out;
        for (std::size_t i = 0; i < geysers.size(); ++i)
            if (geysers[i]->goingUp) out.push_back(static_cast<int>(i));
        return out;
    }

    std::vector<Gejzir*> geysers;
    GejzirRPC* sequencer = nullptr;
};

TEST_F(GeyserTest, TheGroupsEruptEveryThreeSecondsThroughTheTableAndStartOver) {
    engine.Step(kFrame);  // the sequencer starts
    // Counted from the starting frame, this runs 6 frames, about 0.094 s, and the next run adds
    // one more, to about 0.109 s. The first eruption therefore has to fall at 0.1 s.
    Run(0.09f);
    EXPECT_TRUE(Erupting().empty());
    Run(0.02f);
    EXPECT_THAT(Erupting(), ElementsAre(0, 3, 6));
    EXPECT_TRUE(geysers[0]->partikli.front()->isPlaying());
    Run(3.0f);
    EXPECT_THAT(Erupting(), ElementsAre(1, 4, 8));
    EXPECT_FALSE(geysers[0]->partikli.front()->isPlaying());
    // A calm geyser has its volume shrunk to nothing, so nobody can be inside it. The size it was
    // built with returns at its next eruption, as the end of the test checks.
    EXPECT_EQ(geysers[0]->colliderRef->size, (Vector3{0, 0, 0}));
    // Geyser 8 erupts in steps 1, 3, 6 and 9 only.
    std::vector<int> stepsOf8;
    // Step 1 is already running here. Each pass looks at the current step and then moves 3 s on,
    // so the eleven passes look at steps 1 to 11 and the last run wraps round to step 0.
    for (int step = 1; step < 12; ++step) {
        if (geysers[8]->goingUp) stepsOf8.push_back(step);
        Run(3.0f);
    }
    EXPECT_THAT(stepsOf8, ElementsAre(1, 3, 6, 9));
    EXPECT_EQ(sequencer->indexGejzir, 0);  // after step 11 (7, 5, 0, 12) comes step 0 again
    EXPECT_THAT(Erupting(), ElementsAre(0, 3, 6));
    EXPECT_EQ(geysers[0]->colliderRef->size, (Vector3{2, 6, 2}));
}

TEST_F(GeyserTest, TheLoopStepRepeatsItsGroupAndAStepOffTheTableStops) {
    // Set before the first frame, so the sequencer begins with this step and not with 0. It is the
    // loop step, whose group is 0, 1, 2 and which is followed by itself.
    sequencer->indexGejzir = 999;
    Run(0.2f);
    EXPECT_THAT(Erupting(), ElementsAre(0, 1, 2));
    // Long enough for three more steps, none of which may change the group.
    Run(9.0f);
    EXPECT_THAT(Erupting(), ElementsAre(0, 1, 2));
    // The table has twelve steps, 0 to 11: the last one leads back to 0, and the groups just past
    // either end, 12 and -1, are empty.
    EXPECT_EQ(GejzirRPC::NextStep(10), 11);
    EXPECT_EQ(GejzirRPC::NextStep(11), 0);
    EXPECT_TRUE(GejzirRPC::Group(12).empty());
    EXPECT_TRUE(GejzirRPC::Group(-1).empty());
}

TEST_F(GeyserTest, AnEruptionPushesAPlayerUpAndCalmingStopsIt) {
    // Standing over the geyser's middle, held in place (the push is the motor's to apply).
    GameObject& ana = Character("Ana", {0, -1, 30}, false, true);
    auto* motor = ana.GetComponent<CharacterMotor>();
    // The flag pushUp is all that is checked. With the motor running, Ana could be carried out of
    // the volume, and the flag would then be cleared by her leaving and not by the geyser calming.
    motor->SetEnabled(false);
    Run(0.2f);
    // Geyser 0 erupts in step 0.
    EXPECT_TRUE(motor->pushUp);
    EXPECT_TRUE(geysers[0]->isPlayer);
    Run(3.0f);  // step 1: geyser 0 calms with the player inside
    // Ana has not moved, so these two were cleared by the calming itself. A push left on would
    // keep lifting a player after the eruption had ended.
    EXPECT_FALSE(motor->pushUp);
    EXPECT_FALSE(geysers[0]->isPlayer);
}

// --- the elevator -------------------------------------------------------------------------------

class ElevatorTest : public WorldObjectsTest {
protected:
    // Two tweens of 4 s serve the two directions, the first from y = 0 up to 10 and the second
    // back down. The trigger box carries the tweens, and its Platform child is there for riders to
    // be attached to.
    ElevatorTest() {
        GameObject& e = Box("Elevator", {0, 0, 0}, {3, 2, 3});
        for (auto [from, to] :
             {std::pair{Vector3{0, 0, 0}, Vector3{0, 10, 0}}, std::pair{Vector3{0, 10, 0}, Vector3{0, 0, 0}}}) {
            auto* tween = e.AddComponent<OrvTween>();
            tween->vector3ValueStart = from;
            tween->vector3ValueEnd = to;
            tween->timeDuration = 4;
        }
        engine.scene().CreateObject("Platform", &e.transform());
        elevator = e.AddComponent<Elevate>();
        engine.StepFrames(2, kFrame);
    }
    Elevate* elevator = nullptr;
};

TEST_F(ElevatorTest, ATripTakesItsRiderLocksForTheTweenAndThreeSecondsThenGoesBack) {
    GameObject& ana = Character("Ana", kAway, false, true);
    GameObject& bo = Character("Bo", kAway);
    MoveTo(ana, {0, 0, 0});
    EXPECT_TRUE(elevator->inMove);
    EXPECT_TRUE(elevator->lastTripUp());
    EXPECT_EQ(ana.transform().parent(), elevator->qubeRotation.Get());  // the rider rides along
    // A little more than the 4 s of the tween, so the platform has arrived but is still in its 3 s
    // of rest.
    Run(4.2f);
    EXPECT_NEAR(elevator->transform().position().y, 10, 0.01f);
    // A rider stepping on during the trip or the rest at the top is not taken.
    MoveTo(bo, elevator->transform().position());
    EXPECT_EQ(bo.transform().parent(), nullptr);
    // With the frames of both moves counted, this ends about 6.77 s after Ana stepped on, inside
    // the lock of 4 + 3 = 7 s. The next run ends at about 7.06 s, just outside it.
    Run(2.5f);
    EXPECT_TRUE(elevator->inMove);
    Run(0.3f);  // 7 s after the start
    EXPECT_FALSE(elevator->inMove);
    // goingUp tells where the next trip leads and has turned round by now, while lastTripUp tells
    // which way the latest trip went. The two agree only while a trip has yet to be turned round.
    EXPECT_FALSE(elevator->goingUp);
    // The next rider goes down; leaving detaches.
    MoveTo(bo, kAway);
    // A trip starts when somebody enters. Bo was already standing inside from before, so he had to
    // step out first and come in again to count as the next rider.
    MoveTo(bo, elevator->transform().position());
    EXPECT_TRUE(elevator->inMove);
    EXPECT_FALSE(elevator->lastTripUp());
    MoveTo(ana, kAway);
    EXPECT_EQ(ana.transform().parent(), nullptr);
    // Switched off, it rests below at its start.
    elevator->SetEnabled(false);
    // Switched off in the middle of the trip down, it returns to its starting state at once. The
    // pending ResetInMove has to be cancelled as well, or it would fire later and disturb that
    // state.
    EXPECT_TRUE(elevator->goingUp);
    EXPECT_FALSE(elevator->inMove);
    EXPECT_FALSE(elevator->IsInvoking("ResetInMove"));
    EXPECT_NEAR(elevator->transform().position().y, 0, 0.01f);
}

// --- teleporters and the portal -----------------------------------------------------------------

TEST_F(WorldObjectsTest, TeleportersMoveBotsOncePerCooldownAndPlayersWithTheirs) {
    // A leads to B and B leads back to A, so a character landing in B stands inside a live
    // teleporter. That makes it possible to check that an arrival is not sent straight back.
    GameObject& a = Box("TeleportA", {0, 0, 0}, {2, 2, 2});
    GameObject& b = Box("TeleportB", {30, 0, 0}, {2, 2, 2});
    for (GameObject* t : {&a, &b})
        for (const char* effect : {"Effect1", "Effect2"})
            engine.scene().CreateObject(effect, &t->transform())->AddComponent<ParticleSystem>()->playOnAwake = false;
    auto* there = a.AddComponent<Teleport>();
    there->tunnel = &b;
    there->HaveTunnel = true;
    auto* back = b.AddComponent<Teleport>();
    back->tunnel = &a;
    engine.StepFrames(2, kFrame);

    struct Case {
        const char* who;
        bool bot, local, hasInput;
        bool moved;
    };
    // Kept for the end of the test, where the same bot, with the cooldown it has already used, is
    // sent a second time.
    GameObject* firstBot = nullptr;
    // A bot and a local player are moved. The third is neither: it stands for a character shown
    // here but steered elsewhere, with no input of its own, and it must stay where it is.
    for (const Case& c : {Case{"bot", true, false, false, true}, Case{"player", false, true, true, true},
                          Case{"copy without input", false, false, false, false}}) {
        SCOPED_TRACE(c.who);
        GameObject& who = Character(c.who, kAway, c.bot, c.local);
        if (c.bot) firstBot = &who;
        if (!c.hasInput)
            if (auto* input = who.GetComponent<MobileFPSInputController>()) input->SetEnabled(false);
        engine.StepFrames(2, kFrame);
        MoveTo(who, {0, 0, 0});
        // One comparison serves both outcomes: being within 0.5 of the destination must be true
        // for those who are moved and false for the copy, which stays 30 away.
        EXPECT_EQ(Vec3::Distance(who.transform().position(), b.transform().position()) < 0.5f, c.moved);
        // Landing in the destination's own teleporter sends nobody back.
        engine.StepFrames(4, kFrame);
        EXPECT_EQ(Vec3::Distance(who.transform().position(), b.transform().position()) < 0.5f, c.moved);
        if (c.local) {
            auto* input = who.GetComponent<MobileFPSInputController>();
            EXPECT_FALSE(input->CanUseTeleport());
            // The exit effects ride with the player, then go back to the destination.
            EXPECT_EQ(there->partikalExit1->transform().parent(), &who.transform());
            // By this time the exit effects have to be back on B; left on the player, they would
            // travel away with her and be missing for the next arrival.
            Run(0.7f);
            EXPECT_EQ(there->partikalExit1->transform().parent(), &b.transform());
            // Within the cooldown a teleporter does nothing; after it, the player goes again.
            MoveTo(who, {0, 0, 0});
            EXPECT_LT(Vec3::Distance(who.transform().position(), Vector3{0, 0, 0}), 0.5f);
            // Longer than the player's cooldown. She is still standing in A after the refused
            // attempt, so the next lines take her out and in again to make a new entry.
            Run(5.2f);
            EXPECT_TRUE(input->CanUseTeleport());
            MoveTo(who, kAway);
            MoveTo(who, {0, 0, 0});
            EXPECT_LT(Vec3::Distance(who.transform().position(), b.transform().position()), 0.5f);
        }
        // Taken out of play so that this character does not stand in a volume while the next one
        // is tested.
        who.SetActive(false);
    }
    // A bot is sent again once its own cooldown has passed.
    GameObject& bot = *firstBot;
    bot.SetActive(true);
    Run(5.2f);
    MoveTo(bot, kAway);
    MoveTo(bot, {0, 0, 0});
    EXPECT_LT(Vec3::Distance(bot.transform().position(), b.transform().position()), 0.5f);
}

// Which landing is used is up to the portal, so the test repeats the trip until each place has
// been seen. If the three are equally likely, the chance of missing one in 60 trips is about 3 *
// (2/3)^60, below one in a billion.
TEST_F(WorldObjectsTest, ThePortalLandsTheLocalPlayerOnEveryOneOfItsPlacesAndOnNoneWithoutAny) {
    GameObject& portal = Box("Portal", {0, 0, 0}, {2, 2, 2});
    auto* spinner = portal.AddComponent<RotatePortal>();
    std::vector<Vector3> places{{20, 0, 0}, {0, 0, 20}, {-20, 0, 0}};
    for (const Vector3& p : places) {
        GameObject* landing = engine.scene().CreateObject("Landing");
        landing->transform().SetPosition(p);
        spinner->whereToPlaces.emplace_back(&landing->transform());
    }
    GameObject& ana = Character("Ana", kAway, false, true);
    GameObject& bot = Character("Bot", kAway, true);
    engine.StepFrames(2, kFrame);
    MoveTo(bot, {0, 0, 0});
    // The bot is left standing in the portal, since only the local player is carried.
    EXPECT_LT(Vec3::Distance(bot.transform().position(), Vector3{0, 0, 0}), 0.1f);
    std::set<int> used;
    for (int i = 0; i < 60 && used.size() < places.size(); ++i) {
        MoveTo(ana, {0, 0, 0});
        for (std::size_t k = 0; k < places.size(); ++k)
            if (Vec3::Distance(ana.transform().position(), places[k]) < 0.5f) used.insert(static_cast<int>(k));
        // Back out before the next try, so that each trip begins with a fresh entry.
        MoveTo(ana, kAway);
    }
    EXPECT_EQ(used, (std::set<int>{0, 1, 2}));
    // With no places left the portal must leave the player where she is and not pick from an empty
    // list.
    spinner->whereToPlaces.clear();
    MoveTo(ana, {0, 0, 0});
    EXPECT_LT(Vec3::Distance(ana.transform().position(), Vector3{0, 0, 0}), 0.1f);
}

// --- lava, the instant-death volume and the particle trap ---------------------------------------

TEST_F(WorldObjectsTest, ALavaPitOrTheDeathVolumeKillsOnlyTheLocalPlayerWithItsWholeHealth) {
    GameObject* managerObject = engine.scene().CreateObject("Manager");
    // The manager keeps the record of the local player's death, the flag iAmDead and the count
    // TimesDied, which is how the test tells a kill from mere damage.
    auto* manager = managerObject->AddComponent<GameManager>();
    GameObject& pit = Box("LavaPit", {0, 0, 0}, {4, 2, 4});
    pit.AddComponent<LavaDeath>();
    GameObject& death = Box("Sinkhole", {20, 0, 0}, {4, 2, 4});
    death.AddComponent<DeathCollider>();
    GameObject& ana = Character("Ana", kAway, false, true);
    GameObject& bot = Character("Bot", kAway, true);
    engine.StepFrames(2, kFrame);
    // The bot visits both volumes first, while nobody has died yet, so the flag checked below
    // would show it if a bot's visit counted as the player's death.
    MoveTo(bot, {0, 0, 0});
    MoveTo(bot, {20, 0, 0});
    EXPECT_EQ(Health(bot).Health(), 100);
    EXPECT_FALSE(manager->iAmDead);
    // The death volume takes a health above 100 whole.
    Health(ana).maxHealth = 200;
    // At 180 of 200 a fixed blow of 100 would leave her with 80. Only a volume that takes the
    // current health whole brings her to 0.
    Health(ana).SetHealth(180);
    MoveTo(ana, {20, 0, 0});
    EXPECT_EQ(Health(ana).Health(), 0);
    EXPECT_TRUE(manager->iAmDead);
    // The flag is already set and could not show a second death, so the count is remembered and
    // compared.
    const int died = manager->TimesDied();
    // Dead already: the pit takes nothing more.
    MoveTo(ana, {0, 0, 0});
    EXPECT_EQ(manager->TimesDied(), died);
}

TEST_F(WorldObjectsTest, AParticleTrapFiresEvery15To25SecondsAndHurtsOnlyWhileItPlays) {
    GameObject* trap = engine.scene().CreateObject("SteamVent");
    auto* particles = trap->AddComponent<ParticleSystem>();
    particles->playOnAwake = false;
    particles->loop = false;
    particles->duration = 3;
    particles->startLifetime = 0.5f;
    // Starts the trap from rest, so the first playing frame the loop sees is a real firing.
    particles->Stop();
    GameObject* damage = engine.scene().CreateObject("Damage", &trap->transform());
    auto* component = trap->AddComponent<ParticleTrap>();
    component->kockaCollider = damage;
    engine.Step(kFrame);
    EXPECT_FALSE(damage->activeSelf());
    std::vector<float> firings;
    bool was = false;
    // Gaps of at most 25.1 s put the fourth firing at 100.4 s or earlier, so 120 s are enough for
    // the four demanded below.
    while (Time::time() < 120) {
        engine.Step(kFrame);
        // Checked on each frame, so the damage object may neither switch on early nor linger after
        // the effect has ended.
        EXPECT_EQ(damage->activeSelf(), particles->isPlaying());
        // Only the change from silent to playing is noted. One firing plays for many frames and
        // would otherwise be counted on each of them.
        if (particles->isPlaying() && !was) firings.push_back(Time::time());
        was = particles->isPlaying();
    }
    ASSERT_GE(firings.size(), 4u);
    EXPECT_GE(firings[0], 15.0f);
    // The extra 0.1 s allows for the waits ending on frame boundaries and not exactly on time.
    EXPECT_LE(firings[0], 25.1f);
    for (std::size_t i = 1; i < firings.size(); ++i) {
        EXPECT_GE(firings[i] - firings[i - 1], 15.0f);
        EXPECT_LE(firings[i] - firings[i - 1], 25.1f);
    }
}

TEST_F(WorldObjectsTest, ALavaFloorTakesTheLocalPlayersHealthEachPhysicsStepInAHostedGameAndItsAmbienceToggles) {
    Constants::IS_SINGLE_PLAYER = false;
    GameObject& floor = Box("LavaFloor", {0, 0, 0}, {4, 2, 4});
    auto* lava = floor.AddComponent<LavaDeath>();
    // With these two switches the volume drains its victim bit by bit instead of killing at once
    // as a pit does.
    lava->holeLava = false;
    lava->lava = true;
    floor.AddComponent<AudioSource>();
    GameObject* ambience = engine.scene().CreateObject("LavaAmbience", &floor.transform());
    ambience->SetLayer(2);
    ambience->AddComponent<LavaAudioTrigger>();
    auto* ambienceBox = ambience->AddComponent<BoxCollider>();
    // The ambience reaches 6 to each side and the lava only 2, so a player at x = 5 is inside the
    // sound volume and clear of the lava. The sound can then be tested without any damage.
    ambienceBox->SetSize({12, 2, 12});
    ambienceBox->SetTrigger(true);
    GameObject& ana = Character("Ana", kAway, false, true);
    GameObject& bot = Character("Bot", kAway, true);
    engine.StepFrames(2, kFrame);

    // Each entry into the ambience volume around the lava switches its sound.
    EXPECT_FALSE(lava->isPlaying);
    MoveTo(ana, {5, 0, 0});
    EXPECT_TRUE(lava->isPlaying);
    MoveTo(ana, kAway);
    MoveTo(ana, {5, 0, 0});
    // Entering is what switches the sound, not being inside: the first entry turned it on, the
    // departure left it alone, and this second entry turned it off.
    EXPECT_FALSE(lava->isPlaying);
    MoveTo(ana, kAway);

    // A bot standing in the lava is this machine's business nowhere: its owner deals with it.
    MoveTo(bot, {0, 0, 0});
    Run(1);
    EXPECT_EQ(Health(bot).Health(), 100);
    MoveTo(bot, kAway);

    MoveTo(ana, {0, 0, 0});
    // Read after the move, whose two frames may already have cost some health, so only the
    // following second is measured.
    const int before = Health(ana).Health();
    Run(1);
    // One point is lost per physics step, so the loss over a second equals the number of steps in
    // it: with a step of 0.02 s that would be 50. The tolerance of 1 covers a step falling on
    // either side of the measured second.
    const int steps = static_cast<int>(std::lround(1 / Time::fixedDeltaTime()));
    EXPECT_NEAR(before - Health(ana).Health(), steps, 1);
    MoveTo(ana, kAway);
    // Read once she is out, and it must not change any more. The attacker's name, checked last, is
    // that of the volume's object.
    const int left = Health(ana).Health();
    Run(1);
    EXPECT_EQ(Health(ana).Health(), left);
    EXPECT_EQ(Health(ana).myAttacker, "LavaFloor");
}

TEST_F(WorldObjectsTest, ADoorOpensAndClosesForCharactersAndAFountainSplashesWhenAPlayerWalksIn) {
    GameObject& door = Box("SaloonDoor", {0, 0, 0}, {3, 3, 3});
    auto* anim = door.AddComponent<Animation>();
    anim->playAutomatically = false;
    for (const char* name : {"Open", "Close"}) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = name;
        clip->length = 0.5f;
        anim->AddClip(clip);
    }
    door.AddComponent<Doors>();
    GameObject& fountain = Box("Fountain", {20, 0, 0}, {3, 3, 3});
    auto* splash = fountain.AddComponent<ParticleSystem>();
    splash->playOnAwake = false;
    splash->loop = false;
    splash->duration = 2;
    splash->Stop();
    fountain.AddComponent<ParticleOnEnter>()->partikal = splash;
    GameObject& bot = Character("Bot", kAway, true);
    GameObject& crate = Box("Crate", kAway, {1, 1, 1});
    // Box makes triggers on the trigger layer. Here the crate is turned into an ordinary solid
    // thing, so that what keeps it from opening the door is that it is no character, not that it
    // goes unnoticed.
    crate.SetLayer(0);
    crate.GetComponent<BoxCollider>()->SetTrigger(false);
    engine.StepFrames(2, kFrame);

    MoveTo(crate, {0, 0, 0});
    EXPECT_FALSE(anim->isPlaying());
    MoveTo(crate, kAway);
    MoveTo(bot, {0, 0, 0});
    EXPECT_TRUE(anim->IsPlaying("Open"));
    // The opening clip lasts 0.5 s, so it is over before the bot leaves and the closing clip is
    // not competing with it.
    Run(1);
    MoveTo(bot, kAway);
    EXPECT_TRUE(anim->IsPlaying("Close"));

    MoveTo(crate, {20, 0, 0});
    EXPECT_FALSE(splash->isPlaying());
    MoveTo(crate, kAway);
    MoveTo(bot, {20, 0, 0});
    // A bot carries the Player tag like any other character, and that is enough for the fountain.
    EXPECT_TRUE(splash->isPlaying());
}

// --- trigger volumes of the maps ----------------------------------------------------------------

TEST_F(WorldObjectsTest, OnlyTheLocalPlayerSetsOffTheMapsPlayerVolumesAndCreaturesHideNowhere) {
    GameObject* managerObject = engine.scene().CreateObject("Manager");
    auto* manager = managerObject->AddComponent<GameManager>();
    // The three volumes are 20 apart and 3 wide, so each is visited alone and what is seen in one
    // cannot come from another.
    Box("Bush", {0, 0, 0}, {3, 3, 3}).AddComponent<HiddenInTheBush>();
    Box("NoJump", {20, 0, 0}, {3, 3, 3}).AddComponent<DontJump>();
    Box("FallOut", {40, 0, 0}, {3, 3, 3}).AddComponent<RespawnCollider>();
    GameObject& ana = Character("Ana", kAway, false, true);
    GameObject& bot = Character("Bot", kAway, true);
    GameObject& creature = Character("Raptor", kAway, true);
    auto raptor = std::make_shared<CharacterData>();
    // The creature has the same tag and components as the bot; this one field in its data is the
    // difference that must keep it from hiding.
    raptor->isCharacter = false;
    creature.GetComponent<CharConnector>()->character = raptor;
    manager->shooter = &ana;
    engine.StepFrames(2, kFrame);

    struct Case {
        GameObject* who;
        bool hidden, jumpBlocked, respawned;
    };
    // The bot hides but may jump and is not respawned, so hiding is open to characters in general
    // while the other two volumes are for the local player alone. The creature gets none of the
    // three.
    for (const Case& c :
         {Case{&ana, true, true, true}, Case{&bot, true, false, false}, Case{&creature, false, false, false}}) {
        SCOPED_TRACE(c.who->name());
        MoveTo(*c.who, {0, 0, 0});
        EXPECT_EQ(Health(*c.who).isHidden, c.hidden);
        MoveTo(*c.who, kAway);
        // The bush hides only for as long as somebody is in it, and the jump block in the second
        // volume is lifted on leaving in the same way.
        EXPECT_FALSE(Health(*c.who).isHidden);
        MoveTo(*c.who, {20, 0, 0});
        EXPECT_EQ(!c.who->GetComponent<CharacterMotor>()->jumping.enabled, c.jumpBlocked);
        MoveTo(*c.who, kAway);
        EXPECT_TRUE(c.who->GetComponent<CharacterMotor>()->jumping.enabled);
        MoveTo(*c.who, {40, 0, 0});
        // The manager puts the local player back at a spawn point (the manager's own place here).
        EXPECT_EQ(Vec3::Distance(c.who->transform().position(), Vector3{40, 0, 0}) > 1.0f, c.respawned);
        MoveTo(*c.who, kAway);
    }
}

TEST_F(WorldObjectsTest, TheHideAndSeekProbeMeasuresOnlyWhileItsAchievementIsOpen) {
    GameObject* managerObject = engine.scene().CreateObject("Manager");
    auto* manager = managerObject->AddComponent<GameManager>();
    manager->timerRunning = true;
    GameObject* probeObject = engine.scene().CreateObject("Probe");
    probeObject->transform().SetPosition({0, 0, 12});
    auto* probe = probeObject->AddComponent<MeasureDistance>();
    // Without the achievement there is nothing to hint at: the probe switches itself off.
    engine.StepFrames(2, kFrame);
    EXPECT_FALSE(probe->enabled());
    EXPECT_EQ(probe->distance, 0);

    Achievement open;
    open.Name = "MaybeTheyAreBlind";
    OrderedMap<int, Achievement> others;
    others.InsertOrAssign(1, open);
    Achivements::Of(engine).globalAchivements.InsertOrAssign(AchievementType::Others, others);
    // A second probe is needed because the first has switched itself off and would not notice the
    // achievement that has been added since.
    GameObject* second = engine.scene().CreateObject("Probe2");
    second->transform().SetPosition({0, 0, 12});
    auto* measuring = second->AddComponent<MeasureDistance>();
    engine.StepFrames(2, kFrame);
    EXPECT_TRUE(measuring->enabled());
    // No player exists in this test. The probe stands 12 along z from the origin, and that is the
    // distance expected.
    EXPECT_NEAR(measuring->distance, 12, 0.01f);
}

TEST_F(WorldObjectsTest, TheHeadUnderALowCeilingStopsTheLocalPlayersJump) {
    // The volume spans y = 1 to 2, and the head, 0.2 in radius at a height of 1.7, spans 1.5 to
    // 1.9, so a standing player has the head wholly inside. Its own tag tells the head apart from
    // the body, which reaches into the volume too.
    Box("LowCeiling", {0, 1.5f, 0}, {3, 1, 3}).AddComponent<Jumping>();
    GameObject& ana = Character("Ana", kAway, false, true);
    GameObject* head = engine.scene().CreateObject("Teme", &ana.transform());
    head->SetTag("TemeColider");
    head->transform().SetLocalPosition({0, 1.7f, 0});
    head->AddComponent<SphereCollider>()->SetRadius(0.2f);
    engine.StepFrames(2, kFrame);
    MoveTo(ana, {0, 0, 0});
    EXPECT_FALSE(ana.GetComponent<CharacterMotor>()->jumping.enabled);
    MoveTo(ana, kAway);
    EXPECT_TRUE(ana.GetComponent<CharacterMotor>()->jumping.enabled);
}

// Gate one alone hides the parts and shows partsOff; gate two alone does the opposite. With both
// or neither there is no telling which side the player is on, so nothing is switched.
TEST(TerrainPartsRuleTest, OnlyOneGateSwapsTheParts) {
    Engine engine;
    Engine::Scope scope{engine};
    struct Case {
        bool one, two;
        bool partsShown, partsOffShown;
    };
    for (const Case& c : {Case{true, false, false, true}, Case{false, true, true, false}, Case{true, true, true, true},
                          Case{false, false, true, true}}) {
        // Fresh objects for each case: new ones are active, so "both shown" really means untouched
        // and not something left by the case before.
        GameObject* outer = engine.scene().CreateObject("Door");
        auto* gates = outer->AddComponent<TriggerTerenParts>();
        GameObject* inside = engine.scene().CreateObject("Inside");
        GameObject* outside = engine.scene().CreateObject("Outside");
        gates->parts.emplace_back(inside);
        gates->partsOff.emplace_back(outside);
        gates->SetStateFromLoad(c.one, c.two);
        EXPECT_EQ(inside->activeSelf(), c.partsShown) << c.one << c.two;
        EXPECT_EQ(outside->activeSelf(), c.partsOffShown) << c.one << c.two;
    }
}

TEST_F(WorldObjectsTest, TheGatesFindALocalPlayerMadeAfterThem) {
    GameObject& outer = Box("Door", {0, 0, 0}, {4, 3, 2});
    GameObject* inside = engine.scene().CreateObject("Chandelier");
    GameObject* outside = engine.scene().CreateObject("GardenLamp");
    auto* gates = outer.AddComponent<TriggerTerenParts>();
    // The chandelier is in both lists: hidden from the start by this one, and shown by the other
    // once the player is inside.
    gates->defaultPartsOff.emplace_back(inside);
    gates->parts.emplace_back(inside);
    gates->partsOff.emplace_back(outside);
    // In z the door's volume covers -1 to 1, gate one -2.5 to -1.5 and gate two 1.5 to 2.5. The
    // gaps of 0.5 are narrower than a body of 0.8, so a player passing through is in the door and
    // a gate at once.
    GameObject& one = Box("GateOne", {0, 0, -2}, {4, 3, 1});
    one.transform().SetParent(&outer.transform());
    one.AddComponent<TrigerOne>();
    GameObject& two = Box("GateTwo", {0, 0, 2}, {4, 3, 1});
    two.transform().SetParent(&outer.transform());
    two.AddComponent<TriggerTwo>();
    engine.StepFrames(2, kFrame);
    EXPECT_FALSE(inside->activeSelf());
    // The player is made after the volumes started (a hosted game's avatar).
    GameObject& ana = Character("Ana", {0, 0, 6}, false, true);
    engine.StepFrames(2, kFrame);
    // Through the doorway inwards: out of the door's volume while in gate two.
    for (float z : {0.0f, 1.25f, 2.2f, 6.0f}) MoveTo(ana, {0, 0, z});
    // At z = 1.25 the body covers 0.85 to 1.65 and touches both the door and gate two; at 2.2 it
    // has left the door but not the gate. Leaving the door with only gate two occupied is what
    // decides for the inside.
    EXPECT_TRUE(inside->activeSelf());
    EXPECT_FALSE(outside->activeSelf());
    // And outwards through gate one.
    for (float z : {0.0f, -1.25f, -2.2f, -6.0f}) MoveTo(ana, {0, 0, z});
    EXPECT_FALSE(inside->activeSelf());
    EXPECT_TRUE(outside->activeSelf());
    // Leaving the volume with neither gate changes nothing.
    ana.transform().SetPosition({0, 0, 0});
    engine.StepFrames(2, kFrame);
    // x = 6 lies beyond the 4 wide boxes, so she leaves the door sideways without having touched a
    // gate, and the outside state from before has to stand.
    ana.transform().SetPosition({6, 0, 0});
    engine.StepFrames(2, kFrame);
    EXPECT_FALSE(inside->activeSelf());
}

TEST_F(WorldObjectsTest, EachCharacterUnderTheRainHasItsOwnAndLeavingTakesOnlyTheLeaversAway) {
    engine.resources().Add("Effects/Rain", std::make_shared<Template>(Json{{"name", "Rain"}}));
    GameObject& sky = Box("Rain", {0, 0, 0}, {10, 6, 10});
    auto* rain = sky.AddComponent<RainOnTrigger>();
    rain->rainPrefab = engine.resources().Load<Template>("Effects/Rain");
    GameObject* window = engine.scene().CreateObject("WindowRain");
    // The window's rain is switched by the same volume: hidden while the local player is under the
    // real rain and shown again when she leaves.
    rain->isWindowRain = true;
    rain->windowRain = window;
    GameObject& ana = Character("Ana", kAway, false, true);
    GameObject& bot = Character("Bot", kAway, true);
    engine.StepFrames(2, kFrame);
    MoveTo(ana, {1, 0, 0});
    MoveTo(bot, {-1, 0, 0});
    GameObject* anasRain = rain->RainOf(ana);
    GameObject* botsRain = rain->RainOf(bot);
    ASSERT_NE(anasRain, nullptr);
    ASSERT_NE(botsRain, nullptr);
    // Two characters in one volume must not share a rain, or the first to leave would take it away
    // from the other.
    EXPECT_NE(anasRain, botsRain);
    EXPECT_EQ(anasRain->name(), "kisa");
    // The rain hangs 10 above its character as a child, so it follows without being moved each
    // frame.
    EXPECT_THAT(anasRain->transform().localPosition(), Vector3Near({0, 10, 0}, 1e-4f));
    EXPECT_FALSE(window->activeSelf());
    engine.StepFrames(4, kFrame);
    EXPECT_EQ(ana.transform().childCount(), 1);  // one rain each, however long it stays
    // A rain taken away while its character stays inside is given again.
    anasRain->transform().SetParent(nullptr, true);
    // It was detached first, so the old rain cannot be counted among Ana's children, and the
    // single child found below has to be the replacement.
    engine.scene().Destroy(anasRain);
    engine.StepFrames(3, kFrame);
    ASSERT_NE(rain->RainOf(ana), nullptr);
    EXPECT_EQ(ana.transform().childCount(), 1);
    MoveTo(ana, kAway);
    EXPECT_EQ(rain->RainOf(ana), nullptr);
    EXPECT_EQ(rain->RainOf(bot), botsRain);
    // The bot is still inside under its own rain, yet the window's rain is back, so that follows
    // the local player and not whether the volume is empty.
    EXPECT_TRUE(window->activeSelf());
}

// --- decoration ---------------------------------------------------------------------------------

TEST_F(WorldObjectsTest, TheRiverFlowsAndWavesOnItsOwnMeshAndMaterial) {
    GameObject* river = engine.scene().CreateObject("River");
    auto* filter = river->AddComponent<MeshFilter>();
    filter->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    filter->triangles = {0, 2, 1, 1, 2, 3};
    auto* renderer = river->AddComponent<MeshRenderer>();
    // The test keeps its own pointer to this material to prove that the river scrolls a copy;
    // scrolling the shared one would move the texture on anything else that uses it.
    auto shared = std::make_shared<Material>();
    renderer->materials = {shared};
    auto* flow = river->AddComponent<skriptaReka>();
    engine.Step(kFrame);
    const float dt = kFrame;
    // With the step above, this makes 64 frames, exactly one second, so the expected offset equals
    // the rate per second.
    for (int i = 0; i < 63; ++i) engine.Step(dt);
    // 64 frames: the offset went down by the rate times the time, on this river's own material.
    EXPECT_THAT(renderer->materials[0]->GetTextureOffset("_MainTex"), Vector2Near({-0.05f, 0.1f}, 1e-4f));
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), (Vector2{0, 0}));
    EXPECT_EQ(filter->mesh().vertices()[1], (Vector3{1, 0, 0}));  // no waves while they are off

    flow->talasanje = true;
    engine.Step(dt);
    const float t = Time::time();
    const Vector3 v = filter->mesh().vertices()[3];
    // Vertex 3 rests at x = 1, z = 1 and y = 0, so both sines have the same argument and add up to
    // twice one of them.
    EXPECT_NEAR(v.y, std::sin(t * 2.5f + 1) * 0.01f * 2, 1e-5f);
    // The simplified wave leaves out the position: a single sine of the time, so all the vertices
    // rise and fall together.
    flow->uprosceno = true;
    engine.Step(dt);
    for (const Vector3& w : filter->mesh().vertices()) EXPECT_NEAR(w.y, std::sin(Time::time() * 2.5f) * 0.01f, 1e-5f);
}

// The waves of a frame as the river makes them: its rest pose raised by both sines.
std::vector<Vector3> WavedAt(const std::vector<Vector3>& rest, float t, float frequency, float scale) {
    // Starts from the rest pose each time, so waves do not pile up from frame to frame. At t = 0
    // with a scale of 0.2, the vertex (1.5, 0.25, 2) rises to 0.25 + 0.2 * sin(1.5) + 0.2 *
    // sin(2), about 0.631. The tests compare the result exactly, so even a change in the order of
    // the float arithmetic can break them.
    std::vector<Vector3> out = rest;
    for (Vector3& v : out) v.y += std::sin(t * frequency + v.x) * scale + std::sin(t * frequency + v.z) * scale;
    return out;
}

TEST_F(WorldObjectsTest, TheRiversWavesReadLateAreThoseOfTheFrameTheyWereWavedIn) {
    // An uneven 3 x 3 grid: shared columns and rows, and a raised middle.
    const std::vector<Vector3> rest = {{0, 0, 0},    {1.5f, 0, 0}, {4, 0, 0},    {0, 0, 2}, {1.5f, 0.25f, 2},
                                       {4, 0, 2.5f}, {0, 0, 5},    {1.5f, 0, 5}, {4, 0, 5}};
    // Two triangles for each of the four cells. Sharing vertices between cells matters for the
    // normals, where each vertex takes part in several triangles.
    const std::vector<int> triangles = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 8};
    GameObject* river = engine.scene().CreateObject("River");
    auto* filter = river->AddComponent<MeshFilter>();
    filter->vertices = rest;
    filter->triangles = triangles;
    auto* flow = river->AddComponent<skriptaReka>();
    flow->talasanje = true;
    flow->skala = 0.2f;
    engine.StepFrames(5, kFrame);
    const float t5 = Time::time();
    // Changed after the frame: what it waved stays as it was, read however late.
    flow->skala = 0.5f;
    flow->frekvencijaTalasanja = 1.0f;
    // Uses the time and the numbers in force when the fifth frame ran. A mesh that worked its
    // waves out only when read, from the current fields, would come out with 1.0 and 0.5 instead.
    const std::vector<Vector3> expected = WavedAt(rest, t5, 2.5f, 0.2f);
    EXPECT_EQ(filter->mesh().vertices(), expected);
    EXPECT_EQ(flow->vertex, expected.back());
    // A second mesh is given the same vertices and has its normals worked out at once, as the
    // measure for the normals the river's mesh hands out.
    Mesh eager;
    eager.SetVertices(expected);
    eager.triangles = triangles;
    eager.RecalculateNormals();
    EXPECT_EQ(filter->mesh().normals(), eager.normals());
    EXPECT_GT(filter->mesh().normals()[4].x, 0.0f);  // the raised middle leans its neighbours away

    // The next frame waves with the new numbers; read twice, the same.
    engine.Step(kFrame);
    const std::vector<Vector3> next = WavedAt(rest, Time::time(), 1.0f, 0.5f);
    EXPECT_EQ(filter->mesh().vertices(), next);
    // Reading must not wave the mesh again: a second read that started from the waved vertices
    // would raise them twice.
    EXPECT_EQ(filter->mesh().vertices(), next);

    // Written by hand, the vertices are those written until the river waves them again.
    filter->mesh().MutableVertices()[0].y = 7;
    EXPECT_EQ(filter->mesh().vertices()[0].y, 7);
    engine.Step(kFrame);
    // The 7 written by hand is gone, since the new frame waves from the rest pose and not from
    // what the mesh held.
    EXPECT_EQ(filter->mesh().vertices(), WavedAt(rest, Time::time(), 1.0f, 0.5f));

    // A river gone leaves its last waves on the mesh.
    engine.Step(kFrame);
    const std::vector<Vector3> last = WavedAt(rest, Time::time(), 1.0f, 0.5f);
    // Nobody has read the mesh since the last frame, so waves still waiting to be worked out must
    // reach it before the river goes, and the frames after that must not change them.
    engine.scene().DestroyImmediate(flow);
    engine.StepFrames(3, kFrame);
    EXPECT_EQ(filter->mesh().vertices(), last);
}

// The flags are set from the weakest to the strongest and never cleared, so each new one has to
// win over those already set: spriteRotator gives 1, then Radar 2, then guns 3, and with none set
// the rule is 4.
TEST(SpinAroundTest, TheFirstSetFlagDecides) {
    SpinAround s;
    EXPECT_EQ(s.Rule(), 4);
    s.guns = true;
    EXPECT_EQ(s.Rule(), 3);
    s.Radar = true;
    EXPECT_EQ(s.Rule(), 2);
    s.spriteRotator = true;
    EXPECT_EQ(s.Rule(), 1);
}

}  // namespace
}  // namespace grell
