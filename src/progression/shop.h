#pragma once
// The coin balance: `Shop`, one per scene that sells (in a match it sits on the shop panel), holds
// the player's coins, stored under "Coins" (a first start stores the initial 50). Every change is
// reported to analytics as a resource event whose amount is the new balance (a sink when it went
// down, a source when it went up, none when equal), stored at once, and written into every coin
// label of the scene (`CoinsControl`). The shop of the scene fills the engine's `CoinBalance` hook
// through which the match pays and charges coins.
//
// A stored balance that is not a whole number is reported once and reads as the shop's cached
// balance (the initial 50 until a change); it stays stored until the next change replaces it.
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class UiText;

class Shop : public Component {
    GRELL_COMPONENT(Shop)
public:
    static constexpr int kInitialCoins = 50;

    // True when made in the menu scene (scene index 0).
    bool inMain = false;

    void Awake() override;
    void OnDestroy() override;

    int Coins();
    void SetCoins(int value);
    // Coins = Coins + coins (a negative amount spends), stopping at the ends of an int.
    void AddCoins(int coins);

    // The vision modes, bought once for kVisionPrice coins (stored "ThermalVision" / "NightVision" = 1);
    // in a match the purchase button gives way to the mode buttons.
    static constexpr int kVisionPrice = 35;
    void BuyThermalVision();
    void BuyNightVision();

private:
    void RefreshLabels();
    void Notify(const std::string& message, bool good);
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
    void Start() override;
    void ChangeChoins(int coins);
};

}  // namespace grell
