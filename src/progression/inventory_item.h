#pragma once
// One slot of the in-match weapon quick bar: the gun it holds (name, icon path, gun id) and the
// icon it shows. The match manager fills the slots from the stored layout "InventorySave" or with
// the default guns; the slot's own drag-and-drop arrangement comes with the shop. The slot "First"
// hands the player a random activated gun 2 s after its start, so a match never runs without a
// selected gun (the gun the end-of-match experience falls back to).
#include <string>
#include <string_view>

#include "data/binary_records.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {

class InventoryItem : public Component {
    GRELL_COMPONENT(InventoryItem)
public:
    static constexpr std::string_view kFirstSlot = "First";
    static constexpr std::string_view kGetRandomStartingWeapon = "GetRandomStartingWeapon";  // delayed call
    static constexpr float kStartingWeaponDelay = 2.0f;

    std::string ItemName;
    std::string Icon;
    int WeaponIndex = InventoryItemHelper::kEmptySlot;
    // Filled from the gun list rather than dropped on by the player.
    bool fromScrollerBar = false;

    bool IsEmpty() const { return WeaponIndex == InventoryItemHelper::kEmptySlot; }
    InventoryItemHelper Helper() const { return {ItemName, Icon, WeaponIndex}; }
    // Takes its entry of the layout by its object's name; a slot without an entry keeps what it had.
    void LoadMe(const InventorySlots& layout);
    void Set(const InventoryItemHelper& item);
    // Shows the icon of its gun on its image (none for an empty slot).
    void Refresh();
    // The match manager's selected gun becomes a random activated gun (the weapon list is set to
    // them anew); the ammunition label shows it and an open weapon list closes. None: nothing.
    void GetRandomStartingWeapon();

    void Start() override;
};

}  // namespace grell
