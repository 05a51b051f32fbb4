#pragma once
// Decorative motion of the maps: constant rotators (`RotateAround`, `SpinAround`), an object that
// always faces the camera (`EggRotaation`) and a river surface whose mesh waves and whose texture
// flows (`skriptaReka`, on the object's own mesh and its own copy of the material).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class GameObject;
class Renderer;

class RotateAround : public Component {
    GRELL_COMPONENT(RotateAround)
public:
    static constexpr float kDegreesPerSecond = 40.0f;
    void Update() override;
};

class SpinAround : public Component {
    GRELL_COMPONENT(SpinAround)
public:
    // The first set flag decides (spriteRotator, Radar, guns); none set spins about the parent.
    bool Radar = false;
    bool rotateForward = true;
    bool loadingCube = false;
    bool guns = false;
    bool spriteRotator = false;

    // Which rule moves the object: 1 sprite, 2 radar, 3 guns, 4 about the parent.
    int Rule() const;
    void Update() override;
};

class EggRotaation : public Component {
    GRELL_COMPONENT(EggRotaation)
public:
    Ref<GameObject> playerCam;

    void SetCamera(GameObject* cam) { playerCam = cam; }
    void Start() override;
    void Update() override;
};

class skriptaReka : public Component {
    GRELL_COMPONENT(skriptaReka)
public:
    Vector2 uvAnimationRate{0.05f, -0.1f};
    bool talasanje = false;
    bool uprosceno = false;
    float skala = 0.01f;
    float frekvencijaTalasanja = 2.5f;
    std::vector<Vector3> verteksi;
    int materijal = 0;
    std::string textureName = "_MainTex";
    Vector2 uvOffset{0, 0};
    Ref<Renderer> myRenderer;
    float dY = 0;
    Vector3 vertex{0, 0, 0};
    float doprinosX = 0;
    float doprinosY = 0;

    // The height a wave adds at time t to a vertex at (x, z).
    static float WaveHeight(float t, float frequency, float scale, float x, float z, bool simplified);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    // The rest pose the waves start from (a copy of `verteksi`), with the wave's inputs: the sines
    // of t * frequency plus a vertex's x and z are worked out once for each distinct x and each
    // distinct z (a grid's columns and rows share them). Made again when `verteksi` changes.
    struct RestPose;
    // One frame's wave, handed to the mesh, which makes the waved vertices from it when they are
    // read (nothing reads them headless).
    struct Wave;
    static std::shared_ptr<const RestPose> MakeRestPose(const std::vector<Vector3>& vertices);
    // A wave the mesh no longer holds, to be filled for this frame (no allocation once steady).
    std::shared_ptr<Wave> FreeWave();
    std::shared_ptr<const RestPose> rest_;
    std::vector<std::shared_ptr<Wave>> waves_;
    bool materialCopied_ = false;
};

}  // namespace grell
