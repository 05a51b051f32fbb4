#include "progression/shop.h"

#include <fmt/format.h>

#include <climits>
#include <string>

#include "data/constants.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "match/match_rewards.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui_graphics.h"
#include "progression/progression_names.h"

namespace grell {

namespace Names = ProgressionNames;

namespace {
constexpr std::string_view kTag = "progression";

// Whether the store holds a whole number under `key` (a key holding a text or a float does not).
bool HoldsInt(std::string_view key) {
    return Prefs::GetInt(key, INT_MIN) != INT_MIN || Prefs::GetInt(key, INT_MAX) != INT_MAX;
}
}  // namespace

GRELL_REGISTER(Shop, Component) {
    b.Field("inMain", &Shop::inMain);
    b.Method("AddCoins", &Shop::AddCoins);
    b.Method(std::string(MatchNames::kBuyThermalVision), &Shop::BuyThermalVision);
    b.Method(std::string(MatchNames::kBuyNightVision), &Shop::BuyNightVision);
}

GRELL_REGISTER(CoinsControl, Component) {
    b.Field("coinsLabel", &CoinsControl::coinsLabel);
    b.Method("ChangeChoins", &CoinsControl::ChangeChoins);
}

void Shop::Awake() {
    inMain = engine().activeSceneIndex() == 0;
    if (Prefs::HasKey(Names::kCoinsKey))
        coins_ = Coins();
    else
        Prefs::SetInt(Names::kCoinsKey, coins_);
    // The shop of the scene takes the hook from a shop of an earlier scene; a stand-in stays.
    CoinBalance& hook = CoinBalance::Of(engine());
    if (hook.Present() && hook.owner.IsNone()) return;
    Ref<Shop> self(this);
    hook.get = [self] {
        Shop* shop = self.Get();
        return shop ? shop->Coins() : 0;
    };
    hook.set = [self](int value) {
        if (Shop* shop = self.Get()) shop->SetCoins(value);
    };
    hook.owner = Id();
}

void Shop::OnDestroy() {
    CoinBalance& hook = CoinBalance::Of(engine());
    if (hook.owner == Id()) hook = {};
}

int Shop::Coins() {
    if (!Prefs::HasKey(Names::kCoinsKey)) return coins_;
    if (!HoldsInt(Names::kCoinsKey)) {
        if (!reportedUnreadable_)
            Log::Error(fmt::format("The stored coin balance \"{}\" is not a whole number; {} coins stand in until "
                                   "the next change",
                                   Names::kCoinsKey, coins_),
                       kTag);
        reportedUnreadable_ = true;
        return coins_;
    }
    coins_ = Prefs::GetInt(Names::kCoinsKey, coins_);
    return coins_;
}

void Shop::SetCoins(int value) {
    const int before = Coins();
    if (value != before) {
        const bool spent = value < before;
        Analytics::Of(engine()).Resource(spent ? ResourceFlow::Sink : ResourceFlow::Source, Names::kCoinCurrency,
                                         static_cast<float>(value), Names::kCoinItemType,
                                         spent ? Names::kCoinSinkItem : Names::kCoinSourceItem);
    }
    coins_ = value;
    Prefs::SetInt(Names::kCoinsKey, value);
    reportedUnreadable_ = false;
    RefreshLabels();
}

void Shop::AddCoins(int coins) {
    SetCoins(CoinBalance::Sum(Coins(), coins));
}

void Shop::RefreshLabels() {
    if (!inMain) {
        if (auto* gm = engine().scene().FindObjectOfType<GameManager>()) {
            gm->UpdateAllCoinsTextValues(coins_);
            return;
        }
    }
    for (CoinsControl* label : engine().scene().FindObjectsOfType<CoinsControl>()) label->ChangeChoins(coins_);
}

void Shop::Notify(const std::string& message, bool good) {
    GameManager* gm = inMain ? nullptr : engine().scene().FindObjectOfType<GameManager>();
    if (gm)
        gm->GlobalNotification(message, good);
    else
        engine().scene().CallOnAll("GlobalNotification", {message, good});
}

void Shop::BuyThermalVision() {
    BuyVision(MatchNames::kThermalVisionKey, Names::kThermalVisionName, "btnThermalVision", true);
}

void Shop::BuyNightVision() {
    BuyVision(MatchNames::kNightVisionKey, Names::kNightVisionName, "btnNightVision", false);
}

void Shop::BuyVision(std::string_view key, std::string_view what, std::string_view modeButton, bool thermal) {
    if (Coins() < kVisionPrice) {
        Notify(Constants::NOT_MONEY, false);
        return;
    }
    AddCoins(-kVisionPrice);
    Analytics::Of(engine()).Design(MatchNames::kRadarEvent);
    Prefs::SetInt(key, 1);
    // The two blanks after "purchased" are the game's own text.
    Notify(Constants::CONFIRM_BUYING + " " + std::string(what), true);
    if (inMain) return;
    GameManager* gm = engine().scene().FindObjectOfType<GameManager>();
    if (!gm) return;
    if (GameObject* button = (thermal ? gm->btnThermalZui : gm->btnNightVisionZui).Get()) button->SetActive(false);
    for (std::string_view field : {modeButton, std::string_view("btnVision")})
        if (GameObject* shown = gm->HudObject(field)) shown->SetActive(true);
}

void CoinsControl::Awake() {
    if (!coinsLabel) coinsLabel = gameObject().GetComponent<UiText>();
    Start();
}

void CoinsControl::Start() {
    CoinBalance& balance = CoinBalance::Of(engine());
    if (balance.Present()) ChangeChoins(balance.get());
}

void CoinsControl::ChangeChoins(int coins) {
    if (UiText* label = coinsLabel.Get()) label->text = std::to_string(coins);
}

}  // namespace grell
