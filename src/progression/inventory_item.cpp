#include "progression/inventory_item.h"

#include <vector>

#include "combat/weapon_list.h"
#include "data/gun_definition.h"
#include "match/game_manager.h"
#include "platform/base/random.h"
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
    b.Method(std::string(InventoryItem::kGetRandomStartingWeapon), &InventoryItem::GetRandomStartingWeapon);
}

void InventoryItem::Start() {
    Refresh();
    if (gameObject().name() == kFirstSlot) Invoke(kGetRandomStartingWeapon, kStartingWeaponDelay);
}

void InventoryItem::GetRandomStartingWeapon() {
    auto* gm = engine().scene().FindObjectOfType<GameManager>();
    if (!gm) return;
    const std::vector<GunPtr> guns = GunDefinition::AllActivateGuns();
    if (ActiveGuns* list = gm->GetActiveGuns()) list->glist = guns;
    if (guns.empty()) return;
    gm->SetGunSelected(guns[static_cast<std::size_t>(Random::Range(0, static_cast<int>(guns.size())))]);
    if (gm->weaponsActive) gm->WeaponsFromHud();
    gm->ShowBullets();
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
