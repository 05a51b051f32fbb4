/*
 * Looks up an animation record by id and steers the element's OrvTween by it. A record time above
 * 0 starts a routine that switches the tween off and on; any other time makes the tween loop.
 * Awake gathers the references, and without an OrvTween neither OnEnable nor Start goes further.
 * Both choose the pattern, and Start also sets the two ends of the sweep.
 */
#include "toolkit/gui_effects.h"

#include <fmt/format.h>

#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/game_object.h"

namespace grell {
namespace {

// One look-up serves the whole process, not one per engine. It starts empty, which FindRecord
// takes as the sign to use the content asset.
GUIEffects::RecordLookup& Lookup() {
    static GUIEffects::RecordLookup lookup;
    return lookup;
}

}  // namespace

GRELL_REGISTER(GUIEffects, Component) {
    b.Field("animationType", &GUIEffects::animationType);
    b.Field("id", &GUIEffects::id);
    b.Field("timer", &GUIEffects::timer);
    b.Method("SetupPositions", &GUIEffects::SetupPositions);
    b.Method("TurnOffOnOrvTween", &GUIEffects::TurnOffOnOrvTween);
}

void GUIEffects::SetRecordLookup(RecordLookup lookup) {
    Lookup() = std::move(lookup);
}

// The records come from the content asset unless a look-up was installed (tests).
Result<GUIAnimationHelper> GUIEffects::FindRecord(int id) {
    if (Lookup()) return Lookup()(id);
    auto asset = Helpers::DataCont();
    if (!asset) return Error{"no content asset is loaded"};
    return FindGuiAnimation(asset->guiAnimations, id);
}

void GUIEffects::Awake() {
    myRect = gameObject().GetComponent<UiRect>();
    rParent = gameObject().GetComponentInParent<UiRect>();
    orvTween = gameObject().GetComponent<OrvTween>();
}

bool GUIEffects::TakeRecord() {
    Result<GUIAnimationHelper> found = FindRecord(id);
    if (!found) {
        // Dropping the earlier record makes the next OnEnable look again instead of running on old
        // data.
        refGAH.reset();
        Log::Error(fmt::format("GUIEffects on '{}': {}; the effect stays idle", name(), found.error()));
        return false;
    }
    refGAH = std::move(found).value();
    return true;
}

void GUIEffects::ChoosePattern() {
    if (refGAH->time > 0) {
        timer = refGAH->time;
        StartRoutine("TurnOffOnOrvTween");
    } else if (OrvTween* tween = orvTween.Get()) {
        tween->loop = true;
    }
}

void GUIEffects::OnEnable() {
    if (!orvTween) {
        Log::Error(fmt::format("GUIEffects on '{}': the element has no OrvTween; the effect stays idle", name()));
        return;
    }
    if (!refGAH && !TakeRecord()) return;
    ChoosePattern();
}

void GUIEffects::Start() {
    if (!orvTween || !TakeRecord()) return;
    ChoosePattern();
    Log::Error(FloatToString(timer));
    SetupPositions();
}

void GUIEffects::OnDisable() {
    StopRoutine("TurnOffOnOrvTween");
}

void GUIEffects::SetupPositions() {
    UiRect* rect = myRect.Get();
    OrvTween* tween = orvTween.Get();
    if (!rect || !tween) {
        Log::Error(fmt::format("GUIEffects on '{}': the element needs a layout rectangle and an OrvTween", name()));
        return;
    }
    rect->SetSizeDelta({0, 0});
    tween->transformEdit = OrvTween::TransformEdit::AnchoredPosition;
    // Measured after the size delta is cleared, since without rParent the box is the element's own
    // and that call can change it.
    const UiBox box = rParent ? rParent->rect() : rect->rect();
    if (animationType == AnimationType::Horizontal) {
        // A box 300 wide gives a sweep from -300 to 300, which puts a strip of that same width
        // just outside the box at either end.
        tween->vector3ValueStart = {-box.width, 0, 0};
        tween->vector3ValueEnd = {box.width, 0, 0};
    } else if (animationType == AnimationType::Vertical) {
        tween->vector3ValueStart = {0, -box.height, 0};
        tween->vector3ValueEnd = {0, box.height, 0};
    }
}

Routine GUIEffects::TurnOffOnOrvTween() {
    while (orvTween) {
        co_await WaitSeconds{orvTween ? orvTween->timeDuration : 0.0f};
        // The tween can disappear during a wait, so it is checked again before each switch.
        if (!orvTween) co_return;
        orvTween->SetEnabled(false);
        // Off for the whole seconds of timer plus one: 4 s for 3, 3 s for 2.5.
        for (float n = timer; n >= 0; n -= 1) co_await WaitSeconds{1};
        if (!orvTween) co_return;
        orvTween->SetEnabled(true);
    }
}

}  // namespace grell
