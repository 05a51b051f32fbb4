#pragma once
// Geysers: every 3 s a new group of a map's geysers erupts and the previous group calms down,
// through a cycle of 12 groups (`GejzirRPC::kGroups`; step 999 repeats one group for ever). An
// erupting geyser's box trigger has its scene size and pushes up a player standing in it (the
// character motor's push-up); a calm one has no volume. One sequencer per map, `GejzirRPC`, runs the
// steps: by itself in single player and on the hosting machine; a client asks the hosting machine
// for the current step and the time left in it ("GetTimerOnServer"), falls into step on the answer
// ("ReturnTimeToClient", taken only from the hosting machine and only for a step of the table)
// and then runs its own clock.
#include <array>
#include <span>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class BoxCollider;
class Collider;
class ParticleSystem;
class Transform;

class Gejzir : public Component {
    GRELL_COMPONENT(Gejzir)
public:
    Ref<BoxCollider> colliderRef;
    Ref<Transform> qubeRotation;
    Vector3 startPos{0, 0, 0};
    // The box's size at start: the volume of an erupting geyser.
    Vector3 collSize{0, 0, 0};
    bool goingUp = false;
    bool takeHealth = false;
    // A player stands in the eruption.
    bool isPlayer = false;
    Ref<Transform> gejzirPartikal;
    // Every particle system below child 0.
    std::vector<Ref<ParticleSystem>> partikli;

    void Start() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // Erupt, and calm down.
    void StartTween();
    void ResetPosition();

private:
    bool started_ = false;
};

class GejzirRPC : public Component {
    GRELL_COMPONENT(GejzirRPC)
public:
    // The geysers each step erupts, in the order they are started (indices into Gejziri).
    static constexpr int kSteps = 12;
    static std::span<const int> Group(int step);
    // The step after `step`: 999 stays, up to 10 goes up by one, the rest goes to 0.
    static int NextStep(int step);

    // The map's geysers; the table addresses 0 to 16, so a map has 17 or more.
    std::vector<Ref<Gejzir>> Gejziri;
    int indexGejzir = 0;
    // The time left in the step as last received from the hosting machine.
    float remainingTime = 0;
    // When the current step started (game time).
    float currentTime = 0;
    float timeLapse = 3;
    bool canReset = true;

    void Awake() override;
    void Start() override;
    void SwitchIndex();
    void ResetAll();
    // The current step's end in `timeLapse` seconds.
    void setTimer();
    // Seconds left in the current step.
    float getTime() const;
    // The hosting machine answers a client; a client takes the answer.
    void GetTimerOnServer();
    void ReturnTimeToClient(int indexGejzirOnServer, float remainingTimeFromServer);
    // A client that connects after the sequencer started asks then (by name, from the network).
    void OnConnectedToHost();

private:
    void AskHost();
};

}  // namespace grell
