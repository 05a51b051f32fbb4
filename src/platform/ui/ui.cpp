/*
 * Lays out interface rectangles against their parents, writes the result to the transforms, and
 * answers screen-space questions about them. UiRect::Sync is the centre: it first takes over
 * corners from scene data and outside moves of the transform, then computes the position again,
 * and the setters and several getters run through it. Parents have to be placed before their
 * children, so Refresh works downwards and SyncChain starts at the top. UiCanvas::Apply gives a
 * root rectangle its size and, in screen space, its position. The fade group queries walk up the
 * hierarchy from an object and combine the enabled groups they meet.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_system.h"

namespace grell {

namespace {
constexpr Vector2 kFallbackScreen{1280, 720};

Vector2 Xy(const Vector3& v) {
    return {v.x, v.y};
}
}  // namespace

// On failure the output keeps its earlier value, since it is assigned after the four floats have
// loaded.
bool FieldCodec<UiBox>::Load(const Json& j, UiBox& out, LoadContext&) {
    Vector4 v;
    if (!codec_detail::LoadFloats<4>(j, v)) return false;
    out = UiBox{v[0], v[1], v[2], v[3]};
    return true;
}

Json FieldCodec<UiBox>::Save(const UiBox& v, SaveContext&) {
    return Json::array({v.x, v.y, v.width, v.height});
}

// Null means no corner is given and clears any earlier one. Save writes null for the same state,
// so it survives a round trip.
bool FieldCodec<PendingCorner>::Load(const Json& j, PendingCorner& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.value.reset();
        return true;
    }
    Vector2 v;
    if (!FieldCodec<Vector2>::Load(j, v, ctx)) return false;
    out.value = v;
    return true;
}

Json FieldCodec<PendingCorner>::Save(const PendingCorner& v, SaveContext& ctx) {
    return v.value ? FieldCodec<Vector2>::Save(*v.value, ctx) : Json(nullptr);
}

// --- UiRect -------------------------------------------------------------------------

void UiRect::Reflect(ClassBuilder<UiRect>& b) {
    b.Field("anchorMin", &UiRect::anchorMin_);
    b.Field("anchorMax", &UiRect::anchorMax_);
    b.Field("anchoredPosition", &UiRect::anchoredPosition_);
    b.Field("sizeDelta", &UiRect::sizeDelta_);
    b.Field("pivot", &UiRect::pivot_);
    // The corner fields are bound to the pending values. Once applied these are empty and save as
    // null, while anchoredPosition and sizeDelta carry the result.
    b.Field("offsetMin", &UiRect::pendingOffsetMin_);
    b.Field("offsetMax", &UiRect::pendingOffsetMax_);
}

GRELL_REGISTER(UiRect, Component) {
    UiRect::Reflect(b);
}

// Turns given corners into position and size, keeping the opposite corner fixed. With size 100,
// pivot 0.5 and position 0 on one axis, the lower edge is -50; a given -30 makes the offset 20,
// the size 80 and the position 10, so the edges are -30 and 50. The upper corner is worked out
// from the values the lower one left. Clearing each value makes repeated calls harmless to later
// changes.
void UiRect::ApplyPendingCorners() const {
    if (pendingOffsetMin_.value) {
        Vector2 offset = *pendingOffsetMin_.value - (anchoredPosition_ - sizeDelta_ * pivot_);
        pendingOffsetMin_.value.reset();
        sizeDelta_ -= offset;
        anchoredPosition_ += offset * (Vector2{1, 1} - pivot_);
    }
    if (pendingOffsetMax_.value) {
        Vector2 offset = *pendingOffsetMax_.value - (anchoredPosition_ + sizeDelta_ * (Vector2{1, 1} - pivot_));
        pendingOffsetMax_.value.reset();
        sizeDelta_ += offset;
        anchoredPosition_ += offset * pivot_;
    }
}

// Skips objects without a rectangle, so the result need not be the direct parent object.
UiRect* UiRect::parentRect() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* r = t->gameObject().GetComponent<UiRect>()) return r;
    return nullptr;
}

UiCanvas* UiRect::canvas() const {
    return gameObject().GetComponentInParent<UiCanvas>();
}

UiCanvas* UiRect::rootCanvas() const {
    UiCanvas* found = nullptr;
    // Starts at this object and goes on past the first canvas, so the topmost one is what remains.
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<UiCanvas>()) found = c;
    return found;
}

// Recurses upwards through Size. A top rectangle gets zero here, which makes its size just its
// sizeDelta.
Vector2 UiRect::ParentSize() const {
    UiRect* parent = parentRect();
    return parent ? parent->Size() : Vector2{0, 0};
}

Vector2 UiRect::Size() const {
    ApplyPendingCorners();
    return (anchorMax_ - anchorMin_) * ParentSize() + sizeDelta_;
}

void UiRect::Sync() const {
    ApplyPendingCorners();
    UiRect* parent = parentRect();
    if (!parent) return;  // a top rectangle keeps its transform
    Transform& t = transform();
    Transform& parentT = parent->transform();
    const bool direct = t.parent() == &parentT;
    Vector3 local = t.localPosition();
    // A position other than the last one written means the transform was moved from outside. If 10
    // was written and x is now 13, anchoredPosition_ grows by 3. This must come before the new
    // placement, which would overwrite the move.
    if (placed_ && (local.x != placed_->x || local.y != placed_->y)) {
        Vector2 moved = Xy(local) - *placed_;
        // With objects in between, the local position is in the space of the direct parent, while
        // anchoredPosition_ is in that of the parent rectangle. Both points are converted before
        // the difference is taken.
        if (!direct) {
            Vector3 from = parentT.InverseTransformPoint(t.parent()->TransformPoint({placed_->x, placed_->y, local.z}));
            Vector3 to = parentT.InverseTransformPoint(t.parent()->TransformPoint(local));
            moved = Xy(to - from);
        }
        anchoredPosition_ += moved;
    }
    Vector2 ps = parent->Size();
    Vector2 lo = anchorMin_ * ps;
    Vector2 hi = anchorMax_ * ps;
    // Anchors count from the parent's lower-left corner, but its transform sits at its pivot, so
    // the last term shifts the origin. On an axis with parent size 200, parent pivot 0.5, both
    // anchors 1 and position -10, this gives 200 - 10 - 100 = 90.
    Vector2 inParent = lo + (hi - lo) * pivot_ + anchoredPosition_ - ps * parent->pivot_;
    Vector2 target = inParent;
    if (!direct) {
        // The conversion below goes through world space, so the parent is placed first.
        parent->Sync();
        target = Xy(t.parent()->InverseTransformPoint(parentT.TransformPoint({inParent.x, inParent.y, 0})));
    }
    t.SetLocalPosition({target.x, target.y, local.z});
    // Remembered so that the next Sync does not take this write for an outside move.
    placed_ = target;
}

// Collects the rectangles from here to the top, then places them in reverse, because a world
// position depends on the transforms above it.
void UiRect::SyncChain() const {
    std::vector<const UiRect*> chain;
    for (const UiRect* r = this; r; r = r->parentRect()) chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
}

void UiRect::RefreshChildren(Transform& node) {
    for (Transform* child : node.children()) {
        if (auto* r = child->gameObject().GetComponent<UiRect>()) r->Sync();
        // Descends through objects without a rectangle too, since there may be rectangles below
        // them.
        RefreshChildren(*child);
    }
}

void UiRect::Refresh() {
    Sync();
    RefreshChildren(transform());
}

void UiRect::Awake() {
    Refresh();
}

bool UiRect::PlacementState::operator==(const PlacementState& other) const {
    // Comparing bytes makes 0.0 and -0.0 differ, and a NaN equal to one with the same bits.
    return pending == other.pending && placed == other.placed && std::memcmp(values, other.values, sizeof values) == 0;
}

// Reads the members directly and does not call Sync, so taking the state neither applies pending
// corners nor moves anything. A missing placement is stored as (0, 0), and the placed flag tells
// it from a real one there. The final zero fills the sixteenth slot.
UiRect::PlacementState UiRect::placementState() const {
    PlacementState state;
    const Vector3& local = transform().localPosition();
    const Vector2 placed = placed_ ? *placed_ : Vector2{0, 0};
    const float values[16] = {anchorMin_.x,
                              anchorMin_.y,
                              anchorMax_.x,
                              anchorMax_.y,
                              anchoredPosition_.x,
                              anchoredPosition_.y,
                              sizeDelta_.x,
                              sizeDelta_.y,
                              pivot_.x,
                              pivot_.y,
                              placed.x,
                              placed.y,
                              local.x,
                              local.y,
                              local.z,
                              0.0f};
    std::memcpy(state.values, values, sizeof values);
    state.pending = pendingOffsetMin_.value.has_value() || pendingOffsetMax_.value.has_value();
    state.placed = placed_.has_value();
    return state;
}

Vector2 UiRect::anchorMin() const {
    return anchorMin_;
}
Vector2 UiRect::anchorMax() const {
    return anchorMax_;
}
Vector2 UiRect::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}
Vector2 UiRect::sizeDelta() const {
    // Moving the transform does not change the size, so pending corners are all that must be
    // settled here.
    ApplyPendingCorners();
    return sizeDelta_;
}
Vector2 UiRect::pivot() const {
    return pivot_;
}
Vector2 UiRect::offsetMin() const {
    Sync();
    return anchoredPosition_ - sizeDelta_ * pivot_;
}
Vector2 UiRect::offsetMax() const {
    Sync();
    return anchoredPosition_ + sizeDelta_ * (Vector2{1, 1} - pivot_);
}

void UiRect::SetAnchorMin(Vector2 value) {
    // Settles an outside move under the old anchors before they change. The same first step serves
    // the other setters.
    Sync();
    if (value == anchorMin_) return;
    anchorMin_ = value;
    Refresh();
}

void UiRect::SetAnchorMax(Vector2 value) {
    Sync();
    if (value == anchorMax_) return;
    anchorMax_ = value;
    Refresh();
}

void UiRect::SetAnchoredPosition(Vector2 value) {
    Sync();
    if (value == anchoredPosition_) return;
    anchoredPosition_ = value;
    // Size and pivot are unchanged, so children keep their local places and follow through the
    // transform; no Refresh is needed.
    Sync();
}

void UiRect::SetSizeDelta(Vector2 value) {
    Sync();
    if (value == sizeDelta_) return;
    sizeDelta_ = value;
    Refresh();
}

void UiRect::SetPivot(Vector2 value) {
    Sync();
    if (value == pivot_) return;
    pivot_ = value;
    Refresh();
}

// Moves the lower-left corner by resizing and shifting the pivot by the share that keeps the
// upper-right corner still. offsetMin has already run Sync, so the values are current.
void UiRect::SetOffsetMin(Vector2 value) {
    Vector2 offset = value - offsetMin();
    if (offset == Vector2{0, 0}) return;
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vector2{1, 1} - pivot_);
    Refresh();
}

void UiRect::SetOffsetMax(Vector2 value) {
    Vector2 offset = value - offsetMax();
    if (offset == Vector2{0, 0}) return;
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
    Refresh();
}

void UiRect::SetCell(Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta, Vector2 anchoredPosition) {
    // Each setter places the rectangle before it compares, and a second placement with nothing
    // changed in between is the first one again; so where nothing differs one placement does.
    Sync();
    if (anchorMin == anchorMin_ && anchorMax == anchorMax_ && sizeDelta == sizeDelta_ &&
        anchoredPosition == anchoredPosition_)
        return;
    SetAnchorMin(anchorMin);
    SetAnchorMax(anchorMax);
    SetSizeDelta(sizeDelta);
    SetAnchoredPosition(anchoredPosition);
}

void UiRect::SetSize(Vector2 size) {
    // Solves the size formula for sizeDelta: with a parent 200 wide, anchors 0 and 1 and a wanted
    // width of 150, the value is 150 - 200 = -50.
    Sync();
    // SetSizeDelta, whose own placement would only repeat this one.
    const Vector2 value = size - (anchorMax_ - anchorMin_) * ParentSize();
    if (value == sizeDelta_) return;
    sizeDelta_ = value;
    Refresh();
}

UiBox UiRect::rect() const {
    Vector2 size = Size();
    return UiBox{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

UiBox UiRect::screenRect() const {
    SyncChain();
    UiBox local = rect();
    const Transform& t = transform();
    Vector2 lo{Math::Infinity, Math::Infinity};
    Vector2 hi{-Math::Infinity, -Math::Infinity};
    // Rotation can make any corner the extreme one, so all four are transformed. A 100 x 40
    // rectangle turned by 90 degrees covers 40 x 100.
    for (Vector2 corner :
         {local.min(), Vector2{local.xMax(), local.yMin()}, local.max(), Vector2{local.xMin(), local.yMax()}}) {
        Vector2 p = Xy(t.TransformPoint({corner.x, corner.y, 0}));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return UiBox{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 UiRect::screenPivot() const {
    SyncChain();
    return Xy(transform().position());
}

bool UiRect::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
    UiCanvas* root = rootCanvas();
    if (!root || root->worldSpace) return false;
    SyncChain();
    Vector3 scale = transform().lossyScale();
    // A zero scale on either axis cannot be inverted. The output is left unwritten on both false
    // returns.
    if (scale.x == 0 || scale.y == 0) return false;
    const Transform& t = transform();
    // Uses the rectangle's own depth, so that the point lies at its pivot's z before the inverse
    // transform.
    local = Xy(t.InverseTransformPoint({screen.x, screen.y, t.position().z}));
    return true;
}

bool UiRect::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    return ScreenPointToLocal(screen, local) && rect().Contains(local);
}

// --- UiCanvas -----------------------------------------------------------------------

void UiCanvas::Reflect(ClassBuilder<UiCanvas>& b) {
    b.Field("size", &UiCanvas::size_);
    b.Field("sortOrder", &UiCanvas::sortOrder);
    b.Field("worldSpace", &UiCanvas::worldSpace);
}

GRELL_REGISTER(UiCanvas, Component) {
    UiCanvas::Reflect(b);
}

Vector2 UiCanvas::size() const {
    // Both sides must be positive for the set size to count; (800, 0) still follows the screen.
    if (size_.x > 0 && size_.y > 0) return size_;
    if (auto* ui = engine().Service<UiSystem>()) return ui->screenSize();
    return kFallbackScreen;
}

void UiCanvas::SetSize(Vector2 size) {
    size_ = size;
    Apply();
}

// Looks for a rectangle above, not for a canvas, so a canvas below a plain UiRect is laid out like
// other children.
bool UiCanvas::isRoot() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<UiRect>()) return false;
    return true;
}

UiRect& UiCanvas::rectTransform() const {
    auto* rect = gameObject().GetComponent<UiRect>();
    // Adds the rectangle on first use, so calling this can change the object although the method
    // is const.
    return rect ? *rect : *gameObject().AddComponent<UiRect>();
}

void UiCanvas::Apply() {
    UiRect& rect = rectTransform();
    if (isRoot()) {
        Vector2 s = size();
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({0, 0});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetSizeDelta(s);
        if (!worldSpace) {
            // The pivot is the centre, so half the size puts the lower-left corner at (0, 0): 1280
            // x 720 is placed at (640, 360).
            transform().SetPosition({s.x * 0.5f, s.y * 0.5f, 0});
            transform().SetRotation(Quat::Identity());
        }
    }
    // The setters return early when a value is unchanged, so this call is what places the children
    // in that case.
    rect.Refresh();
}

void UiCanvas::Awake() {
    Apply();
}

void UiCanvas::OnEnable() {
    Apply();
}

// --- UiFadeGroup, UiMask ------------------------------------------------------------

GRELL_REGISTER(UiFadeGroup, Component) {
    b.Field("alpha", &UiFadeGroup::alpha);
    b.Field("interactable", &UiFadeGroup::interactable);
    b.Field("blocksPointer", &UiFadeGroup::blocksPointer);
    b.Field("ignoreParentGroups", &UiFadeGroup::ignoreParentGroups);
}

float UiFadeGroup::AlphaAt(const GameObject& object) {
    float alpha = 1;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (auto* group : t->gameObject().GetComponents<UiFadeGroup>()) {
            if (!group->enabled()) continue;
            alpha *= Math::Clamp01(group->alpha);
            // Stops after this group's own alpha is counted. Groups of 0.5 and 0.5 give 0.25; if
            // the inner one ignores its parents, the result is 0.5.
            if (group->ignoreParentGroups) return alpha;
        }
    }
    return alpha;
}

bool UiFadeGroup::InteractableAt(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (auto* group : t->gameObject().GetComponents<UiFadeGroup>()) {
            if (!group->enabled()) continue;
            // Tested before ignoreParentGroups, so a locked group locks its subtree even when it
            // ignores the groups above.
            if (!group->interactable) return false;
            if (group->ignoreParentGroups) return true;
        }
    }
    return true;
}

GRELL_REGISTER(UiMask, Component) {}

}  // namespace grell
