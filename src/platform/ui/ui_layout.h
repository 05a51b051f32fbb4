#pragma once
// Layout helpers of the interface: scroll lists, grids and the aspect-ratio fitter.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

enum class UiScrollMovement {
    Unrestricted,  // the content goes anywhere
    Elastic,       // it may be dragged past the edges and springs back when let go
    Clamped,       // it stays within the edges
};

// A list whose content is dragged inside a viewport (its own rectangle unless set). After a drag
// the content glides on, slowing by `decelerationRate` per second (0 stops it at once).
// Normalised positions run from 0 (left, bottom) to 1 (right, top).
class UiScrollView final : public Component, public BeginDragListener, public DragListener, public EndDragListener {
    GRELL_COMPONENT(UiScrollView)
public:
    Ref<UiRect> content;
    Ref<UiRect> viewport;
    bool horizontal = true;
    bool vertical = true;
    UiScrollMovement movementType = UiScrollMovement::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;
    Ref<UiScrollBar> horizontalScrollBar;
    Ref<UiScrollBar> verticalScrollBar;
    // Raised in the late step of a frame in which the content moved.
    UiEvent<Vector2> onValueChanged;
    UiEvent<const PointerEvent&> onBeginDrag;
    UiEvent<const PointerEvent&> onEndDrag;

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() const { return NormalizedAxis(0); }
    float verticalNormalizedPosition() const { return NormalizedAxis(1); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(value, 1); }
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = {0, 0}; }
    // Canvas units the content moves for one step of a mouse wheel.
    float scrollSensitivity = 40;
    // Steps of a mouse wheel (x to the right, y away from the player); the content stays within
    // its edges unless the movement is unrestricted. Ignored during a drag.
    void Scroll(Vector2 steps);
    bool dragging() const { return dragging_; }

    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vector2 min{0, 0}, max{0, 0};
    };
    UiRect* View() const;
    // The content's and the viewport's rectangles in the viewport's space.
    bool ContentBounds(Bounds& out) const;
    Bounds ViewBounds() const;
    // How far the content, moved by `delta`, must go back to lie within the viewport.
    Vector2 Offset(Vector2 delta) const;
    float NormalizedAxis(int axis) const;
    void SetNormalizedAxis(float value, int axis);
    void ShowOnBars();

    bool dragging_ = false;
    Vector2 pointerStart_{0, 0};
    Vector2 contentStart_{0, 0};
    Vector2 velocity_{0, 0};
    std::optional<Vector2> previous_;  // content position at the last late step
    ListenerId horizontalListener_ = 0;
    ListenerId verticalListener_ = 0;
};

// Lays its active children out in cells, from the upper-left corner, in the late step of every
// frame and on LayOut(). Padding is (left, right, top, bottom). A layout that finds its settings,
// its rectangle and every cell as the one before left them does nothing (it would put each cell
// where it is).
class UiGridLayout final : public Component {
    GRELL_COMPONENT(UiGridLayout)
public:
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Vector4 padding{0, 0, 0, 0};
    // Whether cells fill rows first (horizontal) or columns first.
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void LayOut();

    void OnEnable() override { LayOut(); }
    void LateUpdate() override { LayOut(); }

private:
    std::vector<UiRect*> cells_;
    // What the last layout read (its settings, the grid's own rectangle) and the states it left
    // its cells in: a layout that would read the same finds every cell where it would put it.
    float lastInputs_[14] = {};
    int lastModes_[3] = {};
    std::vector<UiRect::PlacementState> laidOut_;
};

// Keeps its rectangle at an aspect ratio (width / height).
class UiAspectFitter final : public Component {
    GRELL_COMPONENT(UiAspectFitter)
public:
    enum class Mode { None, WidthControlsHeight, HeightControlsWidth };

    Mode mode = Mode::None;
    float aspectRatio = 1;

    void Apply();
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

}  // namespace grell
