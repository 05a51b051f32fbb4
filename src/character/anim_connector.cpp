/*
 * Binds the three controller slots to the shared operation names and words the error logged for an
 * unsupported one.
 */
#include "character/anim_connector.h"

#include <string>

#include "character/character_names.h"
#include "combat/char_connector.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"

namespace grell {

// These point at virtual methods, so a call by name runs the derived controller's override.
GRELL_REGISTER(IAnimConnector, Component) {
    b.Method(std::string(CharacterNames::kShoot), &IAnimConnector::Shoot);
    b.Method(std::string(CharacterNames::kReloadWeapon), &IAnimConnector::ReloadWeapon);
    b.Method(std::string(CharacterNames::kSetAnimsOnAvatar), &IAnimConnector::SetAnimsOnAvatar);
}

void IAnimConnector::ReportNotImplemented(std::string_view operation) const {
    Log::Error(std::string(CharacterNames::kLogNotImplemented) + std::string(operation) + " (" + ClassName() + " on '" +
                   name() + "')",
               "character");
}

}  // namespace grell
