#pragma once
// The in-match weapon list: the guns the local player may pick during a match, one icon item per
// gun on the weapon panel, look-ups by name and id, and the choice of the next gun when the one in
// hand runs dry (the quick bar first, then the list, each only among guns that still have
// ammunition). `ScrollerGuns` is the older selector over the same guns: the mouse wheel, the comma
// and period keys and two buttons, without wrap-around.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_container.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class GameManager;
class GameObject;
class Transform;
class UiText;

// One quick-bar slot as the weapon list reads it: the gun's fixed name, and its id (-1: empty).
struct QuickBarSlot {
    std::string ItemName;
    int WeaponIndex = -1;
};

class ActiveGuns : public Component {
    GRELL_COMPONENT(ActiveGuns)
public:
    // The guns of this match (shared records: their bullet counts are the live ones).
    std::vector<GunPtr> glist;
    Ref<UiText> labelGunName;
    Ref<GameManager> gManager;
    Ref<Transform> scrollerPanel;
    int weaponsIndex = 0;
    Ref<GameObject> modelPrefab;
    // The quick-bar slots in order. Unset, the match manager's quick-bar slots.
    std::function<std::vector<QuickBarSlot>()> quickBarSlots;

    // A gun bought during the match.
    void AddGunToScroller(GunPtr gun);
    // The next gun of the list after the selected one (cyclic) that has ammunition; none: no switch.
    void GiveMeNextGunWithAmmo();
    // The gun of the next quick-bar slot (cyclic) with ammunition, else the next list gun with
    // ammunition; with none, no switch and "Out of ammo!" on the ammunition label.
    void GiveMeNextSlotGunWithAmmo();
    bool CheckIfNextWeaponIsNotNull(int index);
    GunPtr GetWeaponByName(std::string_view wName);
    GunPtr GetWeaponById(int wID);
    void WeaponSelected(int weaponIndex);

    // A clip bullet or a spare one left (melee guns always count).
    static bool HasAmmunition(const GunClass& gun);

    void Awake() override;
    void Start() override;

private:
    std::vector<QuickBarSlot> Slots() const;
    GameManager* Manager();
    void Select(const GunPtr& gun);
    GameObject* MakeItem(const GunClass& gun);
};

class ScrollerGuns : public Component {
    GRELL_COMPONENT(ScrollerGuns)
public:
    int currentSelectedIndex = 0;  // the position of the selected gun
    Ref<UiText> labelGunName;
    Ref<GameManager> sniperShoot;
    std::vector<GunPtr> glist;
    Ref<Transform> scrollerPanel;

    void WeaponSelected(int weaponIndex);
    void AddGunToScroller(GunPtr gun);
    void WeaponIndexPlus();
    void WeaponIndexMinus();

    void Start() override;
    void Update() override;
};

}  // namespace grell
