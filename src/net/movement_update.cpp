#include "net/movement_update.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "data/constants.h"
#include "net/message_set.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"

namespace grell {

float MovementUpdate::AngleBetween(const Quaternion& a, const Quaternion& b) {
    const float dot = std::min(std::fabs(Quat::Dot(a, b)), 1.0f);
    if (dot > 1.0f - 1e-7f) return 0.0f;
    return 2.0f * std::acos(dot) * Math::Rad2Deg;
}

void MovementUpdate::OnEnable() {
    if (started_) return;
    started_ = true;
    DeclareMessageRules();
    const bool multiplayer = !Constants::IS_SINGLE_PLAYER.Of(engine());
    if (multiplayer) {
        NetworkView* view = gameObject().GetComponent<NetworkView>();
        if (!view || !view->isMine()) {
            SetEnabled(false);
            return;
        }
    }
    myTransform = &transform();
    if (multiplayer) Send();
}

void MovementUpdate::Update() {
    const Transform* t = myTransform.Get();
    if (!t) return;
    const bool multiplayer = !Constants::IS_SINGLE_PLAYER.Of(engine());
    const Vector3 position = t->position();
    const Quaternion rotation = t->rotation();
    const double dx = static_cast<double>(position.x) - lastPosition.x;
    const double dy = static_cast<double>(position.y) - lastPosition.y;
    const double dz = static_cast<double>(position.z) - lastPosition.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) >= kMinDistance) {
        lastPosition = position;
        if (multiplayer) Send();
    }
    if (AngleBetween(rotation, lastRotation) >= kMinAngle) {
        lastRotation = rotation;
        if (multiplayer) Send();
    }
}

void MovementUpdate::Send() {
    NetworkView* view = gameObject().GetComponent<NetworkView>();
    if (!view) return;
    // With nobody to hear it (a host without joiners), the pose is not even put together.
    if (!Network::Of(engine()).Heard(view->viewID(), net::SendMode::Others)) return;
    sendArgs_.resize(2);
    sendArgs_[0] = transform().position();
    sendArgs_[1] = transform().rotation();
    view->RPC(NetNames::kUpdateMovement, net::SendMode::Others, sendArgs_);
}

void MovementUpdate::updateMovement(const Vector3& newPosition, const Quaternion& newRotation) {
    // Any bit pattern can arrive: a position or rotation that is not finite, or a rotation of no
    // length, would carry the copy off the map (and into the physics); it is dropped, the copy
    // keeps its pose. A rotation of another length is taken as the unit one it stands for.
    const bool finite = std::isfinite(newPosition.x) && std::isfinite(newPosition.y) && std::isfinite(newPosition.z) &&
                        std::isfinite(newRotation.w) && std::isfinite(newRotation.x) && std::isfinite(newRotation.y) &&
                        std::isfinite(newRotation.z);
    const float length = finite ? std::sqrt(Quat::Dot(newRotation, newRotation)) : 0.0f;
    if (!finite || !(length > 1e-6f) || !std::isfinite(length)) {
        Log::Error(fmt::format("'{}': a movement update that is no pose was dropped", gameObject().name()), "net");
        Network::Of(engine()).RefuseCurrent("no pose");
        return;
    }
    // A place no map reaches: the copy stays where it is, and the hosting machine relays nothing.
    if (!WithinMapReach(newPosition)) {
        Network::Of(engine()).RefuseCurrent("a pose off the map");
        return;
    }
    transform().SetPosition(newPosition);
    transform().SetRotation(newRotation / length);
}

GRELL_REGISTER(MovementUpdate, Component) {
    b.Field("lastPosition", &MovementUpdate::lastPosition);
    b.Method(std::string(NetNames::kUpdateMovement), &MovementUpdate::updateMovement).Remote();
    b.Method("updateMovementSingle", &MovementUpdate::updateMovementSingle);
}

}  // namespace grell
