#include "world/scenery.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "data/helpers.h"
#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/services/mesh.h"
#include "platform/services/render.h"

namespace grell {

namespace {

// Turns the object about the world axis `axis` through `pivot` by `degrees`.
void TurnAbout(Transform& t, const Vector3& pivot, const Vector3& axis, float degrees) {
    const Quaternion turn = Quat::AngleAxis(degrees, axis);
    t.SetPosition(pivot + turn * (t.position() - pivot));
    t.SetRotation(Quat::Normalize(turn * t.rotation()));
}

}  // namespace

GRELL_REGISTER(RotateAround, Component) {}

void RotateAround::Update() {
    transform().Rotate({0, kDegreesPerSecond * Time::deltaTime(), 0});
}

GRELL_REGISTER(SpinAround, Component) {
    b.Field("Radar", &SpinAround::Radar);
    b.Field("rotateForward", &SpinAround::rotateForward);
    b.Field("loadingCube", &SpinAround::loadingCube);
    b.Field("guns", &SpinAround::guns);
    b.Field("spriteRotator", &SpinAround::spriteRotator);
}

int SpinAround::Rule() const {
    if (spriteRotator) return 1;
    if (Radar) return 2;
    if (guns) return 3;
    return 4;
}

void SpinAround::Update() {
    Transform& t = transform();
    const float dt = Time::deltaTime();
    switch (Rule()) {
        case 1: {
            // Five degrees a frame, whatever the frame's length.
            Vector3 euler = t.localEulerAngles();
            euler.y += 5.0f;
            t.SetLocalEulerAngles(euler);
            break;
        }
        case 2: TurnAbout(t, t.position(), {0, 0, -1}, 50.0f * dt); break;
        case 3:
            if (loadingCube)
                TurnAbout(t, t.position(), {0, -1, 0}, 100.0f * dt);
            else
                TurnAbout(t, t.position(), {0, 1, 0}, 30.0f * dt);
            break;
        default: {
            const Vector3 pivot = t.parent() ? t.parent()->position() : t.position();
            TurnAbout(t, pivot, rotateForward ? Vector3{0, 0, 1} : Vector3{0, 0, -1}, 1.0f * dt);
            break;
        }
    }
}

GRELL_REGISTER(EggRotaation, Component) {
    b.Field("playerCam", &EggRotaation::playerCam);
    b.Method("SetCamera", &EggRotaation::SetCamera);
}

void EggRotaation::Start() {
    playerCam = Helpers::GetMainCameraGO();
}

void EggRotaation::Update() {
    GameObject* camera = playerCam.Get();
    if (!camera) {
        playerCam = Helpers::GetMainCameraGO();
        return;
    }
    transform().LookAt(camera->transform().position(), transform().up());
}

GRELL_REGISTER(skriptaReka, Component) {
    b.Field("uvAnimationRate", &skriptaReka::uvAnimationRate);
    b.Field("talasanje", &skriptaReka::talasanje);
    b.Field("uprosceno", &skriptaReka::uprosceno);
    b.Field("skala", &skriptaReka::skala);
    b.Field("frekvencijaTalasanja", &skriptaReka::frekvencijaTalasanja);
    b.Field("materijal", &skriptaReka::materijal);
    b.Field("textureName", &skriptaReka::textureName);
    b.Field("uvOffset", &skriptaReka::uvOffset);
}

float skriptaReka::WaveHeight(float t, float frequency, float scale, float x, float z, bool simplified) {
    if (simplified) return std::sin(t * frequency) * scale;
    return std::sin(t * frequency + x) * scale + std::sin(t * frequency + z) * scale;
}

void skriptaReka::Awake() {
    myRenderer = gameObject().GetComponent<Renderer>();
}

void skriptaReka::IndexWaveInputs() {
    waveInputs_.clear();
    inputOf_.assign(verteksi.size() * 2, 0);
    std::vector<std::pair<float, std::uint32_t>> sorted(verteksi.size());
    // For x (axis 0), then z (axis 2): equal values share one place.
    for (const int axis : {0, 2}) {
        const std::size_t lane = axis == 0 ? 0 : 1;
        for (std::size_t i = 0; i < verteksi.size(); ++i)
            sorted[i] = {verteksi[i][axis], static_cast<std::uint32_t>(i)};
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i == 0 || !(sorted[i].first == sorted[i - 1].first)) waveInputs_.push_back(sorted[i].first);
            inputOf_[static_cast<std::size_t>(sorted[i].second) * 2 + lane] =
                static_cast<std::uint32_t>(waveInputs_.size() - 1);
        }
    }
    sines_.assign(waveInputs_.size(), 0);
}

void skriptaReka::Update() {
    if (!talasanje) return;
    auto* filter = gameObject().GetComponent<MeshFilter>();
    if (!filter) return;
    Mesh& mesh = filter->mesh();
    if (verteksi.empty()) verteksi = mesh.vertices;
    const float t = Time::time();
    // Written over the mesh's own vertices, in their room.
    std::vector<Vector3>& waved = mesh.vertices;
    waved.assign(verteksi.begin(), verteksi.end());
    if (uprosceno) {
        dY = WaveHeight(t, frekvencijaTalasanja, skala, 0, 0, true);
        for (Vector3& v : waved) v.y += dY;
    } else if (!waved.empty()) {
        if (inputOf_.size() != verteksi.size() * 2) IndexWaveInputs();
        const float phase = t * frekvencijaTalasanja;
        for (std::size_t k = 0; k < waveInputs_.size(); ++k) sines_[k] = std::sin(phase + waveInputs_[k]);
        // Kept in locals (a store to a member might be a store to a vertex), written once after.
        const float scale = skala;
        const float* sines = sines_.data();
        const std::uint32_t* input = inputOf_.data();
        float alongX = 0, alongZ = 0;
        for (Vector3& v : waved) {
            alongX = sines[input[0]] * scale;
            alongZ = sines[input[1]] * scale;
            v.y += alongX + alongZ;
            input += 2;
        }
        doprinosX = alongX;
        doprinosY = alongZ;
        vertex = waved.back();
    }
    if (!uprosceno) mesh.RecalculateNormals();
}

void skriptaReka::LateUpdate() {
    uvOffset = uvOffset - uvAnimationRate * Time::deltaTime();
    Renderer* renderer = myRenderer.Get();
    if (!renderer || !renderer->enabled()) return;
    if (materijal < 0 || materijal >= static_cast<int>(renderer->materials.size())) return;
    auto& material = renderer->materials[static_cast<std::size_t>(materijal)];
    if (!material) return;
    // The flow is this river's own: its material is copied once, as a renderer's own material is.
    if (!materialCopied_) {
        material = std::make_shared<Material>(*material);
        materialCopied_ = true;
    }
    material->SetTextureOffset(textureName, uvOffset);
}

}  // namespace grell
