#pragma once
// The hunter HUD's trophy parts (the match manager's side is game_manager_trophies.cpp):
// - the hunt panels, one per creature kind in play (named with the kind's character id), each a
//   copy of "Trophies/Prefabs/DinoPanel": the button "dinoInfoButton" with `DinoButtonInfo` and
//   the count "dinoLeft", and "TimeContainer" for the countdowns of the kind's carried loot;
// - the caught panels, one per kind caught in this match, whose count shows from the second on;
// - the details panel "DinoPanelDetails", shown while a panel's button is held;
// - `RemainingTimer`, a countdown label ("Trophies/Prefabs/timerlbl") counting a carry's whole
//   seconds down to 01, taken from and given back to the pool object "trophyTimersPool".
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class GameManager;
class RaidLoot;
class Transform;
class UiButton;
class UiPointerTrigger;
class UiText;

namespace TrophyNames {
inline constexpr std::string_view kPanelTemplate = "Trophies/Prefabs/DinoPanel";
inline constexpr std::string_view kTimerTemplate = "Trophies/Prefabs/timerlbl";
inline constexpr std::string_view kIconsFolder = "Trophies/Icons";
inline constexpr std::string_view kPanelButton = "dinoInfoButton";
inline constexpr std::string_view kPanelCount = "dinoLeft";
inline constexpr std::string_view kTimeContainer = "TimeContainer";
inline constexpr std::string_view kTimersPool = "trophyTimersPool";
inline constexpr std::string_view kDetailsPanel = "DinoPanelDetails";
// Sprite states: creature text + "_" + state.
inline constexpr std::string_view kHuntState = "potraga";
inline constexpr std::string_view kCaughtState = "uhvacen";
inline constexpr std::string_view kDetailsState = "opis";
inline constexpr std::string_view kStartTimer = "StartTimer";
inline constexpr std::string_view kPickedUpBy = " picked up ";
inline constexpr std::string_view kPlayerIsNull = "PLAYER IS NULL!!!!";
inline constexpr std::string_view kNoCharConnector = "DOESN'T HAVE CharConnector!";
inline constexpr int kTimerLabels = 10;
// The countdown of a carry, in whole seconds (the carry itself ends half a second later).
inline constexpr float kCountdownSeconds = 10.0f;
}  // namespace TrophyNames

class DinoButtonInfo : public Component {
    GRELL_COMPONENT(DinoButtonInfo)
public:
    Ref<GameManager> gman;
    Ref<UiButton> btn;
    // The creature's character id in decimal.
    std::string Name;
    std::string Description;
    Ref<UiPointerTrigger> eventTrigger;

    void Start() override;
    // Pressed: the details of this panel's creature.
    void ClickMe();
    void Release();

private:
    bool bound_ = false;
};

class RemainingTimer : public Component {
    GRELL_COMPONENT(RemainingTimer)
public:
    static constexpr float kDefaultStart = -1.0f;

    Ref<UiText> timerText;
    Ref<RaidLoot> loot;
    Ref<Transform> timerPool;
    Ref<GameManager> gman;
    bool inUse = false;
    // The countdown is over: the label goes back to the pool on the next frame.
    bool checkActiveState = false;
    // Seconds to count from; -1 means 10.
    float customStartTime = kDefaultStart;

    // (Re)starts the countdown, showing the label.
    void StartTime();
    void StopTime();
    void SetCustomStartTime(float seconds) { customStartTime = seconds; }
    // A label queued while the HUD was hidden: the seconds waited come off its start (a label with
    // no start of its own keeps none), then it starts.
    void StartAfterWait(float waited);
    // Back to the pool, inactive, with no start of its own.
    void Release();
    // The text of a countdown second: two digits, rounded.
    static std::string SecondsText(float seconds);

    Routine StartTimer();

    void Awake() override;
    void Update() override;
};

}  // namespace grell
