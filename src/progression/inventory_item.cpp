/*
 * Runs the weapon slots of the match: an item shows a gun's icon, level and boost, selects the gun
 * on a click and exchanges guns by drag and drop. The same class serves the quick bar's slots,
 * where fromScrollerBar is set, and the weapon list, where it is not; many methods branch on that
 * flag. A drag passes through state shared per engine: Carry records the item and shows the
 * cursor, OnDrop reads the record, and OnEndDrag clears it. Drops write the whole bar to the game
 * manager under the slots' object names, which LoadMe uses to find its entry again.
 */
#include "progression/inventory_item.h"

#include <fmt/format.h>

#include <vector>

#include "combat/weapon_list.h"
#include "data/gun_definition.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/input.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_system.h"

namespace grell {

GRELL_REGISTER(InventoryItem, Component) {
    b.Field("ItemName", &InventoryItem::ItemName);
    b.Field("Icon", &InventoryItem::Icon);
    b.Field("WeaponIndex", &InventoryItem::WeaponIndex);
    b.Field("fromScrollerBar", &InventoryItem::fromScrollerBar);
    b.Method("Refresh", &InventoryItem::Refresh);
    b.Method("RefreshAllSlots", &InventoryItem::RefreshAllSlots);
    b.Method("WeaponSelected", &InventoryItem::WeaponSelected);
    b.Method("SaveInventorySlots", &InventoryItem::SaveInventorySlots);
    // Registered under the constant that Start passes to Invoke, so the two names can't drift
    // apart. FindRefsAsync is started by its literal name in Awake and has to match that by hand.
    b.Method(std::string(InventoryItem::kGetRandomStartingWeapon), &InventoryItem::GetRandomStartingWeapon);
    b.Method("FindRefsAsync", &InventoryItem::FindRefsAsync);
}

GRELL_REGISTER(InventoryDragCursor, Component) {}

namespace {

// What a drag needs to know: the cursor object to show and the item the drag began on.
struct DragState {
    Ref<InventoryDragCursor> cursor;
    Ref<InventoryItem> data;
};

// One record per engine, so engines running side by side don't see each other's drags.
DragState& Drag() {
    return EngineLocal<DragState>::Current();
}

// An empty path gives no texture, which makes SetSpriteVisibility switch the picture off.
std::shared_ptr<Texture> LoadIcon(Engine& engine, const std::string& path) {
    return path.empty() ? nullptr : engine.resources().Load<Texture>(path);
}

}  // namespace

// --- set-up -------------------------------------------------------------------------------------

void InventoryItem::Awake() {
    if (textureSprite) return;
    // For an inactive item the routine looks for the picture again once the item becomes active;
    // the direct search below runs in either case.
    if (!gameObject().activeInHierarchy()) StartRoutine("FindRefsAsync");
    FindRefs();
}

// Each child is optional: one that isn't found leaves its reference as it was, and the drawing
// code checks for null.
void InventoryItem::FindRefs() {
    container = &transform();
    if (Transform* t = transform().Find(kTextureChild)) textureSprite = t->gameObject().GetComponent<UiRawImage>();
    if (Transform* t = transform().Find(kBoostChild)) imgBoost = t->gameObject().GetComponent<UiImage>();
    if (Transform* t = transform().Find(kLevelChild)) txtLevel = t->gameObject().GetComponent<UiText>();
}

Routine InventoryItem::FindRefsAsync() {
    while (!gameObject().activeInHierarchy()) co_await EndOfFrame{};
    if (Transform* t = transform().Find(kTextureChild)) textureSprite = t->gameObject().GetComponent<UiRawImage>();
}

void InventoryItem::Start() {
    Refresh();
    // Only the slot with this name schedules the pick, so the bar as a whole chooses one starting
    // weapon instead of one per slot.
    if (gameObject().name() == kFirstSlot) Invoke(kGetRandomStartingWeapon, kStartingWeaponDelay);
}

// The search result is kept. While no manager is in the scene each call searches again, so callers
// have to expect null.
GameManager* InventoryItem::Manager() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

// Null as long as there is no manager; once found, the list is kept like the manager.
ActiveGuns* InventoryItem::Guns() {
    if (!activeGuns)
        if (GameManager* gm = Manager()) activeGuns = gm->GetActiveGuns();
    return activeGuns.Get();
}

// --- drawing ------------------------------------------------------------------------------------

void InventoryItem::ShowTexture() {
    if (!textureSprite) FindRefs();
    if (UiRawImage* picture = textureSprite.Get()) picture->texture = LoadIcon(engine(), Icon);
    SetSpriteVisibility();
}

// Does nothing for items of the weapon list. For a bar slot the icon is loaded again only if its
// path changed or the picture was never found, while level and boost are redrawn each time because
// they can change under the same gun.
void InventoryItem::Refresh() {
    if (!fromScrollerBar) return;
    container = &transform();
    if (Icon != oldIcon || !textureSprite) {
        ShowTexture();
        oldIcon = Icon;
    }
    SetLevelAndBoost(WeaponIndex);
}

void InventoryItem::SetSpriteVisibility() {
    if (UiRawImage* picture = textureSprite.Get()) picture->SetEnabled(picture->texture != nullptr);
}

// An empty slot hides both marks. A gun id that isn't among the activated guns leaves them as they
// were.
void InventoryItem::SetLevelAndBoost(int wId) {
    if (!imgBoost || !txtLevel) FindRefs();
    if (wId == InventoryItemHelper::kEmptySlot) {
        if (imgBoost) imgBoost->gameObject().SetActive(false);
        if (txtLevel) txtLevel->gameObject().SetActive(false);
        return;
    }
    std::vector<GunPtr> guns = GunDefinition::AllActivateGuns();
    // Also renews the match's shared gun list, so drawing a filled slot has an effect beyond the
    // slot itself.
    if (ActiveGuns* list = Guns()) list->glist = guns;
    GunPtr gun;
    for (const GunPtr& g : guns)
        if (g && g->ID == wId) {
            gun = g;
            break;
        }
    if (!gun) return;
    if (imgBoost) imgBoost->gameObject().SetActive(gun->BoostActive);
    if (UiText* level = txtLevel.Get()) {
        level->gameObject().SetActive(true);
        // Level 0 shows as blank text, level 3 as "3".
        level->text = gun->GunLevel == 0 ? std::string() : std::to_string(gun->GunLevel);
    }
}

void InventoryItem::RefreshAllSlots() {
    GameManager* gm = Manager();
    if (!gm) return;
    for (const Ref<InventoryItem>& slot : gm->allQuickBarSlots)
        if (slot) slot->Refresh();
}

void InventoryItem::LoadMe(const InventorySlots& layout) {
    // Falls back on the first child, whatever its name, when the picture wasn't found by name.
    if (!textureSprite && transform().childCount() > 0)
        textureSprite = transform().GetChild(0)->gameObject().GetComponent<UiRawImage>();
    // The slot's object name is the key SaveInventorySlots writes, so renaming a slot loses its
    // stored gun. A slot without an entry keeps what it has.
    auto it = layout.find(gameObject().name());
    if (it == layout.end()) return;
    ItemName = it->second.ItemName;
    Icon = it->second.Icon;
    WeaponIndex = it->second.WeaponIndex;
    ShowTexture();
    // Marks the icon as drawn, so the Refresh that follows updates level and boost without loading
    // it again.
    oldIcon = Icon;
    Refresh();
}

void InventoryItem::Set(const InventoryItemHelper& item) {
    ItemName = item.ItemName;
    Icon = item.Icon;
    WeaponIndex = item.WeaponIndex;
    Refresh();
}

// The cleared path makes ShowTexture remove and hide the picture. Level and boost marks stay until
// the next Refresh, which is why OnDrop refreshes all slots afterwards.
void InventoryItem::Empty() {
    ItemName.clear();
    Icon.clear();
    WeaponIndex = InventoryItemHelper::kEmptySlot;
    ShowTexture();
    oldIcon = Icon;
}

// Copies the gun and leaves the source alone; a move needs Empty on the source afterwards.
void InventoryItem::Take(const InventoryItem& from) {
    ItemName = from.ItemName;
    Icon = from.Icon;
    WeaponIndex = from.WeaponIndex;
    ShowTexture();
    oldIcon = Icon;
}

// --- choosing a gun -----------------------------------------------------------------------------

void InventoryItem::AfterSelection() {
    GameManager* gm = Manager();
    if (!gm) return;
    if (const GunPtr& gun = gm->GunSelected())
        if (UiText* label = gm->HudWidget<UiText>("lblItemName"))
            label->text = fmt::format("{}/{}", gun->BulletsNow, gun->BulletsMax);
    if (gm->weaponsActive) gm->WeaponsFromHud();
    gm->ShowBullets();
}

void InventoryItem::WeaponSelected() {
    if (IsEmpty()) return;
    GameManager* gm = Manager();
    ActiveGuns* guns = Guns();
    if (!gm || !guns) return;
    // Fills the shared list only when it is empty, whereas GetRandomStartingWeapon replaces it
    // each time.
    if (guns->glist.empty()) guns->glist = GunDefinition::AllActivateGuns();
    GunPtr gun = guns->GetWeaponById(WeaponIndex);
    if (!gun) return;
    gm->SetGunSelected(gun);
    AfterSelection();
}

void InventoryItem::GetRandomStartingWeapon() {
    GameManager* gm = Manager();
    if (!gm) return;
    std::vector<GunPtr> guns = GunDefinition::AllActivateGuns();
    if (ActiveGuns* list = Guns()) list->glist = guns;
    // With no guns there is no index to draw, so the selection stays as it is.
    if (guns.empty()) return;
    gm->SetGunSelected(guns[static_cast<std::size_t>(Random::Range(0, static_cast<int>(guns.size())))]);
    AfterSelection();
}

// --- saving -------------------------------------------------------------------------------------

void InventoryItem::SaveInventorySlots() {
    GameManager* gm = Manager();
    if (!gm) return;
    // Empty slots are written too; otherwise a slot's former gun would remain in the stored layout
    // and come back on loading.
    for (const Ref<InventoryItem>& slot : gm->allQuickBarSlots)
        if (InventoryItem* s = slot.Get()) gm->invetoryGuns.InsertOrAssign(s->gameObject().name(), s->Helper());
    gm->SerializeInvontoryData();
}

// --- pointer events -----------------------------------------------------------------------------

void InventoryItem::Carry(const PointerEvent& event) {
    if (IsEmpty()) {
        // An empty slot carries nothing: a drop after it changes nothing.
        InventoryDragCursor::ClearData();
        return;
    }
    InventoryDragCursor::SetData(this);
    InventoryDragCursor::Show(this, event.position);
}

void InventoryItem::OnPointerDown(const PointerEvent& event) {
    Carry(event);
}

void InventoryItem::OnDrag(const PointerEvent& event) {
    Carry(event);
}

void InventoryItem::OnPointerUp(const PointerEvent& event) {
    InventoryDragCursor::Hide();
    // A tap carries nothing further; a drag keeps its item until the drop has been handled.
    if (!event.dragging) InventoryDragCursor::ClearData();
}

void InventoryItem::OnEndDrag(const PointerEvent&) {
    InventoryDragCursor::Hide();
    InventoryDragCursor::ClearData();
}

void InventoryItem::OnPointerClick(const PointerEvent&) {
    // A click in the weapon list selects nothing; its guns reach the player by being dragged to
    // the bar.
    if (fromScrollerBar) WeaponSelected();
}

void InventoryItem::OnDrop(const PointerEvent&) {
    if (!fromScrollerBar) return;  // the weapon list takes no drops
    InventoryItem* dragged = InventoryDragCursor::Data();
    if (!dragged || dragged->IsEmpty()) {
        Log::Info(kNoDragged);
        return;
    }
    // A slot dropped back onto itself stays as it was.
    if (dragged == this) return;
    GameManager* gm = Manager();
    // Between two bar slots the gun moves: the target takes it and the source is emptied, in that
    // order because Take reads the source. Whatever the target held is overwritten, not swapped.
    if (dragged->fromScrollerBar) {
        fromQuickBar = true;
        Take(*dragged);
        dragged->Empty();
        SaveInventorySlots();
        RefreshAllSlots();
        return;
    }
    // A gun from the weapon list may sit in one slot only. If gun 5 is in the first slot and is
    // dropped on the third, the first is emptied and the third then takes it. Emptying comes
    // before Take, or the target would be cleared along with the others.
    if (gm)
        for (const Ref<InventoryItem>& slot : gm->allQuickBarSlots)
            if (InventoryItem* s = slot.Get(); s && s->WeaponIndex == dragged->WeaponIndex) s->Empty();
    Take(*dragged);
    RefreshAllSlots();
    SaveInventorySlots();
}

// --- the drag cursor ----------------------------------------------------------------------------

InventoryDragCursor* InventoryDragCursor::Current() {
    return Drag().cursor.Get();
}

InventoryItem* InventoryDragCursor::Data() {
    return Drag().data.Get();
}

void InventoryDragCursor::SetData(InventoryItem* item) {
    Drag().data = item;
}

void InventoryDragCursor::ClearData() {
    Drag().data = nullptr;
}

// Makes this the engine's cursor; a later one replaces it. Until then Show and Hide do nothing.
void InventoryDragCursor::Awake() {
    Drag().cursor = this;
}

void InventoryDragCursor::Start() {
    me = gameObject().GetComponent<UiImage>();
    sprite = transform().childCount() > 0 ? transform().GetChild(0)->gameObject().GetComponent<UiRawImage>() : nullptr;
    // Hidden only after its parts are looked up. The shared record still refers to it, so Show can
    // bring it back.
    gameObject().SetActive(false);
}

void InventoryDragCursor::Update() {
    UiRawImage* picture = sprite.Get();
    if (!picture || !picture->gameObject().activeSelf()) return;
    // Follows the UI system's pointer if that service exists, otherwise the plain mouse position.
    if (UiSystem* ui = engine().Service<UiSystem>())
        SetPosition(ui->pointerPosition());
    else
        SetPosition({Input::mousePosition().x, Input::mousePosition().y});
}

void InventoryDragCursor::SetPosition(Vector2 position) {
    transform().SetPosition({position.x, position.y, 0});
}

// Moves the cursor before making it visible, so it doesn't appear at its old place first. A null
// item is logged and leaves the visibility unchanged.
void InventoryDragCursor::Show(InventoryItem* item, Vector2 position) {
    InventoryDragCursor* cursor = Current();
    if (!cursor) return;
    cursor->SetPosition(position);
    if (!item) {
        Log::Info(kNoItem);
        return;
    }
    // Covers a Show that comes before Start has found the picture.
    if (!cursor->sprite && cursor->transform().childCount() > 0)
        cursor->sprite = cursor->transform().GetChild(0)->gameObject().GetComponent<UiRawImage>();
    // Borrows the texture the item already displays instead of loading the icon again.
    if (UiRawImage* picture = cursor->sprite.Get())
        picture->texture = item->textureSprite ? item->textureSprite->texture : nullptr;
    cursor->gameObject().SetActive(true);
}

// Leaves the dragged item recorded, so OnPointerUp can hide the cursor while OnDrop still finds
// the data.
void InventoryDragCursor::Hide() {
    if (InventoryDragCursor* cursor = Current()) cursor->gameObject().SetActive(false);
}

}  // namespace grell
