#pragma once
// Names of the progression part of the game that other parts reach: settings keys, class names,
// analytics texts.
#include <string_view>

namespace grell::ProgressionNames {

// Settings key "Coins" int: the player's coin balance (no clamp; spends check it first).
inline constexpr std::string_view kCoinsKey = "Coins";

inline constexpr std::string_view kShopClass = "Shop";
inline constexpr std::string_view kCoinsControlClass = "CoinsControl";

// Analytics of a balance change: a resource event of this currency whose amount is the new balance.
inline constexpr std::string_view kCoinCurrency = "Coins";
inline constexpr std::string_view kCoinItemType = "Coin";
inline constexpr std::string_view kCoinSinkItem = "Potrosio Varnel Coin";
inline constexpr std::string_view kCoinSourceItem = " Dobio Varnel Coin";

// What the vision purchases are called in their messages.
inline constexpr std::string_view kThermalVisionName = "Thermal Vision";
inline constexpr std::string_view kNightVisionName = "Night Vision";

// The children of a quick-bar slot and of a weapon-list item: the gun's icon, the boost badge and
// the level label.
inline constexpr std::string_view kSlotTextureChild = "textureSprite";
inline constexpr std::string_view kSlotBoostChild = "imgBoost";
inline constexpr std::string_view kSlotLevelChild = "txtLevel";

}  // namespace grell::ProgressionNames
