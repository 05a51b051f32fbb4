#pragma once
// `ChestItem`, one of the menu's two timed reward chests: the silver chest is the button named
// "btnLeftChest" (3 h, 60 coins to open early, 2 prize cards), the gold chest any other chest
// button (9 h, 90 coins, 3 cards). A click starts its countdown, measured against the server's time;
// when the time is up a click opens it for prize cards. The end of a running countdown is stored as
// "MM/dd/yyyy HH:mm:ss" (whatever the machine's language) under "SilverChestTime" / "GoldChestTime",
// so it survives restarts; older stored forms are still read.
//
// Each server-time reply is one step of the state machine: the chest listens to the menu manager's
// time event before each request it makes and stops listening at the first reply.
//
// When the game goes to the background or comes back, the chests schedule a repeating reminder for
// each chest whose countdown is still running, due when it ends (silver and gold each with their own
// identifier); a chest with nothing pending has its reminder cancelled.
#include <string>

#include "platform/base/date_time.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Animation;
class DfManager;
class UiText;

class ChestItem : public Component {
    GRELL_COMPONENT(ChestItem)
public:
    enum class ChestState { start = 0, opened = 1, locked = 2, unlocked = 3 };

    float chestTime = 0;
    bool chestInCountdown = false;
    bool unlocked = false;
    Ref<UiText> btnChestText;
    Ref<DfManager> dfManager;
    bool left = false;
    Ref<Animation> animation;
    std::string keyName;
    float delayTime = 0;
    // The end of a countdown started while the game runs (each chest keeps its own).
    DateTime Silver = DateTime::MinValue();
    DateTime Gold = DateTime::MinValue();
    ChestState chestState = ChestState::start;

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // The chest button.
    void btnClicked();
    // The menu manager's server time: one step of the state machine.
    void SetChestData(std::string timeFromServer);
    void SetChestState();
    // Pays and opens a locked chest at once (the early-opening confirmation's Yes).
    void OpenChestBeforeTime();
    void CloseChestAnimationAndStartNewOpening() {}

    // "08h:59m:59s".
    static std::string CountdownText(float seconds);
    // The two reminders, from the stored end times against the machine's clock.
    static void ScheduleChestNotifications(Engine& engine);

private:
    void AskForTime();
    void Listen();
    void PlayOnce(std::string_view clip);
    void Click();
    // The stored end of this chest's countdown; none when nothing (readable) is stored.
    std::optional<DateTime> StoredEnd() const;
    void SetLabel(const std::string& text);
};

}  // namespace grell
