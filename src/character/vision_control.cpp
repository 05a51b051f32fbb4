/*
 * Redraws the camera's image through the material of the chosen `visionType`. `SwitchShader`, run
 * on enabling and callable by name, picks the image program and sends the full set of parameters;
 * `ProcessImage` then sends the current field values again before each draw, so edited fields take
 * effect at once. A new `visionType` needs another call of `SwitchShader`, because `ProcessImage`
 * does not change the program. Thermal vision takes its own path, as it also needs the camera's
 * corner rays and position.
 */
#include "character/vision_control.h"

#include <cmath>

#include <glm/mat4x4.hpp>

#include "character/character_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace grell {

std::string_view VisionTypeName(VisionType type) {
    switch (type) {
        case VisionType::NightVision: return "NightVision";
        case VisionType::TermalVision: return "TermalVision";
        case VisionType::SecurityCamera: return "SecurityCamera";
        case VisionType::Wiggle: return "Wiggle";
        case VisionType::Pixelated: return "Pixelated";
        case VisionType::LensCircle: return "LensCircle";
        case VisionType::DreamBlur: return "DreamBlur";
    }
    return "";
}

// The empty result for a value outside the enum is what `SwitchShader` tests before it touches the
// current program.
std::string_view VisionShaderName(VisionType type) {
    switch (type) {
        case VisionType::NightVision: return CharacterNames::kNightVisionShader;
        case VisionType::TermalVision: return CharacterNames::kThermalVisionShader;
        case VisionType::SecurityCamera: return CharacterNames::kSecurityCameraShader;
        case VisionType::Wiggle: return CharacterNames::kWiggleShader;
        case VisionType::Pixelated: return CharacterNames::kPixelatedShader;
        case VisionType::LensCircle: return CharacterNames::kLensCircleShader;
        case VisionType::DreamBlur: return CharacterNames::kDreamBlurShader;
    }
    return "";
}

// Builds the near-plane corners from the camera's axes, then stretches them to the far plane. With
// near 1, far 100, a 90 degree field of view and aspect 1, the top-left corner is (-1, 1, 1) along
// right, up and forward, and its ray becomes (-100, 100, 100). `nearPlane` must not be zero, since
// the scale divides by it. The axes are expected to be unit length and at right angles.
Matrix4 VisionControl::FrustumCorners(float nearPlane, float farPlane, float fieldOfView, float aspect,
                                      const Vector3& right, const Vector3& up, const Vector3& forward) {
    // Half the angle, in radians (pi / 180 per degree). The field of view is the vertical one:
    // only the sideways extent is multiplied by `aspect`.
    const float half = fieldOfView * 0.5f * 0.017453292f;
    const Vector3 toRight = right * nearPlane * std::tan(half) * aspect;
    const Vector3 toTop = up * nearPlane * std::tan(half);
    const Vector3 topLeft = forward * nearPlane - toRight + toTop;
    // One length serves all four rays, because the corners of a symmetric view lie equally far
    // from the camera.
    const float scale = Vec3::Magnitude(topLeft) * farPlane / nearPlane;
    // The row order is tied to `kThermalQuad`, whose vertex z values are indices into these rows:
    // 0 is the top-left corner and 3 the bottom-left. Reordering one without the other would give
    // corners the wrong rays.
    const Vector3 rows[4] = {
        Vec3::Normalized(topLeft) * scale,
        Vec3::Normalized(forward * nearPlane + toRight + toTop) * scale,
        Vec3::Normalized(forward * nearPlane + toRight - toTop) * scale,
        Vec3::Normalized(forward * nearPlane - toRight - toTop) * scale,
    };
    // Starting from zero leaves the fourth component of each row at 0, as the loop fills just
    // three columns.
    Matrix4 m(0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m[c][r] = rows[r][c];  // glm is column-major: m[column][row]
    return m;
}

void VisionControl::Awake() {
    visionCamera = gameObject().GetComponent<Camera>();
}

void VisionControl::OnEnable() {
    // Replaces the base's support check: the mode's program is chosen here.
    SwitchShader();
}

// Looks the camera up itself if `Awake` has not found it yet. The program is set before
// `SendParameters`, which writes into the material made from it.
void VisionControl::SwitchShader() {
    if (!visionCamera.Get()) visionCamera = gameObject().GetComponent<Camera>();
    const std::string_view program = VisionShaderName(visionType);
    // An unknown mode leaves the program and the parameters as they were.
    if (program.empty()) return;
    shaderName = std::string(program);
    shader = RenderService::Of(engine()).FindShader(program);
    // Added with "or", so depth textures already requested on this camera stay requested.
    if (visionType == VisionType::TermalVision)
        if (Camera* c = visionCamera.Get()) c->depthTextures |= kDepthNormalsTexture;
    SendParameters(true);
}

// Writes just the current mode's names. Some names are shared by modes but fed from different
// fields: "_Speed" comes from `speed` for the security camera and from `wiggleSpeed` for the
// wiggle, so a value must be sent again after a change of mode.
void VisionControl::SendParameters(bool switchingOn) {
    ShaderParameters& p = material()->parameters();
    switch (visionType) {
        case VisionType::NightVision:
            // A noise texture replaced while night vision is running is therefore picked up at the
            // next `SwitchShader`, unlike the colours and numbers below.
            if (switchingOn) p.SetTexture("_NoiseTex", NoiseTex);
            p.SetColor("_VisionColor", visionColor);
            p.SetColor("_FadeColor", fadeColor);
            p.SetFloat("_NoiseAmount", noiseAmountNight);
            p.SetFloat("_Radius", radius);
            p.SetFloat("_Fade", fade);
            p.SetFloat("_Intensity", intensity);
            p.SetFloat("_Gamma", gamma);
            break;
        case VisionType::TermalVision:
            p.SetTexture("_ThermalTex", ThermalTex);
            p.SetTexture("_NoiseTex", NoiseTex);
            p.SetFloat("_NoiseAmount", noiseAmountTermal);
            break;
        case VisionType::SecurityCamera:
            p.SetFloat("_Speed", speed);
            p.SetFloat("_Thickness", thickness);
            p.SetFloat("_Luminance", luminance);
            p.SetFloat("_Darkness", darkness);
            break;
        case VisionType::Wiggle:
            p.SetFloat("_Speed", wiggleSpeed);
            p.SetFloat("_Amplitude", amplitude);
            break;
        case VisionType::Pixelated:
            p.SetInt("_PixWidth", pixelWidth);
            p.SetInt("_PixHeight", pixelHeight);
            break;
        case VisionType::LensCircle:
            p.SetFloat("_CenterX", centerX);
            p.SetFloat("_CenterY", centerY);
            p.SetFloat("_RadiusX", radiusX);
            p.SetFloat("_RadiusY", radiusY);
            break;
        case VisionType::DreamBlur: p.SetFloat("_BlurStrength", blurStrength); break;
    }
}

void VisionControl::ProcessImage(const RenderTexture& source, RenderTexture& destination) {
    RenderService& render = RenderService::Of(engine());
    if (visionType != VisionType::TermalVision) {
        SendParameters(false);
        render.Blit(source, destination, material());
        return;
    }
    Camera* c = visionCamera.Get();
    // Without a camera there are no rays to compute, so the image is copied unchanged and the
    // destination is still filled.
    if (!enabled() || !c) {
        render.Blit(source, destination);
        return;
    }
    const Transform& t = c->transform();
    ShaderMaterial& m = *material();
    // Rebuilt for each image from the camera's present axes, so the rays follow its turning and
    // any change of zoom or aspect.
    m.parameters().SetMatrix("_WS_FrustumCorners", FrustumCorners(c->nearClipPlane, c->farClipPlane, c->fieldOfView,
                                                                  c->aspect(), t.right(), t.up(), t.forward()));
    const Vector3 at = t.position();
    // The rays are directions from the camera and hold no position, so the position is sent
    // separately.
    m.parameters().SetVector("_WS_CameraPosition", Vector4{at.x, at.y, at.z, 0});
    SendParameters(false);
    CustomGraphicsBlit(source, destination, m, 0);
}

void VisionControl::CustomGraphicsBlit(const RenderTexture& source, RenderTexture& dest, ShaderMaterial& mat,
                                       int pass) {
    // Headless, the quad is one recorded copy of the source (read as "_MainTex") into the
    // destination with that pass; a front end draws kThermalQuad under an orthographic unit square.
    RenderService::Of(engine()).Blit(source, dest, &mat, pass);
}

GRELL_REGISTER(PostProcessBase, ImageEffect) {}

// `visionCamera` is not among the registered fields; it is found on the same object at run time.
GRELL_REGISTER(VisionControl, PostProcessBase) {
    b.Field("visionType", &VisionControl::visionType);
    b.Field("NoiseTex", &VisionControl::NoiseTex);
    b.Field("visionColor", &VisionControl::visionColor);
    b.Field("fadeColor", &VisionControl::fadeColor);
    b.Field("noiseAmountNight", &VisionControl::noiseAmountNight);
    b.Field("radius", &VisionControl::radius);
    b.Field("fade", &VisionControl::fade);
    b.Field("intensity", &VisionControl::intensity);
    b.Field("gamma", &VisionControl::gamma);
    b.Field("ThermalTex", &VisionControl::ThermalTex);
    b.Field("noiseAmountTermal", &VisionControl::noiseAmountTermal);
    b.Field("speed", &VisionControl::speed);
    b.Field("thickness", &VisionControl::thickness);
    b.Field("luminance", &VisionControl::luminance);
    b.Field("darkness", &VisionControl::darkness);
    b.Field("wiggleSpeed", &VisionControl::wiggleSpeed);
    b.Field("amplitude", &VisionControl::amplitude);
    b.Field("pixelWidth", &VisionControl::pixelWidth);
    b.Field("pixelHeight", &VisionControl::pixelHeight);
    b.Field("centerX", &VisionControl::centerX);
    b.Field("centerY", &VisionControl::centerY);
    b.Field("radiusX", &VisionControl::radiusX);
    b.Field("radiusY", &VisionControl::radiusY);
    b.Field("blurStrength", &VisionControl::blurStrength);
    b.Method("SwitchShader", &VisionControl::SwitchShader);
}

}  // namespace grell
