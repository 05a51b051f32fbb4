// The window's renderer drawing into an offscreen frame buffer (EGL on Mesa, no display): shapes
// where the camera sees them and in their renderer's colour, the culling mask, interface images at
// their canvas positions scaled to the frame, and masks clipping what lies outside them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "platform/services/platform_services.h"
#include "platform/services/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/offscreen_gl.h"

namespace grell {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

class WindowRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = window::OffscreenGl::Open(kWidth, kHeight);
        if (!opened) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << opened.error();
        gl = std::move(opened).value();
        gl->Bind();
        InstallPlatformServices(engine);
        // The screen the engine sees, twice the frame's pixels each way.
        Display::Of(engine).SetSize(kWidth * 2, kHeight * 2);
        RenderService::Of(engine).SetAmbientLight(Color{0.3f, 0.3f, 0.3f, 1});
        renderer = std::make_unique<window::GlRenderer>(engine);
        ASSERT_TRUE(renderer->ready()) << renderer->error();
    }
    void TearDown() override { renderer.reset(); }

    Color At(int x, int y) {
        const std::vector<std::uint8_t> pixels = gl->ReadPixels();
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return Color{pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, 1};
    }
    void Draw() {
        engine.Step(1.0f / 60);
        renderer->Render(kWidth, kHeight);
        gl->Finish();
    }
    Camera* MakeCamera() {
        GameObject* object = engine.scene().CreateObject("Camera");
        auto* camera = object->AddComponent<Camera>();
        camera->clearFlags = CameraClear::SolidColor;
        camera->backgroundColor = Color{0, 0, 1, 1};
        return camera;
    }
    GameObject* MakeBox(Vector3 at, Color color, int layer = 0) {
        GameObject* object = engine.scene().CreateObject("Box");
        object->transform().SetPosition(at);
        object->SetLayer(layer);
        object->AddComponent<BoxCollider>();
        auto material = std::make_shared<Material>();
        material->color = color;
        object->AddComponent<MeshRenderer>()->SetMaterial(material);
        return object;
    }

    Engine engine;
    std::unique_ptr<window::OffscreenGl> gl;
    std::unique_ptr<window::GlRenderer> renderer;
};

TEST_F(WindowRendererTest, DrawsTheShapesTheCameraSeesInTheirColour) {
    Camera* camera = MakeCamera();
    MakeBox({0, 0, 5}, Color{1, 0, 0, 1});   // straight ahead (+Z is forward)
    MakeBox({0, 0, -5}, Color{0, 1, 0, 1});  // behind the camera
    Draw();
    const Color middle = At(kWidth / 2, kHeight / 2);
    EXPECT_GT(middle.r, 0.3f);
    EXPECT_LT(middle.g, 0.1f);
    EXPECT_LT(middle.b, 0.1f);
    const Color corner = At(5, 5);
    EXPECT_GT(corner.b, 0.9f) << "the camera's background";
    EXPECT_EQ(renderer->stats().cameras, 1);
    EXPECT_EQ(renderer->stats().shapes, 2);

    // A box to the right shows on the right half; the culling mask leaves out its layer.
    GameObject* right = MakeBox({3, 0, 8}, Color{1, 1, 0, 1}, 3);
    Draw();
    // (3 / 8 of the way out at a 60-degree field of view: pixel 218 of 320.)
    EXPECT_GT(At(218, kHeight / 2).g, 0.3f);
    camera->cullingMask = ~(1 << 3);
    Draw();
    EXPECT_GT(At(218, kHeight / 2).b, 0.9f);
    right->SetLayer(0);
    Draw();
    EXPECT_GT(At(218, kHeight / 2).g, 0.3f);
}

// A body is drawn as a capsule of the collider it dresses: a solid one, or else, as on a bot walked
// by its agent, its controller switched off or its trigger box. A trigger on its own is not drawn.
TEST_F(WindowRendererTest, DrawsABodyWhoseOnlyCollidersAreOffOrTriggers) {
    MakeCamera();
    GameObject* bot = engine.scene().CreateObject("Bot");
    bot->transform().SetPosition({0, -1, 5});
    auto* controller = bot->AddComponent<CharacterController>();
    controller->center = {0, 1, 0};
    controller->SetEnabled(false);
    bot->AddComponent<BoxCollider>()->isTrigger = true;
    GameObject* avatar = engine.scene().CreateObject("Avatar");
    avatar->transform().SetParent(&bot->transform(), false);
    auto skin = std::make_shared<Material>();
    skin->color = Color{1, 0, 0, 1};
    avatar->AddComponent<SkinnedMeshRenderer>()->SetMaterial(skin);
    GameObject* zone = engine.scene().CreateObject("Zone");
    zone->transform().SetPosition({3, 0, 8});
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    Draw();
    EXPECT_EQ(renderer->stats().shapes, 1);
    const Color middle = At(kWidth / 2, kHeight / 2);
    EXPECT_GT(middle.r, 0.3f) << "the body in its skin's colour";
    EXPECT_LT(middle.b, 0.1f);
    EXPECT_GT(At(218, kHeight / 2).b, 0.9f) << "the trigger zone is not drawn";
}

TEST_F(WindowRendererTest, DrawsImagesAtTheirCanvasPlacesAndMasksClipThem) {
    GameObject* canvasObject = engine.scene().CreateObject("Canvas");
    canvasObject->AddComponent<UiCanvas>();
    GameObject* panel = engine.scene().CreateObject("Panel", &canvasObject->transform());
    auto* rect = panel->AddComponent<UiRect>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetPivot({0, 0});
    rect->SetAnchoredPosition({40, 40});
    rect->SetSizeDelta({200, 100});  // screen units: 20 to 120 pixels across, 20 to 70 up
    panel->AddComponent<UiImage>()->color = Color{1, 1, 1, 1};
    panel->AddComponent<UiMask>();
    GameObject* inside = engine.scene().CreateObject("Inside", &panel->transform());
    auto* inner = inside->AddComponent<UiRect>();
    inner->SetAnchorMin({0, 0});
    inner->SetAnchorMax({0, 0});
    inner->SetPivot({0, 0});
    inner->SetAnchoredPosition({150, 20});
    inner->SetSizeDelta({200, 40});  // half of it sticks out of the panel's right edge
    inside->AddComponent<UiImage>()->color = Color{1, 0, 0, 1};
    Draw();
    // The panel's outline on its left edge, its faint fill inside, the background outside.
    EXPECT_GT(At(20, 45).g, 0.9f);
    const Color fill = At(40, 60);
    EXPECT_GT(fill.g, 0.2f);
    EXPECT_LT(fill.g, 0.5f);
    EXPECT_LT(At(10, 45).g, 0.15f);
    // The child's outline inside the panel, and nothing of it past the panel's right edge.
    EXPECT_GT(At(95, 45).r, 0.9f);
    EXPECT_LT(At(95, 45).g, 0.1f);
    EXPECT_LT(At(140, 35).r, 0.15f);
    EXPECT_GT(renderer->stats().uiQuads, 8);
}

}  // namespace
}  // namespace grell
