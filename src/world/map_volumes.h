#pragma once
// Invisible trigger volumes of the maps that change the game as a character walks in or out:
// - `RespawnCollider`: the local player falling out of the map is put back at a spawn point;
// - `HiddenInTheBush`: a playable character in a bush is hidden from creatures and bots;
// - `RainOnTrigger`: rain ("kisa") falls 10 m above each character under an open sky, and a
//   window's rain is hidden meanwhile;
// - `TriggerTerenParts` with its two gates `TrigerOne` and `TriggerTwo` (child volumes): leaving
//   the outer volume through one gate swaps the map's terrain parts;
// - `DontJump` and `Jumping` (the latter by the head collider): no jumping inside; `JumpingOnOff`
//   does nothing;
// - `MeasureDistance`: the hide-and-seek probe of the distance to the seekers' spawn point.
// Only the character steered from this machine counts where a volume acts on the local player;
// the local player is looked up again whenever it is not known (it is made after the map starts).
// The secret spots are `SecretsFinder` (match/secrets_finder.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Collider;
class GameManager;
class GameObject;
class Template;
class Transform;

class RespawnCollider : public Component {
    GRELL_COMPONENT(RespawnCollider)
public:
    void OnTriggerEnter(Collider& other) override;
};

class HiddenInTheBush : public Component {
    GRELL_COMPONENT(HiddenInTheBush)
public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

class RainOnTrigger : public Component {
    GRELL_COMPONENT(RainOnTrigger)
public:
    std::shared_ptr<Template> rainPrefab;
    bool isWindowRain = false;
    Ref<GameObject> windowRain;
    std::string rainName = "kisa";

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // A player inside whose rain was taken away (another volume's exit, say) has it again at the
    // next fixed step. The players inside are kept from their enter to their exit, so the volume
    // needs no stay event: it covers the map and stays touching every collider on it each step.
    void FixedUpdate() override;
    // The character's rain, none when it has none.
    GameObject* RainOf(GameObject& character) const;

private:
    void GiveRain(GameObject& character);
    // The players' colliders inside, in the order they came, each with the rain last found on its
    // object (while that is still its child by the rain's name, the object has its rain: no walk
    // over the children at each step).
    struct Inside {
        Ref<Collider> collider;
        Ref<GameObject> rain;
    };
    std::vector<Inside> inside_;
};

class TriggerTerenParts : public Component {
    GRELL_COMPONENT(TriggerTerenParts)
public:
    bool trigerOneEnter = false;
    bool trigerTwoEnter = false;
    bool trigerterenParts = false;
    std::vector<Ref<GameObject>> defaultPartsOff;
    std::vector<Ref<GameObject>> parts;
    std::vector<Ref<GameObject>> partsOff;
    Ref<GameObject> shooter;

    // The swap rule: in gate one only, `parts` hidden and `partsOff` shown; in gate two only the
    // other way; in both or neither nothing changes.
    void SetStateFromLoad(bool trigerOne, bool trigerTwo);
    // The local player's character (looked up again while unknown or gone).
    GameObject* LocalPlayer();

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

class TrigerOne : public Component {
    GRELL_COMPONENT(TrigerOne)
public:
    bool trigerOneEnter = false;
    Ref<TriggerTerenParts> triggerTerenParts;
    Ref<GameObject> shooter;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

class TriggerTwo : public Component {
    GRELL_COMPONENT(TriggerTwo)
public:
    bool trigerTwoEnter = false;
    Ref<TriggerTerenParts> triggerTerenParts;
    Ref<GameObject> shooter;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

class DontJump : public Component {
    GRELL_COMPONENT(DontJump)
public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

class Jumping : public Component {
    GRELL_COMPONENT(Jumping)
public:
    Ref<GameObject> thePlayer;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    bool IsLocalHead(Collider& other);
};

class JumpingOnOff : public Component {
    GRELL_COMPONENT(JumpingOnOff)
};

class MeasureDistance : public Component {
    GRELL_COMPONENT(MeasureDistance)
public:
    static constexpr float kHintDistance = 20.0f;
    static constexpr float kHintAfterSeconds = 30.0f;

    Ref<GameManager> gManager;
    float distance = 0;
    Ref<Transform> spot;

    void Start() override;
    void Update() override;

private:
    // Whether "MaybeTheyAreBlind" is reached; a missing entry reads as reached (the probe is off).
    bool HintDone() const;
};

}  // namespace grell
