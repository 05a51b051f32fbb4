#pragma once
// The shop's templates as data, which `grell content` writes under content/resources/ (a test keeps
// the committed files equal to what this makes):
// - "ZuiPrefabs/ModelGun": a gun card with its `Gun` and every child the card binds (buy and boost
//   buttons wired to the card, the boost offer hidden);
// - "ZuiPrefabs/pnlChest": the chest strip with the silver ("btnLeftChest") and gold
//   ("btnRightChest") chest buttons, their models under "Chest" playing the clips of
//   "Animations/Chest", and the hidden prize panel "pnlChestPrize" with its card "GunCard";
// - "ZuiPrefabs/pnlConfirmShop": the confirmation asked before a gun is bought or upgraded;
// - "Animations/Chest": the chest models' clips "Locked" and "Open".
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

// The size of a gun card on a 1920 x 1080 canvas, which the shop lists lay out in a row.
inline constexpr float kGunCardWidth = 440;
inline constexpr float kGunCardHeight = 640;
inline constexpr float kGunCardSpacing = 20;

// The shop's gun list on a canvas with "pnlShop/ScrollerGunsContainer/ScrollerGuns" (the match's
// HUD canvas and the menu's): the list is a `SetGunsModule` laying its cards out in a row,
// left-aligned in "ScrollerGunsContainer", which slides it sideways.
void AddGunListToCanvas(Json& canvas);

// The match shop on the HUD canvas (`MakeHudCanvas` calls it): the gun list "ScrollerGuns" (a
// `SetGunsModule` laying its cards out in a row, left-aligned in "ScrollerGunsContainer", which
// slides it sideways), the button of full ammunition for every gun "btnFullAmmoAll", and the HUD's
// full-ammunition and full-health buttons, which buy through the panel's `Shop`.
void AddShopToHudCanvas(Json& canvas);

Json MakeGunCardTemplate();
Json MakeChestStripTemplate();
Json MakeConfirmDialogTemplate();
Json MakeChestClips();

// (path under the resource folder, file content) of every file above.
std::vector<std::pair<std::string, Json>> MakeShopContent();
Status WriteShopContent(const std::filesystem::path& resourcesDir);

}  // namespace grell
