#include "menu/df_manager.h"

#include <fmt/format.h>

#include "data/constants.h"
#include "data/content_assets.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/base/date_time.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "progression/chest_item.h"
#include "progression/daily_quests.h"
#include "progression/guns_module.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "toolkit/menu_audio.h"

namespace grell {

namespace {
constexpr std::string_view kTag = "menu";
constexpr std::string_view kNoInternet = "There is no internet connection!";

void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

GRELL_REGISTER(DfManager, Component) {
    b.Field("cm", &DfManager::cm);
    b.Field("shop", &DfManager::shop);
    b.Field("scrollerGuns", &DfManager::scrollerGuns);
    b.Field("pnlGlobalNotification", &DfManager::pnlGlobalNotification);
    b.Field("lblGNotificationText", &DfManager::lblGNotificationText);
    b.Field("btnBuyAdsControl", &DfManager::btnBuyAdsControl);
    b.Field("cbxAds", &DfManager::cbxAds);
    b.Field("btnThermalZui", &DfManager::btnThermalZui);
    b.Field("btnNightVisionZui", &DfManager::btnNightVisionZui);
    b.Field("pnlOpenChestBeforeTimer", &DfManager::pnlOpenChestBeforeTimer);
    b.Field("btnYesOpenBeforeTime", &DfManager::btnYesOpenBeforeTime);
    b.Field("btnNoOpenBeforeTime", &DfManager::btnNoOpenBeforeTime);
    b.Field("txtOpenBeforeTime", &DfManager::txtOpenBeforeTime);
    b.Method("FindAllCoins", &DfManager::FindAllCoins);
    b.Method("GlobalNotification", &DfManager::GlobalNotification);
    b.Method("SetBoosterActivated", &DfManager::SetBoosterActivated);
    b.Method("CallGetTimeDate", &DfManager::CallGetTimeDate);
    b.Method(std::string(MatchNames::kGetTimeDate), &DfManager::GetTimeDate);
    b.Method("UpdateAllCoinsTextValues", &DfManager::UpdateAllCoinsTextValues);
    b.Method("GivePrize", &DfManager::GivePrize);
    b.Method("SetAndOpenChestBeforeTime", &DfManager::SetAndOpenChestBeforeTime);
    b.Method("HideOpenChestBeforeTIme", &DfManager::HideOpenChestBeforeTIme);
    b.Method("DisplayAchievement", &DfManager::DisplayAchievement);
}

void DfManager::Start() {
    Engine& e = engine();
    Achivements& tracker = Achivements::Of(e);
    tracker.ResetAllGUIEventListeners();
    tracker.onAchievementGranted.Add(this, &DfManager::DisplayAchievement);
    if (!e.FindState<DailyQuestsManager>()) DailyQuestsManager::Of(e).Initialize(LoadCharactersAsset(e.resources()));
}

void DfManager::DisplayAchievement(std::string name, std::string description, std::string /*imagePath*/, int points) {
    Log::Info(fmt::format("Achievement: {} ({}), {} points", name, description, points), "menu");
}

void DfManager::OnApplicationPause(bool paused) {
    if (!paused) return;
    if (Achivements* tracker = Achivements::IfMade(engine())) tracker->SaveAchievements();
}

void DfManager::OnApplicationQuit() {
    if (Achivements* tracker = Achivements::IfMade(engine())) tracker->SaveAchievements();
}

void DfManager::Awake() {
    FindAllCoins();
}

void DfManager::FindAllCoins() {
    allCoinsFromMain.clear();
    for (CoinsControl* label : engine().scene().FindObjectsOfType<CoinsControl>())
        if (UiText* text = label->gameObject().GetComponent<UiText>()) allCoinsFromMain.emplace_back(text);
}

Shop* DfManager::GetShop() {
    if (!shop) shop = engine().scene().FindObjectOfType<Shop>();
    return shop.Get();
}

SetGunsModule* DfManager::GetSetGunsModule() {
    if (!scrollerGuns) scrollerGuns = engine().scene().FindObjectOfType<SetGunsModule>();
    return scrollerGuns.Get();
}

void DfManager::GlobalNotification(const std::string& message, bool good) {
    if (UiText* label = lblGNotificationText.Get()) {
        label->text = message;
        label->color = good ? Color::Green : Color::Red;
    } else {
        Log::Info(message, kTag);
    }
    Show(pnlGlobalNotification.Get(), true);
}

void DfManager::UpdateAllCoinsTextValues(int currentCoins) {
    if (allCoinsFromMain.empty()) FindAllCoins();
    for (const auto& label : allCoinsFromMain)
        if (label) label->text = std::to_string(currentCoins);
}

// --- server time and boosts -----------------------------------------------------------------------

void DfManager::CallGetTimeDate() {
    StartRoutine(MatchNames::kGetTimeDate, {true});
}

Routine DfManager::GetTimeDate(bool Now) {
    auto request =
        Http::Of(engine()).Get(Constants::URL_GET_TIME_DATE, HttpOptions{0, std::string(MatchNames::kTimeLogName)});
    co_await request;
    std::optional<DateTime> time;
    if (request->ok()) {
        std::optional<std::string> payload = GameManager::GetStringForResponse(request->body);
        time = payload ? Helpers::TryGetTimeFromString(*payload) : std::nullopt;
        if (payload && !time) Log::Error(fmt::format("The server's time \"{}\" is not a date", *payload), kTag);
    } else {
        GlobalNotification(std::string(kNoInternet), false);
        Log::Error(kNoInternet, kTag);
    }
    if (!time) {
        // The chests go on by the machine's clock; a boost never takes it for the server's.
        SettlePendingBoosts(false);
        onTimeReceived.Raise(DateTime::Now().ToString());
        co_return;
    }
    hadResponse = true;
    const std::string text = time->ToString();
    Prefs::SetString(Now ? MatchNames::kTimeAndDateNowKey : MatchNames::kLastPlayedDateTimeKey, text);
    // The boosts that waited start before the gun list reads the boosts.
    SettlePendingBoosts(true);
    if (SetGunsModule* guns = GetSetGunsModule()) guns->SetBoosterDataAftherGetTimeResponce(text);
    onTimeReceived.Raise(text);
}

void DfManager::SetBoosterActivated(int gunID, bool bActive) {
    StartRoutine(GetTimeDate(true));
    if (!GunDefinition::FindMyByID(gunID)) {
        Log::Error(fmt::format("No owned gun {} to boost", gunID), kTag);
        return;
    }
    if (!hadResponse) {
        pendingBoosts.emplace_back(gunID, bActive);
        return;
    }
    ApplyBoost(gunID, bActive);
}

void DfManager::ApplyBoost(int gunID, bool bActive) {
    GunPtr gun = GunDefinition::FindMyByID(gunID);
    if (!gun) return;
    const std::string stored = Prefs::GetString(MatchNames::kTimeAndDateNowKey);
    const DateTime now = Helpers::GetTimeFromString(stored);
    if (bActive) Prefs::SetString(MatchNames::kBoostActivatedKey, stored);
    gun->boostEndTime = now.AddDays(Constants::BOOST_ACTIVE_DAYS.Of(engine())).ToString();
    gun->BoostActive = true;
    if (auto content = Helpers::DataCont()) content->SaveGunDataToPlayerPrefs();
}

void DfManager::SettlePendingBoosts(bool timeKnown) {
    auto pending = std::exchange(pendingBoosts, {});
    for (const auto& [gunID, bActive] : pending) {
        if (timeKnown) {
            ApplyBoost(gunID, bActive);
            continue;
        }
        GunPtr gun = GunDefinition::FindMyByID(gunID);
        Shop* menuShop = GetShop();
        if (gun && menuShop) menuShop->AddCoins(gun->BoostCost);
        GlobalNotification(std::string(ProgressionNames::kBoostRefunded), false);
    }
}

// --- chests -------------------------------------------------------------------------------------

void DfManager::GivePrize(bool /*silverChest*/) {
    // The chest-prize panel and its sequence of prize cards belong to the menu's own panels.
}

void DfManager::SetAndOpenChestBeforeTime(ChestItem* item, bool silver) {
    Show(pnlOpenChestBeforeTimer.Get(), true);
    Ref<ChestItem> chest(item);
    if (UiButton* yes = btnYesOpenBeforeTime.Get()) {
        yes->onClick.RemoveAllListeners();
        yes->onClick.AddListener(*this, [chest] {
            if (ChestItem* c = chest.Get()) c->OpenChestBeforeTime();
        });
    }
    if (UiButton* no = btnNoOpenBeforeTime.Get()) {
        no->onClick.RemoveAllListeners();
        no->onClick.AddListener(*this, [this] { HideOpenChestBeforeTIme(); });
    }
    const int price = silver ? Constants::SILVER_CHEST_COST_BEFORE_TIME.Of(engine())
                             : Constants::GOLD_CHEST_COST_BEFORE_TIME.Of(engine());
    if (UiText* text = txtOpenBeforeTime.Get())
        text->text = fmt::format(
            "Are you sure you want to open this chest before time runs out for <color=red>{}</color> "
            "<color=yellow>coins</color>?",
            price);
}

void DfManager::HideOpenChestBeforeTIme() {
    if (CameraAudioMainMenu* hub = cm.Get()) hub->Play();
    Show(pnlOpenChestBeforeTimer.Get(), false);
}

}  // namespace grell
