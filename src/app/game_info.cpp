/*
 * Returns fixed texts; Play also sets the version as network build tag.
 */
#include "app/game_info.h"

namespace grell {

std::string_view GameTitle() {
    return "grell";
}
std::string_view GameVersion() {
    return "0.1.0";
}

}  // namespace grell
