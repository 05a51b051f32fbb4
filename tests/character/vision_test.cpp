// The vision effects on the local player's camera: programs and parameters per mode, the
// thermal corner rays, and switching modes through off and on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_access.hpp>

#include "character/character_names.h"
#include "character/vision_control.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/services/camera.h"
#include "platform/services/platform_services.h"
#include "platform/services/render.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// The arithmetic behind the expected numbers: at 90 degrees the half angle is 45, its tangent 1,
// so at distance 100 the view reaches 100 up and, with an aspect of 1, 100 sideways.
TEST(VisionCornersTest, FarPlaneCornerRaysOfACameraLookingAlongZ) {
    const Matrix4 m = VisionControl::FrustumCorners(1, 100, 90, 1, Vec3::Right, Vec3::Up, Vec3::Forward);
    // The rows run clockwise from the top left: top left, top right, bottom right, bottom left.
    // The quad's z values 3 and 1 pick from this order, so changing one means changing the other.
    // The fourth part is 0, since these are directions.
    const Vector4 expected[] = {{-100, 100, 100, 0}, {100, 100, 100, 0}, {100, -100, 100, 0}, {-100, -100, 100, 0}};
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(glm::row(m, row)[c], expected[row][c], 1e-3f) << row << "," << c;
    // The quad's vertex z names the row of its screen corner.
    EXPECT_EQ(VisionControl::kThermalQuad[0].position.z, 3);  // bottom left
    EXPECT_EQ(VisionControl::kThermalQuad[2].position.z, 1);  // top right
}

// Loads a level with nothing but the main camera and its vision effect. Tests pick a mode with
// Switch, run a Frame and then read the material's parameters and the list of blits that the
// render service keeps.
class VisionTest : public ::testing::Test {
protected:
    VisionTest() {
        InstallPlatformServices(engine);
        engine.LoadSceneFromData(
            Json{{"name", "Level"},
                 {"objects", Json::array({Obj(std::string(CharacterNames::kMainCamera),
                                              Json::array({Comp("Camera"), Comp("VisionControl")}))})}},
            1);
        vision = engine.scene().Find(CharacterNames::kMainCamera)->GetComponent<VisionControl>();
    }
    // Usable only while the effect is on: switching it off drops the material this reads from.
    ShaderParameters& Parameters() { return vision->material()->parameters(); }
    void Frame() { engine.Step(0.02f); }
    // The mode is written first, then the component goes off and on. Off discards the old
    // material, so on has to find the new mode already in place to build the right one.
    void Switch(VisionType type) {
        vision->visionType = type;
        vision->SetEnabled(false);
        vision->SetEnabled(true);
    }

    Engine engine;
    VisionControl* vision = nullptr;
};

TEST_F(VisionTest, NightVisionSendsItsParametersEveryFrameAndTheNoiseOnlyWhenSwitchedOn) {
    auto first = std::make_shared<Texture>();
    auto second = std::make_shared<Texture>();
    vision->NoiseTex = first;
    Switch(VisionType::NightVision);
    // Both changes come after the switch and before the frame. The gamma arrives, so it is sent
    // per frame; the parameter still holds the first texture, so the noise was sent at the switch
    // alone.
    vision->NoiseTex = second;
    vision->gamma = 0.9f;
    Frame();
    EXPECT_EQ(vision->material()->shader()->name(), CharacterNames::kNightVisionShader);
    EXPECT_EQ(Parameters().GetFloat("_Gamma"), 0.9f);
    // The scene gives the component no fields, so these are its built-in values.
    EXPECT_EQ(Parameters().GetFloat("_Radius"), 0.59f);
    EXPECT_EQ(Parameters().GetFloat("_NoiseAmount"), 0.4f);
    EXPECT_EQ(Parameters().GetColor("_VisionColor"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(Parameters().GetTexture("_NoiseTex"), first);
    const auto& blits = RenderService::Of(engine).blits();
    ASSERT_FALSE(blits.empty());
    EXPECT_EQ(blits.back().shader, CharacterNames::kNightVisionShader);
    EXPECT_EQ(blits.back().pass, -1);
}

TEST_F(VisionTest, EachModeUsesItsProgramWithItsParameters) {
    struct Case {
        VisionType type;
        std::string_view program;
        std::string_view parameter;
        float value;
    };
    // One telling parameter for each program. The values are the component's defaults and are
    // compared exactly, since they are passed on without any arithmetic.
    const Case cases[] = {
        {VisionType::SecurityCamera, CharacterNames::kSecurityCameraShader, "_Darkness", 0.75f},
        {VisionType::Wiggle, CharacterNames::kWiggleShader, "_Speed", 10},
        {VisionType::Pixelated, CharacterNames::kPixelatedShader, "_PixHeight", 6},
        {VisionType::LensCircle, CharacterNames::kLensCircleShader, "_RadiusY", 0},
        {VisionType::DreamBlur, CharacterNames::kDreamBlurShader, "_BlurStrength", 1},
        {VisionType::TermalVision, CharacterNames::kThermalVisionShader, "_NoiseAmount", 1},
    };
    for (const Case& c : cases) {
        // Names the mode in a failure; the rows share one component, so each mode also starts from
        // whatever the one before it left behind.
        SCOPED_TRACE(VisionTypeName(c.type));
        Switch(c.type);
        Frame();
        EXPECT_EQ(vision->material()->shader()->name(), c.program);
        EXPECT_EQ(Parameters().GetFloat(c.parameter), c.value);
    }
}

TEST_F(VisionTest, NightThenThermalThroughOffAndOnDrawsWithTheThermalProgram) {
    auto* camera = vision->gameObject().GetComponent<Camera>();
    Switch(VisionType::NightVision);
    Frame();
    Switch(VisionType::TermalVision);
    Frame();
    EXPECT_EQ(vision->material()->shader()->name(), CharacterNames::kThermalVisionShader);
    // The corner rays and the camera position are checked for presence only, their numbers being
    // the matter of the corner test above.
    EXPECT_TRUE(Parameters().GetMatrix("_WS_FrustumCorners").has_value());
    EXPECT_TRUE(Parameters().GetVector("_WS_CameraPosition").has_value());
    const auto& blits = RenderService::Of(engine).blits();
    ASSERT_FALSE(blits.empty());
    // The thermal mode draws with pass 0 where night vision gives -1, so the number tells which
    // way the last frame was drawn.
    EXPECT_EQ(blits.back().pass, 0);
    // The depth-and-normals texture stays asked for in later modes.
    Switch(VisionType::NightVision);
    Frame();
    // The field is a set of bits, hence the mask: other depth textures may be asked for as well.
    EXPECT_NE(camera->depthTextures & kDepthNormalsTexture, 0);
    // Off: the material goes.
    vision->SetEnabled(false);
    EXPECT_FALSE(vision->hasMaterial());
}

}  // namespace
}  // namespace grell
