#pragma once
// Small components around health: the single-player avatar's own health counter, the legacy
// immediate-mode label over other players, the world nameplate that faces the local camera, the
// team health reset on joining and the (inert) sniper spot trigger.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/immediate_gui.h"

namespace grell {

class Camera;
class GameManager;
class GameObject;
class HealthAndDamage;
class Texture;
class Transform;
class UiSlider;

class PlayerHealth : public Component {
    GRELL_COMPONENT(PlayerHealth)
public:
    Ref<GameManager> gManager;
    Ref<UiSlider> progressBar;
    bool left = false;
    bool right = false;
    int health = 100;
    bool startedLavaCorutine = false;

    int Health() const { return health; }
    void SetHealth(int value);
    // The send-message "GetDamaged": {damage, screen side}.
    void GetDamaged(int damage, int side);
    void GetDamagedEnvirement(int damage);
    void DmGByLava();
    void StopDmgByLava();
    Routine LavaDmg();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    bool Dead();
    void LowHealthWarning();
};

class PlayerLabel : public Component {
    GRELL_COMPONENT(PlayerLabel)
public:
    std::shared_ptr<Texture> healthTex;
    Ref<Camera> myCamera;
    Ref<Transform> myTransform;
    Ref<HealthAndDamage> HDScript;
    Vector3 worldPosition{};
    Vector3 screenPosition{};
    Vector3 cameraRelativePosition{};
    float minimumZ = 1.5f;
    int labelTop = 18;
    int labelWidth = 110;
    int labelHeight = 15;
    int barTop = 1;
    int healthBarHeight = 5;
    int healthBarLeft = 110;
    float healthBarLength = 0;
    float adjustment = 1;
    std::string playerName;
    GuiStyle myStyle;

    void Awake() override;
    void Update() override;
    void OnGUI() override;
};

class LookAtLocalPlayer : public Component {
    GRELL_COMPONENT(LookAtLocalPlayer)
public:
    Ref<Transform> localPlayerCam;
    void Start() override;
    void Update() override;

private:
    // The camera last faced and the world pose stamps of it and of this object after that turn:
    // while neither moved, turning again would give the very same rotation (it is worked out from
    // the two positions alone), so the turn is skipped.
    Ref<Transform> faced_;
    std::uint64_t facedStamp_ = 0;
    std::uint64_t ownStamp_ = 0;
};

class AssignHealth : public Component {
    GRELL_COMPONENT(AssignHealth)
public:
    std::vector<Ref<GameObject>> redTeamPlayers;
    std::vector<Ref<GameObject>> blueTeamPlayers;
    float waitTime = 5;
    void AssignHealthOnJoiningGame();
};

// On the sniper spots of the maps; it does nothing itself.
class SniperCollider : public Component {
    GRELL_COMPONENT(SniperCollider)
};

}  // namespace grell
