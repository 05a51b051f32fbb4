#pragma once
// The full-screen looks of the local player's camera: night and thermal vision (bought in the shop
// and switched on in the match) and five further looks. `VisionControl` sits beside the camera
// on the avatar's "Main Camera"; each frame the camera hands it the drawn image and it draws it
// through the image program of its `visionType` with that mode's named parameters. Headless,
// the parameters and the copies are state that tests read; a windowed front end draws them.
#include <array>
#include <memory>
#include <string_view>

#include "platform/base/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"

namespace grell {

enum class VisionType {
    NightVision = 0,
    TermalVision = 1,
    SecurityCamera = 2,
    Wiggle = 3,
    Pixelated = 4,
    LensCircle = 5,
    DreamBlur = 6,
};
std::string_view VisionTypeName(VisionType type);
// The image program of a mode; empty for a value outside the modes.
std::string_view VisionShaderName(VisionType type);

// The base of post-image effects: the image program and the material made from it on first use,
// destroyed when the effect is switched off.
class PostProcessBase : public ImageEffect {
    GRELL_COMPONENT(PostProcessBase)
};

class VisionControl : public PostProcessBase {
    GRELL_COMPONENT(VisionControl)
public:
    VisionType visionType = VisionType::NightVision;
    Ref<Camera> visionCamera;
    std::shared_ptr<Texture> NoiseTex;
    Color visionColor{0, 1, 0, 1};
    Color fadeColor{0, 0, 0, 1};
    float noiseAmountNight = 0.4f;
    float radius = 0.59f;
    float fade = 0.23f;
    float intensity = 0.63f;
    float gamma = 0.54f;
    std::shared_ptr<Texture> ThermalTex;
    float noiseAmountTermal = 1;
    float speed = 2;
    float thickness = 3;
    float luminance = 0.5f;
    float darkness = 0.75f;
    float wiggleSpeed = 10;
    float amplitude = 0.01f;
    int pixelWidth = 6;
    int pixelHeight = 6;
    float centerX = 0.5f;
    float centerY = 0.5f;
    float radiusX = 1;
    float radiusY = 0;
    float blurStrength = 1;

    // The thermal quad: texture coordinate and position of each vertex, in drawing order; the z of
    // a position is the row of "_WS_FrustumCorners" that holds that screen corner's ray.
    struct QuadVertex {
        Vector2 uv;
        Vector3 position;
    };
    static constexpr std::array<QuadVertex, 4> kThermalQuad{{
        {{0, 0}, {0, 0, 3}},
        {{1, 0}, {1, 0, 2}},
        {{1, 1}, {1, 1, 1}},
        {{0, 1}, {0, 1, 0}},
    }};

    // The far-plane corner rays of a camera, rows top-left, top-right, bottom-right, bottom-left
    // (fourth components 0); read a row with glm::row(m, i).
    static Matrix4 FrustumCorners(float nearPlane, float farPlane, float fieldOfView, float aspect,
                                  const Vector3& right, const Vector3& up, const Vector3& forward);

    // Picks the program of the current type and sends that mode's parameters.
    void SwitchShader();
    void ProcessImage(const RenderTexture& source, RenderTexture& destination) override;
    // Draws the thermal full-screen quad with one pass of the material.
    void CustomGraphicsBlit(const RenderTexture& source, RenderTexture& dest, ShaderMaterial& mat, int pass);

    void Awake() override;
    void OnEnable() override;

private:
    // The mode's parameters; the night-vision noise texture only when switching on.
    void SendParameters(bool switchingOn);
};

}  // namespace grell
