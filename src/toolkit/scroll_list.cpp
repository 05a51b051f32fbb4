/*
 * Snaps a horizontal list to the item nearest a centre mark, and slides a grid one item forward or
 * back. ScrollRectSnap::Update keeps the nearest index, SnapMe turns it into a target position and
 * Snap moves the holder there; a drag interrupts this and its end schedules it anew.
 * SimpleSlideshow takes the item count and the selected index from the ScrollRectSnap on its
 * parent, so its steps start from what that Update last found.
 */
#include "toolkit/scroll_list.h"

#include <cmath>

#include "menu/df_manager.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/storage/settings_store.h"
#include "toolkit/menu_audio.h"

namespace grell {

GRELL_REGISTER(ScrollRectSnap, Component) {
    b.Field("scrollerType", &ScrollRectSnap::scrollerType);
    b.Field("holder", &ScrollRectSnap::holder);
    b.Field("centerOfTheScreen", &ScrollRectSnap::centerOfTheScreen);
    b.Field("currentSelectedIndex", &ScrollRectSnap::currentSelectedIndex);
    b.Method("SnapMe", &ScrollRectSnap::SnapMe);
    b.Method("StartDrag", &ScrollRectSnap::StartDrag);
    b.Method("EndDrag", &ScrollRectSnap::EndDrag);
    b.Method("ResetObject", &ScrollRectSnap::ResetObject);
}

void ScrollRectSnap::Start() {
    objectsInScroller.clear();
    if (Transform* content = transform().GetChild(0)) {
        for (Transform* item : content->children()) objectsInScroller.emplace_back(&item->gameObject());
    }
    objectsLoaded = true;
    distance.assign(objectsInScroller.size(), 0.0f);
    distanceRepostion.assign(objectsInScroller.size(), 0.0f);
    scroller = gameObject().GetComponent<UiScrollView>();
    if (objectsInScroller.empty()) return;
    SnapMe();
    if (UiRect* content = holder.Get()) {
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
    }
}

void ScrollRectSnap::SnapMe() {
    // Stopped first, so that two snaps do not move the holder at the same time.
    StopRoutine(inst);
    // With no items (or an index the list no longer has) there is nothing to snap to.
    if (minObjectsDistance < 0 || minObjectsDistance >= static_cast<int>(objectsInScroller.size())) return;
    GameObject* item = objectsInScroller[static_cast<std::size_t>(minObjectsDistance)].Get();
    UiRect* itemRect = item ? item->GetComponent<UiRect>() : nullptr;
    if (!itemRect) return;
    // The content moves opposite to the item's own offset: an item at x 300 is reached with the
    // content at -300.
    const float target = -itemRect->anchoredPosition().x;
    if (gameObject().activeInHierarchy()) inst = StartRoutine(Snap(target));
}

Routine ScrollRectSnap::Snap(float targetX) {
    if (UiScrollView* list = scroller.Get()) list->decelerationRate = 0;
    float timer = 0;
    while (timer < kSnapTime) {
        if (UiRect* content = holder.Get()) {
            const Vector2 at = content->anchoredPosition();
            // Interpolates from the current position, not from the starting one, so the steps
            // build on each other: on the way from 0 to 100, a factor of 0.5 gives 50 and a
            // following 0.8 gives 90.
            content->SetAnchoredPosition({Math::Lerp(at.x, targetX, timer / kSnapTime), at.y});
        }
        timer += Time::deltaTime();
        co_await EndOfFrame{};
    }
}

// Cancels both the running snap and one still waiting from EndDrag; either would pull the list
// away during the drag. From here on, measured distances alone decide the selection, not the
// stored name.
void ScrollRectSnap::StartDrag() {
    movedScroller = true;
    StopRoutine(inst);
    CancelInvoke("SnapMe");
    if (UiScrollView* list = scroller.Get()) list->decelerationRate = kDragDeceleration;
}

void ScrollRectSnap::EndDrag() {
    Invoke("SnapMe", kSnapDelay);
}

// With objectsLoaded false, Update returns at once and the last selected index stays.
void ScrollRectSnap::ResetObject() {
    objectsLoaded = false;
    movedScroller = false;
}

// Finds the item whose object name equals the stored string. Without a match the result is -1,
// which no item has, so plain distances decide; other scroller types keep the present focusIndex.
int ScrollRectSnap::StoredFocus() const {
    const char* key = nullptr;
    switch (scrollerType) {
        case 0: key = "BallTexture"; break;
        case 1: key = "LastUnlockedLeague"; break;
        case 2: key = "LastUnlockedCup"; break;
        default: return focusIndex;
    }
    const std::string wanted = Prefs::GetString(key);
    for (std::size_t i = 0; i < objectsInScroller.size(); ++i) {
        GameObject* item = objectsInScroller[i].Get();
        if (item && item->name() == wanted) return static_cast<int>(i);
    }
    return -1;
}

void ScrollRectSnap::Update() {
    if (!objectsLoaded) return;
    const std::size_t n = objectsInScroller.size();
    // The item list may have changed size since Start, and the loops below index these arrays up
    // to n.
    distance.resize(n, 0.0f);
    distanceRepostion.resize(n, 0.0f);
    UiRect* mark = centerOfTheScreen.Get();
    if (!movedScroller) focusIndex = StoredFocus();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* item = objectsInScroller[i].Get();
        if (!item || !mark) {
            distance[i] = Math::Infinity;
            continue;
        }
        distanceRepostion[i] = mark->transform().position().x - item->transform().position().x;
        distance[i] = std::fabs(distanceRepostion[i]);
        // The focused item counts as its own index away from the mark until the user drags.
        if (!movedScroller && static_cast<int>(i) == focusIndex) distance[i] = static_cast<float>(i);
    }
    // On a tie the later item wins: distances 5, 3, 3 select index 2. An empty list leaves 0,
    // which SnapMe rejects by its range check.
    int nearest = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (distance[i] <= distance[static_cast<std::size_t>(nearest)]) nearest = static_cast<int>(i);
    minObjectsDistance = nearest;
    currentSelectedIndex = minObjectsDistance;
}

// --- SimpleSlideshow -------------------------------------------------------------------

GRELL_REGISTER(SimpleSlideshow, Component) {
    b.Method("Next", &SimpleSlideshow::Next);
    b.Method("Prev", &SimpleSlideshow::Prev);
}

void SimpleSlideshow::Awake() {
    rect = gameObject().GetComponent<UiRect>();
    if (Transform* parent = transform().parent()) scrollRect = parent->gameObject().GetComponent<ScrollRectSnap>();
}

// Looks for the parent's list again if Awake did not find it. On false, `out` is not filled and
// the caller must stop. A cell 200 wide with spacing 20 gives a step of 220.
bool SimpleSlideshow::Measure(Step& out) {
    auto* grid = gameObject().GetComponent<UiGridLayout>();
    if (scrollRect.IsNone()) {
        if (Transform* parent = transform().parent()) scrollRect = parent->gameObject().GetComponent<ScrollRectSnap>();
    }
    ScrollRectSnap* list = scrollRect.Get();
    if (!grid || !list || rect.IsNone()) return false;
    out.step = grid->cellSize.x + grid->spacing.x;
    out.count = static_cast<int>(list->objectsInScroller.size());
    out.selected = list->currentSelectedIndex;
    return true;
}

void SimpleSlideshow::Next() {
    Step s;
    if (!Measure(s)) return;
    oldPos = {-s.step * static_cast<float>(s.selected), 0};
    newPos = {-s.step * static_cast<float>(s.selected + 1), 0};
    // Wraps past the last item. With 5 items and a step of 220, index 1 goes from -220 to -440,
    // while index 4 has 1100 <= 1100 and returns to 0.
    if (static_cast<float>(s.count) * s.step <= s.step * static_cast<float>(s.selected + 1)) newPos = {0, 0};
    StartSlide();
}

void SimpleSlideshow::Prev() {
    Step s;
    if (!Measure(s)) return;
    oldPos = {-s.step * static_cast<float>(s.selected), 0};
    newPos = {-s.step * static_cast<float>(s.selected - 1), 0};
    // Wraps before the first item. With the same 5 items, index 0 gives -220 and so goes to -880,
    // the last one; index 1 gives 0 and simply moves there.
    if (s.step * static_cast<float>(s.selected - 1) <= -0.5f) newPos = {-static_cast<float>(s.count - 1) * s.step, 0};
    StartSlide();
}

void SimpleSlideshow::StartSlide() {
    // A press during a slide continues from where the grid is now, which avoids a jump back to an
    // item position. Measure has already made sure that rect is set.
    if (!isFinished) oldPos = rect->offsetMin();
    StopRoutine(slide);
    slide = StartRoutine(Slide(oldPos, newPos));
}

Routine SimpleSlideshow::Slide(Vector2 from, Vector2 to) {
    if (auto* menu = engine().scene().FindObjectOfType<DfManager>()) {
        if (CameraAudioMainMenu* hub = menu->cm.Get()) hub->Play();
    }
    isFinished = false;
    float timer = 0;
    while (timer < kSlideTime) {
        if (UiRect* r = rect.Get()) {
            const float t = timer / kSlideTime;
            r->SetOffsetMin({Math::Lerp(from.x, to.x, t), Math::Lerp(from.y, to.y, t)});
        }
        timer += Time::deltaTime();
        co_await EndOfFrame{};
    }
    // The loop ends with its last factor still below 1, so the exact end position has to be set
    // here.
    if (UiRect* r = rect.Get()) r->SetOffsetMin(to);
    isFinished = true;
}

}  // namespace grell
