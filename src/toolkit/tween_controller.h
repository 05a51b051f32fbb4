#pragma once
// Plays, once, every tween found under its object, group by group in ascending group number
// (QueType), for panels whose parts animate in stages.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "toolkit/orv_tween.h"

namespace grell {

class TweenController : public Component {
    GRELL_COMPONENT(TweenController)
public:
    void Start() override;
    Routine PlayTweens();

    // What Start found: the first tween of every active object with a layout rectangle, in
    // hierarchy order, and the distinct group numbers in order of first appearance.
    const std::vector<Ref<OrvTween>>& tweenObjects() const { return tweenObjects_; }
    const std::vector<int>& queTypes() const { return queTypes_; }

private:
    void Collect(GameObject& object);

    std::vector<Ref<OrvTween>> tweenObjects_;
    std::vector<int> queTypes_;
};

}  // namespace grell
