/*
 * Builds the survival monsters and related effects as JSON, and writes the file-based part to
 * disk. Small helpers shape components, nodes and references, and the template builders nest them.
 * MakeWorldContent pairs each result with a relative path, and WriteWorldContent writes those
 * pairs out. MonsterPoolsObject and EnemyGeneratorObject take another way: they hand scene objects
 * straight to their caller and no file is written for them. Names shared between a template and
 * its users come from constants, which keeps both sides in step.
 */
#include "world/world_content.h"

#include <array>

#include "data/content_generator.h"
#include "match/trophy_content.h"
#include "world/map_objects.h"
#include "world/world_names.h"

namespace grell {
namespace {

namespace W = WorldNames;

// An empty field list is left out altogether, so Component("EnemyHp") gives just {"class":
// "EnemyHp"}.
Json Component(const char* className, Json fields = Json::object()) {
    Json c{{"class", className}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

// Components and children are likewise written only when there are some; a bare node has a name
// and a position.
Json Node(std::string_view name, std::array<float, 3> position, Json components = Json::array(),
          Json children = Json::array()) {
    Json n{{"name", name}, {"position", Json::array({position[0], position[1], position[2]})}};
    if (!components.empty()) n["components"] = std::move(components);
    if (!children.empty()) n["children"] = std::move(children);
    return n;
}

// The path is made of child names below the template's root, as in "WeaponHolder/Glock", so
// renaming a child means changing its references too.
Json Ref(const char* path) {
    return Json{{"ref", path}};
}

// Both attack events lie at 0.5 s, halfway through the 1.0 s of kMonsterAttackClip. Their time is
// fixed and does not follow a change of that length.
Json MonsterClips() {
    // The "Attack" clip bites: the hit and the melee growl (1 = melee) at the blow.
    Json attackEvents = Json::array({Json{{"time", 0.5f}, {"function", W::kHitEnemy}},
                                     Json{{"time", 0.5f}, {"function", W::kAttackSound}, {"int", 1}}});
    return Json{
        {"clips",
         Json::array({
             Json{{"name", W::kClipWalk}, {"length", 1.0f}, {"wrap", "loop"}},
             Json{{"name", W::kClipAttack}, {"length", kMonsterAttackClip}, {"wrap", "once"}, {"events", attackEvents}},
             Json{{"name", W::kClipDeath}, {"length", kMonsterDeathClip}, {"wrap", "once"}},
         })}};
}

// The root is at the monster's feet: a box 1.8 high centred at 0.9 spans 0 to 1.8. The agent
// matches it, with the same height and a radius of 0.4, half the box's width of 0.8. The clips are
// referred to by set name, not embedded.
Json MonsterTemplate() {
    Json components = Json::array({
        Component("BoxCollider",
                  Json{{"center", Json::array({0, 0.9f, 0})}, {"size", Json::array({0.8f, 1.8f, 0.8f})}}),
        Component(
            "NavMeshAgent",
            Json{{"speed", 3.5f}, {"angularSpeed", 360}, {"acceleration", 10}, {"radius", 0.4f}, {"height", 1.8f}}),
        Component("Animation", Json{{"clips", kMonsterClipSet}, {"clip", W::kClipWalk}, {"playAutomatically", false}}),
        Component("AudioSource", Json{{"playOnAwake", false}, {"spatial", true}}),
        Component("EnemyAI", Json{{"Glock", Ref("WeaponHolder/Glock")},
                                  {"Lightsaber", Ref("WeaponHolder/Lightsaber")},
                                  {"sparcleEffect", Ref("Sparcle")}}),
        Component("EnemyHp"),
    });
    Json holder = Node("WeaponHolder", {0.3f, 1.1f, 0.3f}, Json::array(),
                       Json::array({Node("Glock", {0, 0, 0.1f}), Node("Lightsaber", {0, 0.1f, 0})}));
    Json sparcle = Node("Sparcle", {0.3f, 1.2f, 0.8f});
    // Node has no parameter for this, so it is set on the finished node; the effect starts
    // switched off.
    sparcle["active"] = false;
    Json children = Json::array({
        Node(W::kMonsterSkinChild, {0, 0, 0}, Json::array({Component("SkinnedMeshRenderer")})),
        holder,
        sparcle,
    });
    return Json{
        {"name", "Zombie"}, {"tag", W::kEnemyTag}, {"layer", 0}, {"components", components}, {"children", children}};
}

Json HealthBarTemplate() {
    return Json{{"name", "HealthBar"},
                {"layer", 0},
                {"components", Json::array({Component("MeshRenderer"), Component("HealthBarTexture")})}};
}

// The rain that follows a character under an open sky: a particle effect.
Json RainTemplate() {
    return Json{
        {"name", "Rain"},
        {"layer", 0},
        {"components", Json::array({Component("ParticleSystem", Json{{"loop", true}, {"startLifetime", 1.5f}})})}};
}

// The preload and the cap are the same number: a count of 5 asks for five objects up front and
// allows no more than five.
Json PoolObject(std::string_view name, std::string_view prefab, int count) {
    Json options = Json::array({Json{{"prefab", prefab}, {"preLoad", count}, {"limit", true}, {"maxCount", count}}});
    return Node(name, {0, 0, 0}, Json::array({Component("Pool", Json{{"_PoolOptions", options}})}));
}

}  // namespace

// Paths are relative to the resources directory. Without its suffix, the clip file's path is the
// very name the monster's Animation component uses.
std::vector<std::pair<std::string, Json>> MakeWorldContent() {
    std::vector<std::pair<std::string, Json>> made = {
        {std::string(kMonsterClipSet) + ".asset.json", MonsterClips()},
        {std::string(W::kMonsterTemplate) + ".template.json", MonsterTemplate()},
        {std::string(W::kHealthBarTemplate) + ".template.json", HealthBarTemplate()},
        {std::string(kRainTemplate) + ".template.json", RainTemplate()},
        {std::string(kDoorClipSet) + ".asset.json", DoorClips()},
        {"Effects/media.json", EffectsMedia()},
    };
    for (auto& file : MakeTrophyContent()) made.push_back(std::move(file));
    return made;
}

Status WriteWorldContent(const std::filesystem::path& resourcesDir) {
    // The first failed write ends the loop and is returned; files written before it stay on disk.
    for (const auto& [path, json] : MakeWorldContent())
        if (Status s = WriteContentFile(resourcesDir / path, AssetText(json)); !s) return s;
    return {};
}

// Both pools get the same count, which leaves one health bar for each pooled monster.
Json MonsterPoolsObject() {
    return Node("Pools", {0, 0, 0}, Json::array(),
                Json::array({PoolObject(W::kMonstersPool, W::kMonsterTemplate, kMonstersInPool),
                             PoolObject(W::kProgressBarsPool, W::kHealthBarTemplate, kMonstersInPool)}));
}

// Spot names count from 1, so spots[0] becomes "MonsterSpot1". The parent sits at the origin,
// which lets the given points serve unchanged as local positions. With no spots, the generator is
// still made, just without children.
Json EnemyGeneratorObject(const std::vector<std::array<float, 3>>& spots) {
    Json children = Json::array();
    for (std::size_t i = 0; i < spots.size(); ++i) {
        Json spot =
            Node("MonsterSpot" + std::to_string(i + 1), spots[i],
                 Json::array({Component("BoxCollider", Json{{"isTrigger", true}, {"size", Json::array({6, 4, 6})}}),
                              Component("EnemyGeneratorChild")}));
        spot["layer"] = 2;
        children.push_back(std::move(spot));
    }
    return Node("EnemyGenerator", {0, 0, 0}, Json::array({Component("EnemyGenerator")}), children);
}

}  // namespace grell
