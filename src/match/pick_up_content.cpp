/*
 * Builds the match's pick-up templates as JSON and saves them as content files.
 * MakePickUpTemplates pairs one template per supplement of the built-in catalogue, then the secret
 * spot, with a path relative to the resource folder. WritePickUpTemplates takes that same list and
 * writes each pair, so the list can also be had without saving anything.
 */
#include "match/pick_up_content.h"

#include "data/builtin_catalogue.h"
#include "data/content_generator.h"
#include "match/match_names.h"

namespace grell {
namespace {

constexpr int kTriggerLayer = 2;  // trigger volumes: rays never hit them

Json Component(std::string_view className, Json fields = Json::object()) {
    Json c{{"class", className}};
    // Without fields the "fields" key is left out altogether, as for the MeshRenderer below.
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

// The last element of a resource path: the template's root name.
std::string RootName(std::string_view path) {
    // "prefabs/SecretSpot" gives "SecretSpot"; a path without a slash comes back whole.
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The catalogue id is stored as baseID beside the type, because SupplementTypeOf folds every id
// but 1 and 2 into Bullet: ids 3 and 7 would be told apart by baseID alone.
Json PickUpTemplate(const CollectableSuplements& kind) {
    Json model{{"name", kPickUpModel}, {"position", Json::array({0, 0, 0})}};
    model["components"] = Json::array({Component("MeshRenderer")});
    return Json{
        {"name", RootName(kind.PrefabPath())},
        {"layer", 0},
        {"components",
         Json::array({Component("SphereCollider", Json{{"isTrigger", true}, {"radius", kPickUpRadius}}),
                      Component("Supplement", Json{{"SuplementType", static_cast<int>(SupplementTypeOf(kind.Id()))},
                                                   {"baseID", kind.Id()}})})},
        {"children", Json::array({model})}};
}

Json SecretSpotTemplate() {
    const float s = kSecretSpotSize;
    return Json{{"name", RootName(MatchNames::kSecretSpotTemplate)},
                {"layer", kTriggerLayer},
                {"components",
                 Json::array({Component("BoxCollider", Json{{"isTrigger", true}, {"size", Json::array({s, s, s})}}),
                              Component(MatchNames::kSecretsFinder)})}};
}

}  // namespace

SuplementType SupplementTypeOf(int catalogueId) {
    switch (catalogueId) {
        case 1: return SuplementType::Coin;
        case 2: return SuplementType::MedicKit;
        default: return SuplementType::Bullet;
    }
}

std::vector<std::pair<std::string, Json>> MakePickUpTemplates() {
    std::vector<std::pair<std::string, Json>> made;
    for (const CollectableSuplements& kind : MakeBuiltInCatalogue().collectableSuplemetsList)
        made.emplace_back(kind.PrefabPath() + ".template.json", PickUpTemplate(kind));
    made.emplace_back(std::string(MatchNames::kSecretSpotTemplate) + ".template.json", SecretSpotTemplate());
    return made;
}

Status WritePickUpTemplates(const std::filesystem::path& resourcesDir) {
    // The first failing file ends the run and its status is returned; nothing here undoes the
    // files written before it.
    for (const auto& [path, json] : MakePickUpTemplates())
        if (Status s = WriteContentFile(resourcesDir / path, AssetText(json)); !s) return s;
    return {};
}

}  // namespace grell
