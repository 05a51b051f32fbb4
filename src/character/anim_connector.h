#pragma once
// The interface of every character controller, humanoid and creature. The character's hub
// (`CharConnector`) adds the controller named by the character's `MyAiBehaviour` and drives it
// through the three slots below and through the further operations of the by-name table
// (`CharacterNames::kControllerOperations`): a controller that lacks one of those ignores the call
// and the caller goes on.
//
// A creature controller derives from IAnimConnector (GRELL_REGISTER(Rex, IAnimConnector)) and
// answers Shoot and ReloadWeapon with ReportNotImplemented.
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {

class CharConnector;
class GameObject;

// The moment of a clip event that calls `AnimationEvent` on a humanoid controller's own object.
enum class AnimEnum : int { Shoot = 0, Reload = 1, walk = 2, idle = 3 };
// The survival controller's copy of the same members.
using AnimEnumSurvival = AnimEnum;

class IAnimConnector : public Component {
    GRELL_COMPONENT(IAnimConnector)
public:
    // Slot 1: the fire action of the weapon in hand.
    virtual void Shoot() = 0;
    // Slot 2: the reload action.
    virtual void ReloadWeapon() = 0;
    // Slot 3: binds the controller to the avatar model and the hub, then runs its set-up.
    virtual void SetAnimsOnAvatar(GameObject* goAvatar, CharConnector* con) = 0;

protected:
    // An operation this controller does not support: an error naming it is logged and the frame
    // goes on (no exception crosses the hub).
    void ReportNotImplemented(std::string_view operation) const;
};

}  // namespace grell
