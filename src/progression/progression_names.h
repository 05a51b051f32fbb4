#pragma once
// Names of the progression part of the game that other parts reach: settings keys, class names,
// resource paths, child names of the shop's templates, analytics texts and the messages the player
// reads.
#include <string_view>

namespace grell::ProgressionNames {

// Settings key "Coins" int: the player's coin balance (no clamp; spends check it first).
inline constexpr std::string_view kCoinsKey = "Coins";
// Settings key "AdsControlEnabled" int 0: the ads control was bought (its presence is what counts).
inline constexpr std::string_view kAdsControlKey = "AdsControlEnabled";
// Settings keys of the chests: the end of a running countdown, "MM/dd/yyyy HH:mm:ss".
inline constexpr std::string_view kSilverChestKey = "SilverChestTime";
inline constexpr std::string_view kGoldChestKey = "GoldChestTime";
inline constexpr std::string_view kChestTimePattern = "MM/dd/yyyy HH:mm:ss";

inline constexpr std::string_view kShopClass = "Shop";
inline constexpr std::string_view kCoinsControlClass = "CoinsControl";
inline constexpr std::string_view kGunClass = "Gun";
inline constexpr std::string_view kSetGunsModuleClass = "SetGunsModule";
inline constexpr std::string_view kChestItemClass = "ChestItem";
inline constexpr std::string_view kGunCardClass = "GunCard";

// Analytics of a balance change: a resource event of this currency whose amount is the new balance.
inline constexpr std::string_view kCoinCurrency = "Coins";
inline constexpr std::string_view kCoinItemType = "Coin";
inline constexpr std::string_view kCoinSinkItem = "Potrosio Varnel Coin";
inline constexpr std::string_view kCoinSourceItem = " Dobio Varnel Coin";
// Item types and ids of the purchases.
inline constexpr std::string_view kGunUpgradeItemType = "Gun Upgrade";
inline constexpr std::string_view kGunBuyItemType = "Gun Buy";
inline constexpr std::string_view kBuyBoostItemType = "Buy Boost";
inline constexpr std::string_view kBuyFullAmmo = "Buy Full Ammo";
inline constexpr std::string_view kBuyMaxHealth = "Buy Max Health";
inline constexpr std::string_view kChestRewardItemType = "Chest Reward";
inline constexpr std::string_view kSmallChestItem = "Small Chest";
inline constexpr std::string_view kBigChestItem = "Big Chest";
// Design events.
inline constexpr std::string_view kBoostYesEvent = "Weapons:Boost:boost yes";
inline constexpr std::string_view kBoostNoEvent = "Weapons:Boost:boost no";
inline constexpr std::string_view kBoostedByChestEvent = "Weapon Boosted by Chest";

// What the vision purchases are called in their messages.
inline constexpr std::string_view kThermalVisionName = "Thermal Vision";
inline constexpr std::string_view kNightVisionName = "Night Vision";

// The children of a quick-bar slot and of a weapon-list item: the gun's icon, the boost badge and
// the level label.
inline constexpr std::string_view kSlotTextureChild = "textureSprite";
inline constexpr std::string_view kSlotBoostChild = "imgBoost";
inline constexpr std::string_view kSlotLevelChild = "txtLevel";
// Messages of the match shop (two blanks after "purchased" are the game's own text).
inline constexpr std::string_view kFullAmmoAlready = "You already have full ammo for this weapon!";
inline constexpr std::string_view kFullAmmoBought = "You have purchased  full ammo!";
inline constexpr std::string_view kClipBought = "You have purchased  clip of ammunition!";
inline constexpr std::string_view kFullHealthAlready = "You already have full health!";
inline constexpr std::string_view kFullHealthBought = "You have purchased  full health!";
inline constexpr std::string_view kAdsControlBought = "You have purchased  Ads Control";
inline constexpr std::string_view kNotEnoughChestCoins = "You don't have enough coins!";
inline constexpr std::string_view kNotEnoughExperience = "Not enough experience on ";
// The refund of a boost paid while no server time could be had.
inline constexpr std::string_view kBoostRefunded = "No server time, the boost was not started. Coins returned.";

// The match shop's purchase buttons on the HUD canvas (paths below the canvas).
inline constexpr std::string_view kBtnFullAmmoAll = "btnFullAmmoAll";
inline constexpr std::string_view kFullAmmoButtonPath = "pnlHud/btnFulAmmo";
inline constexpr std::string_view kFullHealthButtonPath = "pnlHud/btnHealthMax";
inline constexpr std::string_view kFullAmmoAllButtonPath = "pnlShop/btnFullAmmoAll";

// The gun card "ZuiPrefabs/ModelGun" and the child names its component binds.
inline constexpr std::string_view kGunCardTemplate = "ZuiPrefabs/ModelGun";
inline constexpr std::string_view kTxtBoostTime = "txtBoostTime";
inline constexpr std::string_view kLblPrice = "lblPrice";
inline constexpr std::string_view kLblName = "lblName";
inline constexpr std::string_view kLblDesc = "lblDesc";
inline constexpr std::string_view kLblFirerate = "pnlFireRate/lblFirerate";
inline constexpr std::string_view kLblBullets = "pnlBullets/lblBullets";
inline constexpr std::string_view kLblDamage = "pnlDamage/lblDamage";
inline constexpr std::string_view kSpnlUpgrades = "spnlUpgrades";
inline constexpr std::string_view kBtnBuy = "btnBuy";
inline constexpr std::string_view kBtnBuyText = "Text";
inline constexpr std::string_view kBtnBoost = "btnBoost";
inline constexpr std::string_view kPnlExperience = "pnlExperience";
inline constexpr std::string_view kSlExperience = "pnlExperience/slExperience";
inline constexpr std::string_view kSlExperienceMax = "pnlExperience/slExperienceMax";
inline constexpr std::string_view kSlXPBar = "slXPBar";
inline constexpr std::string_view kSlXPBarMax = "slXPBarMax";
inline constexpr std::string_view kLblExperience = "pnlExperience/lblExperience";
inline constexpr std::string_view kLblLevel = "lblLevel";
inline constexpr std::string_view kPnlBoost = "pnlBoost";
inline constexpr std::string_view kBtnYes = "btnYes";
inline constexpr std::string_view kBtnNo = "btnNo";
inline constexpr std::string_view kLblDescription = "lblDescription";
inline constexpr std::string_view kModelParent = "modelParent";
inline constexpr std::string_view kModelSprite = "modelSprite";

// The chest strip "ZuiPrefabs/pnlChest": the silver chest is the button "btnLeftChest", the gold
// one "btnRightChest"; their models sit under "Chest" and carry the clips "Locked" and "Open".
inline constexpr std::string_view kChestStripTemplate = "ZuiPrefabs/pnlChest";
inline constexpr std::string_view kChestStrip = "pnlChest";
inline constexpr std::string_view kSilverChestButton = "btnLeftChest";
inline constexpr std::string_view kGoldChestButton = "btnRightChest";
inline constexpr std::string_view kSilverChestModel = "Chest/ChestLeft/ChestPos1";
inline constexpr std::string_view kGoldChestModel = "Chest/ChestRight/ChestPos2";
inline constexpr std::string_view kChestClips = "Animations/Chest";
inline constexpr std::string_view kLockedClip = "Locked";
inline constexpr std::string_view kOpenClip = "Open";
inline constexpr std::string_view kCloseChestAnimation = "CloseChestAnimationAndStartNewOpening";  // delayed call
// The prize panel inside the strip and its card.
inline constexpr std::string_view kChestPrizePanel = "pnlChestPrize";
inline constexpr std::string_view kPrizeCard = "GunCard";
inline constexpr std::string_view kPrizeNextButton = "btnNext";
inline constexpr std::string_view kLblCardName = "lblCardName";
inline constexpr std::string_view kSprCardImage = "sprCardImage";
inline constexpr std::string_view kLblRandomXP = "lblRandomXP";
inline constexpr std::string_view kCoinTexture = "Inapp/Coins 3";

// The shop's confirmation dialog "ZuiPrefabs/pnlConfirmShop".
inline constexpr std::string_view kConfirmDialogTemplate = "ZuiPrefabs/pnlConfirmShop";
inline constexpr std::string_view kConfirmLabel = "lblQuestion";

// The chests' local notifications (silver and gold each its own identifier).
inline constexpr int kSilverNotificationId = 1;
inline constexpr int kGoldNotificationId = 2;
inline constexpr std::string_view kNotificationIcon = "notify_icon_big";

}  // namespace grell::ProgressionNames
