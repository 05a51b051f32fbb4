#pragma once
// `Gun`, one card of the shop's gun list (menu and match): a gun's name, description, level, price,
// ammunition, damage, fire rate and experience bar, with three actions: buy a locked gun, upgrade
// an unlocked one whose experience allows the next level, and a 3-day experience boost (+50 %)
// bought with coins, with its countdown. The card's widgets are the children of its template
// "ZuiPrefabs/ModelGun" (progression_names.h); coins go through the scene's `Shop`; every change of
// the gun is saved at once under "GunData". It speaks to the manager of its scene through
// `ShopSceneManager`.
//
// The experience steps are step list 6 of the content asset (0, 300, 700, ... 9000 for levels 0 to
// 10): a gun at level L below the last may be upgraded once its experience is above step L + 1, or
// equals the last step.
#include <array>
#include <string>
#include <vector>

#include "data/data_container.h"
#include "platform/base/date_time.h"
#include "platform/base/event.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class GameObject;
class Shop;
class ShopSceneManager;
class Transform;
class UiButton;
class UiSlider;
class UiText;

class Gun : public Component {
    GRELL_COMPONENT(Gun)
public:
    Ref<UiText> lblTimer;
    Ref<UiText> cena;
    Ref<UiText> lblName;
    Ref<UiText> lblDesc;
    Ref<UiText> firerate;
    Ref<UiText> metci;
    Ref<UiText> snaga;
    Ref<UiSlider> sldUpgrades;
    Ref<UiButton> btnBuy;
    Ref<UiText> btnBuyText;
    Ref<UiButton> btnBoost;
    Ref<UiSlider> gunExperience;
    Ref<UiSlider> gunExperienceMax;
    Ref<UiText> gunExpLabel;
    Ref<UiText> lblLevel;
    Ref<GameObject> pnlBoost;
    Ref<UiButton> btnYes;
    Ref<UiButton> btnNo;
    Ref<UiText> lblBoost;
    Ref<Transform> modelParent;
    // The scene's manager (the match manager or the menu manager).
    Ref<Component> managerRef;
    // The player's gun shown.
    GunPtr myGunClass;
    int GunLvl = 1;
    int MaxGunLevel = 2;
    std::string gunName;
    int gunID = -1;
    Ref<GameObject> gunPrefab;
    bool timerRunning = false;

    // Sets the card up for a gun (the list builder calls it for each card).
    void AwakeCall(GunPtr gunClass);
    void RefreshReferences();

    // The buy / upgrade button.
    void OnClick();
    // Buys or upgrades through the scene's shop (also the confirmation dialog's Yes).
    void clickGun();
    // The shop's WeaponActivated handler: the gun was bought or upgraded.
    void onActivatedGun(GunPtr gun);
    // Runs onActivatedGun with the player's gun of this card (an unowned id is logged).
    void ActivateGun();

    void clickBoost();
    void clickBoostYes();
    void clickBoostNo();

    // Experience from a prize card: +50 % (truncated) while boosted, kept within 0 and the last
    // step; saved.
    void AddExpirience(int xpValue);
    void UpdateExpBar();

    // The boost state against the server's time: the countdown of the time left, or the boost's
    // end. False (logged) when the stored end time cannot be read; the card is then left as it was.
    bool GunIsInBooster(DateTime timeNow);
    float LevelTimer() const { return boostTimer_; }
    void SetLevelTimer(float seconds);
    // "2d:23h:59m:58s".
    static std::string CountdownText(float seconds);

    const std::string& GunName() const { return gunName; }
    // Sets the card up anew from the player's gun of the same id.
    void RefreshMyValues();
    // The card's 3D model is not shown by this game.
    void SetGunPrefabOnOff(bool /*onOff*/) {}

    // The upgrade rule and the experience bar: (bar minimum, bar maximum, next-level requirement).
    // `steps` is the experience step list; GetStepForGun sorts it in place.
    static bool CheckIfCanUpgradeGun(const GunClass& gun, const std::vector<int>& steps, bool useChest);
    static std::array<int, 3> GetStepForGun(const GunClass& gun, std::vector<int>& steps);
    // The greatest step index whose range holds the experience; 0 when none.
    static int GetLevelForGun(const GunClass& gun, const std::vector<int>& steps);
    bool CheckIfCanUpgradeGun(const GunClass& gun);

    // Step list 6 of the content asset (rebuilt when empty); none without the asset.
    static std::vector<int>* ExperienceSteps();

    void Update() override;

private:
    ShopSceneManager* Manager();
    Shop* TheShop();
    void Subscribe();
    void Unsubscribe();
    void ShowExperienceBar();
    void EndBoost(bool offerAgain);

    float boostTimer_ = 10;
    Ref<Shop> subscribedTo_;
    ListenerId subscription_ = 0;
};

}  // namespace grell
