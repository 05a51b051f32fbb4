/*
 * Makes the weapon model's muzzle point, parts and clip player known to the component registry,
 * and moves its listed parts to another layer, skipping empty references.
 */
#include "combat/weapon_pos.h"

#include "platform/animation/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace grell {

GRELL_REGISTER(WeaponPos, Component) {
    b.Field("vrh", &WeaponPos::vrh);
    b.Field("renderedObjects", &WeaponPos::renderedObjects);
    b.Field("animationObj", &WeaponPos::animationObj);
    b.Method("ObjectsLayer", &WeaponPos::ObjectsLayer);
}

void WeaponPos::ObjectsLayer(int lay) {
    for (const auto& part : renderedObjects)
        if (part) part->SetLayer(lay);
}

}  // namespace grell
