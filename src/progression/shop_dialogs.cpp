/*
 * Carries a purchase from question to answer, and separately prints level tables for authoring. A
 * gun card passes itself to ConfirmDialogShop::SetGun, which remembers it and writes the question;
 * a click on Yes then reaches ModalDialogShop::OnClick, which fetches that card, has it buy and
 * clears it. The remembered card is the only state the two dialog classes share. GunLevelSimulator
 * does not touch the dialog and does its work once, in Start.
 */
#include "progression/shop_dialogs.h"

#include <fmt/format.h>

#include <cmath>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_graphics.h"
#include "progression/shop_gun.h"

namespace grell {

namespace {
// Half to the even neighbour (the rounding of the default mode).
float RoundEven(float value) {
    // 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}
}  // namespace

GRELL_REGISTER(ConfirmDialogShop, Component) {
    b.Field("panelShop", &ConfirmDialogShop::panelShop);
    b.Field("label", &ConfirmDialogShop::label);
    b.Method("SetGun", &ConfirmDialogShop::SetGun);
}

// These names are the ones MakeConfirmDialogTemplate writes into its JSON, so a rename has to be
// made in both places.
GRELL_REGISTER(ModalDialogShop, Component) {
    b.Field("yes", &ModalDialogShop::yes);
    b.Field("confirm", &ModalDialogShop::confirm);
    b.Method("OnClick", &ModalDialogShop::OnClick);
}

// Only the inputs are registered; level, currCost, currDamage and output are working values.
GRELL_REGISTER(GunLevelSimulator, Component) {
    b.Field("exp", &GunLevelSimulator::exp);
    b.Field("onlyOne", &GunLevelSimulator::onlyOne);
    b.Field("add", &GunLevelSimulator::add);
    b.Field("startCost", &GunLevelSimulator::startCost);
    b.Field("costMultipler", &GunLevelSimulator::costMultipler);
    b.Field("startDamage", &GunLevelSimulator::startDamage);
    b.Field("damageMultiplier", &GunLevelSimulator::damageMultiplier);
    b.Field("bulletInClip", &GunLevelSimulator::bulletInClip);
    b.Field("bulletInClipMultiplier", &GunLevelSimulator::bulletInClipMultiplier);
    b.Field("maxBullet", &GunLevelSimulator::maxBullet);
    b.Field("maxBulletMultiplier", &GunLevelSimulator::maxBulletMultiplier);
    b.Field("maxLevel", &GunLevelSimulator::maxLevel);
}

Gun* ConfirmDialogShop::GetGun() const {
    return gun_.Get();
}

// The card is stored before the null check, so passing none clears it and leaves the text and the
// panel as they are.
void ConfirmDialogShop::SetGun(Gun* card) {
    gun_ = card;
    if (!card) return;
    // The lookup finds nothing for a gun the player does not own, hence the null test before the
    // level is read. An owned gun at level 3 is asked about level 4.
    GunPtr mine = GunDefinition::FindMyByID(card->gunID);
    std::string question = mine && mine->GunLevel != 0 ? fmt::format("Are you sure you want to update {} to level {}?",
                                                                     mine->Name, mine->GunLevel + 1)
                                                       : Constants::CONFIRM_DIALOG + card->GunName();
    if (UiText* text = label.Get()) text->text = std::move(question);
    if (GameObject* panel = panelShop.Get()) panel->SetActive(false);
}

// A No returns at once and leaves the card in the dialog until the next SetGun.
void ModalDialogShop::OnClick() {
    if (!yes) return;
    ConfirmDialogShop* dialog = confirm.Get();
    Gun* card = dialog ? dialog->GetGun() : nullptr;
    if (!card) return;
    // Buy first, clear second: with the card gone, another Yes click finds none and cannot buy
    // again.
    card->clickGun();
    dialog->SetGun(nullptr);
}

void GunLevelSimulator::Start() {
    // The loop tests at its end, so a maxLevel of 1 still prints the row for level 2.
    if (maxLevel >= 1) {
        level = 2;
        do {
            // `exp` wins when both flags are set. It compounds the unrounded cost: 10 at 7% runs
            // 10.7, 11.449, 12.25 and prints 11, 11, 12. `add` carries the rounded value on and
            // prints 11, 12, 13.
            if (exp) {
                startCost *= 1 + costMultipler;
                startDamage *= 1 + damageMultiplier;
                currCost = RoundEven(startCost);
                currDamage = RoundEven(startDamage);
            } else if (add) {
                startCost = RoundEven(startCost * (1 + costMultipler));
                startDamage = RoundEven(startDamage * (1 + damageMultiplier));
                currCost = startCost;
                currDamage = startDamage;
            }
            // Rounded at every level in either mode, so a clip of 1 growing by 10% stays at 1,
            // while 10 goes to 11 and then 12.
            if (!onlyOne) {
                bulletInClip = RoundEven(bulletInClip * (1 + bulletInClipMultiplier));
                maxBullet = RoundEven(maxBullet * (1 + maxBulletMultiplier));
            }
            output += fmt::format("\t tGun.AddGunLevel({}, {}, {}, {},{});\n", level, currCost, currDamage,
                                  bulletInClip, maxBullet);
            ++level;
        } while (level <= maxLevel);
    }
    // The rows go out as one message, which is empty when maxLevel is below 1.
    Log::Info(output);
}

}  // namespace grell
