#pragma once
// On the root of every weapon model: the muzzle point (where shots, the sparkle and beam bolts
// start), the model's visible parts and its own clip player (recoil, reload).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Animation;
class GameObject;
class Transform;

class WeaponPos : public Component {
    GRELL_COMPONENT(WeaponPos)
public:
    Ref<Transform> vrh;
    std::vector<Ref<GameObject>> renderedObjects;
    Ref<Animation> animationObj;

    // The render layer of every visible part.
    void ObjectsLayer(int lay);
};

}  // namespace grell
