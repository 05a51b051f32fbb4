/*
 * Runs a map's geysers as a timed loop of groups and keeps clients on the host's beat. SwitchIndex
 * erupts the current group and sets a timer for ResetAll, which calms every geyser, advances the
 * step and calls SwitchIndex again, so each step schedules the next. A client instead sends a
 * request at start, and the host's answer replaces its timer with the time left. Each geyser
 * switches its particles and the size of its trigger box, and the trigger callbacks raise or lower
 * the push on the player's motor.
 */
#include "world/geysers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "data/constants.h"
#include "net/message_set.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/services/particles.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

namespace {

constexpr std::string_view kTag = "world";

// The geysers of each step, in the order they erupt; the last row is step 999's.
constexpr std::array<std::array<int, 4>, 13> kTable = {{
    {0, 3, 6, -1},
    {1, 4, 8, -1},
    {2, 5, 7, -1},
    {12, 9, 8, 16},
    {15, 13, 4, -1},
    {14, 10, 5, -1},
    {11, 8, 1, -1},
    {13, 6, 7, 3},
    {10, 4, 0, 1},
    {8, 2, 9, 14},
    {10, 16, 3, -1},
    {7, 5, 0, 12},
    {0, 2, 1, -1},
}};

}  // namespace

// --- one geyser ---------------------------------------------------------------------------------

GRELL_REGISTER(Gejzir, Component) {
    b.Field("colliderRef", &Gejzir::colliderRef);
    b.Field("startPos", &Gejzir::startPos);
    b.Field("collSize", &Gejzir::collSize);
    b.Field("goingUp", &Gejzir::goingUp);
    b.Field("takeHealth", &Gejzir::takeHealth);
    b.Field("isPlayer", &Gejzir::isPlayer);
    b.Field("gejzirPartikal", &Gejzir::gejzirPartikal);
    b.Method("StartTween", &Gejzir::StartTween);
    b.Method("ResetPosition", &Gejzir::ResetPosition);
}

void Gejzir::Start() {
    // Also called from StartTween and ResetPosition, so it must take effect once. A second pass
    // after ResetPosition would read the shrunken box as collSize, and the geyser would never
    // regain its volume.
    if (started_) return;
    started_ = true;
    startPos = transform().position();
    colliderRef = gameObject().GetComponent<BoxCollider>();
    if (BoxCollider* box = colliderRef.Get()) collSize = box->size;
    qubeRotation = &transform();
    partikli.clear();
    if (Transform* effects = transform().GetChild(0))
        for (ParticleSystem* particles : effects->gameObject().GetComponentsInChildren<ParticleSystem>(true))
            partikli.emplace_back(particles);
}

void Gejzir::StartTween() {
    // The sequencer may reach a geyser before its own first frame.
    Start();
    for (const Ref<ParticleSystem>& particles : partikli)
        if (ParticleSystem* p = particles.Get()) p->Play(false);
    if (BoxCollider* box = colliderRef.Get()) box->SetSize(collSize);
    goingUp = true;
}

// Takes the volume away by shrinking the box to zero and does not touch pushUp; that flag is
// lowered in OnTriggerExit.
void Gejzir::ResetPosition() {
    Start();
    goingUp = false;
    for (const Ref<ParticleSystem>& particles : partikli)
        if (ParticleSystem* p = particles.Get()) p->Stop(false);
    if (BoxCollider* box = colliderRef.Get()) box->SetSize({0, 0, 0});
}

void Gejzir::OnTriggerStay(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag)) return;
    // One flag for all players. If two stand here and one leaves, it drops until the other's next
    // stay callback raises it again.
    isPlayer = true;
    if (auto* motor = other.gameObject().GetComponent<CharacterMotor>()) motor->pushUp = true;
}

void Gejzir::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag)) return;
    isPlayer = false;
    if (auto* motor = other.gameObject().GetComponent<CharacterMotor>()) motor->pushUp = false;
}

// --- the sequencer ------------------------------------------------------------------------------

GRELL_REGISTER(GejzirRPC, Component) {
    b.Field("Gejziri", &GejzirRPC::Gejziri);
    b.Field("indexGejzir", &GejzirRPC::indexGejzir);
    b.Field("timeLapse", &GejzirRPC::timeLapse);
    b.Field("canReset", &GejzirRPC::canReset);
    b.Method(std::string(W::kSwitchIndex), &GejzirRPC::SwitchIndex);
    b.Method(std::string(W::kResetAll), &GejzirRPC::ResetAll);
    b.Method("setTimer", &GejzirRPC::setTimer);
    b.Method(std::string(NetNames::kGetTimerOnServer), &GejzirRPC::GetTimerOnServer).Remote();
    b.Method(std::string(NetNames::kReturnTimeToClient), &GejzirRPC::ReturnTimeToClient).Remote();
    b.Method(std::string(NetworkEvents::kConnectedToHost), &GejzirRPC::OnConnectedToHost);
}

// Returns a view into the constant table, cut at the first -1. Step 0 gives 0, 3, 6; step 3 has no
// -1 and gives all four, 12, 9, 8, 16. Step 12 is outside the cycle and gives an empty span,
// although a thirteenth row exists for the loop step.
std::span<const int> GejzirRPC::Group(int step) {
    const std::array<int, 4>* row = nullptr;
    if (step >= 0 && step < kSteps) row = &kTable[static_cast<std::size_t>(step)];
    if (step == W::kGeyserLoopStep) row = &kTable.back();
    if (!row) return {};
    const auto end = std::find(row->begin(), row->end(), -1);
    return {row->data(), static_cast<std::size_t>(end - row->begin())};
}

int GejzirRPC::NextStep(int step) {
    if (step == W::kGeyserLoopStep) return step;
    // 10 goes to 11, the last step of the cycle, and 11 goes back to 0.
    return step <= 10 ? step + 1 : 0;
}

void GejzirRPC::Awake() {
    DeclareMessageRules();
}

void GejzirRPC::Start() {
    Network& net = Network::Of(engine());
    // A client in the game asks the hosting machine; everyone else keeps the clock.
    if (!Constants::IS_SINGLE_PLAYER.Of(engine()) && net.isClient() && net.isConnected()) {
        // No local timer is set on this path, so the sequence here begins with the host's answer.
        AskHost();
        return;
    }
    Invoke(W::kSwitchIndex, W::kGeyserFirstStep);
}

void GejzirRPC::AskHost() {
    if (auto* view = gameObject().GetComponent<NetworkView>())
        view->RPC(NetNames::kGetTimerOnServer, net::SendMode::Host);
}

// The sequencer may already be running its own clock by now; ReturnTimeToClient cancels that clock
// when the answer comes.
void GejzirRPC::OnConnectedToHost() {
    if (!Constants::IS_SINGLE_PLAYER.Of(engine())) AskHost();
}

void GejzirRPC::SwitchIndex() {
    const std::span<const int> group = Group(indexGejzir);
    if (group.empty()) return;  // no such step: nothing erupts and the sequence stops
    for (int index : group) {
        // An index beyond the map's list, or an empty entry, is passed over. The rest of the group
        // still erupts and the timer is still set.
        if (index < 0 || index >= static_cast<int>(Gejziri.size())) continue;
        if (Gejzir* geyser = Gejziri[static_cast<std::size_t>(index)].Get()) geyser->StartTween();
    }
    setTimer();
}

void GejzirRPC::setTimer() {
    currentTime = Time::time();
    // This call closes the loop: without it the group would stay erupting and no further step
    // would follow.
    Invoke(W::kResetAll, timeLapse);
}

float GejzirRPC::getTime() const {
    // With a step begun at 100 s, a timeLapse of 3 and the clock at 101.2 s, 1.8 s are left.
    return currentTime + timeLapse - Time::time();
}

void GejzirRPC::ResetAll() {
    // Calming comes before the next eruption because neighbouring steps can share a geyser: 0 is
    // in both step 11 and step 0. In the reverse order it would be silenced just after starting.
    // All geysers are calmed, not just the last group, so a jump to the host's step leaves none
    // running from the old one.
    for (const Ref<Gejzir>& ref : Gejziri)
        if (Gejzir* geyser = ref.Get()) geyser->ResetPosition();
    indexGejzir = NextStep(indexGejzir);
    SwitchIndex();
}

void GejzirRPC::GetTimerOnServer() {
    if (!Network::Of(engine()).isHost()) return;
    // The answer goes to all the other machines, so one client's question brings every client back
    // into step.
    if (auto* view = gameObject().GetComponent<NetworkView>())
        view->RPC(NetNames::kReturnTimeToClient, net::SendMode::Others, {indexGejzir, getTime()});
}

void GejzirRPC::ReturnTimeToClient(int indexGejzirOnServer, float remainingTimeFromServer) {
    // The host's own clock is the reference, so it ignores such a message.
    if (Network::Of(engine()).isHost()) return;
    // Only a step of the table, in a step's time: anything else would stop the geysers here.
    if (Group(indexGejzirOnServer).empty() || !std::isfinite(remainingTimeFromServer)) {
        Log::Warning(fmt::format("Geysers: the step {} ({} s left) from the host was dropped", indexGejzirOnServer,
                                 remainingTimeFromServer),
                     kTag);
        return;
    }
    indexGejzir = indexGejzirOnServer;
    // Keeps the wait within one step: 3.4 becomes 3 and -0.2 becomes 0 when timeLapse is 3.
    remainingTime = std::clamp(remainingTimeFromServer, 0.0f, timeLapse);
    // One timer: this machine's own clock gives way to the host's.
    CancelInvoke(W::kSwitchIndex);
    CancelInvoke(W::kResetAll);
    // The received step's group is not started here; the client joins at the next change. For step
    // 4 with 1.2 s left, ResetAll runs after 1.2 s, moves to step 5 and erupts 14, 10 and 5.
    Invoke(W::kResetAll, remainingTime);
}

}  // namespace grell
