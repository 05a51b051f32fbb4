#pragma once
#include <string_view>

namespace grell {

// The game's title and version, as the executable reports them.
std::string_view GameTitle();
std::string_view GameVersion();

}  // namespace grell
