#pragma once
// The retained interface: canvases, layout rectangles, fade groups and masks.
//
// Screen-space canvases are placed so that canvas pixels are screen pixels, origin at the bottom
// left: the world position of an item under such a canvas is its pivot's screen position. A
// rectangle is laid out against its parent rectangle (the nearest parent object with a
// `UiRect`; the canvas at the top):
//   size              = (anchorMax - anchorMin) * parent size + sizeDelta
//   pivot point       = parent point at lerp(anchorMin, anchorMax, pivot) + anchoredPosition
//   offsetMin / Max   = the lower-left / upper-right corner relative to the anchor corners.
// Changing a value places the object's transform at once (and its children's when the size or
// pivot changed). Moving the transform directly moves the anchored position with it.
#include <optional>
#include <string>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

template <class T>
class ClassBuilder;
class UiCanvas;

// An axis-aligned rectangle: x and y are its lower-left corner.
struct UiBox {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }

    friend bool operator==(const UiBox&, const UiBox&) = default;
};

// Scene data: [x, y, width, height].
template <>
struct FieldCodec<UiBox> {
    static bool Load(const Json& j, UiBox& out, LoadContext& ctx);
    static Json Save(const UiBox& v, SaveContext& ctx);
};

// A corner given in scene data instead of the anchored position and size.
struct PendingCorner {
    std::optional<Vector2> value;
};
template <>
struct FieldCodec<PendingCorner> {
    static bool Load(const Json& j, PendingCorner& out, LoadContext& ctx);
    static Json Save(const PendingCorner& v, SaveContext& ctx);
};

class UiRect final : public Component {
    GRELL_COMPONENT(UiRect)
public:
    static void Reflect(ClassBuilder<UiRect>& b);

    Vector2 anchorMin() const;
    Vector2 anchorMax() const;
    Vector2 anchoredPosition() const;
    Vector2 sizeDelta() const;
    Vector2 pivot() const;
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetAnchorMin(Vector2 value);
    void SetAnchorMax(Vector2 value);
    void SetAnchoredPosition(Vector2 value);
    void SetSizeDelta(Vector2 value);
    void SetPivot(Vector2 value);
    // Move one corner; the other stays where it is.
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Sets the size in canvas pixels, keeping the anchors.
    void SetSize(Vector2 size);
    // SetAnchorMin, SetAnchorMax, SetSizeDelta and SetAnchoredPosition in that order, with one
    // placement where all four values are held already (a layout that puts its cells where they
    // are every frame).
    void SetCell(Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta, Vector2 anchoredPosition);

    // The rectangle in its own space, relative to the pivot.
    UiBox rect() const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }
    // The screen pixels it covers (the bounds of its corners); its pivot's screen position.
    UiBox screenRect() const;
    Vector2 screenPivot() const;
    // A screen point in the rectangle's own space (relative to the pivot). False when the
    // rectangle is not under a screen-space canvas or its transform cannot be inverted.
    bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screen) const;

    // The nearest parent with a rectangle, or none at the top.
    UiRect* parentRect() const;
    // The nearest canvas at or above this object, and the topmost one.
    UiCanvas* canvas() const;
    UiCanvas* rootCanvas() const;

    // Places this object's transform and those of every rectangle below it. The setters do it;
    // call it after re-parenting an object in code to place it under its new parent at once.
    void Refresh();

    // What a placement of this rectangle reads of itself: its values and where its transform
    // stands. A rectangle whose transform hangs directly under its parent rectangle's, found with
    // the state it was left in by a placement and under a parent of the same size and pivot, is
    // placed again exactly where it is: the layouts that run every frame compare these (bit for
    // bit) to leave such rectangles alone.
    struct PlacementState {
        float values[16] = {};
        bool pending = false;
        bool placed = false;
        bool operator==(const PlacementState& other) const;
    };
    PlacementState placementState() const;

    void Awake() override;

private:
    void ApplyPendingCorners() const;
    void SyncChain() const;
    Vector2 ParentSize() const;
    Vector2 Size() const;
    // Adopts a direct move of the transform into the anchored position, then places the
    // transform from the values. Reads call it too, so that they see such moves.
    void Sync() const;
    void RefreshChildren(Transform& node);

    // Mutable: reads apply corners given in scene data and adopt direct moves of the transform.
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_{0, 0};
    mutable Vector2 sizeDelta_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
    // Corner values given in scene data, applied on first use.
    mutable PendingCorner pendingOffsetMin_, pendingOffsetMax_;
    // The local position last written to the transform; none until the first placement.
    mutable std::optional<Vector2> placed_;
};

// The root of an interface tree. A root canvas in screen space covers the screen, its lower-left
// corner at screen (0, 0), wherever its object hangs; one in world space (a nameplate over a character) keeps its
// transform and is not reached by the pointer.
class UiCanvas final : public Component {
    GRELL_COMPONENT(UiCanvas)
public:
    // Canvas pixels; the screen size of the UI service (1280 x 720 without one) unless set.
    Vector2 size() const;
    void SetSize(Vector2 size);  // (0, 0) follows the screen again
    // Higher orders are drawn over lower ones, and take the pointer first.
    int sortOrder = 0;
    bool worldSpace = false;

    bool isRoot() const;
    UiRect& rectTransform() const;
    // Re-places the canvas and everything on it (after the screen size changed).
    void Apply();

    void Awake() override;
    void OnEnable() override;

    static void Reflect(ClassBuilder<UiCanvas>& b);

private:
    Vector2 size_{0, 0};
};

// Fades and locks a subtree: the alphas of nested groups multiply; a group that is not
// interactable, or does not block the pointer, lets the pointer through to what lies below.
class UiFadeGroup final : public Component {
    GRELL_COMPONENT(UiFadeGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksPointer = true;
    // Parent groups do not apply below this one.
    bool ignoreParentGroups = false;

    // The product of the alphas from `object` up to the canvas (1 with no groups).
    static float AlphaAt(const GameObject& object);
    // False when a group from `object` upwards is not interactable.
    static bool InteractableAt(const GameObject& object);
};

// Items below it take the pointer only inside its rectangle.
class UiMask final : public Component {
    GRELL_COMPONENT(UiMask)
};

}  // namespace grell
