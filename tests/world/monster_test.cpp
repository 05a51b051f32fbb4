// The pooled survival monsters: the per-frame decision table, the attack cooldown and the sight
// cadence of `EnemyAI`; death by lava on a fake clock, a weapon's kill, a double death, crushing,
// the return to the pool and the new monster 3 s later (`EnemyHp`); the spawn spots; the health
// bar's atlas rows.
#include <gtest/gtest.h>

#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/collider.h"
#include "platform/services/render.h"
#include "support/scene_data.h"
#include "toolkit/pool.h"
#include "world/enemy_ai.h"
#include "world/enemy_generator.h"
#include "world/enemy_hp.h"
#include "world/world_content.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// A power of two is exact in a float, so adding frames up gathers no rounding error: 3 * 64 steps
// are exactly 3 s.
constexpr float kFrame = 1.0f / 64.0f;  // whole seconds are whole frames

// Hears what a monster's hit and death send to the player and to the match manager's object.
class MonsterProbe : public Component {
    GRELL_COMPONENT(MonsterProbe)
public:
    int weaponKills = 0;
    // Amount first, hit side second, in order of arrival.
    std::vector<std::pair<int, int>> damage;
    void IncreaseWeaponKills() { ++weaponKills; }
    void GetDamaged(int amount, int side) { damage.emplace_back(amount, side); }
};
GRELL_REGISTER(MonsterProbe, Component) {
    b.Method("IncreaseWeaponKills", &MonsterProbe::IncreaseWeaponKills);
    b.Method("GetDamaged", &MonsterProbe::GetDamaged);
}

// The square covers x and z from 0 to 60 at height 0, the same area as the top of the ground box.
// A failed build gives null.
NavMeshPtr Floor() {
    NavMeshInput input;
    input.AddQuad({0, 0, 0}, {0, 0, 60}, {60, 0, 60}, {60, 0, 0});
    auto mesh = NavMesh::Build(input);
    return mesh ? mesh.value() : nullptr;
}

class MonsterTest : public ::testing::Test {
protected:
    MonsterTest() {
        // The constants are static and outlive a test, so they are reset before the setup and
        // again in the destructor.
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::NUMBER_OF_ENEMIES = 0;
        Json ground = Obj("Ground", Json::array({Comp("BoxCollider", {{"size", {60, 1, 60}}})}));
        // Half the box's height of 1 lies above its centre, so the top face is at y = -0.5 + 0.5 =
        // 0, level with the navigation mesh.
        ground["position"] = Json::array({30, -0.5, 30});
        Json player =
            Obj("Player", Json::array({Comp("BoxCollider", {{"size", {0.8, 1.8, 0.8}}, {"center", {0, 0.9, 0}}}),
                                       Comp("MonsterProbe")}));
        player["tag"] = "Player";
        player["position"] = Json::array({30, 0, 30});
        // The probe sits on the manager's own object, because ManagerProbe() looks for it beside
        // the GameManager.
        Json manager = Obj("Manager", Json::array({Comp("GameManager"), Comp("MonsterProbe")}));
        // Both spots are about 28 m from the player at (30, 0, 30), so he starts well away from
        // them.
        Json generator = EnemyGeneratorObject({{{10, 1, 10}}, {{50, 1, 50}}});
        Json scene{{"name", "Survival"},
                   {"objects", Json::array({ground, player, manager, MonsterPoolsObject(), generator})}};
        Navigation::Of(engine).SetNavMesh(Floor());
        engine.LoadSceneFromData(scene, 1);
        gm = engine.scene().FindObjectOfType<GameManager>();
        gen = engine.scene().FindObjectOfType<EnemyGenerator>();
        playerObject = engine.scene().Find("Player");
        Helpers::SetShooter(playerObject);
        engine.Step(kFrame);
    }
    ~MonsterTest() override {
        // The destructor body runs before the members are destroyed, so the static shooter pointer
        // is cleared while the player object still exists.
        Helpers::SetShooter(nullptr);
        Constants::Reset();
    }
    // Takes a monster through the generator, moves it and runs one frame. The weapon kind is
    // written after that frame, so the test's choice is the last one. Null means the generator
    // gave none; a fatal assertion cannot be used in a function that returns a value, so callers
    // that need the monster must check.
    GameObject* Spawn(const Vector3& at, bool ranged) {
        GameObject* m = gen->MakeMonster();
        EXPECT_NE(m, nullptr);
        if (!m) return nullptr;
        m->transform().SetPosition(at);
        engine.Step(kFrame);
        EnemyAI* ai = m->GetComponent<EnemyAI>();
        ai->range = ranged;
        return m;
    }
    // Tests the active flag of each tagged object, so a monster lying in the pool does not count.
    int ActiveMonsters() {
        int n = 0;
        for (GameObject* o : engine.scene().FindGameObjectsWithTag("Enemy")) n += o->activeInHierarchy() ? 1 : 0;
        return n;
    }
    MonsterProbe& PlayerProbe() { return *playerObject->GetComponent<MonsterProbe>(); }
    MonsterProbe& ManagerProbe() { return *gm->gameObject().GetComponent<MonsterProbe>(); }

    // Declared first and so destroyed last; the pointers below borrow objects of its scene.
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    GameManager* gm = nullptr;
    EnemyGenerator* gen = nullptr;
    GameObject* playerObject = nullptr;
};

// Sets each row's inputs by hand and calls Update() directly once. A full engine frame could move
// the agent or run the sight routine and change the inputs before they are judged.
TEST_F(MonsterTest, DecisionTableOverWeaponDistanceSightAndPause) {
    // The first five fields are inputs, the last three the expected outcome of one Update().
    struct Case {
        bool ranged;
        float d;
        bool sees;
        bool paused, shop;
        bool attacks, walks, stopped;
    };
    // The melee limit lies between the first two rows: 1.9 attacks, 2.1 walks. With a ranged
    // weapon, 10 attacks only in sight, while 12 walks even in sight.
    const Case cases[] = {
        {false, 1.9f, false, false, false, true, false, false},
        {false, 2.1f, false, false, false, false, true, false},
        {true, 10, true, false, false, true, false, true},
        {true, 10, false, false, false, false, true, false},
        {true, 11, true, false, false, false, false, false},  // exactly the range in sight: nothing
        {true, 12, true, false, false, false, true, false},
        {true, 10, true, true, false, false, false, true},     // paused, shop closed: it only turns
        {false, 1.9f, false, false, true, true, false, true},  // shop open: attacks, agent kept stopped
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        GameObject* m = Spawn(playerObject->transform().position() + Vector3{c.d, 0, 0}, c.ranged);
        ASSERT_NE(m, nullptr);
        EnemyAI& ai = *m->GetComponent<EnemyAI>();
        // Starts from a running agent, so a stopped one afterwards is the work of this Update().
        ai.agent->Resume();
        ai.iSeeYou = c.sees;
        // Leaves the cooldown expired, so a missing attack is due to the row's inputs.
        ai.attackTime = -1;
        gm->paused = c.paused;
        gm->inShop = c.shop;
        // Compared as a difference, since the frame inside Spawn() may already have made an
        // attack.
        const int attacks = ai.attacksMade;
        // The frame inside Spawn() may have moved the monster, and the row at exactly 11 needs the
        // exact distance.
        m->transform().SetPosition(playerObject->transform().position() + Vector3{c.d, 0, 0});
        Animation* clips = m->GetComponent<Animation>();
        clips->Stop();
        ai.Update();
        EXPECT_EQ(ai.attacksMade - attacks, c.attacks ? 1 : 0);
        EXPECT_EQ(clips->IsPlaying("Walk"), c.walks);
        EXPECT_EQ(ai.agent->isStopped(), c.stopped);
        // Cleared before the next row, whose Spawn() runs a frame of its own.
        gm->paused = gm->inShop = false;
        clips->Stop();
        // Without this the rows would use up the pool, and the monsters of earlier rows would stay
        // in the scene.
        PoolManager::GetPool("Monsters")->Despawn(m);
    }
}

TEST_F(MonsterTest, AttacksAtMostOncePerSecondAndTheRangedShotHitsThePlayer) {
    GameObject* m = Spawn(playerObject->transform().position() + Vector3{6, 0, 0}, true);
    EnemyAI& ai = *m->GetComponent<EnemyAI>();
    ai.iSeeYou = true;
    ai.damage = 12;
    for (int i = 0; i < 3 * 64; ++i) {  // 3 s
        // Put back each frame, so the monster stays 6 m away, within the ranged reach, however its
        // agent moves.
        m->transform().SetPosition(playerObject->transform().position() + Vector3{6, 0, 0});
        ai.iSeeYou = true;
        engine.Step(kFrame);
    }
    // With one attack per second, 3 s hold attacks near 0, 1 and 2 s, and a fourth if one falls on
    // the edge of the span.
    EXPECT_GE(ai.attacksMade, 3);
    EXPECT_LE(ai.attacksMade, 4);
    ASSERT_FALSE(PlayerProbe().damage.empty());
    EXPECT_EQ(PlayerProbe().damage[0].first, 12);
}

TEST_F(MonsterTest, SightRaysEveryHalfSecondAfterTheFirstHalfAndEndAtDeath) {
    GameObject* m = Spawn(playerObject->transform().position() + Vector3{8, 0, 0}, true);
    EnemyAI& ai = *m->GetComponent<EnemyAI>();
    ai.iSeeYou = false;
    // Keeps the monster at 8 m. With the AI disabled as well, its Update() makes no decisions, yet
    // the sight routine goes on, as the later change of iSeeYou shows.
    m->GetComponent<NavMeshAgent>()->SetEnabled(false);
    ai.SetEnabled(false);
    // The spawn started the sight routine: nothing in the first 0.5 s.
    for (int i = 0; i < 28; ++i) engine.Step(kFrame);
    EXPECT_FALSE(ai.iSeeYou);
    // Spawn() ran 1 frame and the loop above 28, together 0.45 s; 8 more make 37 frames or 0.58 s,
    // past the first ray at 0.5 s.
    for (int i = 0; i < 8; ++i) engine.Step(kFrame);
    EXPECT_TRUE(ai.iSeeYou);
    // A miss leaves the last answer.
    playerObject->transform().SetPosition({30, 200, 30});
    // Now 67 frames or 1.05 s have passed, so the ray due at 1 s has been cast with the player 200
    // m up.
    for (int i = 0; i < 30; ++i) engine.Step(kFrame);
    EXPECT_TRUE(ai.iSeeYou);
}

TEST_F(MonsterTest, LavaKillsAfterTwentyHitsAndTheMonsterComesBackFullThreeSecondsAfterThePool) {
    GameObject* m = Spawn({10, 0, 50}, false);
    EnemyHp& hp = *m->GetComponent<EnemyHp>();
    EnemyAI& ai = *m->GetComponent<EnemyAI>();
    // Keeps the monster from walking or attacking while the lava works.
    ai.SetEnabled(false);
    LogRecorder log;
    const float start = Time::time();
    hp.DmGByLava();
    hp.DmGByLava();  // already running: nothing more
    EXPECT_EQ(hp.health, 95);
    EXPECT_TRUE(log.Contains("Startovao sam corutinu"));
    // -1 means not seen yet; each stage keeps the time of the first frame that shows it.
    float diedAt = -1, countedAt = -1, pooledAt = -1, backAt = -1;
    // The 30 s limit ends the wait if no monster returns; backAt then stays -1 and its check
    // fails.
    for (int i = 0; i < 30 * 64 && backAt < 0; ++i) {
        engine.Step(kFrame);
        float t = Time::time() - start;
        if (diedAt < 0 && ai.destroyed) diedAt = t;
        if (countedAt < 0 && gm->tempMonstersKilled == 1) countedAt = t;
        if (pooledAt < 0 && countedAt >= 0 && !m->activeSelf()) pooledAt = t;
        // The only monster has gone inactive by now, so an active one is the newcomer.
        if (pooledAt >= 0 && ActiveMonsters() == 1) backAt = t;
    }
    // The first hit falls at 0 s and takes 100 to 95. At 5 per second the twentieth brings 0 at 19
    // s. The tolerance of 0.05 s is about three frames.
    EXPECT_NEAR(diedAt, 19, 0.05);
    // The kill is counted when the death clip has run, not at the moment of death.
    EXPECT_NEAR(countedAt, 19 + kMonsterDeathClip, 0.05);
    EXPECT_NEAR(pooledAt, countedAt + 0.1f, 0.05);
    EXPECT_NEAR(backAt, pooledAt + 3, 0.05);
    // Lava is no weapon: the selected gun gets no kill.
    EXPECT_EQ(ManagerProbe().weaponKills, 0);
    // The monster back from the pool is whole and carries nothing of its last life.
    GameObject* back = nullptr;
    // Searched anew, since the pool need not hand out the same object again.
    for (GameObject* o : engine.scene().FindGameObjectsWithTag("Enemy"))
        if (o->activeInHierarchy()) back = o;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetComponent<EnemyHp>()->health, 100);
    EXPECT_FALSE(back->GetComponent<EnemyHp>()->startedLavaCorutine);
    EXPECT_FALSE(back->GetComponent<EnemyAI>()->destroyed);
    EXPECT_TRUE(back->GetComponentInChildren<SkinnedMeshRenderer>()->enabled());
}

TEST_F(MonsterTest, AWeaponKillCreditsTheGunOnceAndASecondDeathIsIgnored) {
    GameObject* m = Spawn({10, 0, 50}, false);
    EnemyHp& hp = *m->GetComponent<EnemyHp>();
    m->GetComponent<EnemyAI>()->SetEnabled(false);
    hp.GetDamaged(60);
    EXPECT_EQ(hp.health, 40);
    // 40 - 60 falls below zero, so this hit kills. The next hit and the lava death reach a monster
    // already dead.
    hp.GetDamaged(60);
    hp.GetDamaged(60);
    hp.DeathByLava();
    for (int i = 0; i < 3 * 64; ++i) engine.Step(kFrame);
    EXPECT_EQ(gm->tempMonstersKilled, 1);
    EXPECT_EQ(ManagerProbe().weaponKills, 1);
}

TEST_F(MonsterTest, CrushedBetweenTheWallsInTheFirstFrameAndFreeOfThemAfterThePool) {
    GameObject* m = Spawn({10, 0, 50}, false);
    EnemyHp& hp = *m->GetComponent<EnemyHp>();
    m->GetComponent<EnemyAI>()->SetEnabled(false);
    // Stands for contact with a wall on both sides at once.
    hp.left = hp.right = true;
    engine.Step(kFrame);
    EXPECT_TRUE(m->GetComponent<EnemyAI>()->destroyed);
    // Three seconds take the monster through its death and into the pool. Flags left set would
    // crush it again in the first frame of its next life.
    for (int i = 0; i < 3 * 64; ++i) engine.Step(kFrame);
    EXPECT_FALSE(hp.left);
    EXPECT_FALSE(hp.right);
    EXPECT_EQ(gm->tempMonstersKilled, 1);
    EXPECT_EQ(ManagerProbe().weaponKills, 0);
}

TEST_F(MonsterTest, SpawnSpotsReactToTheLocalPlayerOnlyAndAFullPoolGivesNone) {
    GameObject* spot = engine.scene().Find("EnemyGenerator/MonsterSpot1");
    ASSERT_NE(spot, nullptr);
    auto* child = spot->GetComponent<EnemyGeneratorChild>();
    GameObject* bot = engine.scene().CreateObject("Bot");
    // The bot bears the same tag as the local player, so the tag alone cannot tell them apart.
    bot->SetTag("Player");
    auto* botBox = bot->AddComponent<BoxCollider>();
    child->OnTriggerEnter(*botBox);
    EXPECT_EQ(ActiveMonsters(), 0);
    child->OnTriggerEnter(*playerObject->GetComponent<BoxCollider>());
    EXPECT_EQ(ActiveMonsters(), 1);
    // One monster is already out, so these calls ask for three more than the pool holds.
    for (int i = 0; i < kMonstersInPool + 2; ++i) gen->SpawnMonster();
    EXPECT_EQ(ActiveMonsters(), kMonstersInPool);
}

TEST(HealthBarTextureTest, EveryAtlasRowLiesInsideTheAtlas) {
    HealthBarTexture bar;
    for (int i : {11, 5, 0}) {
        auto uv = bar.RowCoordinates(i);
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(uv[0].x, 2.0f / 256);
        EXPECT_FLOAT_EQ(uv[1].x, 251.0f / 256);
        // The third corner is one bar height above the first: 11 texels of the 256.
        EXPECT_FLOAT_EQ(uv[2].y - uv[0].y, 11.0f / 256);
        EXPECT_GE(uv[0].y, 0.0f);
        EXPECT_LE(uv[2].y, 1.0f);
    }
    EXPECT_FLOAT_EQ(bar.RowCoordinates(11)[0].y, 100.0f / 256);
    // Row 0 ends at 254 and so starts at 243. Row 11 starts at 100, 143 texels lower, which makes
    // 13 per row if the rows are evenly spaced.
    EXPECT_FLOAT_EQ(bar.RowCoordinates(0)[2].y, 254.0f / 256);
    // Twelve steps from a full bar reach the empty row; more change nothing.
    bar.index = 11;
    for (int i = 0; i < 14; ++i) bar.checkHitP();
    // Twelve steps lead from 11 to -1, and the last two of the fourteen leave it there. The
    // coordinates stay on row 0, as the next check shows.
    EXPECT_EQ(bar.index, -1);
    EXPECT_FLOAT_EQ(bar.uv[0].y, bar.RowCoordinates(0)[0].y);
}

}  // namespace
}  // namespace grell
