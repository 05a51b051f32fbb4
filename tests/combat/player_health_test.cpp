// The single-player avatar's health counter and the legacy label over other players.
#include <gtest/gtest.h>

#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "combat/player_health.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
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

// The nameplate over a character shows its back to the local player's camera, so its text reads
// from the front: a look at the camera, turned half round and with its tilt mirrored, whatever the
// character's own turn; it turns again when the camera or the character moves.
TEST(LookAtLocalPlayerTest, NameplateFacesAwayFromTheCamera) {
    Engine engine;
    Engine::Scope scope(engine);
    Constants::Reset();
    Constants::IS_SINGLE_PLAYER = false;
    engine.LoadSceneFromData(
        Json{{"name", "Match"},
             {"objects", Json::array({Obj("Camera"),
                                      Obj("Character", Json::array(),
                                          Json::array({Obj("pCanvas", Json::array({Comp("LookAtLocalPlayer")}))}))})}},
        1);
    GameObject* camera = engine.scene().Find("Camera");
    Helpers::SetMainCameraGO(camera);
    Transform& character = engine.scene().Find("Character")->transform();
    Transform& plate = engine.scene().Find("Character/pCanvas")->transform();
    plate.SetLocalPosition({0, 2.4f, 0});
    // The turn as a look at the camera and a half turn of the Euler angles read back.
    auto expected = [&] {
        Transform& probe = engine.scene().Find("Character/pCanvas")->transform();
        const Quaternion kept = probe.localRotation();
        probe.LookAt(camera->transform());
        const Vector3 e = probe.localEulerAngles();
        probe.SetLocalEulerAngles({-e.x, e.y - 180.0f, e.z});
        const Quaternion want = probe.rotation();
        probe.SetLocalRotation(kept);
        return want;
    };
    struct Pose {
        Vector3 camera;
        Vector3 characterAt;
        Vector3 characterEuler;
    };
    const Pose poses[] = {
        {{0, 1.7f, -6}, {0, 0, 0}, {0, 0, 0}},      // level, in front
        {{3, 9, 4}, {1, 0, -2}, {0, 130, 0}},       // from above, the character turned
        {{-5, -2, 1}, {0, 0, 0}, {0, -75, 0}},      // from below
        {{2, 4, 7}, {0, 0, 0}, {12, 40, -20}},      // a character tilted and rolled
        {{0.0001f, 30, 0}, {0, 0, 0}, {0, 33, 0}},  // almost straight above
    };
    for (const Pose& p : poses) {
        camera->transform().SetPosition(p.camera);
        character.SetPosition(p.characterAt);
        character.SetEulerAngles(p.characterEuler);
        const Quaternion want = expected();
        engine.Step(0.02f);
        const Quaternion got = plate.rotation();
        EXPECT_GT(std::abs(Quat::Dot(got, want)), 0.99999f) << p.camera.x << " " << p.camera.y;
        // Its front points from the camera through the plate.
        const Vector3 away = Vec3::Normalized(plate.position() - camera->transform().position());
        EXPECT_GT(Vec3::Dot(plate.forward(), away), 0.9999f) << p.camera.x << " " << p.camera.y;
    }
}

}  // namespace
}  // namespace grell
