#pragma once
// How far a character's colliders reach from its position: the farthest point of any collider's
// shape (its bounding sphere) in the character's hierarchy, inactive parts included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/base/math.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"

namespace grell::testing {

inline float CollidersReach(const GameObject& character) {
    const Vector3 at = character.transform().position();
    float reach = 0;
    for (Collider* collider : character.GetComponentsInChildren<Collider>(true)) {
        const ShapeSpec shape = collider->shape();
        const Transform& t = collider->transform();
        const Vector3 scale = t.lossyScale();
        const float grow = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        float extent = 0;
        switch (shape.kind) {
            case ShapeKind::Box: extent = Vec3::Magnitude(shape.size) / 2; break;
            case ShapeKind::Sphere: extent = shape.radius; break;
            case ShapeKind::Capsule: extent = shape.height / 2 + shape.radius; break;
            case ShapeKind::Mesh: ADD_FAILURE() << "a mesh collider on " << collider->name(); break;
        }
        reach = std::max(reach, Vec3::Distance(t.TransformPoint(shape.center), at) + extent * grow);
    }
    return reach;
}

}  // namespace grell::testing
