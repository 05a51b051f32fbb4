#pragma once
// The menus' horizontal lists: `ScrollRectSnap` snaps the item nearest to a centre mark into place
// and reports its index; `SimpleSlideshow` moves such a list one item forward or back, wrapping
// round at the ends (the arrow buttons of the map and weapon lists).
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_layout.h"

namespace grell {

// On an object with a scroll list; the items are the children of its child 0. Before the user
// first drags, the item named by a stored text (`scrollerType` 0 "BallTexture", 1
// "LastUnlockedLeague", 2 "LastUnlockedCup") counts as near the mark.
class ScrollRectSnap : public Component {
    GRELL_COMPONENT(ScrollRectSnap)
public:
    int scrollerType = 0;
    Ref<UiRect> holder;
    std::vector<Ref<GameObject>> objectsInScroller;
    Ref<UiRect> centerOfTheScreen;
    std::vector<float> distance;
    std::vector<float> distanceRepostion;
    int minObjectsDistance = 0;
    bool objectsLoaded = false;
    bool movedScroller = false;
    Ref<UiScrollView> scroller;
    RoutineHandle inst;
    int currentSelectedIndex = 0;
    int focusIndex = 0;

    static constexpr float kSnapTime = 0.4f;
    static constexpr float kSnapDelay = 0.5f;
    static constexpr float kDragDeceleration = 0.12f;

    void SnapMe();
    void StartDrag();
    void EndDrag();
    void ResetObject();

    void Start() override;
    void Update() override;

private:
    Routine Snap(float targetX);
    // The index of the item named by the stored focus text, or -1.
    int StoredFocus() const;
};

// On the list's content object (which has the grid layout); its parent has the ScrollRectSnap.
class SimpleSlideshow : public Component {
    GRELL_COMPONENT(SimpleSlideshow)
public:
    Ref<ScrollRectSnap> scrollRect;
    bool isFinished = true;
    RoutineHandle slide;
    Ref<UiRect> rect;
    Vector2 oldPos{0, 0};
    Vector2 newPos{0, 0};

    static constexpr float kSlideTime = 0.5f;

    void Next();
    void Prev();

    void Awake() override;

private:
    struct Step {
        float step;
        int count;
        int selected;
    };
    bool Measure(Step& out);
    void StartSlide();
    Routine Slide(Vector2 from, Vector2 to);
};

}  // namespace grell
