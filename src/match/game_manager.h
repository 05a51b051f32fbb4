#pragma once
// The manager of a match, one per match scene, found by type. Only what the toolkit's audio reaches
// of it is here so far; the full class comes with the match flow.
#include "platform/base/event.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class CameraAudio;

class GameManager : public Component {
    GRELL_COMPONENT(GameManager)
public:
    using ShooterCreated = Event<>;

    // Raised once the local player's avatar has been created and wired.
    ShooterCreated shooterCreated;
    // The sound hub of the local player's main camera; none until the avatar exists.
    Ref<CameraAudio> cAudio;
};

}  // namespace grell
