#include "progression/inventory_item.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/ui/ui_graphics.h"

namespace grell {

GRELL_REGISTER(InventoryItem, Component) {
    b.Field("ItemName", &InventoryItem::ItemName);
    b.Field("Icon", &InventoryItem::Icon);
    b.Field("WeaponIndex", &InventoryItem::WeaponIndex);
    b.Field("fromScrollerBar", &InventoryItem::fromScrollerBar);
    b.Method("Refresh", &InventoryItem::Refresh);
}

void InventoryItem::LoadMe(const InventorySlots& layout) {
    auto it = layout.find(gameObject().name());
    if (it == layout.end()) return;
    Set(it->second);
}

void InventoryItem::Set(const InventoryItemHelper& item) {
    ItemName = item.ItemName;
    Icon = item.Icon;
    WeaponIndex = item.WeaponIndex;
    Refresh();
}

void InventoryItem::Refresh() {
    auto* image = gameObject().GetComponent<UiImage>();
    if (!image) return;
    image->sprite = IsEmpty() || Icon.empty() ? nullptr : engine().resources().Load<Sprite>(Icon);
}

}  // namespace grell
