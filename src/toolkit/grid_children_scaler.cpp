/*
 * Fits a content rectangle to its active children, checking once a second in the SizeFitter
 * routine that OnEnable starts. Each pass sizes the content from the current cell size and then,
 * for a grid, works out the cell size from the parent, so a changed cell width reaches the content
 * one pass later. A resize pins the rectangle to the parent's top left corner in pixels, and a
 * delayed call then turns that placement into anchors.
 */
#include "toolkit/grid_children_scaler.h"

#include <cmath>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"

namespace grell {

GRELL_REGISTER(GridChildrenScaler, Component) {
    b.Field("spacingPixels", &GridChildrenScaler::spacingPixels);
    b.Field("isGrid", &GridChildrenScaler::isGrid);
    b.Field("elementsPerGroupModifier", &GridChildrenScaler::elementsPerGroupModifier);
    b.Field("keepAspect", &GridChildrenScaler::keepAspect);
    b.Field("scrl", &GridChildrenScaler::scrl);
    b.Method("InvokeAnchorsOnTarget", &GridChildrenScaler::InvokeAnchorsOnTarget);
    b.Method("ReenableScrollRect", &GridChildrenScaler::ReenableScrollRect);
    b.Method("SizeFitter", &GridChildrenScaler::SizeFitter);
}

void GridChildrenScaler::Awake() {
    Transform* parent = transform().parent();
    scrlRect = parent ? parent->gameObject().GetComponent<UiScrollView>() : nullptr;
    if (UiScrollView* list = scrlRect.Get())
        list->SetEnabled(false);
    else
        Log::Error(parent ? parent->gameObject().name() : name());
}

void GridChildrenScaler::OnEnable() {
    // Once ReenableScrollRect has run, later enables leave the list switched on.
    if (!isRectReenabled) {
        if (UiScrollView* list = scrlRect.Get()) list->SetEnabled(false);
        Invoke("ReenableScrollRect", kReenableDelay);
    }
    if (isGrid) {
        gridLayoutGroup = gameObject().GetComponent<UiGridLayout>();
        if (UiGridLayout* grid = gridLayoutGroup.Get()) elementSize = grid->cellSize;
    }
    referenceWidthHeight = gameObject().GetComponent<UiRect>();
    if (transform().childCount() == 0) return;
    // A size of 0 by 0 divides to NaN and 100 by 0 to infinity; both fall back to a ratio of 1.
    elementAspect = elementSize.x / elementSize.y;
    if (!std::isfinite(elementAspect)) elementAspect = 1;
    // Stopping first keeps a single fitter running for this object.
    StopRoutine("SizeFitter");
    StartRoutine("SizeFitter");
}

void GridChildrenScaler::OnDisable() {
    StopRoutine("SizeFitter");
}

void GridChildrenScaler::ReenableScrollRect() {
    if (isRectReenabled) return;
    isRectReenabled = true;
    if (UiScrollView* list = scrlRect.Get()) list->SetEnabled(true);
}

int GridChildrenScaler::ActiveChildCount() const {
    int n = 0;
    // The child's own flag is what counts, not whether the parents above it are active.
    for (Transform* child : transform().children())
        if (child->gameObject().activeSelf()) ++n;
    return n;
}

Routine GridChildrenScaler::SizeFitter() {
    while (true) {
        if (gridLayoutGroup.IsNone()) gridLayoutGroup = gameObject().GetComponent<UiGridLayout>();
        if (referenceWidthHeight.IsNone()) referenceWidthHeight = gameObject().GetComponent<UiRect>();
        // With no active child the content keeps its last size. When one appears, the inner wait
        // ends, and SetMySize runs on the next pass.
        if (int n = ActiveChildCount(); n > 0) {
            SetMySize(n);
        } else {
            while (ActiveChildCount() == 0) co_await WaitSeconds{kCheckEvery};
        }
        if (isGrid) SetNewElementSize();
        co_await WaitSeconds{kCheckEvery};
    }
}

void GridChildrenScaler::SetMySize(int n) {
    UiGridLayout* grid = gridLayoutGroup.Get();
    UiRect* target = referenceWidthHeight.Get();
    if (!grid || !target) return;
    const Vector2 cell = grid->cellSize;
    // Resizing is repeated only when the cell's width or the child count differs from the last
    // sizing. The starting width of -1 matches no ordinary cell, so the first pass goes through.
    if (initGridPixels == cell.x && n == previeousChildCount) return;
    if (initGridPixels == -1) initGridPixels = cell.x;
    // The size it has now, before the anchors move to the corner.
    const Vector2 current = target->rect().size();
    // With both anchors on one point, the size delta set below is the full size in pixels.
    target->SetAnchorMin({0, 1});
    target->SetAnchorMax({0, 1});
    const float sp = static_cast<float>(spacingPixels);
    const float m = static_cast<float>(elementsPerGroupModifier);
    const float count = static_cast<float>(n);
    Vector2 size;
    if (scrl == ScrollSide::horizontal) {
        const float width =
            keepAspect ? std::ceil(count * (cell.x + sp) / m + cell.x) : std::ceil((count + 1) * (cell.x + sp) / m);
        size = {width, current.y};
    } else {
        // For five children, cells 100 high, spacing 10 and two per group, keeping the aspect
        // gives 5 * 110 / 2 + 100 = 375; otherwise it is 6 * 110 / 2 = 330.
        const float height =
            keepAspect ? std::ceil(count * (cell.y + sp) / m) + cell.y : std::ceil((count + 1) * (cell.y + sp) / m);
        size = {current.x, height};
    }
    target->SetSizeDelta(size);
    target->SetAnchoredPosition({0, 0});
    Invoke("InvokeAnchorsOnTarget", kAnchorDelay);
    previeousChildCount = n;
    initGridPixels = cell.x;
}

// The parent's side across the scroll direction is divided by the group size, and the other side
// follows from the aspect or its own division. In a vertical list with a 400 by 300 parent, four
// per group and an aspect of 2, cells become 100 by 50, or 100 by 75 without keepAspect.
void GridChildrenScaler::SetNewElementSize() {
    UiGridLayout* grid = gridLayoutGroup.Get();
    UiRect* target = referenceWidthHeight.Get();
    UiRect* parent = target ? target->parentRect() : nullptr;
    if (!grid || !parent) return;
    const Vector2 p = parent->rect().size();
    const float m = static_cast<float>(elementsPerGroupModifier);
    float w = 0;
    float h = 0;
    if (scrl == ScrollSide::horizontal) {
        h = p.y / m;
        w = keepAspect ? elementAspect * h : p.x / m;
    } else {
        w = p.x / m;
        h = keepAspect ? w / elementAspect : p.y / m;
    }
    // A group size of 0 or an aspect of 0 ends up here, and the grid keeps its previous cell size.
    if (std::isnan(w) || std::isnan(h) || std::isinf(w) || std::isinf(h)) {
        Log::Error(std::isnan(w) || std::isnan(h) ? "width or height is NaN!" : "width or height is infinite!");
        Log::Error(FloatToString(w) + " " + FloatToString(h));
        return;
    }
    grid->cellSize = {w, h};
}

void GridChildrenScaler::InvokeAnchorsOnTarget() {
    AnchorsToCorners(referenceWidthHeight.Get());
}

void GridChildrenScaler::AnchorsToCorners(UiRect* rect) {
    UiRect* parent = rect ? rect->parentRect() : nullptr;
    if (!parent) return;
    const Vector2 p = parent->rect().size();
    if (p.x == 0 || p.y == 0) return;  // a parent of no size gives no corners to anchor to
    // All four are read before any is set, because each new anchor combines an old anchor with its
    // offset.
    const Vector2 aMin = rect->anchorMin();
    const Vector2 aMax = rect->anchorMax();
    const Vector2 oMin = rect->offsetMin();
    const Vector2 oMax = rect->offsetMax();
    // An offset becomes a share of the parent: with the anchor at 0, an edge 200 into a parent 400
    // wide moves the anchor to 0.5. Clearing the offsets afterwards leaves the rectangle where it
    // was.
    rect->SetAnchorMin({aMin.x + oMin.x / p.x, aMin.y + oMin.y / p.y});
    rect->SetAnchorMax({aMax.x + oMax.x / p.x, aMax.y + oMax.y / p.y});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
}

}  // namespace grell
