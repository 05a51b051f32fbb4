/*
 * Runs the two interactive pieces of the trophy HUD: the button that shows a creature's details
 * and the countdown label. The button only forwards press and release to the GameManager. The
 * label's routine writes the seconds and raises a flag at the end; Update sees the flag and calls
 * Release, which resets the label and returns it to the pool.
 */
#include "match/trophies.h"

#include <fmt/format.h>

#include <cmath>

#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "world/raid_loot.h"

namespace grell {

namespace T = TrophyNames;

// --- a panel's button ---------------------------------------------------------------------------

GRELL_REGISTER(DinoButtonInfo, Component) {
    b.Field("Name", &DinoButtonInfo::Name);
    b.Field("Description", &DinoButtonInfo::Description);
    b.Method("ClickMe", &DinoButtonInfo::ClickMe);
}

void DinoButtonInfo::Start() {
    // A second Start must not add the listeners again, or one press would call the manager twice.
    if (bound_) return;
    bound_ = true;
    btn = gameObject().GetComponent<UiButton>();
    gman = engine().scene().FindObjectOfType<GameManager>();
    UiPointerTrigger* trigger = gameObject().GetComponent<UiPointerTrigger>();
    if (!trigger) trigger = gameObject().AddComponent<UiPointerTrigger>();
    eventTrigger = trigger;
    if (!trigger) return;
    // The details show only while the button is held.
    trigger->AddEntry(PointerKind::Down).AddListener(*this, [this](const PointerEvent&) { ClickMe(); });
    trigger->AddEntry(PointerKind::Up).AddListener(*this, [this](const PointerEvent&) { Release(); });
}

void DinoButtonInfo::ClickMe() {
    // Covers a manager that was not in the scene yet when Start looked for it.
    if (!gman) gman = engine().scene().FindObjectOfType<GameManager>();
    if (GameManager* manager = gman.Get()) manager->ClickTrophyButton(btn.Get(), this);
}

void DinoButtonInfo::Release() {
    if (!gman) gman = engine().scene().FindObjectOfType<GameManager>();
    if (GameManager* manager = gman.Get()) manager->HideTrophyDetailsPanel();
}

// --- a countdown label --------------------------------------------------------------------------

GRELL_REGISTER(RemainingTimer, Component) {
    b.Field("inUse", &RemainingTimer::inUse);
    b.Field("checkActiveState", &RemainingTimer::checkActiveState);
    b.Field("customStartTime", &RemainingTimer::customStartTime);
    b.Method("StartTime", &RemainingTimer::StartTime);
    b.Method("StopTime", &RemainingTimer::StopTime);
    b.Method("SetCustomStartTime", &RemainingTimer::SetCustomStartTime);
    b.Method(std::string(MatchNames::kStartAfterWait), &RemainingTimer::StartAfterWait);
    b.Method(std::string(T::kStartTimer), &RemainingTimer::StartTimer);
}

// Two digits are a minimum, and halves round away from zero: 9 gives "09", 9.5 gives "10" and 100
// stays "100".
std::string RemainingTimer::SecondsText(float seconds) {
    return fmt::format("{:02}", static_cast<long>(std::lround(seconds)));
}

void RemainingTimer::Awake() {
    gman = engine().scene().FindObjectOfType<GameManager>();
    timerText = gameObject().GetComponent<UiText>();
    if (!loot) loot = engine().scene().FindObjectOfType<RaidLoot>();
}

void RemainingTimer::StartTime() {
    if (!gameObject().activeInHierarchy()) gameObject().SetActive(true);
    // Stopping first keeps a repeated call from leaving two countdowns that write to the same
    // text.
    StopRoutine(T::kStartTimer);
    StartRoutine(T::kStartTimer);
}

void RemainingTimer::StopTime() {
    StopRoutine(T::kStartTimer);
}

void RemainingTimer::StartAfterWait(float waited) {
    // A start of 8 after 3 seconds of waiting becomes 5. The default is a marker and not a number
    // of seconds, so nothing may be subtracted from it.
    if (customStartTime != kDefaultStart) customStartTime -= waited;
    StartTime();
}

Routine RemainingTimer::StartTimer() {
    inUse = true;
    checkActiveState = false;
    float t = customStartTime == kDefaultStart ? T::kCountdownSeconds : customStartTime;
    // From 10 the label shows 10, 09 and so on to 01, one second each, and ends when t reaches 0.
    // From 2.5 it shows 03, 02, 01 and ends at -0.5.
    while (t > 0) {
        if (UiText* text = timerText.Get()) text->text = SecondsText(t);
        t -= 1;
        co_await WaitSeconds{1.0f};
    }
    // Release stops this very routine, so the routine only raises the flag and leaves the call to
    // Update.
    checkActiveState = true;
}

void RemainingTimer::Update() {
    if (!checkActiveState) return;
    checkActiveState = false;
    if (inUse) Release();
}

// May also be called in the middle of a countdown: the routine is stopped first, so it cannot
// write text or raise the flag on a label already given back. Without a manager or pool the label
// keeps its parent but is still reset and hidden.
void RemainingTimer::Release() {
    StopTime();
    inUse = false;
    checkActiveState = false;
    // A reused label counts from the default again.
    customStartTime = kDefaultStart;
    GameManager* manager = gman.Get();
    if (!manager) manager = engine().scene().FindObjectOfType<GameManager>();
    if (Transform* pool = manager ? manager->trophyTimerLblParent.Get() : nullptr) transform().SetParent(pool, false);
    gameObject().SetActive(false);
}

}  // namespace grell
