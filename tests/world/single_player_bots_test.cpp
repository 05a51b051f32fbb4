// Bots of single-player survival: their names come from the spawner's bot-name table, as the
// hosted game's do (made-up names once it is used up), and a bot that dies is hidden at once and
// comes back at full health 1.5 s later.
#include <gtest/gtest.h>

#include <set>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "support/scene_data.h"
#include "world/enemy_generator.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

class SinglePlayerBotsTest : public ::testing::Test {
protected:
    SinglePlayerBotsTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::NUMBER_OF_ENEMIES = 0;  // the test makes the bots
        Json ground = Obj("Ground", Json::array({Comp("BoxCollider", {{"size", {60, 1, 60}}})}));
        ground["position"] = Json::array({0, -0.5, 0});
        Json spawner = Obj("EnemyGenerator", Json::array({Comp("EnemyGenerator")}));
        Json ears = Obj("Main Camera", Json::array({Comp("AudioListener")}));
        engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array({ground, spawner, ears})}}, 1);
        gen = engine.scene().FindObjectOfType<EnemyGenerator>();
    }
    ~SinglePlayerBotsTest() override {
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    EnemyGenerator* gen = nullptr;
};

TEST_F(SinglePlayerBotsTest, BotsAreNamedFromTheTableOnceEachThenWithMadeUpNames) {
    ASSERT_NE(gen, nullptr);
    const std::set<std::string> table(BotNames().begin(), BotNames().end());
    // Two names left in the table.
    gen->enemyNames = {"Luzo", "Dakan"};
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        GameObject* bot = gen->MakeBot();
        ASSERT_NE(bot, nullptr);
        auto* health = bot->GetComponent<HealthAndDamage>();
        ASSERT_NE(health, nullptr);
        EXPECT_EQ(bot->name(), health->playerName);
        names.push_back(health->playerName);
    }
    EXPECT_TRUE(table.contains(names[0]));
    EXPECT_TRUE(table.contains(names[1]));
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[2], "Bot 1");
    EXPECT_EQ(names[3], "Bot 2");
    EXPECT_TRUE(gen->enemyNames.empty());

    // With the whole table every bot bears a different name of it.
    gen->enemyNames = BotNames();
    std::set<std::string> drawn;
    for (int i = 0; i < 5; ++i) {
        GameObject* bot = gen->MakeBot();
        ASSERT_NE(bot, nullptr);
        drawn.insert(bot->name());
        EXPECT_TRUE(table.contains(bot->name())) << bot->name();
    }
    EXPECT_EQ(drawn.size(), 5u);
    EXPECT_EQ(gen->enemyNames.size(), BotNames().size() - 5);
}

TEST_F(SinglePlayerBotsTest, ABotKilledIsHiddenAtOnceAndBackAtFullHealthOneAndAHalfSecondsLater) {
    ASSERT_NE(gen, nullptr);
    GameObject* bot = gen->MakeBot();
    ASSERT_NE(bot, nullptr);
    auto* health = bot->GetComponent<HealthAndDamage>();
    ASSERT_NE(health, nullptr);
    engine.Step(0.02f);

    health->myAttacker = "Lava";
    health->JustHitedSinglePlayer(1000, 0);
    EXPECT_EQ(health->Health(), 0);
    EXPECT_FALSE(bot->activeSelf());
    EXPECT_TRUE(health->IsInvoking("RespawnAIPlayer"));
    for (int i = 0; i < 70; ++i) engine.Step(0.02f);  // 1.42 s
    EXPECT_FALSE(bot->activeSelf());
    for (int i = 0; i < 6; ++i) engine.Step(0.02f);  // 1.54 s
    EXPECT_TRUE(bot->activeSelf());
    EXPECT_EQ(health->Health(), health->MaxHealth());
    EXPECT_FALSE(health->destroyed);
    ASSERT_TRUE(bot->GetComponent<CharConnector>()->gunSelected);
}

}  // namespace
}  // namespace grell
