#pragma once
// The moving parts of a map:
// - `Elevate`: an elevator (its tweens move it: entry 0 up, entry 1 down) that takes a player who
//   steps on it while it rests, carries the riders on its platform (child 0), waits 3 s at the
//   end and then goes the other way with the next rider. In a hosted game the hosting machine
//   decides the trips and tells the others ("StartUpOthers", "StartDownOthers", not kept for
//   later joiners); a machine ignores a trip it is already making or has made, and a joiner is
//   told the elevator's current trip when it joins.
// - `Doors`: a door that opens while a player is near (its clips "Open" and "Close").
// - `Teleport`: a teleporter to `tunnel`, with entry and exit effects, for the local player with
//   its 5 s cooldown (its input controller's); a bot teleports at most once in 5 s as well.
// - `RotatePortal`: a spinning portal that throws the local player to one of its landing places.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Animation;
class AudioSource;
class BoxCollider;
class Collider;
class Component;
class Engine;
class GameObject;
class OrvTween;
class Transform;

class Elevate : public Component {
    GRELL_COMPONENT(Elevate)
public:
    // The direction of the next trip, and whether a trip runs (entries wait meanwhile).
    bool goingUp = true;
    bool inMove = false;
    Ref<BoxCollider> colliderRef;
    Ref<Component> myController;
    // The platform the riders are put on.
    Ref<Transform> qubeRotation;
    // The tweens of the elevator's object, in component order: 0 up, 1 down.
    std::vector<Ref<OrvTween>> tweens;

    // Starts a trip here and tells the other machines (in a hosted game only the hosting machine
    // starts trips).
    void StartUP();
    void StartDown();
    // The hosting machine's trips as the others hear them.
    void StartUpOthers();
    void StartDownOthers();
    // The end of a trip: the next one goes the other way.
    void ResetInMove();
    // The hosting machine tells a joiner (by name, from the network).
    void OnPlayerJoined(NetworkPlayer player);
    // The last trip went up (moving up or resting above).
    bool lastTripUp() const { return lastTripUp_; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Trip(bool up);
    bool Decides() const;
    void Tell(std::string_view method);
    void TakeParts();
    bool lastTripUp_ = false;
    bool partsTaken_ = false;
};

class Doors : public Component {
    GRELL_COMPONENT(Doors)
public:
    Ref<Animation> anim;
    Ref<AudioSource> sound;
    bool doorWorks = true;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void PlayClip(std::string_view clip);
};

class Teleport : public Component {
    GRELL_COMPONENT(Teleport)
public:
    Ref<GameObject> partikalEnter1;
    Ref<GameObject> partikalEnter2;
    Ref<GameObject> partikalExit1;
    Ref<GameObject> partikalExit2;
    // The destination.
    Ref<GameObject> tunnel;
    // The destination has exit effects (its children 0 and 1).
    bool HaveTunnel = false;
    bool isTeleport = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    // The exit effects go back to the destination.
    void TurnOffParticles();

    // Whether a bot may teleport at `now` (once per cooldown across every teleporter), noted when
    // it may.
    static bool BotMayTeleport(Engine& engine, const GameObject& bot, double now);
};

class RotatePortal : public Component {
    GRELL_COMPONENT(RotatePortal)
public:
    std::vector<Ref<Transform>> whereToPlaces;

    void Update() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace grell
