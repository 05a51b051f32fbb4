#pragma once
// The match's pick-up templates as data, which `grell content` writes under content/resources/ (a
// test keeps the committed files equal to what this makes):
// - one per supplement kind of the catalogue, at the kind's prefab path: the root carries the
//   kind's `Supplement` and its trigger sphere (radius kPickUpRadius, layer 0, as the pools' plain
//   stand-ins had), the visible part "Model" spins with it;
// - the secret spot "prefabs/SecretSpot": an invisible trigger box (kSecretSpotSize, on the layer
//   of trigger volumes) with its `SecretsFinder`.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/catalogue_records.h"
#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

inline constexpr float kPickUpRadius = 0.5f;
inline constexpr float kSecretSpotSize = 2.0f;
inline constexpr std::string_view kPickUpModel = "Model";

// The kind of a catalogue supplement id: 1 coin, 2 medical kit, anything else bullets.
SuplementType SupplementTypeOf(int catalogueId);

// (path under the resource folder, template) for every pick-up template of the match.
std::vector<std::pair<std::string, Json>> MakePickUpTemplates();
Status WritePickUpTemplates(const std::filesystem::path& resourcesDir);

}  // namespace grell
