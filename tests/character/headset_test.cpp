// The headset mode's two eye cameras for the HUD.
#include <gtest/gtest.h>

#include "character/character_names.h"
#include "character/headset_cameras.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/camera.h"
#include "platform/services/platform_services.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// Checks that the HUD's camera is split into a left and a right eye, either by a direct call or by
// a routine that waits until the HUD is shown. Each test calls Load first, because the HUD and the
// routine's starter are null until then. The starter sits on a separate object outside the HUD, so
// it stays active while the HUD is hidden and its own camera is not counted among the eyes.
class HeadsetTest : public ::testing::Test {
protected:
    void Load(bool hudActive, bool withCamera = true) {
        InstallPlatformServices(engine);
        Json children = Json::array({Obj("pnlHud")});
        if (withCamera) {
            Json camera = Obj(std::string(CharacterNames::kUiCamera), Json::array({Comp("Camera", {{"depth", 5}})}));
            camera["position"] = Json::array({0, 0, -10});
            children.push_back(camera);
        }
        Json hud = Obj("Hud", Json::array(), children);
        engine.LoadSceneFromData(
            Json{{"name", "Match"}, {"objects", Json::array({hud, Obj("Controller", Json::array({Comp("Camera")}))})}},
            1);
        hudObject = engine.scene().Find("Hud");
        hudObject->SetActive(hudActive);
        starter = engine.scene().Find("Controller")->GetComponent<Camera>();
    }
    // Passing true includes inactive objects, so the camera of a hidden HUD is counted as well.
    std::vector<Camera*> EyeCameras() { return hudObject->GetComponentsInChildren<Camera>(true); }

    Engine engine;
    GameObject* hudObject = nullptr;
    Component* starter = nullptr;
};

TEST_F(HeadsetTest, AShownHudIsSplitInsideTheStartCall) {
    Load(true);
    // No engine step follows, so the checks pass only if the routine splits the cameras before its
    // first wait.
    starter->StartRoutine(WaitAndSplitHeadsetCameras(hudObject));
    const auto cameras = EyeCameras();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0]->rect, (Rect{0, 0, 0.5f, 1}));
    EXPECT_EQ(cameras[1]->rect, (Rect{0.5f, 0, 1, 1}));
    EXPECT_EQ(cameras[1]->depth, 5);
    EXPECT_EQ(cameras[1]->transform().position(), (Vector3{0, 0, -10}));
    // The right eye's part beyond the screen is not drawn.
    const Rect pixels = cameras[1]->pixelRect();
    // The right eye starts at half the screen with a full width of 1, which would reach 1.5.
    // Clipping leaves half: on a screen 1000 wide, 500 + 500 equals twice the left eye's 500.
    EXPECT_FLOAT_EQ(pixels.x + pixels.width, cameras[0]->pixelRect().width * 2);
}

TEST_F(HeadsetTest, AHudShownThreeFramesLaterIsSplitAtTheEndOfThatFrame) {
    Load(false);
    starter->StartRoutine(WaitAndSplitHeadsetCameras(hudObject));
    engine.Step(0.02f);
    engine.Step(0.02f);
    // Two frames have passed with the HUD hidden, and the single camera shows that the routine is
    // still waiting.
    EXPECT_EQ(EyeCameras().size(), 1u);
    hudObject->SetActive(true);
    engine.Step(0.02f);
    EXPECT_EQ(EyeCameras().size(), 2u);
}

TEST_F(HeadsetTest, ASecondSplitMakesNoSecondRightEye) {
    Load(true);
    SplitHeadsetCameras(*hudObject);
    SplitHeadsetCameras(*hudObject);
    EXPECT_EQ(EyeCameras().size(), 2u);
}

TEST_F(HeadsetTest, WithoutAHudCameraNothingIsMade) {
    Load(true, false);
    EXPECT_EQ(SplitHeadsetCameras(*hudObject), nullptr);
    EXPECT_TRUE(EyeCameras().empty());
}

}  // namespace
}  // namespace grell
