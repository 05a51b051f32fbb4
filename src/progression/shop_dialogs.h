#pragma once
// Two small pieces of the shop: the confirmation asked before a gun is bought or upgraded
// (`ConfirmDialogShop` holds the card in question and writes the question; `ModalDialogShop` is the
// component of each of its buttons), and `GunLevelSimulator`, an authoring aid that, placed in a
// scene, logs the level rows of a gun whose stats grow by fixed percentages, in the form the
// catalogue adds gun levels.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class GameObject;
class Gun;
class UiText;

class ConfirmDialogShop : public Component {
    GRELL_COMPONENT(ConfirmDialogShop)
public:
    // The shop panel hidden while the dialog is up, and the question.
    Ref<GameObject> panelShop;
    Ref<UiText> label;

    Gun* GetGun() const;
    // A card writes its question ("Are you sure you want to update X to level N?" for an owned gun
    // above level 0, else "Are you sure? " and the card's name) and hides the shop panel; none only
    // clears the dialog's card.
    void SetGun(Gun* card);

private:
    Ref<Gun> gun_;
};

class ModalDialogShop : public Component {
    GRELL_COMPONENT(ModalDialogShop)
public:
    bool yes = false;
    Ref<ConfirmDialogShop> confirm;

    // A Yes button has the dialog's card buy or upgrade its gun and clears the card.
    void OnClick();
};

class GunLevelSimulator : public Component {
    GRELL_COMPONENT(GunLevelSimulator)
public:
    bool exp = false;      // growth by percentage, rounded only for printing
    bool onlyOne = false;  // clip and ammunition stay
    bool add = false;      // growth by percentage, rounded at every level
    float startCost = 10;
    float costMultipler = 0.07f;
    float startDamage = 25;
    float damageMultiplier = 0.05f;
    float bulletInClip = 1;
    float bulletInClipMultiplier = 0.1f;
    float maxBullet = 1;
    float maxBulletMultiplier = 0.2f;
    float currCost = 0;
    float currDamage = 0;
    int maxLevel = 0;
    std::string output;
    int level = 0;

    // The rows from level 2 to maxLevel (at least level 2 when maxLevel >= 1), then the log line.
    void Start() override;
};

}  // namespace grell
