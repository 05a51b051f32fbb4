/*
 * Maps points between world, viewport and screen, and runs each camera's image effects once at the
 * end of a frame. Conversions pass through the camera's local space, with the pixel rectangle
 * supplying the aspect and the screen offset. Cameras enter the service's list when enabled and
 * leave it when disabled. Each render pass sorts the enabled ones by depth and, for a camera with
 * effects, passes a pair of textures from effect to effect, swapping them after each. Effects are
 * foreign code that may switch off or destroy cameras and effects midway, so the pass works on its
 * own lists and checks its references again.
 */
#include "platform/services/camera.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/base/guard.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/device.h"

namespace grell {
namespace {

// Keeps a point on the camera's own plane from dividing by zero.
float AwayFromZero(float z) {
    // The sign is kept, so a point just behind the camera stays behind it; exactly 0 counts as in
    // front.
    constexpr float kTiny = 1e-7f;
    if (std::fabs(z) >= kTiny) return z;
    return z < 0 ? -kTiny : kTiny;
}

}  // namespace

// --- Camera ------------------------------------------------------------------------------

GRELL_REGISTER(Camera, Component) {
    // The target texture is not among these fields, so it has to be set in code. A setting added
    // here needs its line in CopyFrom as well.
    b.Field("depth", &Camera::depth);
    b.Field("rect", &Camera::rect);
    b.Field("fieldOfView", &Camera::fieldOfView);
    b.Field("orthographic", &Camera::orthographic);
    b.Field("orthographicSize", &Camera::orthographicSize);
    b.Field("nearClipPlane", &Camera::nearClipPlane);
    b.Field("farClipPlane", &Camera::farClipPlane);
    b.Field("backgroundColor", &Camera::backgroundColor);
    b.Field("clearFlags", &Camera::clearFlags);
    b.Field("cullingMask", &Camera::cullingMask);
    b.Field("depthTextures", &Camera::depthTextures);
}

Vector2 Camera::ScreenSize() const {
    if (targetTexture) return {static_cast<float>(targetTexture->width), static_cast<float>(targetTexture->height)};
    return Display::Of(engine()).size();
}

// Clamps the edges rather than the width, so a part hanging off the screen is cut away and not
// shifted. With x = -0.25 and width = 0.5 on a 1280 pixel screen the edges become 0 and 0.25,
// giving 320 pixels from 0. A rectangle wholly outside, or one of negative width, ends with size
// 0.
Rect Camera::pixelRect() const {
    const Vector2 screen = ScreenSize();
    const float x0 = Math::Clamp01(rect.x), x1 = Math::Clamp01(rect.x + rect.width);
    const float y0 = Math::Clamp01(rect.y), y1 = Math::Clamp01(rect.y + rect.height);
    return Rect{x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x, std::max(0.0f, y1 - y0) * screen.y};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A rectangle without height has no ratio; 1 avoids the division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// The view ignores the transform's scale, as a camera's does.
Vector3 Camera::ToLocal(const Vector3& world) const {
    // The position comes off before the rotation is undone, the reverse order of FromLocal; the
    // two must stay inverses.
    return Quat::Inverse(transform().rotation()) * (world - transform().position());
}

Vector3 Camera::FromLocal(const Vector3& local) const {
    return transform().position() + transform().rotation() * local;
}

// Divides the local point by half the view's extent at its distance, then moves -1..1 to 0..1.
// With a 60 degree field of view the tangent is about 0.577, so local (0, 2.887, 10) gives 2.887 /
// 5.774 = 0.5 and a viewport y of 0.75.
Vector3 Camera::WorldToViewport(const Vector3& world) const {
    const Vector3 local = ToLocal(world);
    const float a = aspect();
    Vector2 ndc;
    if (orthographic) {
        ndc = {local.x / (orthographicSize * a), local.y / orthographicSize};
    } else {
        const float tanHalf = std::tan(fieldOfView * 0.5f * Math::Deg2Rad);
        const float z = AwayFromZero(local.z);
        ndc = {local.x / (z * tanHalf * a), local.y / (z * tanHalf)};
    }
    // The z returned is the true local one, not the value nudged off zero. Behind the camera the
    // perspective division mirrors x and y, so callers must look at the sign of z before they use
    // them.
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, local.z};
}

// Undoes WorldToViewport. In perspective the offset grows with z, so at z = 0 every viewport point
// lands on the camera's own position; an orthographic camera keeps x and y whatever the depth.
Vector3 Camera::ViewportToWorld(const Vector3& viewport) const {
    const Vector2 ndc{viewport.x * 2 - 1, viewport.y * 2 - 1};
    const float a = aspect();
    Vector3 local;
    if (orthographic) {
        local = {ndc.x * orthographicSize * a, ndc.y * orthographicSize, viewport.z};
    } else {
        const float tanHalf = std::tan(fieldOfView * 0.5f * Math::Deg2Rad);
        local = {ndc.x * tanHalf * a * viewport.z, ndc.y * tanHalf * viewport.z, viewport.z};
    }
    return FromLocal(local);
}

Vector3 Camera::WorldToScreen(const Vector3& world) const {
    const Vector3 v = WorldToViewport(world);
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToWorld(const Vector3& screen) const {
    const Rect r = pixelRect();
    // A rectangle without area has no fractions, so its middle is used instead of dividing by
    // zero.
    const float u = r.width > 0 ? (screen.x - r.x) / r.width : 0.5f;
    const float v = r.height > 0 ? (screen.y - r.y) / r.height : 0.5f;
    return ViewportToWorld({u, v, screen.z});
}

Ray Camera::RayThroughViewportPoint(const Vector3& viewport) const {
    Ray ray;
    ray.origin = ViewportToWorld({viewport.x, viewport.y, nearClipPlane});
    // Perspective rays fan out from the camera's position, while orthographic ones run parallel
    // and differ only in origin.
    ray.direction = orthographic ? transform().forward() : Vec3::Normalized(ray.origin - transform().position());
    // With a near plane at 0 the perspective origin is the camera's position itself, which leaves
    // no direction; forward keeps the ray usable.
    if (Vec3::SqrMagnitude(ray.direction) == 0) ray.direction = transform().forward();
    return ray;
}

Ray Camera::RayThroughScreenPoint(const Vector3& screen) const {
    const Rect r = pixelRect();
    const float u = r.width > 0 ? (screen.x - r.x) / r.width : 0.5f;
    const float v = r.height > 0 ? (screen.y - r.y) / r.height : 0.5f;
    return RayThroughViewportPoint({u, v, 0});
}

void Camera::CopyFrom(const Camera& other) {
    depth = other.depth;
    rect = other.rect;
    fieldOfView = other.fieldOfView;
    orthographic = other.orthographic;
    orthographicSize = other.orthographicSize;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    backgroundColor = other.backgroundColor;
    clearFlags = other.clearFlags;
    cullingMask = other.cullingMask;
    depthTextures = other.depthTextures;
    // The texture is shared, not duplicated: both cameras then draw into the same one.
    targetTexture = other.targetTexture;
}

Camera* Camera::main() {
    // A static call has no component to reach an engine through, so it asks the current service.
    return CameraService::Current().main();
}

std::vector<Camera*> Camera::allCameras() {
    return CameraService::Current().cameras();
}

void Camera::OnEnable() {
    CameraService::Of(engine()).Add(*this);
}

void Camera::OnDisable() {
    // The service may be absent here, and then there is no list to leave.
    if (auto* cameras = engine().Service<CameraService>()) cameras->Remove(*this);
}

// --- ImageEffect -------------------------------------------------------------------------

GRELL_REGISTER(ImageEffect, Component) {
    b.Field("shaderName", &ImageEffect::shaderName);
    b.Field("parameters", &ImageEffect::parameters);
}

ShaderMaterial* ImageEffect::material() {
    // The material keeps the shader it was made with. Setting another shader later has no effect
    // until the material is destroyed, as OnDisable does, and made anew.
    if (!material_) material_ = std::make_unique<ShaderMaterial>(shader);
    return material_.get();
}

Camera* ImageEffect::camera() const {
    return gameObject().GetComponent<Camera>();
}

bool ImageEffect::CheckSupport() {
    // A shader found here is stored, so a later check does not search again; one set beforehand
    // wins over the name.
    if (!shader) shader = RenderService::Of(engine()).FindShader(shaderName);
    std::string problem;
    if (!Device::Of(engine()).supportsImageEffects())
        problem = "this device draws no image effects";
    else if (!shader)
        problem = "it has no shader";
    else if (!shader->isSupported())
        problem = fmt::format("its shader {} does not run on this device", shader->name());
    if (problem.empty()) return true;
    Log::Warning(fmt::format("The image effect {} on {} is switched off: {}", ClassName(), name(), problem));
    SetEnabled(false);
    return false;
}

void ImageEffect::OnEnable() {
    CheckSupport();
}

void ImageEffect::OnDisable() {
    DestroyMaterial();
}

void ImageEffect::ProcessImage(const RenderTexture& source, RenderTexture& destination) {
    ShaderMaterial* m = material();
    // Sent again on each step, so a parameter changed while running reaches the material in the
    // next frame. A name that holds neither a float nor a vector is passed over.
    for (const auto& name : parameters.Names()) {
        if (auto f = parameters.GetFloat(name))
            m->parameters().SetFloat(name, *f);
        else if (auto v = parameters.GetVector(name))
            m->parameters().SetVector(name, *v);
    }
    RenderService::Of(engine()).Blit(source, destination, m);
}

// --- CameraService -----------------------------------------------------------------------

CameraService::CameraService(Engine& engine) : engine_(engine) {
    // The callback holds this service's address, so the service must live as long as the engine
    // runs the phase.
    engine.OnPhase(Phase::EndOfFrame, [this] { Render(); });
}

void CameraService::Add(Camera& camera) {
    // Removing first prevents a double entry and puts a camera enabled again at the end, which is
    // what orders ties in depth.
    Remove(camera);
    cameras_.emplace_back(&camera);
    ++camerasChanged_;
}

void CameraService::Remove(Camera& camera) {
    // Empty references are swept out in the same pass. The change is counted even if nothing was
    // erased, which costs Render one needless check at most.
    std::erase_if(cameras_, [&](const Ref<Camera>& c) { return c.IsNone() || c.Get() == &camera; });
    ++camerasChanged_;
}

Camera* CameraService::main() const {
    // The order here is that of enabling, not of depth: of two tagged cameras, the one enabled
    // earlier wins.
    for (const auto& c : cameras_) {
        Camera* camera = c.Get();
        if (camera && camera->isActiveAndEnabled() && camera->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

void CameraService::CollectEnabled(std::vector<Camera*>& out) const {
    out.clear();
    for (const auto& c : cameras_) {
        Camera* camera = c.Get();
        if (!camera || !camera->isActiveAndEnabled()) continue;
        // A stable insertion into depth order: the few cameras of a scene need no sort's buffer.
        std::size_t at = out.size();
        out.push_back(camera);
        // Larger depths move up one place until the new camera fits. With depths 0, 2 and a new 1,
        // the 2 moves to the last place and the 1 takes its slot. The strict comparison stops at
        // equal depths, so ties keep their order.
        for (; at > 0 && camera->depth < out[at - 1]->depth; --at) out[at] = out[at - 1];
        out[at] = camera;
    }
}

std::vector<Camera*> CameraService::cameras() const {
    std::vector<Camera*> out;
    CollectEnabled(out);
    return out;
}

CameraService::Targets& CameraService::TargetsOf(const Camera& camera, std::size_t hint) {
    // A camera has one entry at most, so the hint finds what the search would.
    if (hint < targets_.size() && targets_[hint].camera == camera.Id()) return targets_[hint];
    for (auto& t : targets_)
        if (t.camera == camera.Id()) return t;
    // The textures start without a size, and Render sets it before use. They are held by pointer,
    // so they stay put when the vector grows, though a reference to the entry does not.
    targets_.push_back(
        Targets{camera.Id(), std::make_unique<RenderTexture>(0, 0, 24), std::make_unique<RenderTexture>(0, 0, 24)});
    return targets_.back();
}

void CameraService::Render() {
    RenderService::Of(engine_).BeginFrame();
    // Targets go only here, so that an effect switching its camera off frees nothing in use; only
    // a change of the cameras can leave some without one.
    if (targetsChecked_ != camerasChanged_) {
        // The counters start at 1 and 0, so the first pass always checks. A camera switched off
        // and on again between two passes is back in the list and keeps its targets.
        targetsChecked_ = camerasChanged_;
        std::erase_if(targets_, [this](const Targets& t) {
            return std::none_of(cameras_.begin(), cameras_.end(),
                                [&](const Ref<Camera>& c) { return c.Id() == t.camera; });
        });
    }
    // The frame's list is this pass's own (an effect may ask for the cameras meanwhile).
    std::vector<Camera*> frame = std::move(frameCameras_);
    CollectEnabled(frame);
    std::size_t drawn = 0;  // cameras with effects so far: where the next one's targets likely are
    bool screenAsked = false;
    for (Camera* camera : frame) {
        if (!camera->gameObject().MayHold<ImageEffect>()) {
            // Nothing draws through its targets: they are made and sized in the first frame it has
            // an effect. Its screen is still asked for (the display comes into being then; once a
            // pass is enough).
            if (!camera->targetTexture && !screenAsked) {
                Display::Of(engine_);
                screenAsked = true;
            }
            continue;
        }
        // An effect may destroy this camera, which would leave the plain pointer dangling; this
        // reference tells.
        Ref<Camera> alive(camera);
        const Rect pixels = camera->pixelRect();
        Targets& targets = TargetsOf(*camera, drawn++);
        RenderTexture* source = targets.a.get();
        RenderTexture* destination = targets.b.get();
        for (RenderTexture* t : {source, destination}) {
            // Set every frame, so the targets follow a change of the screen or the rectangle.
            // Fractions are cut off: 682.5 pixels become 682.
            t->width = static_cast<int>(pixels.width);
            t->height = static_cast<int>(pixels.height);
        }
        // References rather than plain pointers, as one effect may remove another that is still to
        // run.
        std::vector<Ref<ImageEffect>> effects;
        for (ImageEffect* effect : camera->gameObject().GetComponents<ImageEffect>()) effects.emplace_back(effect);
        for (const auto& ref : effects) {
            ImageEffect* effect = ref.Get();
            if (!effect || !effect->isActiveAndEnabled()) continue;
            Guarded([&] { return fmt::format("the image effect {} on {}", effect->ClassName(), effect->name()); },
                    [&] { effect->ProcessImage(*source, *destination); }, "camera");
            // The reference is tested first, because the camera may be gone. Once it is off, its
            // remaining effects are skipped and the next camera follows.
            if (!alive || !camera->isActiveAndEnabled()) break;
            // What was just written becomes the next input: a to b, then b to a. A disabled effect
            // is skipped before this swap, so the one after it still reads the latest image.
            std::swap(source, destination);
        }
    }
    // Gives the storage back for the next frame; the old pointers in it go unread, as
    // CollectEnabled clears the list first.
    frameCameras_ = std::move(frame);
    ++renderedFrames_;
}

}  // namespace grell
