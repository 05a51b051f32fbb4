/*
 * Keeps the match's gun list in step with the weapon panel and with the gun the match manager
 * holds as selected. ActiveGuns fills its list in Awake; Start then finds the manager, takes the
 * panel's first child as the item template and builds one item per gun. Choosing a gun, by
 * position or by a search for ammunition, ends in Select, which tells the manager and rewrites the
 * ammunition label. ScrollerGuns reads the same guns into its own list and moves a position
 * through it, with WeaponSelected as the gate for each change.
 */
#include "combat/weapon_list.h"

#include <fmt/format.h>

#include "combat/combat_names.h"
#include "data/gun_definition.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/input.h"
#include "platform/ui/ui_graphics.h"
#include "progression/inventory_item.h"

namespace grell {

namespace Names = CombatNames;

GRELL_REGISTER(ActiveGuns, Component) {
    b.Field("labelGunName", &ActiveGuns::labelGunName);
    b.Method("GiveMeNextGunWithAmmo", &ActiveGuns::GiveMeNextGunWithAmmo);
    b.Method("GiveMeNextSlotGunWithAmmo", &ActiveGuns::GiveMeNextSlotGunWithAmmo);
    b.Method("WeaponSelected", &ActiveGuns::WeaponSelected);
}

GRELL_REGISTER(ScrollerGuns, Component) {
    b.Field("currentSelectedIndex", &ScrollerGuns::currentSelectedIndex);
    b.Field("labelGunName", &ScrollerGuns::labelGunName);
    b.Method("WeaponSelected", &ScrollerGuns::WeaponSelected);
    b.Method("WeaponIndexPlus", &ScrollerGuns::WeaponIndexPlus);
    b.Method("WeaponIndexMinus", &ScrollerGuns::WeaponIndexMinus);
}

namespace {

// The text is a snapshot, such as "7/30" for 7 in the clip and 30 as BulletsMax; it changes only
// when a selection calls this again.
void Label(const Ref<UiText>& label, const GunClass& gun) {
    if (label) label->text = fmt::format("{}/{}", gun.BulletsNow, gun.BulletsMax);
}

}  // namespace

// --- ActiveGuns ---------------------------------------------------------------------------------

bool ActiveGuns::HasAmmunition(const GunClass& gun) {
    // An empty clip still counts while BulletsMax is above 0, so a gun that merely needs a reload
    // is not passed over.
    return !GunType::UsesAmmunition(gun.Type) || gun.BulletsNow > 0 || gun.BulletsMax > 0;
}

void ActiveGuns::Awake() {
    glist = GunDefinition::AllActivateGuns();
}

// The lookup is repeated on each call until a manager is found, so the result can still be null
// and callers test it.
GameManager* ActiveGuns::Manager() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

// Needs the template and panel that Start sets. A gun added before Start therefore gets no item at
// once, but Start builds one for it from the list.
GameObject* ActiveGuns::MakeItem(const GunClass& gun) {
    if (!modelPrefab || !scrollerPanel) return nullptr;
    GameObject* item = engine().scene().Instantiate(*modelPrefab, scrollerPanel.Get());
    if (!item) return nullptr;
    item->SetActive(true);
    item->SetName(gun.NameStatic);
    if (Transform* icon = item->transform().Find(Names::kItemIcon))
        if (auto* image = icon->gameObject().GetComponent<UiRawImage>()) {
            image->texture = engine().resources().Load<Texture>(gun.PathToIcon);
            // With no texture loaded the image is switched off rather than drawn without an icon.
            image->SetEnabled(image->texture != nullptr);
        }
    // The item is what the player drags onto the quick bar: it carries its gun.
    auto* entry = item->GetComponent<InventoryItem>();
    if (!entry) entry = item->AddComponent<InventoryItem>();
    entry->WeaponIndex = gun.ID;
    entry->ItemName = item->name();
    entry->Icon = gun.PathToIcon;
    entry->fromScrollerBar = false;
    entry->Refresh();
    return item;
}

void ActiveGuns::Start() {
    Manager();
    scrollerPanel = &transform();
    // The template must be read before the loop below, which adds items under this same panel.
    modelPrefab = transform().childCount() > 0 ? &transform().GetChild(0)->gameObject() : nullptr;
    for (const GunPtr& gun : glist) {
        if (!gun) continue;
        MakeItem(*gun);
        weaponsIndex = gun->ID;
    }
    // Only a list of exactly one gun is selected here; with more, the selection is left as it is.
    if (glist.size() == 1 && glist[0]) {
        Select(glist[0]);
        weaponsIndex = glist[0]->ID;
    }
}

void ActiveGuns::Select(const GunPtr& gun) {
    if (!gun) return;
    if (GameManager* gm = Manager()) gm->SetGunSelected(gun);
    Label(labelGunName, *gun);
}

void ActiveGuns::AddGunToScroller(GunPtr gun) {
    if (!gun) return;
    glist.push_back(gun);
    weaponsIndex += 1;
    GunPtr named = gun;
    // The new gun is already in the list, so this search finds at least itself. If an earlier
    // entry has the same ID, that entry's name goes on the item.
    for (const GunPtr& g : glist)
        if (g && g->ID == gun->ID) {
            named = g;
            break;
        }
    if (GameObject* item = MakeItem(*gun)) item->SetName(named->NameStatic);
}

// Reads the cached manager without looking for it, because this method is const: without the
// quickBarSlots hook, Manager() must have run before, or the result is empty. Unset slot
// references are left out, which moves later slots forward.
std::vector<QuickBarSlot> ActiveGuns::Slots() const {
    if (quickBarSlots) return quickBarSlots();
    std::vector<QuickBarSlot> out;
    const GameManager* gm = gManager.Get();
    if (!gm) return out;
    for (const Ref<InventoryItem>& slot : gm->allQuickBarSlots)
        if (slot) out.push_back({slot->ItemName, slot->WeaponIndex});
    return out;
}

void ActiveGuns::GiveMeNextGunWithAmmo() {
    // An empty list must leave here, since the size is used below both minus one and as a divisor.
    if (glist.empty()) return;
    GameManager* gm = Manager();
    const GunPtr selected = gm ? gm->GunSelected() : nullptr;
    std::size_t start = glist.size() - 1;  // a gun not in the list: the scan starts at the first
    for (std::size_t i = 0; i < glist.size(); ++i)
        if (glist[i] && glist[i] == selected) start = i;
    // With three guns and the second selected, start is 1 and the steps visit positions 2, 0 and
    // 1; the last is the selected gun itself and is skipped. With the selected gun not listed,
    // start is 2 and the order is 0, 1, 2.
    for (std::size_t step = 1; step <= glist.size(); ++step) {
        const GunPtr& candidate = glist[(start + step) % glist.size()];
        if (!candidate || candidate == selected || !HasAmmunition(*candidate)) continue;
        Select(candidate);
        return;
    }
    if (labelGunName) labelGunName->text = std::string(MatchNames::kOutOfAmmo);
}

// Finds the selected gun's name in the list, looks for that name on the quick bar and scans onward
// from there. If the gun is not listed, not on the bar, or has no usable successor there, the list
// search takes over.
void ActiveGuns::GiveMeNextSlotGunWithAmmo() {
    GameManager* gm = Manager();
    const GunPtr selected = gm ? gm->GunSelected() : nullptr;
    std::string current;
    for (const GunPtr& g : glist)
        if (g && g == selected) current = g->NameStatic;
    if (current.empty()) Log::Error(Names::kCurrentGunNotOnBar, "combat");
    const std::vector<QuickBarSlot> slots = Slots();
    GunPtr chosen;
    // The loop does not stop at the first match: with slots A, B, A, C and A selected, the first A
    // finds B and the second finds C, so C is chosen if both have ammunition.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (current.empty() || slots[i].ItemName != current) continue;
        GunPtr found;
        for (std::size_t step = 1; step <= slots.size() && !found; ++step) {
            const QuickBarSlot& next = slots[(i + step) % slots.size()];
            if (next.WeaponIndex == -1) continue;
            GunPtr gun = GetWeaponByName(next.ItemName);
            if (gun && gun != selected && HasAmmunition(*gun)) found = gun;
        }
        if (found)
            chosen = found;
        else
            Log::Error(Names::kNoNextGunOnBar, "combat");
    }
    if (chosen) {
        Select(chosen);
        return;
    }
    Log::Info(Names::kFallBackToList);
    GiveMeNextGunWithAmmo();
}

bool ActiveGuns::CheckIfNextWeaponIsNotNull(int index) {
    const std::vector<QuickBarSlot> slots = Slots();
    // Index -1 asks about the first slot: the unsigned cast wraps and adding 1 gives 0. Values
    // below -1 are refused by the test that follows. The last slot has no next one, as this check
    // does not go round.
    const std::size_t next = static_cast<std::size_t>(index) + 1;
    return index >= -1 && next < slots.size() && slots[next].WeaponIndex != -1;
}

GunPtr ActiveGuns::GetWeaponByName(std::string_view wName) {
    for (const GunPtr& g : glist)
        if (g && g->NameStatic == wName) return g;
    Log::Info(fmt::format("{}{}{}", Names::kGunNotFoundPrefix, wName, Names::kGunNotFoundSuffix));
    return nullptr;
}

GunPtr ActiveGuns::GetWeaponById(int wID) {
    for (const GunPtr& g : glist)
        if (g && g->ID == wID) return g;
    Log::Info(fmt::format("{}{}{}", Names::kGunNotFoundPrefix, wID, Names::kGunNotFoundSuffix));
    return nullptr;
}

// The argument is a position in the list, not a gun ID; positions outside it are ignored.
void ActiveGuns::WeaponSelected(int weaponIndex) {
    if (weaponIndex < 0 || weaponIndex >= static_cast<int>(glist.size())) return;
    Select(glist[static_cast<std::size_t>(weaponIndex)]);
}

// --- ScrollerGuns -------------------------------------------------------------------------------

void ScrollerGuns::Start() {
    sniperShoot = engine().scene().FindObjectOfType<GameManager>();
    scrollerPanel = &transform();
    glist = GunDefinition::AllActivateGuns();
    if (glist.size() == 1 && glist[0]) {
        if (sniperShoot) sniperShoot->SetGunSelected(glist[0]);
        Label(labelGunName, *glist[0]);
    }
    // Applies the registered starting position; if it lies outside the list, nothing is selected
    // by this call.
    WeaponSelected(currentSelectedIndex);
}

void ScrollerGuns::WeaponSelected(int weaponIndex) {
    if (weaponIndex < 0 || weaponIndex >= static_cast<int>(glist.size())) return;
    const GunPtr& gun = glist[static_cast<std::size_t>(weaponIndex)];
    if (!gun) return;
    if (sniperShoot) sniperShoot->SetGunSelected(gun);
    // The position is stored only after the range and null tests, so a refused choice leaves the
    // old one standing.
    currentSelectedIndex = weaponIndex;
    Label(labelGunName, *gun);
}

void ScrollerGuns::WeaponIndexPlus() {
    if (currentSelectedIndex + 1 < static_cast<int>(glist.size())) WeaponSelected(currentSelectedIndex + 1);
}

void ScrollerGuns::WeaponIndexMinus() {
    if (currentSelectedIndex - 1 >= 0) WeaponSelected(currentSelectedIndex - 1);
}

void ScrollerGuns::Update() {
    const float wheel = Input::Axis("Mouse ScrollWheel");
    // Scrolling down or a comma goes forward in the list. The else allows one step per call at
    // most, and forward wins if both directions are pressed.
    if (wheel < 0 || Input::KeyPressed(",")) {
        WeaponIndexPlus();
    } else if (wheel > 0 || Input::KeyPressed(".")) {
        WeaponIndexMinus();
    }
}

void ScrollerGuns::AddGunToScroller(GunPtr /*gun*/) {
    // The loop runs over a copy of the child list because each immediate destroy takes a child out
    // of the original.
    for (Transform* child : std::vector<Transform*>(transform().children()))
        engine().scene().DestroyImmediate(&child->gameObject());
    // The list is read afresh instead of adding the argument; selecting the same position again
    // then refreshes the manager's gun and the label.
    glist = GunDefinition::AllActivateGuns();
    WeaponSelected(currentSelectedIndex);
}

}  // namespace grell
