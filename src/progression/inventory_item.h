#pragma once
// One slot of the in-match weapon quick bar: the gun it holds (name, icon path, gun id) and the
// icon it shows. The match manager fills the slots from the stored layout "InventorySave" or with
// the default guns; the slot's own drag-and-drop arrangement comes with the shop.
#include <string>

#include "data/binary_records.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {

class InventoryItem : public Component {
    GRELL_COMPONENT(InventoryItem)
public:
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
};

}  // namespace grell
