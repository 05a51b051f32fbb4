/*
 * Runs a timed reward chest as a state machine driven by clicks, server-time replies and the frame
 * clock. Awake asks for the time, and the first reply turns start into opened, locked or unlocked
 * according to the stored end. A click on an opened chest asks again, and that reply stores a new
 * end and locks the chest; Update counts down to unlocked, and the next click gives the prize and
 * returns to opened. Listen has to come before each request, because SetChestData unsubscribes
 * itself. The reminders work apart from the chest objects, from the stored ends alone.
 */
#include "progression/chest_item.h"

#include <fmt/format.h>

#include <cmath>

#include "data/constants.h"
#include "data/helpers.h"
#include "menu/df_manager.h"
#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/services/notifications.h"
#include "platform/ui/ui_graphics.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "toolkit/menu_audio.h"

namespace grell {

namespace Names = ProgressionNames;

namespace {
constexpr std::string_view kTag = "progression";

// Ties a chest's store key to its reminder's id and texts, so that one loop can schedule both
// chests without a ChestItem.
struct ChestKind {
    std::string_view key;
    int id;
    const char* title;
    const char* text;
    bool silver;
};
constexpr ChestKind kGold{Names::kGoldChestKey, Names::kGoldNotificationId, "Golden Chest!",
                          "Come back and  open your Golden Chest!", false};
constexpr ChestKind kSilver{Names::kSilverChestKey, Names::kSilverNotificationId, "Silver Chest!",
                            "Come back and  open your Silver Chest!", true};

// None means either no stored end or an unreadable one; only the second is logged. A caller that
// must tell them apart tests HasKey itself, as SetChestData does.
std::optional<DateTime> ReadEnd(std::string_view key) {
    if (!Prefs::HasKey(key)) return std::nullopt;
    const std::string text = Prefs::GetString(key);
    std::optional<DateTime> end = Helpers::ReadStoredTime(text, Names::kChestTimePattern);
    if (!end)
        Log::Error(
            fmt::format("The stored chest time {} = \"{}\" cannot be read; the chest counts as ready", key, text),
            kTag);
    return end;
}

double Hours(Engine& engine, bool silver) {
    return silver ? Constants::CHEST_SILVER_DELAY.Of(engine) : Constants::CHEST_GOLD_DELAY.Of(engine);
}
}  // namespace

GRELL_REGISTER(ChestItem, Component) {
    b.Field("left", &ChestItem::left);
    b.Method("btnClicked", &ChestItem::btnClicked);
    b.Method("SetChestData", &ChestItem::SetChestData);
    b.Method("SetChestState", &ChestItem::SetChestState);
    b.Method("OpenChestBeforeTime", &ChestItem::OpenChestBeforeTime);
    // Registered under the same name that btnClicked passes to Invoke, so the two must change
    // together.
    b.Method(std::string(Names::kCloseChestAnimation), &ChestItem::CloseChestAnimationAndStartNewOpening);
}

std::string ChestItem::CountdownText(float seconds) {
    // Fractions are cut off and anything not above zero shows as zero. 32399.6 seconds become
    // 32399, which gives 8 hours, 59 minutes and 59 seconds. Hours are not wrapped at 24.
    const long long whole = seconds > 0 ? static_cast<long long>(seconds) : 0;
    return fmt::format("{:02}h:{:02}m:{:02}s", whole / 3600, whole / 60 % 60, whole % 60);
}

void ChestItem::Awake() {
    Log::Info("chest started");
    dfManager = engine().scene().FindObjectOfType<DfManager>();
    if (!dfManager) Log::Warning("A chest without a menu manager never learns the time", kTag);
    Listen();
    if (Transform* label = transform().Find("Text")) btnChestText = label->gameObject().GetComponent<UiText>();
    SetLabel("Unlock");
    // The button's name decides which chest this is and overrides a value set in the registered
    // field; key, delay and model below all follow from it.
    left = name() == Names::kSilverChestButton;
    keyName = std::string(left ? Names::kSilverChestKey : Names::kGoldChestKey);
    delayTime = static_cast<float>(Hours(engine(), left));
    // The model hangs beside the button under the same parent, and its first child carries the
    // animation. If any link is missing, animation stays null and the chest works without clips.
    if (Transform* parent = transform().parent())
        if (Transform* node = parent->Find(left ? Names::kSilverChestModel : Names::kGoldChestModel))
            if (node->childCount() > 0) animation = node->GetChild(0)->gameObject().GetComponent<Animation>();
    chestState = ChestState::start;
    // Asked last, so that even a reply given during the call finds the key, the delay and the
    // state in place.
    AskForTime();
}

void ChestItem::Listen() {
    if (DfManager* menu = dfManager.Get()) menu->onTimeReceived.Add(this, &ChestItem::SetChestData);
}

void ChestItem::AskForTime() {
    if (DfManager* menu = dfManager.Get()) menu->CallGetTimeDate();
}

void ChestItem::SetLabel(const std::string& text) {
    if (UiText* label = btnChestText.Get()) label->text = text;
}

void ChestItem::PlayOnce(std::string_view clip) {
    if (Animation* player = animation.Get()) player->Play(clip);
}

void ChestItem::Click() {
    if (DfManager* menu = dfManager.Get())
        if (CameraAudioMainMenu* hub = menu->cm.Get()) hub->Play();
}

std::optional<DateTime> ChestItem::StoredEnd() const {
    return ReadEnd(keyName);
}

void ChestItem::SetChestData(std::string timeFromServer) {
    // Unsubscribing first makes each request worth one step: later time events, perhaps asked for
    // by the other chest, do not move this one.
    if (DfManager* menu = dfManager.Get()) menu->onTimeReceived.Remove(this, &ChestItem::SetChestData);
    const DateTime now = Helpers::GetTimeFromString(timeFromServer);
    const bool stored = Prefs::HasKey(keyName);
    switch (chestState) {
        case ChestState::start:
            if (stored) {
                // An unreadable end counts as reached: the chest is the player's to open.
                const std::optional<DateTime> end = StoredEnd();
                // An end 90 seconds ahead gives 90 and a locked chest; an end 5 seconds past gives
                // -5 and an unlocked one. The countdown flag is set by SetChestState at the end.
                chestTime = end ? static_cast<float>(DifferenceInSeconds(*end, now)) : 0.0f;
                chestState = chestTime > 0 ? ChestState::locked : ChestState::unlocked;
            } else {
                // No stored end means no countdown was started, so the chest waits for a click.
                chestState = ChestState::opened;
            }
            break;
        // This reply answers a click, so the countdown starts now. With a delayTime of 3 and a
        // server time of 10:00:00, the stored end is 13:00:00 and chestTime is 10800. Storing the
        // end and not the remaining time lets the wait go on while the game is closed.
        case ChestState::opened: {
            chestState = ChestState::locked;
            const DateTime end = now.AddHours(delayTime);
            Prefs::SetString(keyName, FormatDateTime(end, Names::kChestTimePattern));
            chestTime = static_cast<float>(DifferenceInSeconds(end, now));
            (left ? Silver : Gold) = end;
            chestInCountdown = true;
            break;
        }
        case ChestState::locked:
            if (stored) {
                const std::optional<DateTime> end = StoredEnd();
                // Takes the remaining time afresh from the stored end, replacing the value Update
                // has been counting down frame by frame.
                chestTime = end ? static_cast<float>(DifferenceInSeconds(*end, now)) : 0.0f;
                if (chestTime > 0) {
                    chestInCountdown = true;
                } else {
                    unlocked = true;
                    chestState = ChestState::unlocked;
                    chestInCountdown = false;
                }
            }
            break;
        case ChestState::unlocked: break;
    }
    SetChestState();
}

// Brings label, clip and countdown flag in line with chestState. The locked case sets no label
// because Update rewrites it each frame, and start leaves the label from Awake until the first
// reply.
void ChestItem::SetChestState() {
    switch (chestState) {
        case ChestState::unlocked:
            chestInCountdown = false;
            SetLabel("Open");
            break;
        case ChestState::locked:
            chestInCountdown = true;
            PlayOnce(Names::kLockedClip);
            break;
        case ChestState::opened:
            SetLabel("unlock");
            PlayOnce(Names::kLockedClip);
            break;
        case ChestState::start: break;
    }
}

void ChestItem::Update() {
    if (!chestInCountdown) return;
    chestTime -= Time::deltaTime();
    SetLabel(CountdownText(chestTime));
    // With 0.02 seconds left, a frame of 0.03 ends the countdown, and "Open" replaces the zero
    // text within the same frame. The stored end stays, so a restart before the click finds it
    // passed and unlocks the chest again.
    if (chestTime <= 0) {
        chestInCountdown = false;
        unlocked = true;
        SetLabel("Open");
        chestState = ChestState::unlocked;
    }
}

void ChestItem::btnClicked() {
    Click();
    switch (chestState) {
        case ChestState::unlocked: {
            // The key goes before the prize is given, so a restart finds no passed end that would
            // unlock the chest a second time.
            Prefs::DeleteKey(keyName);
            if (DfManager* menu = dfManager.Get()) menu->GivePrize(left);
            chestState = ChestState::opened;
            SetLabel("unlock");
            PlayOnce(Names::kOpenClip);
            // The closing method is due when the open clip ends, or after a delay of 0 when there
            // is no such clip.
            const AnimationState* open = animation ? animation->State(Names::kOpenClip) : nullptr;
            Invoke(Names::kCloseChestAnimation, open ? open->length() : 0.0f);
            // Returns instead of breaking, so the last line of this method cannot start the locked
            // clip over the opening.
            return;
        }
        case ChestState::locked:
            if (DfManager* menu = dfManager.Get()) menu->SetAndOpenChestBeforeTime(this, left);
            break;
        case ChestState::opened:
            // The chest stays opened until the reply arrives; the locking itself happens in
            // SetChestData.
            Listen();
            AskForTime();
            break;
        // No server time has arrived yet, so whether the chest is ready is unknown and the click
        // makes no step.
        case ChestState::start: return;
    }
    if (Animation* player = animation.Get(); player && !player->isPlaying()) player->Play(Names::kLockedClip);
}

void ChestItem::OpenChestBeforeTime() {
    Click();
    DfManager* menu = dfManager.Get();
    // Only a chest still counting down is sold: a Yes that comes after the countdown ended (or a
    // second Yes) charges nothing.
    if (chestState == ChestState::locked) {
        const int price = left ? Constants::SILVER_CHEST_COST_BEFORE_TIME.Of(engine())
                               : Constants::GOLD_CHEST_COST_BEFORE_TIME.Of(engine());
        Shop* shop = menu ? menu->GetShop() : nullptr;
        // A missing menu ends here too, since shop is null without one; the branches below can
        // therefore use menu unchecked.
        if (!shop) {
            Log::Error("No shop in the menu to pay for the chest", kTag);
        } else if (shop->Coins() < price) {
            menu->GlobalNotification(std::string(Names::kNotEnoughChestCoins), false);
        } else {
            shop->SetCoins(shop->Coins() - price);
            // With the key gone, the next ScheduleChestNotifications finds no end for this chest
            // and cancels its reminder.
            Prefs::DeleteKey(keyName);
            unlocked = true;
            chestTime = 0;
            chestState = ChestState::unlocked;
            chestInCountdown = false;
            SetLabel("Open");
        }
    }
    // The confirmation closes on every outcome, including a refused payment and a chest that was
    // no longer locked.
    if (menu) menu->HideOpenChestBeforeTIme();
}

void ChestItem::OnApplicationPause(bool /*paused*/) {
    if (Constants::HAS_CHEST.Of(engine())) ScheduleChestNotifications(engine());
}

void ChestItem::ScheduleChestNotifications(Engine& engine) {
    Notifications& notifications = Notifications::Of(engine);
    const DateTime now = DateTime::Now();
    for (const ChestKind& kind : {kGold, kSilver}) {
        const std::optional<DateTime> end = Prefs::HasKey(kind.key) ? ReadEnd(kind.key) : std::nullopt;
        // An absent or unreadable end counts as a delay of 0 and so leads to the cancel branch.
        const double delay = end ? DifferenceInSeconds(*end, now) : 0.0;
        if (delay <= 0) {
            // Nothing to come back for: no countdown, or one that has ended already.
            notifications.Cancel(kind.id);
            continue;
        }
        LocalNotification n;
        n.id = kind.id;
        // Both times are cut to whole seconds: a delay of 10799.6 becomes 10799, and a 3-hour
        // chest repeats every 10800.
        n.delay = std::floor(delay);
        n.repeatInterval = std::floor(Hours(engine, kind.silver) * 3600.0);
        n.title = kind.title;
        n.text = kind.text;
        n.color = Color32{1, 1, 1, 1};
        n.sound = n.vibrate = n.lights = true;
        n.bigIcon = std::string(Names::kNotificationIcon);
        notifications.Schedule(n);
    }
}

}  // namespace grell
