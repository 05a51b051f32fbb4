// A survival match on a committed map: the idle local player walks into a spawn spot five times
// and waits there; for 60 s of game time the five monsters come out, find him on the map's
// navigation mesh and attack him until he is dead, and then stand still.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "world/enemy_ai.h"
#include "world/world_content.h"

namespace grell {
namespace {

// The local player's health as a monster's hit reaches it (the message "GetDamaged" with the
// damage and the hit side); at 0 the player is dead for the match manager.
class IdlePlayerHealth : public Component {
    GRELL_COMPONENT(IdlePlayerHealth)
public:
    int health = 100;
    int hits = 0;
    float diedAt = -1;
    void GetDamaged(int damage, int /*side*/) {
        if (health <= 0) return;
        ++hits;
        health -= damage;
        if (health > 0) return;
        diedAt = Time::time();
        if (auto* gm = engine().scene().FindObjectOfType<GameManager>()) gm->iAmDead = true;
    }
};
GRELL_REGISTER(IdlePlayerHealth, Component) {
    b.Method("GetDamaged", &IdlePlayerHealth::GetDamaged);
}

TEST(SurvivalMatchTest, FiveMonstersFindTheIdleLocalPlayerAndKillHimWithinAMinute) {
    Engine engine{EngineOptions{GRELL_CONTENT_DIR, 11}};
    Constants::Reset();
    Constants::IS_SINGLE_PLAYER = true;
    Constants::HUNTER = false;
    Constants::NUMBER_OF_ENEMIES = 0;
    ASSERT_TRUE(engine.LoadSceneNow(1));  // Subway
    GameObject* spot = engine.scene().Find("EnemyGenerator/MonsterSpot1");
    ASSERT_NE(spot, nullptr);
    const Vector3 inSpot = spot->transform().position() - Vector3{0, 1, 0};
    const Vector3 aside = inSpot + Vector3{12, 0, 0};

    GameObject* player = engine.scene().CreateObject("LocalPlayer");
    player->SetTag("Player");
    auto* body = player->AddComponent<BoxCollider>();
    body->size = {0.8f, 1.8f, 0.8f};
    body->center = {0, 0.9f, 0};
    auto* health = player->AddComponent<IdlePlayerHealth>();
    player->transform().SetPosition(aside);
    Helpers::SetShooter(player);

    constexpr float kFrame = 1.0f / 50.0f;
    // In and out of the spot five times: one monster each time he walks in.
    for (int entry = 0; entry < kMonstersInPool; ++entry) {
        player->transform().SetPosition(inSpot);
        for (int i = 0; i < 5; ++i) engine.Step(kFrame);
        if (entry + 1 < kMonstersInPool) player->transform().SetPosition(aside);
        for (int i = 0; i < 5; ++i) engine.Step(kFrame);
    }
    int out = 0;
    for (GameObject* m : engine.scene().FindGameObjectsWithTag("Enemy")) out += m->activeInHierarchy() ? 1 : 0;
    EXPECT_EQ(out, kMonstersInPool);
    // Then he waits 25 m along the platform from the spot, farther from every monster.
    const Vector3 waitAt = inSpot + Vector3{inSpot.x > 0 ? -25.0f : 25.0f, 0, 0};
    player->transform().SetPosition(waitAt);
    float nearest = 1e9f;
    for (GameObject* m : engine.scene().FindGameObjectsWithTag("Enemy"))
        if (m->activeInHierarchy()) nearest = std::min(nearest, Vec3::Distance(m->transform().position(), waitAt));
    EXPECT_GT(nearest, 20) << "the monsters have to find him";

    const float start = Time::time();
    while (Time::time() - start < 60 && health->health > 0) engine.Step(kFrame);
    EXPECT_LE(health->health, 0) << health->hits << " hits in 60 s";
    EXPECT_GT(health->hits, 0);
    // Once he is dead the monsters stand still.
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);
    for (GameObject* m : engine.scene().FindGameObjectsWithTag("Enemy")) {
        if (!m->activeInHierarchy()) continue;
        NavMeshAgent* agent = m->GetComponent<NavMeshAgent>();
        EXPECT_TRUE(!agent->enabled() || agent->isStopped());
    }
    Helpers::SetShooter(nullptr);
    Helpers::SetDataCont(nullptr);
    Constants::Reset();
}

}  // namespace
}  // namespace grell
