#pragma once
// A sweeping highlight: a glow or texture strip that slides across its element from one edge,
// completely outside it, to the opposite edge, again and again, with or without a pause between
// sweeps. The element's OrvTween (Classic, three-component value) does the sliding; GUIEffects
// sets its start and end from the element's size and, when the element's GUI animation record
// asks for a pause, switches the tween off and on at fixed times.
#include <functional>
#include <optional>

#include "data/gui_animation_helper.h"
#include "platform/base/result.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"
#include "toolkit/orv_tween.h"

namespace grell {

class GUIEffects : public Component {
    GRELL_COMPONENT(GUIEffects)
public:
    enum class AnimationType { Vertical = 0, Horizontal = 1 };

    // Where effects find their records: the record with this id, or why there is none (no
    // content asset, no such record). By default the content asset's list; tests may install
    // their own look-up (an empty function puts the default back).
    using RecordLookup = std::function<Result<GUIAnimationHelper>(int id)>;
    static void SetRecordLookup(RecordLookup lookup);
    static Result<GUIAnimationHelper> FindRecord(int id);

    AnimationType animationType = AnimationType::Vertical;
    int id = 0;
    // The record's time, copied when it is above 0.
    float timer = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // Sizes the element to its parent and sets its tween's channel, start and end.
    void SetupPositions();
    // Started and stopped by this name only.
    Routine TurnOffOnOrvTween();

    const std::optional<GUIAnimationHelper>& record() const { return refGAH; }

private:
    // Takes the record for `id`; false (after an error line) when there is none.
    bool TakeRecord();
    // Pauses between sweeps when the record asks for it, else makes the sweep loop.
    void ChoosePattern();

    Ref<UiRect> myRect;
    Ref<UiRect> rParent;
    std::optional<GUIAnimationHelper> refGAH;
    Ref<OrvTween> orvTween;
};

}  // namespace grell
