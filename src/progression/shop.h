#pragma once
// The coin balance and everything bought with it: `Shop`, one per scene that sells (beside the menu
// manager in the menu, on the HUD's shop panel in a match), holds the player's coins, stored under
// "Coins" (a first start stores the initial 50). Every change is reported to analytics as a
// resource event whose amount is the new balance (a sink when it went down, a source when it went
// up, none when equal), stored at once, and written into every coin label of the scene
// (`CoinsControl`) through the scene's manager. The shop of the scene fills the engine's
// `CoinBalance` hook through which the match pays and charges coins (rewards, pick-ups, radar).
//
// Purchases check the balance first and never take it below 0: a refusal shows "You don't have
// enough Coins. Get some more!" and changes nothing. A gun id the player does not own is logged and
// refused (false), never thrown out of a button handler.
//
// A stored balance that is not a whole number is reported once and reads as the shop's cached
// balance (the initial 50 until a change); it stays stored until the next change replaces it.
#include <string>
#include <string_view>

#include "data/data_container.h"
#include "platform/base/event.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class ActiveGuns;
class DfManager;
class Engine;
class GameManager;
class UiText;

class Shop : public Component {
    GRELL_COMPONENT(Shop)
public:
    static constexpr int kInitialCoins = 50;

    using ShopEventHandler = Event<GunPtr>;

    Ref<DfManager> dfManager;
    Ref<GameManager> gManager;
    Ref<ActiveGuns> activeGuns;
    // Raised after a gun was bought or upgraded with coins; every gun card listens.
    ShopEventHandler WeaponActivated;
    // True when made in the menu scene (scene index 0).
    bool inMain = false;

    void Awake() override;
    void OnDestroy() override;

    int Coins();
    void SetCoins(int value);
    // Coins = Coins + coins (a negative amount spends), stopping at the ends of an int.
    void AddCoins(int coins);

    // Buys (locked) or upgrades (unlocked) the player's gun with that id and raises
    // WeaponActivated; nothing at the last level.
    void ActivatedGun(int gunID);
    // Pays for a 3-day experience boost of that gun; the caller switches the boost on.
    bool BoostActivatedGun(int gunId);

    // The match shop: one coin each.
    void FullAmmoForWeapon();
    void FullAmmoForAllWeapons();
    void BuyMaxHealth();
    // The menu's ads control, kAdsControlPrice coins.
    static constexpr int kAdsControlPrice = 200;
    void BuyAdsControl();
    // The vision modes, bought once for kVisionPrice coins (stored "ThermalVision" / "NightVision" = 1);
    // in a match the purchase button gives way to the mode buttons.
    static constexpr int kVisionPrice = 35;
    void BuyThermalVision();
    void BuyNightVision();

    // The shop of the scene of `engine`: the first active one, else the one on the match's shop
    // panel (which is hidden while the player is not shopping); none when there is neither.
    static Shop* OfScene(Engine& engine);

private:
    // In a match: the HUD's full-ammunition and full-health buttons and the panel's
    // full-ammunition-for-every-gun button buy through this shop.
    void BindMatchButtons();
    DfManager* Menu();
    GameManager* Match();
    void RefreshLabels();
    // The central message of the scene's manager.
    void Notify(const std::string& message, bool good);
    // The small match notice (the central message outside a match).
    void Notice(const std::string& message);
    // Whether the balance holds `price` (and, with `positive`, is above 0); the refusal is shown
    // through `refuse`. Pay also takes the price.
    bool CanPay(int price, bool positive, void (Shop::*refuse)(const std::string&));
    bool Pay(int price, bool positive, void (Shop::*refuse)(const std::string&));
    void NotifyBad(const std::string& message) { Notify(message, false); }
    void BuyVision(std::string_view key, std::string_view what, std::string_view modeButton, bool thermal);

    int coins_ = kInitialCoins;
    bool reportedUnreadable_ = false;
};

// A coin label: shows the balance when it starts and whenever the balance changes.
class CoinsControl : public Component {
    GRELL_COMPONENT(CoinsControl)
public:
    Ref<UiText> coinsLabel;

    void Awake() override;
    void ChangeChoins(int coins);
};

}  // namespace grell
