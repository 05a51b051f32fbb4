#pragma once
// The hub of every character. Only what the toolkit's audio reads of it is here so far; the full
// class comes with combat.
#include "data/data_container.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class CameraAudio;

class CharConnector : public Component {
    GRELL_COMPONENT(CharConnector)
public:
    // The character's selected gun; always set while the avatar exists.
    GunPtr gunSelected;
    // The sound hub on the character's camera, which its controllers report movement to.
    Ref<CameraAudio> cameraAudio;

    // ---- Set-up, controller selection and roles; forwarding to the controller ----

    // ---- Weapon in hand and its replication ----

    // ---- Explosion hits and beam weapons ----

    // ---- Kill notices, ranks and nameplates ----
};

}  // namespace grell
