#pragma once
// `GunCard`, the prize card of an opened chest (one card in the menu's chest-prize panel, reused for
// every prize). Each draw fills the card and grants the prize at once: experience for a random
// unlocked gun (100 to 149, through that gun's shop card: boosted x1.5, capped), coins (2 to 14, or
// 12 to 24), or a 3-day experience boost for a gun; the gun-unlock and map-unlock cards only show a
// prize the caller grants. Clicking the card closes it. Draws come from the engine's random source.
//
// A boost prize while no server time is known takes its end from the machine's clock, so it ends.
#include <memory>
#include <string>

#include "data/data_container.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class DfManager;
class GameObject;
class Gun;
class Map;
class SetGunsModule;
class Texture;
class UiRawImage;
class UiText;

class GunCard : public Component {
    GRELL_COMPONENT(GunCard)
public:
    enum class MyEnum { weaponxp = 0, weaponBoost = 1, coin = 2, unlockWeapon = 3, unlockMap = 4 };

    Ref<DfManager> dfman;
    std::shared_ptr<Texture> coinTexture;
    Ref<SetGunsModule> setGunsModule;
    Ref<UiText> lblCardName;
    Ref<UiRawImage> sprCardImage;
    Ref<GameObject> ctrl;
    Ref<Gun> currentGun;
    GunPtr currentRandomizedGun;
    int currentRandomizedXP = 0;
    Ref<UiText> lblRandomXP;
    MyEnum myState = MyEnum::weaponxp;

    void Awake() override;

    void GetRandomGunExpCard();
    void GetRandomCoinCard(bool low);
    void GetRandomGunBoostCard(GunPtr gunForBoosting);
    void GetUnlockGun();
    void GetUnlockMap(const Map& newMapUnlocked);
    // The card's button.
    void AddExpOnClick();

private:
    DfManager* Menu();
    SetGunsModule* Module();
    void Fill(const std::string& title, std::shared_ptr<Texture> picture, const std::string& line);
};

}  // namespace grell
