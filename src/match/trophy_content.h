#pragma once
// The hunter HUD's trophy parts as data, which `grell content` writes under content/resources/ (a
// test keeps the committed files equal to what this makes): the hunt panel
// "Trophies/Prefabs/DinoPanel" (the button "dinoInfoButton" with `DinoButtonInfo` and the count
// "dinoLeft", and "TimeContainer" for the countdowns), the countdown label
// "Trophies/Prefabs/timerlbl" (a text with `RemainingTimer`) and the stand-in trophy pictures of
// every creature, "Trophies/Icons/<creature>_<state>" (listed in "Trophies/media.json").
#include <string>
#include <utility>
#include <vector>

#include "platform/base/json.h"

namespace grell {

// (path under the resource folder, file content) of every trophy file.
std::vector<std::pair<std::string, Json>> MakeTrophyContent();

}  // namespace grell
