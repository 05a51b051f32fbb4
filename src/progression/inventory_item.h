#pragma once
// The in-match weapon quick bar. `InventoryItem` sits on every quick-bar slot ("First" ... "Nine")
// and on every item of the weapon list (`fromScrollerBar` false there): a slot shows its gun's icon
// ("textureSprite"), level ("txtLevel") and boost badge ("imgBoost"); a tap on a slot selects its
// gun; dragging a slot onto another moves the gun, dragging a list item onto a slot puts the gun
// there (and takes it out of any other slot). Every drop saves the bar under "InventorySave".
// `InventoryDragCursor` is the picture that follows the finger while something is dragged; the
// item it carries is held by a handle and cleared at every release, so a drag that starts on an
// empty slot carries nothing.
#include <string>
#include <string_view>

#include "data/binary_records.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/ui_events.h"
#include "progression/progression_names.h"

namespace grell {

class ActiveGuns;
class GameManager;
class Transform;
class UiImage;
class UiRawImage;
class UiText;

class InventoryItem : public Component,
                      public PointerDownListener,
                      public PointerUpListener,
                      public PointerClickListener,
                      public DragListener,
                      public EndDragListener,
                      public DropListener {
    GRELL_COMPONENT(InventoryItem)
public:
    static constexpr std::string_view kFirstSlot = "First";
    static constexpr std::string_view kGetRandomStartingWeapon = "GetRandomStartingWeapon";  // delayed call
    static constexpr float kStartingWeaponDelay = 2.0f;
    static constexpr std::string_view kTextureChild = ProgressionNames::kSlotTextureChild;
    static constexpr std::string_view kBoostChild = ProgressionNames::kSlotBoostChild;
    static constexpr std::string_view kLevelChild = ProgressionNames::kSlotLevelChild;
    static constexpr std::string_view kNoDragged = "Data je null";

    Ref<ActiveGuns> activeGuns;
    std::string ItemName;
    std::string Icon;
    std::string oldIcon;  // the icon the picture shows
    int WeaponIndex = InventoryItemHelper::kEmptySlot;
    Ref<Transform> container;
    Ref<UiRawImage> textureSprite;
    Ref<GameManager> gManager;
    // True on a quick-bar slot, false on an item of the weapon list.
    bool fromScrollerBar = false;
    Ref<UiImage> imgBoost;
    Ref<UiText> txtLevel;
    bool fromQuickBar = false;  // took its gun from another slot

    bool IsEmpty() const { return WeaponIndex == InventoryItemHelper::kEmptySlot; }
    InventoryItemHelper Helper() const { return {ItemName, Icon, WeaponIndex}; }
    // Takes its entry of the manager's loaded layout by its object's name; none: keeps what it had.
    void LoadMe(const InventorySlots& layout);
    // Holds that gun (or nothing, for an empty helper) and redraws.
    void Set(const InventoryItemHelper& item);
    void Refresh();
    void RefreshAllSlots();
    void SetSpriteVisibility();
    void SetLevelAndBoost(int wId);
    // A tap on a slot: its gun becomes the selected one.
    void WeaponSelected();
    // Two seconds into the match the slot "First" hands the player a random activated gun.
    void GetRandomStartingWeapon();
    // Writes every slot of the bar to the manager's layout and stores it.
    void SaveInventorySlots();

    // Waits for the object to be shown, then finds its picture (an item made hidden).
    Routine FindRefsAsync();

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnDrop(const PointerEvent& event) override;

    void Awake() override;
    void Start() override;

private:
    GameManager* Manager();
    ActiveGuns* Guns();
    void FindRefs();
    void ShowTexture();
    void Empty();
    void Take(const InventoryItem& from);
    void Carry(const PointerEvent& event);
    // The selected gun shown on the ammunition label, the weapon list closed, the bullets shown.
    void AfterSelection();
};

// The picture that follows the finger during a drag; one per HUD. The dragged item is held by a
// handle: it reads as none once its scene is gone.
class InventoryDragCursor : public Component {
    GRELL_COMPONENT(InventoryDragCursor)
public:
    static constexpr std::string_view kNoItem = "item je null iz nekog razloga";

    Ref<UiRawImage> sprite;
    Ref<UiImage> me;

    // The cursor of the match in use (none when its scene is gone).
    static InventoryDragCursor* Current();
    static InventoryItem* Data();
    static void SetData(InventoryItem* item);
    static void ClearData();
    // Shows the item's picture at the position (screen pixels).
    static void Show(InventoryItem* item, Vector2 position);
    static void Hide();
    void SetPosition(Vector2 position);

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace grell
