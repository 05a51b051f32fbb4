#pragma once
// Keeps a scroll list's content as large as its active children (the lobby's player lists and the
// menu grids), and, for a grid, sizes the cells to the list. It sits on the content object; its
// parent has the scroll list, which it keeps switched off for the first 1.5 s.
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_layout.h"

namespace grell {

class GridChildrenScaler : public Component {
    GRELL_COMPONENT(GridChildrenScaler)
public:
    enum class ScrollSide { vertical = 0, horizontal = 1 };

    Ref<UiGridLayout> gridLayoutGroup;
    Ref<UiRect> referenceWidthHeight;
    int spacingPixels = 0;
    Vector2 elementSize{0, 0};
    float elementAspect = 1;
    bool isGrid = false;
    int previeousChildCount = 0;
    int elementsPerGroupModifier = 1;
    bool keepAspect = true;
    Ref<UiScrollView> scrlRect;
    bool isRectReenabled = false;
    ScrollSide scrl = ScrollSide::vertical;
    float initGridPixels = -1;

    static constexpr float kReenableDelay = 1.5f;
    static constexpr float kAnchorDelay = 0.3f;
    static constexpr float kCheckEvery = 1.0f;

    void SetMySize(int activeChildren);
    void SetNewElementSize();
    void InvokeAnchorsOnTarget();
    void ReenableScrollRect();
    // Makes the rectangle stretch with its parent where it now lies.
    static void AnchorsToCorners(UiRect* rect);

    Routine SizeFitter();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int ActiveChildCount() const;
};

}  // namespace grell
