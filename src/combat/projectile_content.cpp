/*
 * Builds the JSON object templates of thrown and shot projectiles from the gun list and writes
 * them to disk. MakeProjectileTemplates fills a content container and walks its guns; the path
 * function decides which guns get a template, and the kind looked up from the model name decides
 * which components and children go in. WriteProjectileTemplates then saves the results in path
 * order and stops at the first failure.
 */
#include "combat/projectile_content.h"

#include <map>
#include <string_view>

#include "combat/combat_names.h"
#include "combat/weapon_behaviour.h"
#include "data/content_generator.h"
#include "data/data_container.h"

namespace grell {
namespace {

namespace Names = CombatNames;
using W = WeaponBehaviour;

// The projectile kind of each gun model that has one; a thrown gun not listed throws a star.
const std::map<std::string_view, int>& KindsByModel() {
    // Built once, on the first call. The keys are views of string literals, which live as long as
    // the program, so the map never holds a dangling name.
    static const std::map<std::string_view, int> kinds = {
        {"Egg", W::egg},
        {"El_Fire", W::fireBallSword},
        {"El_Magic", W::magicBallSword},
        {"El_Earth", W::earthSword},
        {"El_Air", W::airSword},
        {"El_Thunder", W::thunderSword},
        {"El_Toxic", W::toxicSword},
        {"El_Water", W::waterSword},
        {"RedDynamite", W::redDynamite},
        {"PurpleDynamite", W::purpleDynamite},
        {"BlueDynamite", W::blueDynamite},
        {"ThreeBlueDynamite", W::threeBlueDynamite},
        {"GreenDynamite", W::greenDynamite},
        {"YellowDynamite", W::yellowDynamite},
        {"M24", W::m24},
    };
    return kinds;
}

// This is a range test, so it relies on the charge kinds being numbered in one run from
// redDynamite to m24. A kind inserted between them would also get an Explosive and a blast volume.
bool IsCharge(int kind) {
    return kind >= W::redDynamite && kind <= W::m24;
}

// An empty `fields` is left out altogether: Component("Rigidbody") gives just {"class":
// "Rigidbody"}.
Json Component(std::string_view className, Json fields = Json::object()) {
    Json c{{"class", className}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

Json ProjectileTemplate(const GunClass& gun) {
    const int kind = ProjectileKindOf(gun);
    const float s = kProjectileSize;
    // A charge is thrown from the hand; so are stars, eggs and the swords' shots.
    Json components = Json::array({
        Component("BoxCollider", Json{{"size", Json::array({s, s, s})}}),
        Component("Rigidbody"),
        Component("WeaponBehaviour", Json{{"weaponType", kind}, {"force", true}}),
    });
    Json children = Json::array();
    if (IsCharge(kind)) {
        components.push_back(Component("Explosive"));
        children.push_back(Json{{"name", Names::kChildExplosion}, {"active", false}});
        children.push_back(Json{
            {"name", "Blast"},
            {"components",
             Json::array({Component("SphereCollider", Json{{"radius", kChargeBlastRadius}, {"isTrigger", true}})})}});
    }
    Json made{{"name", gun.NameStatic}, {"components", components}};
    if (gun.Type == GunType::kElementalSword) made["tag"] = Names::kTagElementalBullet;
    // The key appears only for charges; the other templates have no "children" entry at all.
    if (!children.empty()) made["children"] = children;
    return made;
}

}  // namespace

// The gun type alone decides this. A type outside these four gives nullopt, which is how
// MakeProjectileTemplates passes over guns without a projectile.
std::optional<std::string> ProjectileTemplatePath(const GunClass& gun) {
    if (gun.Type == GunType::kThrown || gun.Type == GunType::kEgg || gun.Type == GunType::kThrownExplosive)
        return std::string(Names::kThrowablePrefabs) + gun.NameStatic;
    if (gun.Type == GunType::kElementalSword) return std::string(Names::kElementalSwords) + gun.NameStatic;
    return std::nullopt;
}

// Falls back to snowball for every unlisted model, even a gun that has no template, so the result
// means something only when ProjectileTemplatePath returns a path.
int ProjectileKindOf(const GunClass& gun) {
    auto it = KindsByModel().find(gun.NameStatic);
    return it == KindsByModel().end() ? W::snowball : it->second;
}

std::vector<std::pair<std::string, Json>> MakeProjectileTemplates() {
    DataContainer content;
    MakeContentAsset(content);
    // Sorting by path keeps the output independent of the order of the guns. When two guns share a
    // path, try_emplace keeps the template of the first.
    std::map<std::string, Json> made;  // one per path, in path order
    for (const GunPtr& gun : content.allGuns) {
        if (!gun || !gun->isAvailableInThisGame) continue;
        if (auto path = ProjectileTemplatePath(*gun))
            made.try_emplace(*path + ".template.json", ProjectileTemplate(*gun));
    }
    return {made.begin(), made.end()};
}

Status WriteProjectileTemplates(const std::filesystem::path& resourcesDir) {
    // Files written before a failure stay on disk; the failing status goes to the caller
    // unchanged.
    for (const auto& [path, json] : MakeProjectileTemplates())
        if (Status s = WriteContentFile(resourcesDir / path, AssetText(json)); !s) return s;
    return {};
}

}  // namespace grell
