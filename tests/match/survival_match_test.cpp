// A whole survival match on a committed map, headless: the idle local player walks into a monster
// spot five times and waits; within 60 s of game time the five monsters find him on the map's
// navigation mesh and attack him until he dies, and a second later the game-over panel opens.
#include <gtest/gtest.h>

#include "combat/player_health.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "world/world_content.h"

namespace grell {
namespace {

TEST(SurvivalMatchTest, FiveMonstersKillTheIdleLocalPlayerAndTheGameOverPanelOpens) {
    Engine engine{EngineOptions{GRELL_CONTENT_DIR, 11}};
    Constants::Reset();
    Constants::IS_SINGLE_PLAYER = true;
    Constants::HUNTER = false;
    Constants::NUMBER_OF_ENEMIES = 0;
    ASSERT_TRUE(engine.LoadSceneNow(1));  // Subway
    auto* gm = engine.scene().FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    GameObject* player = gm->shooter.Get();
    ASSERT_NE(player, nullptr) << "the survival avatar";
    auto* health = player->GetComponent<PlayerHealth>();
    ASSERT_NE(health, nullptr);
    GameObject* spot = engine.scene().Find("EnemyGenerator/MonsterSpot1");
    ASSERT_NE(spot, nullptr);
    const Vector3 inSpot = spot->transform().position() - Vector3{0, 1, 0};
    const Vector3 aside = inSpot + Vector3{12, 0, 0};

    constexpr float kFrame = 1.0f / 50.0f;
    for (int entry = 0; entry < kMonstersInPool; ++entry) {
        player->transform().SetPosition(inSpot);
        for (int i = 0; i < 5; ++i) engine.Step(kFrame);
        player->transform().SetPosition(aside);
        for (int i = 0; i < 5; ++i) engine.Step(kFrame);
    }
    int out = 0;
    for (GameObject* m : engine.scene().FindGameObjectsWithTag("Enemy")) out += m->activeInHierarchy() ? 1 : 0;
    EXPECT_EQ(out, kMonstersInPool);
    const Vector3 waitAt = inSpot + Vector3{inSpot.x > 0 ? -25.0f : 25.0f, 0, 0};
    player->transform().SetPosition(waitAt);

    const float start = Time::time();
    float diedAt = -1;
    GameObject* gameOver = gm->HudObject("pnlGameOver");
    ASSERT_NE(gameOver, nullptr);
    while (Time::time() - start < 60) {
        engine.Step(kFrame);
        if (diedAt < 0 && gm->iAmDead) diedAt = Time::time();
        if (diedAt >= 0 && Time::time() - diedAt > 1.1f) break;
    }
    ASSERT_GE(diedAt, 0) << "still alive with " << health->Health() << " health after 60 s";
    EXPECT_LE(health->Health(), 0);
    EXPECT_EQ(gm->TimesDied(), 1);
    EXPECT_TRUE(gameOver->activeSelf());
    EXPECT_FALSE(gm->HudObject("hud")->activeSelf());

    Helpers::SetShooter(nullptr);
    Helpers::SetDataCont(nullptr);
    GunDefinition::Reset();
    Constants::Reset();
}

}  // namespace
}  // namespace grell
