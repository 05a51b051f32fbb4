// The rewards outside matches and chests: the rewarded video's callbacks (a watched video pays 5
// coins), the double-reward offer after a match, a gun's boost from the server's time, the count
// of consecutive playing days and the daily prize.
#include <charconv>

#include <fmt/format.h>

#include "data/constants.h"
#include "data/data_container.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/match_names.h"
#include "menu/df_manager.h"
#include "menu/menu_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/services/ads.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/shop.h"

namespace grell {

namespace N = MenuNames;

namespace {
constexpr std::string_view kTag = "menu";
// ClaimYourPrize indexes this table by the selected position: 0 pays 12 coins, 6 pays 45. Its
// upper bound comes from the array's size, so the check follows when the table grows or shrinks.
constexpr int kDailyPrizes[] = {12, 15, 20, 25, 30, 35, 45};

// Null is accepted, so the result of a lookup can be passed straight in and a missing object is
// passed over.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// The whole text has to be one decimal integer. from_chars stops at the first character it can't
// use, and comparing its end with the text's end turns such a partial read into nullopt: "12"
// gives 12, while "12x", " 12", an empty text and a number too large for int give nothing.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

void DfManager::RegisterRewards(ClassBuilder<DfManager>& b) {
    b.Method("onMediaFinished", &DfManager::onMediaFinished);
    b.Method("onModuleClosedEvent", &DfManager::onModuleClosedEvent);
    b.Method("onModuleFailedEvent", &DfManager::onModuleFailedEvent);
    b.Method("onModuleLoadedEvent", &DfManager::onModuleLoadedEvent);
    b.Method("onModuleCachedEvent", &DfManager::onModuleCachedEvent);
    b.Method(std::string(N::kOpenDoublePricePanel), &DfManager::OpenDoublePricePanel);
    b.Method("PopulateDoublePriceGunInfo", &DfManager::PopulateDoublePriceGunInfo);
    b.Method("DisplayCoinsRewardInfo", &DfManager::DisplayCoinsRewardInfo);
    b.Method("WatchVideoForDoubleReward", &DfManager::WatchVideoForDoubleReward);
    b.Method("CheckDaysActivated", &DfManager::CheckDaysActivated);
    b.Method(std::string(N::kCheckDaysPlayed), &DfManager::CheckDaysPlayed);
    b.Method(std::string(N::kCheckDailyPrice), &DfManager::CheckDailyPrice);
    b.Method("ClaimYourPrize", &DfManager::ClaimYourPrize);
}

// --- the rewarded video ---------------------------------------------------------------------------

void DfManager::onMediaFinished(bool viewCompleted) {
    // An aborted view leaves here, before the payment below.
    if (!viewCompleted) {
        // Bad news, in red.
        GlobalNotification(std::string(MatchNames::kVideoNotWatched), false);
        return;
    }
    GlobalNotification(std::string(MatchNames::kVideoWatched), true);
    // The player's message has already gone out at this point; without a shop no coins are added
    // and the log entry is the trace of it.
    if (Shop* menuShop = GetShop())
        menuShop->AddCoins(MatchNames::kVideoCoins);
    else
        Log::Error("No shop to pay the video's coins into", kTag);
}

// This callback and the three after it only write to the log. None keeps a loaded or failed state
// in the manager, which is why WatchVideoForDoubleReward asks the video itself whether it is
// ready.
void DfManager::onModuleClosedEvent(const std::string& placement) {
    Log::Info("onModuleClosed:" + placement, kTag);
}

void DfManager::onModuleFailedEvent(const std::string& placement, const std::string& error, bool cached) {
    Log::Info(fmt::format("onModuleFailed:{}:{}:{}", placement, error, cached ? "True" : "False"), kTag);
}

void DfManager::onModuleLoadedEvent(const std::string& placement) {
    Log::Info("onModuleLoaded:" + placement, kTag);
}

void DfManager::onModuleCachedEvent(const std::string& placement) {
    Log::Info("onModuleCached:" + placement, kTag);
}

// --- the double-reward offer -------------------------------------------------------------------------

GameObject* DfManager::DoublePricePart(std::string_view child) const {
    // The panel holds an inner object of the same name, and the parts lie below that one: "lblExp"
    // is searched as "pnlDoublePrice/lblExp" from the panel's transform. A missing panel or an
    // unmatched path gives null, so callers test the result before using it.
    GameObject* panel = pnlDoublePrice.Get();
    Transform* t = panel ? panel->transform().Find(std::string("pnlDoublePrice/") + std::string(child)) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// One method serves both directions. Opening shows the panel, wires its close button and returns
// with the pending keys untouched, since PopulateDoublePriceGunInfo still reads one of them;
// closing hides the panel and goes on to the deletion below.
void DfManager::OpenDoublePricePanel(bool open, int /*amount*/) {
    Show(pnlDoublePrice.Get(), open);
    if (open) {
        GameObject* close = DoublePricePart("btnClose");
        if (UiButton* button = close ? close->GetComponent<UiButton>() : nullptr) {
            // The panel can be opened repeatedly. Without this, each opening would add one more
            // listener and a single click would close several times; as each close deletes one
            // key, a second run could also remove the other pending key.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener(*this, [this] { OpenDoublePricePanel(false, 0); });
        }
        return;
    }
    // The offer is gone: its pending data with it, one key at a time.
    if (Prefs::HasKey(N::kGunWithMostKillsKey))
        Prefs::DeleteKey(N::kGunWithMostKillsKey);
    else if (Prefs::HasKey(N::kCollectedCoinsKey))
        Prefs::DeleteKey(N::kCollectedCoinsKey);
}

void DfManager::PopulateDoublePriceGunInfo() {
    // The value has the form "id;exp". With "7;250" the split is at 1, the id is 7 and the
    // experience is "250", shown as "(250) x2". The experience stays text: it is displayed, never
    // calculated with.
    const std::string stored = Prefs::GetString(N::kGunWithMostKillsKey);
    if (stored.empty()) return;
    const std::size_t split = stored.find(';');
    // Without a semicolon split is npos, and substr(0, npos) yields the whole text, so parsing
    // before the check is well defined. The next line then rejects the value even when it is a
    // plain number.
    const std::optional<int> id = ParseInt(std::string_view(stored).substr(0, split));
    if (!id || split == std::string::npos) {
        Log::Error(fmt::format("The stored gun with most kills \"{}\" is not \"id;exp\"", stored), kTag);
        return;
    }
    GunPtr gun = GunDefinition::FindMyByID(*id);
    if (!gun) return;
    const std::string experience = stored.substr(split + 1);
    if (GameObject* o = DoublePricePart("lblGunName"))
        if (auto* text = o->GetComponent<UiText>()) text->text = fmt::format(N::kDoubleExpOffer, gun->Name);
    if (GameObject* o = DoublePricePart("lblExp"))
        if (auto* text = o->GetComponent<UiText>()) text->text = "(" + experience + ") x2";
    // The gun and coin pictures share the panel, so this method shows one and hides the other, and
    // DisplayCoinsRewardInfo does the reverse. Dropping either half would leave both visible after
    // the two kinds of offer have followed each other.
    if (GameObject* o = DoublePricePart("imgGun")) {
        o->SetActive(true);
        // A gun without an icon path clears the texture, so the picture of the gun offered before
        // doesn't stay.
        if (auto* image = o->GetComponent<UiRawImage>())
            image->texture = gun->PathToIcon.empty() ? nullptr : engine().resources().Load<Texture>(gun->PathToIcon);
    }
    Show(DoublePricePart("imgCoin"), false);
}

// Only the labels and pictures change here; no coins are paid. An amount of 20 and times of 2 read
// "( 20 ) x2".
void DfManager::DisplayCoinsRewardInfo(int amount, int times) {
    if (GameObject* o = DoublePricePart("lblGunName"))
        if (auto* text = o->GetComponent<UiText>()) text->text = std::string(N::kDoubleCoinsOffer);
    if (GameObject* o = DoublePricePart("lblExp"))
        if (auto* text = o->GetComponent<UiText>()) text->text = fmt::format("( {} ) x{}", amount, times);
    if (GameObject* o = DoublePricePart("imgCoin")) {
        o->SetActive(true);
        if (auto* image = o->GetComponent<UiImage>())
            image->sprite = engine().resources().Load<Sprite>(N::kCoinsSprite);
    }
    Show(DoublePricePart("imgGun"), false);
}

void DfManager::WatchVideoForDoubleReward() {
    RewardedVideo& video = RewardedVideo::Of(engine());
    // Readiness is asked at the moment of the call. If no video is ready the player is told so and
    // the panel stays as it is.
    if (!video.IsReady()) {
        GlobalNotification(std::string(N::kNoVideo), false);
        return;
    }
    video.Show();
}

// --- boosts -------------------------------------------------------------------------------------------

void DfManager::CheckDaysActivated(const std::string& gunName, bool bActive) {
    // The routine is started, not awaited: everything below works with hadResponse and the stored
    // time as they stand when StartRoutine returns.
    StartRoutine(GetTimeDate(true));
    GunPtr gun = GunDefinition::FindByName(gunName);
    if (!gun) {
        Log::Error(fmt::format("No gun \"{}\" to check the boost of", gunName), kTag);
        return;
    }
    // Without an answer from the server the boost is neither started nor ended.
    if (!hadResponse) return;
    const std::string stored = Prefs::GetString(MatchNames::kTimeAndDateNowKey);
    const DateTime now = Helpers::GetTimeFromString(stored);
    if (bActive) {
        Prefs::SetString(MatchNames::kBoostActivatedKey, stored);
        // Counting from the date and not the hour gives the activation day and the two after it:
        // started on 30 December at any time, the boost still runs on 1 January and is over on 2
        // January.
        boostExpiration = now.Date().AddDays(3);
    }
    // The boost ends on its last day, whichever year that falls in.
    if (boostExpiration && now.Date() >= *boostExpiration) gun->BoostActive = false;
}

// --- daily play -----------------------------------------------------------------------------------------

Routine DfManager::CheckDaysPlayed() {
    if (!hadResponse) co_return;
    const std::string now = Prefs::GetString(MatchNames::kTimeAndDateNowKey);
    const std::string last = Prefs::GetString(N::kFirstTimePlayingKey);
    // With no earlier date there is nothing to compare, so the first call just stores today's at
    // the end.
    if (!last.empty()) {
        const DateTime today = Helpers::GetTimeFromString(now).Date();
        const DateTime before = Helpers::GetTimeFromString(last).Date();
        // Whole dates: the turn of a month or a year is one day like any other.
        if (today != before) {
            // Only the day right after the last one raises the count. It stops at 3: a stored 2
            // becomes 3, and on the next consecutive day it stays 3 and the kNowPlayAdsKey flag is
            // set instead.
            if (before.AddDays(1) == today) {
                // The stored count takes precedence over the field, which serves only while the
                // key doesn't exist yet.
                int count = Prefs::HasKey(N::kDaysPlayedKey) ? Prefs::GetInt(N::kDaysPlayedKey, 0) : daysPlayed;
                if (count < 3)
                    ++count;
                else
                    Prefs::SetInt(N::kNowPlayAdsKey, 1);
                daysPlayed = count;
                Log::Info(fmt::format("Days played: {}", count), kTag);
            }
            Prefs::SetInt(N::kDaysPlayedKey, daysPlayed);
        }
    }
    // Written at each answered call, also on the same day, so the next comparison is with the
    // latest day played. If it kept the first date, only the second day could ever count as
    // consecutive.
    Prefs::SetString(N::kFirstTimePlayingKey, now);
}

Routine DfManager::CheckDailyPrice() {
    co_return;
}

void DfManager::ClaimYourPrize() {
    // A position outside the table or a missing shop pays nothing, yet the panel is closed in
    // either case.
    const int position = RewardsSelectedIndex();
    if (position >= 0 && position < static_cast<int>(std::size(kDailyPrizes)))
        if (Shop* menuShop = GetShop()) menuShop->AddCoins(kDailyPrizes[position]);
    Show(MenuObject("pnlRewards"), false);
}

}  // namespace grell
