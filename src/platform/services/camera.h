#pragma once
// Cameras and the full-screen image effects on them.
//
// Conventions: the camera looks along its transform's forward (+Z), Y up, X right (left-handed).
// Screen points are pixels with the origin at the bottom left of the screen (the display's size,
// or the target texture's when the camera draws into one); their z is the distance in front of
// the camera along its forward axis. Viewport points are the same in fractions of the camera's
// own rectangle. The main camera is the first enabled camera on an active object tagged
// "MainCamera".
//
// Headless, the camera service "renders" every enabled camera at the end of each frame, in depth
// order: nothing is drawn, but each enabled image effect on the camera's object gets its frame
// step (ProcessImage), in component order, so effects keep their shader parameters up to date.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/rect.h"
#include "platform/core/component.h"
#include "platform/core/engine_service.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/services/render.h"

namespace grell {

class Engine;

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { Skybox, SolidColor, Depth, Nothing };

// Flags of Camera::depthTextures.
inline constexpr int kDepthTextureNone = 0;
inline constexpr int kDepthTexture = 1;
inline constexpr int kDepthNormalsTexture = 2;

class Camera final : public Component {
    GRELL_COMPONENT(Camera)
public:
    float depth = 0;         // higher depths draw later, over lower ones
    Rect rect{0, 0, 1, 1};   // normalised viewport; the part outside the screen is not drawn
    float fieldOfView = 60;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;  // half the viewport's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    CameraClear clearFlags = CameraClear::Skybox;
    int cullingMask = -1;
    int depthTextures = kDepthTextureNone;
    std::shared_ptr<RenderTexture> targetTexture;

    // The viewport in screen pixels, clipped to the screen (or target texture).
    Rect pixelRect() const;
    float aspect() const;

    Vector3 WorldToScreen(const Vector3& world) const;
    Vector3 ScreenToWorld(const Vector3& screen) const;
    Vector3 WorldToViewport(const Vector3& world) const;
    Vector3 ViewportToWorld(const Vector3& viewport) const;
    // A ray from the near plane through the screen point (its z is ignored).
    Ray RayThroughScreenPoint(const Vector3& screen) const;
    Ray RayThroughViewportPoint(const Vector3& viewport) const;

    // Takes every setting of `other` (not the enabled flag, tag or transform).
    void CopyFrom(const Camera& other);

    static Camera* main();
    // Enabled cameras on active objects, in depth order.
    static std::vector<Camera*> allCameras();

    void OnEnable() override;
    void OnDisable() override;

private:
    Vector2 ScreenSize() const;
    Vector3 ToLocal(const Vector3& world) const;
    Vector3 FromLocal(const Vector3& local) const;
};

// The base of full-screen image effects: a component beside a camera that owns a shader and a
// material made from it. In scene data: "shaderName" and "parameters" ({"_Speed": 2, ...}, sent to
// the material before each frame step). Derived effects override ProcessImage; the plain one
// copies the image through its material.
class ImageEffect : public Component {
    GRELL_COMPONENT(ImageEffect)
public:
    std::string shaderName;
    ShaderParameters parameters;
    std::shared_ptr<Shader> shader;

    // Made from `shader` on first use, kept until the effect is switched off.
    ShaderMaterial* material();
    bool hasMaterial() const { return material_ != nullptr; }
    // The camera on the same object.
    Camera* camera() const;

    // The frame step: fill `destination` from `source`.
    virtual void ProcessImage(const RenderTexture& source, RenderTexture& destination);

    // Looks the shader up by name when none is set, and switches the effect off (with a
    // warning) when the device cannot draw image effects or the shader is missing or unsupported.
    // Derived effects that replace OnEnable call it when they want that check.
    bool CheckSupport();

    void OnEnable() override;
    void OnDisable() override;

protected:
    void DestroyMaterial() { material_.reset(); }

private:
    std::unique_ptr<ShaderMaterial> material_;
};

class CameraService : public EngineService<CameraService> {
public:
    explicit CameraService(Engine& engine);

    Camera* main() const;
    std::vector<Camera*> cameras() const;  // enabled, in depth order (ties in enabling order)
    // Runs every camera's image effects once (Phase::EndOfFrame).
    void Render();
    int renderedFrames() const { return renderedFrames_; }

    void Add(Camera& camera);
    void Remove(Camera& camera);

private:
    struct Targets {
        ObjectId camera;
        std::unique_ptr<RenderTexture> a, b;
    };
    // The targets of `camera`, made on first use; `hint` is where they are likely to be (a
    // camera keeps its place in the depth order from frame to frame).
    Targets& TargetsOf(const Camera& camera, std::size_t hint);
    // The enabled cameras in depth order (ties in enabling order), into `out`.
    void CollectEnabled(std::vector<Camera*>& out) const;

    Engine& engine_;
    std::vector<Ref<Camera>> cameras_;
    std::vector<Targets> targets_;
    // Counts changes of `cameras_`: targets of cameras that left are dropped only after one.
    std::uint64_t camerasChanged_ = 1;
    std::uint64_t targetsChecked_ = 0;
    // The frame's cameras, kept for its storage.
    std::vector<Camera*> frameCameras_;
    int renderedFrames_ = 0;
};

}  // namespace grell
