/*
 * Builds the JSON of the held weapon models, their shared clip set and the muzzle flash.
 * `MakeWeaponModels` walks the catalogue and calls `MakeWeaponModel` once per model path, which
 * sizes the parts by the gun's type and adds a bolt for some types. The result is a list of paths
 * and contents; nothing is written to disk here. Parts refer to each other by name, so a part's
 * name and the references to it must stay equal.
 */
#include "character/weapon_models.h"

#include <set>
#include <string_view>

#include "character/character_names.h"
#include "combat/combat_names.h"
#include "data/data_container.h"
#include "data/gun.h"

namespace grell {
namespace {

namespace P = WeaponModelParts;

// The placeholder size of a model: its length along the aim and its thickness.
struct Size {
    float length;
    float thickness;
};

// Types without a case of their own get a middling size, so a new type still yields a usable
// model.
Size SizeOf(int type) {
    switch (type) {
        case GunType::kSingleShot: return {0.25f, 0.05f};
        case GunType::kShotgun: return {0.9f, 0.07f};
        case GunType::kAutomatic: return {0.7f, 0.07f};
        case GunType::kSniper: return {1.1f, 0.06f};
        case GunType::kMachineGun: return {1.0f, 0.12f};
        case GunType::kMelee: return {0.8f, 0.04f};
        case GunType::kTesla:
        case GunType::kForceLightning: return {0.4f, 0.1f};
        case GunType::kElementalSword:
        case GunType::kEffectSword: return {0.9f, 0.05f};
        case GunType::kThrown:
        case GunType::kThrownExplosive:
        case GunType::kEgg: return {0.15f, 0.15f};
        default: return {0.5f, 0.08f};
    }
}

// Separate from the size groups: the effect sword shares its size with the elemental sword, but of
// the two only the effect sword gets a bolt.
bool FiresBolts(int type) {
    return type == GunType::kTesla || type == GunType::kForceLightning || type == GunType::kEffectSword;
}

Json Vec(float x, float y, float z) {
    return Json::array({x, y, z});
}

}  // namespace

Json MakeWeaponClips() {
    return Json{{"clips", Json::array({Json{{"name", CharacterNames::kClipShoot}, {"length", 0.2f}, {"wrap", "once"}},
                                       Json{{"name", CharacterNames::kClipReload},
                                            {"length", CharacterNames::kAnimatorReload},
                                            {"wrap", "once"}}})}};
}

// Looping and playing on awake, the flash starts by itself and does not end after its 0.1 second
// duration.
Json MakeMuzzleFlash() {
    return Json{
        {"name", CharacterNames::kSparkleName},
        {"components",
         Json::array({Json{
             {"class", "ParticleSystem"},
             {"fields", {{"duration", 0.1f}, {"loop", true}, {"startLifetime", 0.05f}, {"playOnAwake", true}}}}})}};
}

Json MakeWeaponModel(const GunClass& gun) {
    const Size size = SizeOf(gun.Type);
    // Moved forward by half its length, so a centred shape of unit size reaches from the root to
    // the muzzle. A shotgun of length 0.9 has its centre at 0.45 and its muzzle at 0.9.
    Json body{{"name", P::kBody},
              {"position", Vec(0, 0, size.length / 2)},
              {"scale", Vec(size.thickness, size.thickness * 1.5f, size.length)},
              {"components", Json::array({Json{{"class", "MeshRenderer"}}})}};
    Json muzzle{{"name", P::kMuzzle}, {"position", Vec(0, 0, size.length)}};
    if (FiresBolts(gun.Type)) {
        // The beam weapons' bolt sits on the muzzle, its emitter and the end that reaches the enemy
        // below it.
        muzzle["components"] = Json::array({Json{{"class", "Thunderbolt"}}});
        muzzle["children"] = Json::array({Json{{"name", CombatNames::kChildEmitter}, {"position", Vec(0, 0, 0)}},
                                          Json{{"name", CombatNames::kChildTarget}, {"position", Vec(0, 0, 0)}}});
    }
    // `WeaponPos` gets its muzzle, visible part and animated object as references. The clip player
    // names `kClipSet`, the same constant `MakeWeaponModels` uses for the clip file's path, and
    // does not play on its own.
    Json components =
        Json::array({Json{{"class", "WeaponPos"},
                          {"fields",
                           {{"vrh", Json{{"ref", P::kMuzzle}}},
                            {"renderedObjects", Json::array({Json{{"ref", P::kBody}}})},
                            {"animationObj", Json{{"ref", "."}}}}}},
                     Json{{"class", "Animation"},
                          {"fields", {{"clips", P::kClipSet}, {"clip", ""}, {"playAutomatically", false}}}}});
    return Json{{"name", gun.NameStatic},
                {"components", std::move(components)},
                {"children", Json::array({std::move(body), std::move(muzzle)})}};
}

std::vector<std::pair<std::string, Json>> MakeWeaponModels(const DataContainer& content) {
    std::vector<std::pair<std::string, Json>> files;
    files.emplace_back(std::string(P::kClipSet) + ".asset.json", MakeWeaponClips());
    files.emplace_back(std::string(kMuzzleFlashTemplate) + ".template.json", MakeMuzzleFlash());
    std::set<std::string> made;
    for (const GunPtr& gun : content.allGuns) {
        // The order of the tests matters: null guns and empty paths are dropped before the path is
        // recorded. For paths A, B, A the list gets A and B, and A's name and size come from the
        // first gun that uses it.
        if (!gun || gun->PathToPrefab.empty() || !made.insert(gun->PathToPrefab).second) continue;
        files.emplace_back(gun->PathToPrefab + ".template.json", MakeWeaponModel(*gun));
    }
    return files;
}

}  // namespace grell
