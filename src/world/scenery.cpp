/*
 * Moves map scenery a little every frame: it turns objects, points one at the camera, and waves a
 * river's mesh while its texture slides. The spinners and the camera-facing object simply rewrite
 * their own transform in Update. The river works in two steps: Update fills a Wave from a shared
 * rest pose and hands it to the mesh, which calls Make when the vertices are read, and LateUpdate
 * shifts the texture. Because that read can come later, a rest pose is not changed once built, and
 * a Wave is not refilled while the mesh still holds it.
 */
#include "world/scenery.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
    // Only the offset from the pivot is turned, so the distance to it stays the same. When the
    // pivot is the object's own position the offset is zero and the object turns in place.
    t.SetPosition(pivot + turn * (t.position() - pivot));
    // The turn stands on the left so that the axis is a world axis. Normalizing keeps rounding
    // errors from piling up over many frames.
    t.SetRotation(Quat::Normalize(turn * t.rotation()));
}

}  // namespace

GRELL_REGISTER(RotateAround, Component) {}

// Scaled by the frame time: a frame of 0.02 s turns 0.8 degrees, and a full turn takes 9 s at any
// frame rate.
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

// The order of the tests is the priority, so Radar and guns set together give 2. loadingCube and
// rotateForward are not looked at here; they only choose speed or direction inside rules 3 and 4.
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
            // The flag changes both speed and direction: over 0.1 s it is 10 degrees one way with
            // it, and 3 degrees the other way without.
            if (loadingCube)
                TurnAbout(t, t.position(), {0, -1, 0}, 100.0f * dt);
            else
                TurnAbout(t, t.position(), {0, 1, 0}, 30.0f * dt);
            break;
        default: {
            // Without a parent the object turns in place. At one degree per second a full circle
            // takes six minutes.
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
    // The camera may be missing at Start or go away later, so it is looked for each frame until
    // found; turning begins on the next frame.
    if (!camera) {
        playerCam = Helpers::GetMainCameraGO();
        return;
    }
    // Passing the object's own up direction carries its present roll over, rather than setting it
    // upright against the world.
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

// The simplified form ignores x and z, so the whole surface rises and sinks together within
// `scale`. The full form adds two sines and can reach twice that: a scale of 0.01 stays between
// -0.02 and 0.02.
float skriptaReka::WaveHeight(float t, float frequency, float scale, float x, float z, bool simplified) {
    if (simplified) return std::sin(t * frequency) * scale;
    return std::sin(t * frequency + x) * scale + std::sin(t * frequency + z) * scale;
}

void skriptaReka::Awake() {
    myRenderer = gameObject().GetComponent<Renderer>();
}

// Both value lists lie one after the other in `inputs`, and the places in `inputOf` count from the
// start of that joined list.
struct skriptaReka::RestPose {
    std::vector<Vector3> vertices;
    std::vector<float> inputs;           // the distinct x values, then the distinct z values
    std::vector<std::uint32_t> inputOf;  // per vertex: its x's place, then its z's place
};

// Holds copies of all the settings Make uses, so the result does not depend on what the river's
// fields have become by the time of the read.
struct skriptaReka::Wave final : Mesh::Shape {
    std::shared_ptr<const RestPose> pose;
    float t = 0;
    float frequency = 0;
    float scale = 0;
    bool simplified = false;

    void Make(std::vector<Vector3>& out) const override {
        const std::vector<Vector3>& rest = pose->vertices;
        // Each wave starts again from the rest pose; adding to the previous frame's vertices would
        // make the heights drift.
        out.assign(rest.begin(), rest.end());
        if (simplified) {
            const float dY = WaveHeight(t, frequency, scale, 0, 0, true);
            for (Vector3& v : out) v.y += dY;
            return;
        }
        if (out.empty()) return;
        const float phase = t * frequency;
        std::vector<float> sines(pose->inputs.size());
        // One sine per distinct value: a 3 by 3 grid has 9 vertices but 6 inputs, so 6 sines are
        // worked out instead of 18.
        for (std::size_t k = 0; k < sines.size(); ++k) sines[k] = std::sin(phase + pose->inputs[k]);
        const std::uint32_t* input = pose->inputOf.data();
        for (Vector3& v : out) {
            const float alongX = sines[input[0]] * scale;
            const float alongZ = sines[input[1]] * scale;
            v.y += alongX + alongZ;
            input += 2;
        }
    }
};

// Vertices with x 2, 0, 2 and z 5, 5, 7 give inputs {0, 2, 5, 7} and inputOf {1, 2, 0, 2, 1, 3}.
std::shared_ptr<const skriptaReka::RestPose> skriptaReka::MakeRestPose(const std::vector<Vector3>& vertices) {
    auto pose = std::make_shared<RestPose>();
    pose->vertices = vertices;
    pose->inputOf.assign(vertices.size() * 2, 0);
    std::vector<std::pair<float, std::uint32_t>> sorted(vertices.size());
    // For x (axis 0), then z (axis 2): equal values share one place.
    for (const int axis : {0, 2}) {
        const std::size_t lane = axis == 0 ? 0 : 1;
        for (std::size_t i = 0; i < vertices.size(); ++i)
            sorted[i] = {vertices[i][axis], static_cast<std::uint32_t>(i)};
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            // The test for the first element starts a new place for z even if its smallest value
            // equals the largest x, so the two lists stay apart. Only exactly equal values are
            // merged.
            if (i == 0 || !(sorted[i].first == sorted[i - 1].first)) pose->inputs.push_back(sorted[i].first);
            pose->inputOf[static_cast<std::size_t>(sorted[i].second) * 2 + lane] =
                static_cast<std::uint32_t>(pose->inputs.size() - 1);
        }
    }
    return pose;
}

std::shared_ptr<skriptaReka::Wave> skriptaReka::FreeWave() {
    // A count of one means that only this list holds the wave. If every wave is in use, the list
    // grows by one.
    for (const std::shared_ptr<Wave>& wave : waves_)
        if (wave.use_count() == 1) return wave;
    return waves_.emplace_back(std::make_shared<Wave>());
}

void skriptaReka::Update() {
    if (!talasanje) return;
    auto* filter = gameObject().GetComponent<MeshFilter>();
    if (!filter) return;
    Mesh& mesh = filter->mesh();
    // Taken before the first wave is given to the mesh, so these are the resting vertices and not
    // waved ones.
    if (verteksi.empty()) verteksi = mesh.vertices();
    // The sizes are compared before the bytes, so memcmp covers equal lengths. A change leads to a
    // new pose instead of an edit, because a wave still held by the mesh may point to the old one.
    if (!rest_ || rest_->vertices.size() != verteksi.size() ||
        std::memcmp(rest_->vertices.data(), verteksi.data(), verteksi.size() * sizeof(Vector3)) != 0)
        rest_ = MakeRestPose(verteksi);
    const float t = Time::time();
    std::shared_ptr<Wave> wave = FreeWave();
    wave->pose = rest_;
    wave->t = t;
    wave->frequency = frekvencijaTalasanja;
    wave->scale = skala;
    wave->simplified = uprosceno;
    // The mesh makes its waved vertices when they are read; the last vertex's wave is kept here.
    if (uprosceno) {
        dY = WaveHeight(t, frekvencijaTalasanja, skala, 0, 0, true);
    } else if (!verteksi.empty()) {
        const float phase = t * frekvencijaTalasanja;
        doprinosX = std::sin(phase + verteksi.back().x) * skala;
        doprinosY = std::sin(phase + verteksi.back().z) * skala;
        vertex = verteksi.back();
        vertex.y += doprinosX + doprinosY;
    }
    mesh.ShapeWhenRead(std::move(wave));
    // The simplified wave lifts every vertex by the same amount, which leaves the normals as they
    // were; only the full wave tilts the surface.
    if (!uprosceno) mesh.RecalculateNormals();
}

void skriptaReka::LateUpdate() {
    // Runs before the checks, so the flow keeps advancing while the renderer is off. With the
    // default rate, a frame of 0.02 s changes the offset by -0.001 and +0.002.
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
