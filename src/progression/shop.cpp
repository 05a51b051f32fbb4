/*
 * Keeps the player's coin balance in the settings store and sells gun levels, boosts, ammunition,
 * health, the ads control and vision modes for it. A purchase goes through `Pay()`, which asks
 * `CanPay()` and then takes the price through `SetCoins()`, the one path that reports, stores and
 * displays a new balance; goods are handed out only after `Pay()` has returned true. Other code
 * reaches the balance through the `CoinBalance` hook, installed in `Awake()` and cleared in
 * `OnDestroy()`. `inMain`, also set in `Awake()`, decides whether messages and labels go to the
 * menu or to the match.
 */
#include "progression/shop.h"

#include <fmt/format.h>

#include <climits>
#include <string>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "combat/weapon_list.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "match/match_rewards.h"
#include "menu/df_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/progression_names.h"

namespace grell {

namespace Names = ProgressionNames;

namespace {
constexpr std::string_view kTag = "progression";

// Whether the store holds a whole number under `key` (a key holding a text or a float does not).
bool HoldsInt(std::string_view key) {
    // One default would be ambiguous, since the store could hold that very number. A missing or
    // non-integer value returns both defaults and fails both tests; a stored INT_MIN fails the
    // first but passes the second.
    return Prefs::GetInt(key, INT_MIN) != INT_MIN || Prefs::GetInt(key, INT_MAX) != INT_MAX;
}

void White(GameObject* button) {
    if (auto* image = button ? button->GetComponent<UiImage>() : nullptr) image->color = Color::White;
}

void SaveGuns() {
    if (auto content = Helpers::DataCont()) content->SaveGunDataToPlayerPrefs();
}
}  // namespace

GRELL_REGISTER(Shop, Component) {
    b.Field("inMain", &Shop::inMain);
    b.Method("AddCoins", &Shop::AddCoins);
    b.Method("ActivatedGun", &Shop::ActivatedGun);
    b.Method("FullAmmoForWeapon", &Shop::FullAmmoForWeapon);
    b.Method("FullAmmoForAllWeapons", &Shop::FullAmmoForAllWeapons);
    b.Method("BuyMaxHealth", &Shop::BuyMaxHealth);
    b.Method("BuyAdsControl", &Shop::BuyAdsControl);
    // The two vision purchases take their registered names from `MatchNames`, so callers using the
    // same constants stay in step with them.
    b.Method(std::string(MatchNames::kBuyThermalVision), &Shop::BuyThermalVision);
    b.Method(std::string(MatchNames::kBuyNightVision), &Shop::BuyNightVision);
}

GRELL_REGISTER(CoinsControl, Component) {
    b.Field("coinsLabel", &CoinsControl::coinsLabel);
    b.Method("ChangeChoins", &CoinsControl::ChangeChoins);
}

// Falls back to the HUD object "pnlShop" when the scene search finds no shop. Null means that
// neither way led to one, and callers have to allow for it.
Shop* Shop::OfScene(Engine& engine) {
    Scene& scene = engine.scene();
    if (Shop* shop = scene.FindObjectOfType<Shop>()) return shop;
    GameManager* gm = scene.FindObjectOfType<GameManager>();
    GameObject* panel = gm ? gm->HudObject("pnlShop") : nullptr;
    return panel ? panel->GetComponent<Shop>() : nullptr;
}

void Shop::Awake() {
    // Scene index 0 counts as the menu. This overwrites any value the registered field `inMain`
    // had before, and it must come first because the button binding depends on it.
    inMain = engine().activeSceneIndex() == 0;
    if (!inMain) BindMatchButtons();
    // A stored balance wins over the starting value in `coins_`; on a first run the starting value
    // is written, so the key exists from then on.
    if (Prefs::HasKey(Names::kCoinsKey))
        coins_ = Coins();
    else
        Prefs::SetInt(Names::kCoinsKey, coins_);
    // The shop of the scene takes the hook from a shop of an earlier scene; a stand-in stays.
    CoinBalance& hook = CoinBalance::Of(engine());
    if (hook.Present() && hook.owner.IsNone()) return;
    // The callbacks hold a handle and not a bare `this`: once the shop is gone, reading gives 0
    // and writing does nothing.
    Ref<Shop> self(this);
    hook.get = [self] {
        Shop* shop = self.Get();
        return shop ? shop->Coins() : 0;
    };
    hook.set = [self](int value) {
        if (Shop* shop = self.Get()) shop->SetCoins(value);
    };
    // The owner's id lets `OnDestroy()` tell its own hook from one that a later shop has
    // installed.
    hook.owner = Id();
}

void Shop::BindMatchButtons() {
    // The shop sits on the panel at the canvas's top level.
    Transform* canvas = transform().parent();
    if (!canvas) return;
    const std::pair<std::string_view, void (Shop::*)()> buttons[] = {
        {Names::kFullAmmoButtonPath, &Shop::FullAmmoForWeapon},
        {Names::kFullHealthButtonPath, &Shop::BuyMaxHealth},
        {Names::kFullAmmoAllButtonPath, &Shop::FullAmmoForAllWeapons},
    };
    // A missing button is reported and skipped, so the others still get bound.
    for (const auto& [path, buy] : buttons) {
        Transform* found = canvas->Find(path);
        auto* button = found ? found->gameObject().GetComponent<UiButton>() : nullptr;
        if (!button) {
            Log::Warning(fmt::format("No purchase button \"{}\" beside the shop", path), kTag);
            continue;
        }
        // `buy` is captured by value, so the listener does not refer to the local table after this
        // method returns.
        button->onClick.AddListener(*this, [this, buy] { (this->*buy)(); });
    }
}

void Shop::OnDestroy() {
    CoinBalance& hook = CoinBalance::Of(engine());
    // If the next scene's shop has already taken the hook, the ids differ and its hook survives
    // this shop's end.
    if (hook.owner == Id()) hook = {};
}

// The reference is kept after the first search and looked up again when it reads as none.
DfManager* Shop::Menu() {
    if (!dfManager) dfManager = engine().scene().FindObjectOfType<DfManager>();
    return dfManager.Get();
}

GameManager* Shop::Match() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

// The store is read afresh on each call, so a change made there by other code is picked up.
// `coins_` answers only when the key is missing or holds no whole number, and the latter is logged
// once until the next `SetCoins()`.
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

// Writes even when the value is unchanged, which also replaces an unreadable entry with a proper
// number. Going from 500 to 380 reports a sink with the amount 380, the new balance and not the
// 120 spent.
void Shop::SetCoins(int value) {
    // Must be read before `coins_` and the store change, or the direction of the change would be
    // lost.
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
    // Comes after `coins_` is set, because the labels are filled from that field.
    RefreshLabels();
}

void Shop::AddCoins(int coins) {
    SetCoins(CoinBalance::Sum(Coins(), coins));
}

void Shop::RefreshLabels() {
    if (inMain) {
        if (DfManager* menu = Menu()) {
            menu->UpdateAllCoinsTextValues(coins_);
            return;
        }
    } else if (GameManager* gm = Match()) {
        gm->UpdateAllCoinsTextValues(coins_);
        return;
    }
    // Reached only without a menu or match manager to pass the value on; the labels are then
    // updated directly.
    for (CoinsControl* label : engine().scene().FindObjectsOfType<CoinsControl>()) label->ChangeChoins(coins_);
}

void Shop::Notify(const std::string& message, bool good) {
    if (!inMain) {
        if (GameManager* gm = Match()) {
            gm->GlobalNotification(message, good);
            return;
        }
    } else if (DfManager* menu = Menu()) {
        menu->GlobalNotification(message, good);
        return;
    }
    // With no manager to show the message, it is offered by method name to the objects of the
    // scene.
    engine().scene().CallOnAll("GlobalNotification", {message, good});
}

// Takes only a text so that it fits the `refuse` parameter of `CanPay()` and `Pay()`. Outside a
// match, or without a manager, the text goes out as a good message.
void Shop::Notice(const std::string& message) {
    if (GameManager* gm = inMain ? nullptr : Match())
        gm->ChickNotification(message);
    else
        Notify(message, true);
}

// `refuse` is the method that tells the player about missing coins. `positive` also demands a
// balance above zero: a price of 0 with 0 coins passes without it and is refused with it.
bool Shop::CanPay(int price, bool positive, void (Shop::*refuse)(const std::string&)) {
    // Subtracting a negative price would add coins, so it is turned down here, with a log line and
    // no message to the player.
    if (price < 0) {
        Log::Error(fmt::format("A price of {} coins is not a price; nothing was bought", price), kTag);
        return false;
    }
    const int balance = Coins();
    if (balance < price || (positive && balance <= 0)) {
        (this->*refuse)(Constants::NOT_MONEY);
        return false;
    }
    return true;
}

// Checks again even if the caller has just used `CanPay()`, so no price is taken without a check.
bool Shop::Pay(int price, bool positive, void (Shop::*refuse)(const std::string&)) {
    if (!CanPay(price, positive, refuse)) return false;
    SetCoins(Coins() - price);
    return true;
}

// --- guns -----------------------------------------------------------------------------------------

void Shop::ActivatedGun(int gunID) {
    GunPtr gun = GunDefinition::FindMyByID(gunID);
    if (!gun) {
        Log::Error(fmt::format("The player owns no gun {}; nothing was bought", gunID), kTag);
        return;
    }
    // The count is signed so that a gun without levels gives 0 - 1 = -1 below, which also ends the
    // purchase at levels of -1 and up. With 5 levels the purchase ends at level 4.
    const int levels = static_cast<int>(gun->gunLevels.size());
    if (gun->GunLevel >= levels - 1) return;  // the last level: nothing to buy
    // A locked gun costs `Cost`; an unlocked one costs what its next level asks, so a gun at level
    // 2 pays `gunLevels[3].cost`.
    int price = gun->Cost;
    if (gun->Unlocked) {
        const int next = gun->GunLevel + 1;
        // Level -1 is valid and leads to index 0; anything lower would index before the start of
        // the list.
        if (next < 0) {
            Log::Error(fmt::format("Gun {} stands at level {}; nothing was bought", gun->Name, gun->GunLevel), kTag);
            return;
        }
        price = gun->gunLevels[static_cast<std::size_t>(next)].cost;
    }
    if (!Pay(price, false, &Shop::NotifyBad)) return;
    // Has to run before `Unlocked` is set below, or a first purchase would be filed as an upgrade.
    Analytics::Of(engine()).Resource(ResourceFlow::Sink, Names::kCoinCurrency, static_cast<float>(gun->Cost),
                                     gun->Unlocked ? Names::kGunUpgradeItemType : Names::kGunBuyItemType, gun->Name);
    const bool bought = !gun->Unlocked;
    if (bought) {
        gun->Unlocked = true;
        gun->GunLevel = -1;  // the card's handler raises it to 0
        // Only a gun bought during a match is added to the weapon list; an upgrade adds no entry.
        if (!inMain) {
            if (!activeGuns)
                if (GameManager* gm = Match()) activeGuns = gm->GetActiveGuns();
            if (ActiveGuns* list = activeGuns.Get()) list->AddGunToScroller(gun);
        }
    }
    // The level is raised either by the listeners or by the lines after this block, not by both.
    // In the second case a new gun goes from -1 to 0 and a gun at level 2 goes to 3.
    if (WeaponActivated.HasListeners()) {
        WeaponActivated.Raise(gun);
        return;
    }
    // No card shows this gun: the shop applies the level itself, so nothing is paid for in vain.
    GunDefinition::UpgradeById(gun->ID, gun->GunLevel + 1);
    SaveGuns();
}

// Only takes the payment: true means the coins are gone and the caller still has to start the
// boost, since `BoostActive` is not set here.
bool Shop::BoostActivatedGun(int gunId) {
    GunPtr gun = GunDefinition::FindMyByID(gunId);
    if (!gun) {
        Log::Error(fmt::format("The player owns no gun {}; no boost was bought", gunId), kTag);
        return false;
    }
    if (!gun->Unlocked) return false;
    if (gun->BoostCost < 0) {
        Log::Error(fmt::format("A boost price of {} coins is not a price; nothing was bought", gun->BoostCost), kTag);
        return false;
    }
    // Tested before the running boost, so a player who lacks the coins and has a boost active is
    // told about the coins.
    if (Coins() < gun->BoostCost) {
        Notify(Constants::NOT_MONEY, false);
        return false;
    }
    // Has to precede `Pay()`, so a boost that is already running is not paid for again.
    if (gun->BoostActive) {
        Notify(Constants::BOOST_ACTIVE, false);
        return false;
    }
    if (!Pay(gun->BoostCost, false, &Shop::NotifyBad)) return false;
    Analytics::Of(engine()).Resource(ResourceFlow::Sink, Names::kCoinCurrency, static_cast<float>(gun->BoostCost),
                                     Names::kBuyBoostItemType, gun->Name);
    return true;
}

// --- the match shop -------------------------------------------------------------------------------

void Shop::FullAmmoForWeapon() {
    GameManager* gm = Match();
    if (!gm) return;
    // Asks without charging, so a player short of coins hears that first; the coins go only once a
    // gun is known to need ammunition.
    if (!CanPay(Constants::SHOP_AMMO_MAX, true, &Shop::Notice)) return;
    const GunPtr selected = gm->GunSelected();
    if (!selected) {
        Log::Warning("No gun in hand to fill", kTag);
        return;
    }
    // Full means both the reserve and the clip: a full reserve with one shot missing from the clip
    // can still be filled.
    if (selected->BulletsMax == selected->BulletsMaxDefault && selected->BulletsNow == selected->BulletsInClip) {
        Notice(std::string(Names::kFullAmmoAlready));
        return;
    }
    if (!Pay(Constants::SHOP_AMMO_MAX, true, &Shop::Notice)) return;
    Analytics::Of(engine()).Resource(ResourceFlow::Sink, Names::kCoinCurrency, 1.0f, Names::kBuyFullAmmo,
                                     Names::kBuyFullAmmo);
    if (CharConnector* hub = gm->character.Get())
        hub->AddBullets(selected->ID);
    else
        GunDefinition::BuyClip(selected->ID, selected->BulletsMax);
    // The manager is pointed at the player's own record before the bullets are redrawn.
    if (GunPtr owned = GunDefinition::FindMyByID(selected->ID)) gm->gunSelected = owned;
    gm->ShowBullets();
    Notice(std::string(Names::kClipBought));
    White(gm->HudObject("btnFullAmmo"));
    // The weapon list holds gun pointers of its own, so an entry with the same ID is switched to
    // the same record; otherwise list and manager could refer to different objects for one gun.
    if (!activeGuns) activeGuns = gm->GetActiveGuns();
    if (ActiveGuns* list = activeGuns.Get())
        for (GunPtr& entry : list->glist)
            if (entry && gm->gunSelected && entry->ID == gm->gunSelected->ID) entry = gm->gunSelected;
}

void Shop::FullAmmoForAllWeapons() {
    GameManager* gm = Match();
    if (!gm) return;
    // Needs no gun in hand, unlike the purchase for a single weapon, because `FullAmmo()` is
    // called without one.
    if (!Pay(Constants::SHOP_AMMO_MAX, true, &Shop::Notice)) return;
    GunDefinition::FullAmmo();
    gm->ShowBullets();
    Notice(std::string(Names::kFullAmmoBought));
    White(gm->HudObject("btnFullAmmo"));
}

void Shop::BuyMaxHealth() {
    GameManager* gm = Match();
    if (!gm) return;
    if (!CanPay(Constants::SHOP_HEALTH_MAX, true, &Shop::Notice)) return;
    CharConnector* hub = gm->character.Get();
    HealthAndDamage* health = hub ? hub->hDamage.Get() : nullptr;
    const bool single = Constants::IS_SINGLE_PLAYER.Of(engine());
    // A dead player counts as full, so no health is sold to them.
    bool full = gm->iAmDead;
    // Single player prefers the character's own figures and uses the manager's where the character
    // or its health component is missing. With 80 of 100 points the purchase goes on; at 100 or
    // above it stops.
    if (single) {
        const int most = hub && hub->character ? hub->character->MaxVitalityPoints() : gm->MaxHealth();
        full = full || (health ? health->Health() : gm->Health()) >= most;
    } else {
        full = full || gm->Health() >= gm->MaxHealth();
    }
    if (full) {
        Notice(std::string(Names::kFullHealthAlready));
        return;
    }
    // Stands before `Pay()`, so nothing is charged when there is no one to heal.
    if (!health) {
        Log::Warning("No local character to heal", kTag);
        return;
    }
    if (!Pay(Constants::SHOP_HEALTH_MAX, true, &Shop::Notice)) return;
    if (single)
        Analytics::Of(engine()).Resource(ResourceFlow::Sink, Names::kCoinCurrency, 1.0f, Names::kBuyMaxHealth,
                                         Names::kBuyMaxHealth);
    health->SetMaxHealth();
    Notice(std::string(Names::kFullHealthBought));
    White(gm->HudObject("btnFullHP"));
}

// --- the menu shop and the vision modes -----------------------------------------------------------

void Shop::BuyAdsControl() {
    if (!Pay(kAdsControlPrice, false, &Shop::NotifyBad)) return;
    Notify(std::string(Names::kAdsControlBought), true);
    Prefs::SetInt(Names::kAdsControlKey, 0);
    if (DfManager* menu = Menu()) {
        // Disabling the button keeps the player from buying the same thing again in this menu.
        if (UiButton* button = menu->btnBuyAdsControl.Get()) button->interactable = false;
        if (UiToggle* ads = menu->cbxAds.Get()) ads->SetIsOn(true);
    }
}

void Shop::BuyThermalVision() {
    BuyVision(MatchNames::kThermalVisionKey, Names::kThermalVisionName, "btnThermalVision", true);
}

void Shop::BuyNightVision() {
    BuyVision(MatchNames::kNightVisionKey, Names::kNightVisionName, "btnNightVision", false);
}

// `key` is the setting that records the purchase and `modeButton` the HUD button that the match
// reveals; `thermal` picks which purchase button disappears.
void Shop::BuyVision(std::string_view key, std::string_view what, std::string_view modeButton, bool thermal) {
    if (!Pay(kVisionPrice, false, &Shop::NotifyBad)) return;
    Analytics::Of(engine()).Design(MatchNames::kRadarEvent);
    // Stored before any button is touched, so the purchase is kept even when no menu or match
    // manager is found.
    Prefs::SetInt(key, 1);
    // The two blanks after "purchased" are the game's own text.
    Notify(Constants::CONFIRM_BUYING + " " + std::string(what), true);
    // The menu only hides its purchase button; the mode buttons belong to the match HUD.
    if (inMain) {
        if (DfManager* menu = Menu())
            if (GameObject* button = (thermal ? menu->btnThermalZui : menu->btnNightVisionZui).Get())
                button->SetActive(false);
        return;
    }
    GameManager* gm = Match();
    if (!gm) return;
    if (GameObject* button = (thermal ? gm->btnThermalZui : gm->btnNightVisionZui).Get()) button->SetActive(false);
    // Both the bought mode's button and the shared "btnVision" are shown; one that the HUD lacks
    // is skipped.
    for (std::string_view field : {modeButton, std::string_view("btnVision")})
        if (GameObject* shown = gm->HudObject(field)) shown->SetActive(true);
}

// --- coin labels ----------------------------------------------------------------------------------

void CoinsControl::Awake() {
    if (!coinsLabel) coinsLabel = gameObject().GetComponent<UiText>();
    // Gives the label its first value, as later ones arrive only when the balance is set. Without
    // a shop the text stays as it was.
    if (Shop* shop = Shop::OfScene(engine())) ChangeChoins(shop->Coins());
}

void CoinsControl::ChangeChoins(int coins) {
    if (UiText* label = coinsLabel.Get()) label->text = std::to_string(coins);
}

}  // namespace grell
