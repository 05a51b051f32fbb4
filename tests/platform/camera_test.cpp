// Cameras: screen and world points, the main camera, and image effects on the headless renderer.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "support/matchers.h"

namespace grell {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 5e-3f) {
    EXPECT_THAT(actual, testing::Vector3Near(expected, tolerance));
}

class CameraTest : public ::testing::Test {
protected:
    Camera* MakeCamera(const std::string& name, const std::string& tag = "Untagged") {
        GameObject* object = engine.scene().CreateObject(name);
        object->SetTag(tag);
        return object->AddComponent<Camera>();
    }
    Engine engine;
};

TEST_F(CameraTest, ScreenPointsAndRaysRoundTrip) {
    Display::Of(engine).SetSize(1280, 720);
    Camera* camera = MakeCamera("Main Camera", "MainCamera");
    camera->transform().SetPosition({0, 1, 0});

    // Straight ahead lands in the middle of the screen, z being the distance in front.
    ExpectNear(camera->WorldToScreen({0, 1, 10}), {640, 360, 10});
    // With a 90 degree field of view the top edge is as far up as the point is ahead.
    camera->fieldOfView = 90;
    ExpectNear(camera->WorldToScreen({0, 11, 10}), {640, 720, 10});

    struct Case {
        const char* what;
        Vector3 euler;
        bool orthographic;
        Rect viewport;
    };
    const Case cases[] = {
        {"perspective", {0, 0, 0}, false, {0, 0, 1, 1}},
        {"turned and tilted", {20, 130, 0}, false, {0, 0, 1, 1}},
        {"right half of the screen", {0, 45, 0}, false, {0.5f, 0, 1, 1}},
        {"orthographic", {10, -30, 0}, true, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera->transform().SetRotation(Quat::Euler(c.euler));
        camera->orthographic = c.orthographic;
        camera->rect = c.viewport;
        for (Vector3 screen : {Vector3{700, 400, 25}, Vector3{1000, 50, 3}, Vector3{900, 700, 60}}) {
            Vector3 world = camera->ScreenToWorld(screen);
            ExpectNear(camera->WorldToScreen(world), screen);
            // The ray through the point passes through the world point.
            Ray ray = camera->RayThroughScreenPoint(screen);
            EXPECT_NEAR(Vec3::Magnitude(ray.direction), 1, 1e-5f);
            Vector3 along = ray.GetPoint(Vec3::Dot(world - ray.origin, ray.direction));
            ExpectNear(along, world, 2e-3f);
            ExpectNear(camera->WorldToScreen(ray.origin), {screen.x, screen.y, camera->nearClipPlane});
        }
    }
    // A viewport reaching past the screen's edge draws only the part on the screen.
    camera->rect = {0.5f, 0, 1, 1};
    EXPECT_EQ(camera->pixelRect(), (Rect{640, 0, 640, 720}));
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneTagged) {
    Camera* hud = MakeCamera("UI Camera");
    Camera* main = MakeCamera("Main Camera", "MainCamera");
    EXPECT_EQ(Camera::main(), main);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main->SetEnabled(true);

    Camera* copy = MakeCamera("SecondCamera");
    hud->rect = {0, 0, 0.5f, 1};
    hud->depth = 2;
    hud->orthographic = true;
    copy->CopyFrom(*hud);
    EXPECT_EQ(copy->rect, hud->rect);
    EXPECT_TRUE(copy->orthographic);
    EXPECT_EQ(Camera::allCameras().front(), main);  // depth order
}

TEST_F(CameraTest, CamerasGoInDepthOrderTiesInEnablingOrder) {
    const float depths[] = {1, 0, 1, -1, 0, 2};
    std::vector<Camera*> made;
    for (float depth : depths) {
        made.push_back(MakeCamera("Camera " + std::to_string(made.size())));
        made.back()->depth = depth;
    }
    auto order = [] {
        std::string names;
        for (const Camera* c : Camera::allCameras()) names += c->name().back();
        return names;
    };
    EXPECT_EQ(order(), "314025");
    // Enabled again, a camera goes after the others of its depth.
    made[1]->SetEnabled(false);
    EXPECT_EQ(order(), "34025");
    made[1]->SetEnabled(true);
    EXPECT_EQ(order(), "341025");
    made[0]->gameObject().SetActive(false);
    EXPECT_EQ(order(), "34125");
}

// Sends its frame count to the material each frame, as vision effects refresh theirs.
class PulseEffect : public ImageEffect {
    GRELL_COMPONENT(PulseEffect)
public:
    void ProcessImage(const RenderTexture& source, RenderTexture& destination) override {
        material()->parameters().SetInt("_Frames", ++frames);
        ImageEffect::ProcessImage(source, destination);
    }
    int frames = 0;
};
GRELL_REGISTER(PulseEffect, ImageEffect) {}

TEST_F(CameraTest, ImageEffectsRunOnceAFrameWhileOn) {
    engine.LoadSceneFromData(Json::parse(R"({"objects": [{"name": "Main Camera", "tag": "MainCamera",
        "components": [{"class": "Camera"},
                       {"class": "PulseEffect", "fields": {"shaderName": "ImageEffects/NightVisionV2",
                                                           "parameters": {"_Gamma": 0.54, "_VisionColor": [0, 1, 0, 1]}}}]}]})"));
    auto* effect = engine.scene().Find("Main Camera")->GetComponent<PulseEffect>();
    engine.StepFrames(3, 0.02f);
    EXPECT_EQ(effect->frames, 3);
    const ShaderParameters& sent = effect->material()->parameters();
    EXPECT_EQ(sent.GetFloat("_Frames"), 3.0f);
    EXPECT_EQ(sent.GetFloat("_Gamma"), 0.54f);
    EXPECT_EQ(sent.GetColor("_VisionColor"), Color::Green);
    const auto& blits = RenderService::Of(engine).blits();
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].shader, "ImageEffects/NightVisionV2");
    EXPECT_EQ(blits[0].width, 1280);

    // Switching off drops the material; the next one is made fresh.
    effect->SetEnabled(false);
    EXPECT_FALSE(effect->hasMaterial());
    engine.Step(0.02f);
    EXPECT_EQ(effect->frames, 3);

    LogRecorder log;
    RenderService::Of(engine).SetShaderSupported("ImageEffects/NightVisionV2", false);
    effect->SetEnabled(true);
    EXPECT_FALSE(effect->enabled());
    EXPECT_TRUE(log.Contains("does not run on this device", LogType::Warning));
}

// A camera that gets its first effect late draws it at the size its viewport has then.
TEST_F(CameraTest, AnEffectAddedLateDrawsAtTheViewportsSize) {
    Display::Of(engine).SetSize(1280, 720);
    Camera* camera = MakeCamera("Main Camera", "MainCamera");
    camera->rect = {0, 0, 0.5f, 1};
    engine.StepFrames(3, 0.02f);
    EXPECT_TRUE(RenderService::Of(engine).blits().empty());
    camera->rect = {0, 0, 0.25f, 0.5f};
    auto* effect = camera->gameObject().AddComponent<PulseEffect>();
    effect->shaderName = "ImageEffects/NightVisionV2";
    effect->SetEnabled(false);
    effect->SetEnabled(true);
    engine.Step(0.02f);
    EXPECT_EQ(effect->frames, 1);
    const auto& blits = RenderService::Of(engine).blits();
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].width, 320);
    EXPECT_EQ(blits[0].height, 360);
}

}  // namespace
}  // namespace grell
