// The single-player avatar's health counter and the legacy label over other players.
#include <gtest/gtest.h>

#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "combat/player_health.h"
#include "data/constants.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "platform/ui/immediate_gui.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

class PlayerHealthTest : public ::testing::Test {
protected:
    PlayerHealthTest() {
        Constants::Reset();
        engine.LoadSceneFromData(
            Json{{"name", "Match"}, {"objects", Json::array({Obj("Avatar", Json::array({Comp("PlayerHealth")}))})}}, 1);
        engine.Step(0.02f);
        health = engine.scene().FindObjectOfType<PlayerHealth>();
    }
    Engine engine;
    Engine::Scope scope{engine};
    PlayerHealth* health = nullptr;
    LogRecorder log;
};

TEST_F(PlayerHealthTest, WallCrushEndsTheLifeInOneFrame) {
    ASSERT_EQ(health->Health(), 100);
    health->left = true;
    engine.Step(0.02f);
    EXPECT_EQ(health->Health(), 100);
    health->right = true;
    engine.Step(0.02f);
    EXPECT_EQ(health->Health(), 0);
    engine.Step(0.02f);
    EXPECT_EQ(health->Health(), 0);
}

TEST_F(PlayerHealthTest, LavaFiveAtOnceThenEverySecondAndHitsStopIt) {
    health->DmGByLava();
    health->DmGByLava();
    EXPECT_EQ(health->Health(), 95);
    engine.StepFrames(55, 0.02f);
    EXPECT_EQ(health->Health(), 90);
    health->GetDamaged(200, 3);
    EXPECT_EQ(health->Health(), -110);
    EXPECT_FALSE(health->startedLavaCorutine);
    EXPECT_TRUE(log.Contains(CombatNames::kStoppedLava));
}

// The label over another character: bar length by health, nothing drawn behind or too near.
TEST(PlayerLabelTest, BarLengthAndVisibility) {
    Engine engine;
    Engine::Scope scope(engine);
    Constants::Reset();
    Json body = Obj("Zombie1", Json::array({Comp("HealthAndDamage")}));
    engine.LoadSceneFromData(
        Json{{"name", "Match"},
             {"objects", Json::array({Obj("MainCamera", Json::array({Comp("Camera", {{"tag", "MainCamera"}})})),
                                      Obj("Other", Json::array({Comp("PlayerLabel", {{"playerName", "Cole"}})}),
                                          Json::array({body}))})}},
        1);
    GameObject* cameraObject = engine.scene().Find("MainCamera");
    cameraObject->SetTag("MainCamera");
    auto* label = engine.scene().FindObjectOfType<PlayerLabel>();
    label->myCamera = cameraObject->GetComponent<Camera>();
    label->HDScript = engine.scene().Find("Other/Zombie1")->GetComponent<HealthAndDamage>();
    label->HDScript->myHealth = 50;
    GameObject* other = engine.scene().Find("Other");
    ImmediateGui& gui = ImmediateGui::Of(engine);

    other->transform().SetPosition({0, 0, 10});
    engine.Step(0.02f);
    EXPECT_FLOAT_EQ(label->healthBarLength, 50.0f);
    ASSERT_NE(gui.FindItem("Cole", GuiItemKind::Label), nullptr);
    const GuiItem* box = nullptr;
    for (const GuiItem& item : gui.lastPass())
        if (item.kind == GuiItemKind::Box) box = &item;
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->rect.width, 100.0f);
    EXPECT_FLOAT_EQ(box->rect.height, 5.0f);

    label->HDScript->myHealth = 0;
    engine.Step(0.02f);
    EXPECT_FLOAT_EQ(label->healthBarLength, 1.0f);

    for (float z : {1.5f, -10.0f}) {
        other->transform().SetPosition({0, 0, z});
        engine.Step(0.02f);
        EXPECT_EQ(gui.FindItem("Cole", GuiItemKind::Label), nullptr) << z;
    }
    // A label with no health source draws and keeps going.
    label->HDScript = nullptr;
    other->transform().SetPosition({0, 0, 10});
    engine.Step(0.02f);
    EXPECT_NE(gui.FindItem("Cole", GuiItemKind::Label), nullptr);
}

}  // namespace
}  // namespace grell
