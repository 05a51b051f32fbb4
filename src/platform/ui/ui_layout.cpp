/*
 * Places interface rectangles: scrolled content, grid cells and boxes of a fixed aspect ratio. In
 * a scroll view, drags, wheel steps and scroll bars set the content's anchored position directly,
 * while LateUpdate adds the glide and the pull back to the edges, then compares positions to
 * decide whether to refresh the bars and raise onValueChanged. Edge handling rests on one
 * measurement, the content's bounds in the viewport's space. The grid and the fitter recompute
 * from current rectangles in each late step, the grid skipping the work when nothing it depends on
 * has changed.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace grell {

// --- UiScrollView -------------------------------------------------------------------

GRELL_REGISTER(UiScrollView, Component) {
    b.Field("content", &UiScrollView::content);
    b.Field("viewport", &UiScrollView::viewport);
    b.Field("horizontal", &UiScrollView::horizontal);
    b.Field("vertical", &UiScrollView::vertical);
    b.Field("movementType", &UiScrollView::movementType);
    b.Field("elasticity", &UiScrollView::elasticity);
    b.Field("inertia", &UiScrollView::inertia);
    b.Field("scrollSensitivity", &UiScrollView::scrollSensitivity);
    b.Field("decelerationRate", &UiScrollView::decelerationRate);
    b.Field("horizontalScrollBar", &UiScrollView::horizontalScrollBar);
    b.Field("verticalScrollBar", &UiScrollView::verticalScrollBar);
    b.Field("onValueChanged", &UiScrollView::onValueChanged);
    b.Field("onBeginDrag", &UiScrollView::onBeginDrag);
    b.Field("onEndDrag", &UiScrollView::onEndDrag);
}

UiRect* UiScrollView::View() const {
    if (UiRect* v = viewport.Get()) return v;
    return gameObject().GetComponent<UiRect>();
}

bool UiScrollView::ContentBounds(Bounds& out) const {
    UiRect* c = content.Get();
    UiRect* v = View();
    if (!c || !v) return false;
    c->screenPivot();  // places both transforms
    v->screenPivot();
    UiBox box = c->rect();
    Vector2 lo{Math::Infinity, Math::Infinity};
    Vector2 hi{-Math::Infinity, -Math::Infinity};
    // All four corners are needed: if the content is turned relative to the viewport, any of them
    // may be the outermost.
    for (Vector2 corner : {box.min(), box.max(), Vector2{box.xMin(), box.yMax()}, Vector2{box.xMax(), box.yMin()}}) {
        Vector3 world = c->transform().TransformPoint({corner.x, corner.y, 0});
        Vector3 inView = v->transform().InverseTransformPoint(world);
        lo = glm::min(lo, Vector2{inView.x, inView.y});
        hi = glm::max(hi, Vector2{inView.x, inView.y});
    }
    // Content smaller than the viewport counts as filling it, around the content's pivot.
    Bounds view = ViewBounds();
    Vector2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // With a view 300 high, content 100 high and a pivot of 1, the excess of 200 all goes
        // below, so the content's top edge is the one held to the view. A pivot of 0.5 would add
        // 100 on each side.
        float excess = (view.max[axis] - view.min[axis]) - (hi[axis] - lo[axis]);
        if (excess > 0) {
            lo[axis] -= excess * pivot[axis];
            hi[axis] += excess * (1 - pivot[axis]);
        }
    }
    out = Bounds{lo, hi};
    return true;
}

UiScrollView::Bounds UiScrollView::ViewBounds() const {
    UiRect* v = View();
    if (!v) return {};
    UiBox box = v->rect();
    return Bounds{box.min(), box.max()};
}

// For a view from 0 to 100 and content from 0 to 300, a delta of 20 would open a gap at the low
// edge, so the result is -20. ContentBounds never reports content smaller than the view, so at
// most one edge of an axis can have a gap. Axes that do not scroll give 0.
Vector2 UiScrollView::Offset(Vector2 delta) const {
    Vector2 offset{0, 0};
    Bounds cb;
    if (movementType == UiScrollMovement::Unrestricted || !ContentBounds(cb)) return offset;
    Bounds vb = ViewBounds();
    const bool axes[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis]) continue;
        float lo = cb.min[axis] + delta[axis];
        float hi = cb.max[axis] + delta[axis];
        if (lo > vb.min[axis])
            offset[axis] = vb.min[axis] - lo;
        else if (hi < vb.max[axis])
            offset[axis] = vb.max[axis] - hi;
    }
    return offset;
}

float UiScrollView::NormalizedAxis(int axis) const {
    Bounds cb;
    if (!ContentBounds(cb)) return 0;
    Bounds vb = ViewBounds();
    float contentSize = cb.max[axis] - cb.min[axis];
    float viewSize = vb.max[axis] - vb.min[axis];
    // Nothing is hidden here, and the division below could be by zero, so the answer is just one
    // end or the other.
    if (contentSize <= viewSize) return vb.min[axis] > cb.min[axis] ? 1.0f : 0.0f;
    // View 0 to 100, content -50 to 250: 50 of the 200 hidden units lie below, which gives 0.25.
    return (vb.min[axis] - cb.min[axis]) / (contentSize - viewSize);
}

// The inverse of NormalizedAxis: with 200 units hidden, 0.25 puts the content's low edge 50 below
// the view's. The value is not clamped here, so one outside 0 to 1 moves the content past an edge.
void UiScrollView::SetNormalizedAxis(float value, int axis) {
    Bounds cb;
    UiRect* c = content.Get();
    if (!c || !ContentBounds(cb)) return;
    Bounds vb = ViewBounds();
    float hidden = (cb.max[axis] - cb.min[axis]) - (vb.max[axis] - vb.min[axis]);
    float wantedMin = vb.min[axis] - value * hidden;
    float delta = wantedMin - cb.min[axis];
    // Tiny differences are rounding, and acting on them would count as movement in LateUpdate.
    if (std::abs(delta) <= 0.01f) return;
    Vector2 position = c->anchoredPosition();
    position[axis] += delta;
    c->SetAnchoredPosition(position);
}

void UiScrollView::SetNormalizedPosition(Vector2 value) {
    SetNormalizedAxis(value.x, 0);
    SetNormalizedAxis(value.y, 1);
}

void UiScrollView::OnBeginDrag(const PointerEvent& event) {
    UiRect* c = content.Get();
    UiRect* v = View();
    // ScreenPointToLocal fills pointerStart_. If it fails no drag begins, and OnDrag and OnEndDrag
    // ignore the events that follow.
    if (!c || !v || !v->ScreenPointToLocal(event.position, pointerStart_)) return;
    contentStart_ = c->anchoredPosition();
    velocity_ = {0, 0};
    dragging_ = true;
    // Raised last, so that listeners already find dragging() true and the velocity at zero.
    onBeginDrag.Invoke(event);
}

void UiScrollView::OnDrag(const PointerEvent& event) {
    UiRect* c = content.Get();
    UiRect* v = View();
    Vector2 local;
    if (!dragging_ || !c || !v || !v->ScreenPointToLocal(event.position, local)) return;
    Vector2 current = c->anchoredPosition();
    // Measured from the start of the drag rather than added up from event to event, so clamping
    // loses nothing: content that began at 10 with the pointer moved from 100 to 130 is wanted at
    // 40.
    Vector2 wanted = contentStart_ + (local - pointerStart_);
    if (!horizontal) wanted.x = current.x;
    if (!vertical) wanted.y = current.y;
    // Offset measures from where the content stands now, so it gets the movement from there and
    // not from the start. Elastic content is left to pass the edge until the drag ends.
    if (movementType == UiScrollMovement::Clamped) wanted += Offset(wanted - current);
    c->SetAnchoredPosition(wanted);
}

void UiScrollView::Scroll(Vector2 steps) {
    UiRect* c = content.Get();
    if (!c || dragging_) return;
    // The wheel moves the content the way a finger drags it: a step up shows what lies above.
    Vector2 delta = steps * -scrollSensitivity;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (delta.x == 0 && delta.y == 0) return;
    // Elastic content is held at the edges here too. With a view of 0 to 100 and content from -190
    // to 110, a step of -40 would bring the top to 70, so 30 is given back and it moves by -10.
    if (movementType != UiScrollMovement::Unrestricted) delta += Offset(delta);
    velocity_ = {0, 0};
    c->SetAnchoredPosition(c->anchoredPosition() + delta);
}

void UiScrollView::OnEndDrag(const PointerEvent& event) {
    // OnDisable may have ended the drag already, in which case no end is announced. The velocity
    // is kept, as the glide starts from it.
    if (!dragging_) return;
    dragging_ = false;
    onEndDrag.Invoke(event);
}

void UiScrollView::LateUpdate() {
    UiRect* c = content.Get();
    if (!c) return;
    const float dt = engine().clock().unscaledDeltaTime();
    Vector2 position = c->anchoredPosition();
    if (dragging_) {
        if (previous_ && dt > 0) {
            Vector2 now = (position - *previous_) / dt;
            // Blends in the newest speed to even out jerky input: a frame of 0.02 s moves the
            // velocity a fifth of the way, and one of 0.1 s or more replaces it.
            velocity_ = velocity_ + (now - velocity_) * Math::Clamp01(dt * 10);
        }
    } else if (dt > 0) {
        Vector2 offset = Offset({0, 0});
        Vector2 moved = position;
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == UiScrollMovement::Elastic && offset[axis] != 0) {
                // With an elasticity of 0.1 and a frame of 0.02 s, content 50 past the edge comes
                // back 10, then 8 of the remaining 40. Less than half a unit is closed at once so
                // the spring ends. An elasticity no longer than the frame closes the whole gap,
                // which also avoids dividing by zero.
                float step = elasticity > dt ? dt / elasticity : 1.0f;
                moved[axis] += std::abs(offset[axis]) < 0.5f ? offset[axis] : offset[axis] * step;
                velocity_[axis] = 0;
            } else if (inertia) {
                // Raising the rate to the frame time makes the slowing independent of frame rate:
                // at 0.135, a speed of 1000 is 135 after one second. A negative rate counts as 0,
                // since its fractional power would not be a number.
                velocity_[axis] *= std::pow(std::max(decelerationRate, 0.0f), dt);
                // Multiplying alone would leave an ever smaller speed and keep the content
                // creeping.
                if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
                moved[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType == UiScrollMovement::Clamped) {
            // The new position is not applied yet, so the bounds are still the old ones and the
            // planned movement is passed in.
            Vector2 back = Offset(moved - position);
            moved += back;
            for (int axis = 0; axis < 2; ++axis)
                if (back[axis] != 0) velocity_[axis] = 0;
        }
        if (moved != position) {
            c->SetAnchoredPosition(moved);
            position = moved;
        }
    }
    // Comparing positions catches movement from any source, including bars and other code. The
    // first pass only fills in the bars and raises no event.
    if (!previous_ || *previous_ != position) {
        const bool first = !previous_;
        // Stored before the event is raised: if a listener moves the content, the next late step
        // sees the difference and reports it.
        previous_ = position;
        ShowOnBars();
        if (!first) onValueChanged.Invoke(normalizedPosition());
    }
}

// Sets the bars without notifying, because their onValueChanged leads back into SetNormalizedAxis
// through the listeners added in OnEnable. The handle size is the visible share: a view of 100
// over content of 400 gives 0.25.
void UiScrollView::ShowOnBars() {
    Bounds cb;
    if (!ContentBounds(cb)) return;
    Bounds vb = ViewBounds();
    auto share = [&](int axis) {
        float contentSize = cb.max[axis] - cb.min[axis];
        return contentSize > 0 ? Math::Clamp01((vb.max[axis] - vb.min[axis]) / contentSize) : 1.0f;
    };
    if (UiScrollBar* bar = horizontalScrollBar.Get()) {
        bar->SetValueWithoutNotify(horizontalNormalizedPosition());
        bar->size = share(0);
    }
    if (UiScrollBar* bar = verticalScrollBar.Get()) {
        bar->SetValueWithoutNotify(verticalNormalizedPosition());
        bar->size = share(1);
    }
}

void UiScrollView::OnEnable() {
    if (UiScrollBar* bar = horizontalScrollBar.Get())
        horizontalListener_ =
            bar->onValueChanged.AddListener(*this, [this](float v) { SetHorizontalNormalizedPosition(v); });
    if (UiScrollBar* bar = verticalScrollBar.Get())
        verticalListener_ =
            bar->onValueChanged.AddListener(*this, [this](float v) { SetVerticalNormalizedPosition(v); });
}

void UiScrollView::OnDisable() {
    if (UiScrollBar* bar = horizontalScrollBar.Get()) bar->onValueChanged.RemoveListener(horizontalListener_);
    if (UiScrollBar* bar = verticalScrollBar.Get()) bar->onValueChanged.RemoveListener(verticalListener_);
    horizontalListener_ = verticalListener_ = 0;
    // A drag cut short this way ends without raising onEndDrag.
    dragging_ = false;
    velocity_ = {0, 0};
}

// --- UiGridLayout -------------------------------------------------------------------

GRELL_REGISTER(UiGridLayout, Component) {
    b.Field("cellSize", &UiGridLayout::cellSize);
    b.Field("spacing", &UiGridLayout::spacing);
    b.Field("padding", &UiGridLayout::padding);
    b.Field("startAxis", &UiGridLayout::startAxis);
    b.Field("constraint", &UiGridLayout::constraint);
    b.Field("constraintCount", &UiGridLayout::constraintCount);
}

void UiGridLayout::LayOut() {
    auto* own = gameObject().GetComponent<UiRect>();
    if (!own) return;
    // The frame's cells, in storage kept from frame to frame (emptied after each use).
    std::vector<UiRect*>& cells = cells_;
    for (Transform* child : transform().children()) {
        // Inactive children, and those without a UiRect, take up no cell, so the ones after them
        // move up.
        if (!child->gameObject().activeSelf()) continue;
        if (auto* r = child->gameObject().GetComponent<UiRect>()) cells.push_back(r);
    }
    if (cells.empty()) return;
    // Empties the list on every way out below, the early return included; otherwise the next
    // layout would add the same cells again.
    struct Emptied {
        std::vector<UiRect*>& list;
        ~Emptied() { list.clear(); }
    } emptied{cells};
    const int n = static_cast<int>(cells.size());
    const Vector2 step = cellSize + spacing;
    const UiBox box = own->rect();
    // Cells directly under the grid are placed from their own values, where their transforms stand
    // and the grid's rectangle (its box holds its size and pivot).
    const float inputs[14] = {cellSize.x, cellSize.y, spacing.x, spacing.y, padding[0], padding[1], padding[2],
                              padding[3], box.x,      box.y,     box.width, box.height, 0.0f,       0.0f};
    const int modes[3] = {static_cast<int>(startAxis), static_cast<int>(constraint), constraintCount};
    // The sizes differ before the first layout and after a cell is added or removed. The loop then
    // compares each cell's state, so one moved by other code brings on a full layout.
    bool asLeft = laidOut_.size() == cells.size() && std::memcmp(inputs, lastInputs_, sizeof inputs) == 0 &&
                  std::memcmp(modes, lastModes_, sizeof modes) == 0;
    for (std::size_t i = 0; asLeft && i < cells.size(); ++i) asLeft = cells[i]->placementState() == laidOut_[i];
    if (asLeft) return;
    // One gap is added to the room because the last cell needs none after it: room 320, cells of
    // 100 and gaps of 10 give 330 / 110 = 3. The small extra keeps rounding from losing an exact
    // fit, and the result is at least 1 because it is used as a divisor.
    auto fitting = [](float room, float cell, float gap) {
        return cell + gap > 0 ? std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / (cell + gap)))) : 1;
    };
    const int count = std::max(1, constraintCount);
    int columns = 1;
    int rows = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = count;
            // Rounds up: 7 cells in 3 columns need (7 + 2) / 3 = 3 rows.
            rows = (n + columns - 1) / columns;
            break;
        case Constraint::FixedRowCount:
            rows = count;
            columns = (n + rows - 1) / rows;
            break;
        case Constraint::Flexible:
            if (startAxis == Axis::Horizontal) {
                columns = fitting(box.width - padding[0] - padding[1], cellSize.x, spacing.x);
                rows = (n + columns - 1) / columns;
            } else {
                rows = fitting(box.height - padding[2] - padding[3], cellSize.y, spacing.y);
                columns = (n + rows - 1) / rows;
            }
            break;
    }
    for (int i = 0; i < n; ++i) {
        // With 3 columns filled row by row, cell 4 lands in column 1, row 1.
        const int column = startAxis == Axis::Horizontal ? i % columns : i / rows;
        const int row = startAxis == Axis::Horizontal ? i / columns : i % rows;
        UiRect* cell = cells[i];
        const Vector2 pivot = cell->pivot();
        const float left = padding[0] + static_cast<float>(column) * step.x;
        const float top = padding[2] + static_cast<float>(row) * step.y;
        // The position is that of the cell's pivot, from the grid's upper-left corner with y
        // pointing up, so distances down are negative. A 100 by 100 cell with a centred pivot,
        // left 110 and top 0, goes to (160, -50).
        cell->SetCell({0, 1}, {0, 1}, cellSize, {left + cellSize.x * pivot.x, -(top + cellSize.y * (1 - pivot.y))});
    }
    std::memcpy(lastInputs_, inputs, sizeof inputs);
    std::memcpy(lastModes_, modes, sizeof modes);
    laidOut_.resize(cells.size());
    // Read back after placing, so the next comparison is with what the cells really hold.
    for (std::size_t i = 0; i < cells.size(); ++i) laidOut_[i] = cells[i]->placementState();
}

// --- UiAspectFitter -----------------------------------------------------------------

GRELL_REGISTER(UiAspectFitter, Component) {
    b.Field("mode", &UiAspectFitter::mode);
    b.Field("aspectRatio", &UiAspectFitter::aspectRatio);
}

void UiAspectFitter::Apply() {
    auto* rect = gameObject().GetComponent<UiRect>();
    // A ratio of zero or less is refused before it can be divided by.
    if (!rect || aspectRatio <= 0 || mode == Mode::None) return;
    const UiBox box = rect->rect();
    // The controlling side is kept and the other follows: at a ratio of 2, a width of 200 gives a
    // height of 100, and in the other mode a height of 100 gives a width of 200.
    if (mode == Mode::WidthControlsHeight)
        rect->SetSize({box.width, box.width / aspectRatio});
    else
        rect->SetSize({box.height * aspectRatio, box.height});
}

}  // namespace grell
