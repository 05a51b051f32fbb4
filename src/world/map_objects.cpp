/*
 * Builds the maps' objects as JSON scene nodes and creates no live object itself. The small local
 * helpers produce the parts (rounded vectors, components, nodes, trigger volumes, path
 * references), and each public builder nests them into a node, or a list of nodes, for the caller
 * to place. Nodes refer to each other by paths made of node names, so a name and the references
 * that spell it have to change together. The builders share no state and can be called in any
 * order.
 */
#include "world/map_objects.h"

#include <cmath>

#include "world/world_content.h"
#include "world/world_names.h"

namespace grell {
namespace {

namespace W = WorldNames;

// Written only by Volume. Nodes made with Node alone carry no layer key, which keeps solid bodies
// such as barrels and elevator platforms off the trigger layer.
constexpr int kTriggerLayer = 2;

// Scales by 100, rounds and scales back: 1.234 becomes 123.4, then 123, then 1.23. Anything finer
// than a hundredth is lost.
float Round2(float v) {
    return std::round(v * 100.0f) / 100.0f;
}

// Positions and sizes both pass through here, so they land on a centimetre grid in the scene data.
Json Vec(const Place& p) {
    return Json::array({Round2(p[0]), Round2(p[1]), Round2(p[2])});
}

// The "fields" key is left out when there is nothing to set, so a component without settings is
// just its class name.
Json Component(std::string_view className, Json fields = Json::object()) {
    Json c{{"class", className}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

// Empty component and child lists are dropped rather than written as empty arrays; code that reads
// a built node must not expect those keys to exist.
Json Node(const std::string& name, const Place& at, Json components = Json::array(), Json children = Json::array()) {
    Json n{{"name", name}, {"position", Vec(at)}};
    if (!components.empty()) n["components"] = std::move(components);
    if (!children.empty()) n["children"] = std::move(children);
    return n;
}

// The centre is written only when it differs from zero. An uncentred box reaches half its height
// below the node, so volumes that stand on the ground pass half their height as the centre's y.
Json TriggerBox(const Place& size, const Place& centre = {0, 0, 0}) {
    Json fields{{"isTrigger", true}, {"size", Vec(size)}};
    if (centre != Place{0, 0, 0}) fields["center"] = Vec(centre);
    return Component("BoxCollider", fields);
}

// The layer is set on this node alone. Children keep whatever they were built with, so a solid
// child has to be made with Node and a nested trigger with Volume.
Json Volume(const std::string& name, const Place& at, Json components, Json children = Json::array()) {
    Json n = Node(name, at, std::move(components), std::move(children));
    n["layer"] = kTriggerLayer;
    return n;
}

// Nothing here checks that the path leads to a node; a misspelt name passes through unnoticed.
Json RefTo(const std::string& path) {
    return Json{{"ref", path}};
}

// Starts silent, since playOnAwake is off. With `loop` false a started effect ends by itself after
// its one second; with `loop` true it runs until something stops it.
Json Particles(const std::string& name, const Place& at, bool loop) {
    return Node(name, at,
                Json::array({Component(
                    "ParticleSystem",
                    Json{{"loop", loop}, {"playOnAwake", false}, {"duration", 1.0f}, {"startLifetime", 1.0f}})}));
}

// A renderer without any fields: neither mesh nor material is chosen here.
Json Look() {
    return Component("MeshRenderer");
}

}  // namespace

// DoorObject's Animation names this set through kDoorClipSet. Both clips run once, so a door stays
// in its end pose instead of swinging on.
Json DoorClips() {
    return Json{{"clips", Json::array({Json{{"name", W::kClipOpen}, {"length", 0.8f}, {"wrap", "once"}},
                                       Json{{"name", W::kClipClose}, {"length", 0.8f}, {"wrap", "once"}}})}};
}

// The material's key has to equal the one RiverObject gives its renderer, which is why both use
// kRiverMaterial.
Json EffectsMedia() {
    return Json{{"materials", Json{{std::string(kRiverMaterial), Json::object()}}}};
}

// The children and the `Barrells` references are filled in the same pass, so entry i of both
// belongs to places[i]. Without places the holder still carries its network view and an empty
// reference list.
Json FuelBarrelsObject(const std::vector<Place>& places) {
    Json barrels = Json::array();
    Json refs = Json::array();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::string name = "Barrel" + std::to_string(i + 1);
        Json explosion = Particles("Explosion", {0, 0, 0}, false);
        // The blast sphere sits on a child of its own: the 5 m trigger goes on the trigger layer,
        // while the 0.45 m capsule of the barrel stays a solid body outside it.
        Json blast =
            Volume("Blast", {0, 0, 0},
                   Json::array({Component("SphereCollider", Json{{"isTrigger", true}, {"radius", kBarrelBlastRadius}}),
                                Component("FuelBarrel", Json{{"explosionForce", 3}, {"explosionDamage", 40}})}),
                   Json::array({explosion}));
        Json barrel =
            Node(name, places[i],
                 Json::array({Component("CapsuleCollider", Json{{"radius", 0.45f}, {"height", 1.2f}}), Look()}),
                 Json::array({blast}));
        // The tag goes on the solid body, not on the Blast child, so a tag check matches the
        // barrel itself and not its wide sphere.
        barrel["tag"] = W::kBarrelTag;
        barrels.push_back(std::move(barrel));
        // The path starts at the holder's name: the first place gives "FuelBarrels/Barrel1". It
        // must follow the holder's name below and the numbering above.
        refs.push_back(RefTo("FuelBarrels/" + name));
    }
    // The holder stands at the origin, so the barrels keep the map's own coordinates although they
    // are children.
    return Node("FuelBarrels", {0, 0, 0},
                Json::array({Component("NetworkView", Json{{"viewId", W::kBarrelsView}}),
                             Component("FuelBarrelRPC", Json{{"Barrells", refs}})}),
                barrels);
}

// Same scheme as the barrels: one pass fills children and references in the order of the places,
// and a single network view on the holder serves the whole group.
Json GeysersObject(const std::vector<Place>& places) {
    Json geysers = Json::array();
    Json refs = Json::array();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::string name = "Geyser" + std::to_string(i + 1);
        // The box is 8 m high and centred 4 m up, so it reaches from the geyser's mouth at height
        // 0 to 8 m. The spray loops and therefore needs an explicit stop.
        Json geyser =
            Volume(name, places[i], Json::array({TriggerBox({2.5f, 8, 2.5f}, {0, 4, 0}), Component("Gejzir")}),
                   Json::array({Particles("Spray", {0, 0, 0}, true)}));
        geysers.push_back(std::move(geyser));
        refs.push_back(RefTo("Geysers/" + name));
    }
    return Node("Geysers", {0, 0, 0},
                Json::array({Component("NetworkView", Json{{"viewId", W::kGeysersView}}),
                             Component("GejzirRPC", Json{{"Gejziri", refs}})}),
                geysers);
}

// `number` goes into both the node name and the view id (kElevatorViews + number), so two
// elevators of one scene must not share it.
Json ElevatorObject(int number, const Place& bottom, float rise) {
    // With a bottom at y = 2 and a rise of 6 the top is at y = 8; x and z stay, so the ride is
    // purely vertical.
    const Place top{bottom[0], bottom[1] + rise, bottom[2]};
    // Both ends are full positions in the same coordinates as the elevator node, not offsets from
    // it. Moving the node in the data therefore means rebuilding its tweens.
    auto tween = [](const Place& from, const Place& to) {
        return Component("OrvTween", Json{{"type", 0},
                                          {"tweens", 0},
                                          {"transformEdit", 0},
                                          {"vector3ValueStart", Vec(from)},
                                          {"vector3ValueEnd", Vec(to)},
                                          {"timeDuration", 4}});
    };
    // The solid floor is a child, so it travels with the moving node. At 3 m square it overhangs
    // the 2.8 m trigger by 0.1 m on each side, and a rider is detected only when properly on it.
    Json platform = Node("Platform", {0, 0, 0},
                         Json::array({Component("BoxCollider", Json{{"size", Json::array({3, 0.3f, 3})}}), Look()}));
    // The two tweens differ only in their order and swapped ends, and `Elevate` gets no reference
    // to either. Keep the upward one first.
    Json elevator = Volume("Elevator" + std::to_string(number), bottom,
                           Json::array({Component("NetworkView", Json{{"viewId", W::kElevatorViews + number}}),
                                        TriggerBox({2.8f, 2, 2.8f}, {0, 1, 0}), Component("Elevate"),
                                        tween(bottom, top), tween(top, bottom)}),
                           Json::array({platform}));
    return elevator;
}

// The trigger is 4 m deep around the doorway, so it is entered well before the leaf is reached.
// Neither the animation nor the sound starts on load.
Json DoorObject(const std::string& name, const Place& at) {
    Json leaf = Node("Leaf", {0, 1.25f, 0}, Json::array({Look()}));
    return Volume(
        name, at,
        Json::array({TriggerBox({4, 3, 4}, {0, 1.5f, 0}),
                     Component("Animation", Json{{"clips", kDoorClipSet}, {"playAutomatically", false}}),
                     Component("AudioSource", Json{{"playOnAwake", false}, {"spatial", true}}), Component("Doors")}),
        Json::array({leaf}));
}

// Each end names the other as its `tunnel`: for the name "Cave", CaveA points to CaveB and CaveB
// to CaveA. Both returned nodes have to be placed, or one reference leads nowhere.
std::vector<Json> TeleportPair(const std::string& name, const Place& a, const Place& b) {
    auto one = [&](const std::string& self, const std::string& other, const Place& at) {
        return Volume(
            self, at,
            Json::array({TriggerBox({2, 2.5f, 2}, {0, 1.25f, 0}),
                         Component("Teleport", Json{{"tunnel", RefTo(other)}, {"HaveTunnel", true}})}),
            Json::array({Particles("Effect1", {0, 0.5f, 0}, false), Particles("Effect2", {0, 1.5f, 0}, false)}));
    };
    return {one(name + "A", name + "B", a), one(name + "B", name + "A", b)};
}

// Returns the portal first and the holder second, and both must go into the scene: the portal's
// references run through the holder, as in "PortalLandings/Landing1" for the name "Portal".
std::vector<Json> RotatePortalObject(const std::string& name, const Place& at, const std::vector<Place>& landings) {
    Json children = Json::array();
    Json refs = Json::array();
    for (std::size_t i = 0; i < landings.size(); ++i) {
        const std::string landing = "Landing" + std::to_string(i + 1);
        // The landing places are the map's: kept apart from the spinning portal.
        children.push_back(Node(landing, landings[i]));
        refs.push_back(RefTo(name + "Landings/" + landing));
    }
    Json portal = Volume(name, at,
                         Json::array({TriggerBox({2.5f, 3, 2.5f}, {0, 1.5f, 0}),
                                      Component("RotatePortal", Json{{"whereToPlaces", refs}}), Look()}));
    Json holder = Node(name + "Landings", {0, 0, 0}, Json::array(), children);
    return {portal, holder};
}

// The box is centred on `at`. To cover the ground up to 2 m, give a height of 2 and place it 1 m
// up, as ParticleTrapObject does.
Json DamageVolume(const std::string& name, const Place& at, const Place& size, int killName, int damage,
                  float loopTime) {
    return Volume(name, at,
                  Json::array({TriggerBox(size), Component("EnviromentalDamage", Json{{"killName", killName},
                                                                                      {"damageDealt", damage},
                                                                                      {"loopTime", loopTime}})}));
}

// The ambience box adds 4 m on each side horizontally and 2 m above and below: a 10 x 2 x 6 lava
// gets an 18 x 6 x 14 one. Its trigger component has no `lavaDeath` in the data, so being a child
// of the lava node is the only tie between the two; the sound source sits on the lava node.
Json LavaObject(const std::string& name, const Place& at, const Place& size, bool pit, bool floor) {
    // The ambience is switched by a wider volume around it.
    Json ambience =
        Volume("LavaAudio", {0, 0, 0},
               Json::array({TriggerBox({size[0] + 8, size[1] + 4, size[2] + 8}), Component("LavaAudioTrigger")}));
    return Volume(
        name, at,
        Json::array({TriggerBox(size), Component("LavaDeath", Json{{"holeLava", pit}, {"lava", floor}}),
                     Component("AudioSource", Json{{"playOnAwake", false}, {"loop", true}, {"spatial", true}})}),
        Json::array({ambience}));
}

// Whatever should be deadly must lie inside the box, which extends equally to both sides of `at`.
Json DeathVolume(const std::string& name, const Place& at, const Place& size) {
    return Volume(name, at, Json::array({TriggerBox(size), Component("DeathCollider")}));
}

Json ParticleTrapObject(const std::string& name, const Place& at, int killName) {
    // The damage volume plays only while the trap's particles do.
    Json damage = DamageVolume("Damage", {0, 1, 0}, {2, 2, 2}, killName, 15, 0.5f);
    // Starts switched off, because the trap's particles do not play on load either.
    damage["active"] = false;
    // The trap node has no collider of its own; only the Damage child can touch anyone.
    // `kockaCollider` reaches that child by path, so its name must stay "Damage".
    Json trap =
        Node(name, at,
             Json::array(
                 {Component("ParticleSystem",
                            Json{{"loop", false}, {"playOnAwake", false}, {"duration", 4.0f}, {"startLifetime", 1.0f}}),
                  Component("ParticleTrap", Json{{"kockaCollider", RefTo(name + "/Damage")}})}),
             Json::array({damage}));
    return trap;
}

// The trigger and the effect are separate nodes: the component on the volume reaches its child by
// the path name + "/Splash".
Json ParticleOnEnterObject(const std::string& name, const Place& at) {
    Json effect = Particles("Splash", {0, 0.5f, 0}, false);
    return Volume(name, at,
                  Json::array({TriggerBox({3, 2, 3}, {0, 1, 0}),
                               Component("ParticleOnEnter", Json{{"partikal", RefTo(name + "/Splash")}})}),
                  Json::array({effect}));
}

// No trigger and no reference: the looping particle system simply shares the node with the
// component.
Json PlayEffectObject(const std::string& name, const Place& at) {
    return Node(name, at, Json::array({Component("PlayEffect"), Component("ParticleSystem", Json{{"loop", true}})}));
}

// A cube raised by half its edge so that it stands on `at`: a size of 3 covers heights 0 to 3. The
// leaves are centred at the same height.
Json BushObject(const std::string& name, const Place& at, float size) {
    Json leaves = Node("Leaves", {0, size * 0.5f, 0}, Json::array({Look()}));
    return Volume(name, at,
                  Json::array({TriggerBox({size, size, size}, {0, size * 0.5f, 0}), Component("HiddenInTheBush")}),
                  Json::array({leaves}));
}

// The prefab is given as a template's name, not as a path reference, because the rain is
// instantiated per character and is not a node of the map.
Json RainVolume(const std::string& name, const Place& at, const Place& size) {
    return Volume(name, at,
                  Json::array({TriggerBox(size), Component("RainOnTrigger", Json{{"rainPrefab", kRainTemplate}})}));
}

// References go by child name, so a part's name may appear only once across both lists and must
// not be "GateOne" or "GateTwo".
Json TerrainPartsObject(const std::string& name, const Place& at, const std::vector<std::string>& inside,
                        const std::vector<std::string>& outside) {
    Json children = Json::array();
    Json parts = Json::array();
    Json partsOff = Json::array();
    float offset = 0;
    // Inside parts line up one metre apart on the +z side, at z = 2, 3, 4 and so on; the outside
    // parts mirror them at -2, -3, -4.
    for (const std::string& part : inside) {
        children.push_back(Node(part, {0, 1, 2 + offset}, Json::array({Look()})));
        parts.push_back(RefTo(name + "/" + part));
        offset += 1;
    }
    offset = 0;
    for (const std::string& part : outside) {
        children.push_back(Node(part, {0, 1, -2 - offset}, Json::array({Look()})));
        partsOff.push_back(RefTo(name + "/" + part));
        offset += 1;
    }
    // Gate one on the outer side, gate two on the inner side of the doorway.
    children.push_back(
        Volume("GateOne", {0, 1.5f, -1.5f}, Json::array({TriggerBox({3, 3, 1}), Component("TrigerOne")})));
    // Along z the gates cover -2 to -1 and 1 to 2, and the door volume -1 to 1. They meet face to
    // face, so a player leaving the door volume still stands in the gate on that side, which is
    // how the direction is told.
    children.push_back(
        Volume("GateTwo", {0, 1.5f, 1.5f}, Json::array({TriggerBox({3, 3, 1}), Component("TriggerTwo")})));
    // The inside list is used twice: as `parts` and as the set hidden at the start, so the map
    // begins in the state of a player who is outdoors.
    return Volume(name, at,
                  Json::array({TriggerBox({3, 3, 2}, {0, 1.5f, 0}),
                               Component("TriggerTerenParts",
                                         Json{{"defaultPartsOff", parts}, {"parts", parts}, {"partsOff", partsOff}})}),
                  children);
}

// Jumping is blocked by the player's own collider entering, unlike LowCeilingVolume, which goes by
// the head.
Json NoJumpVolume(const std::string& name, const Place& at, const Place& size) {
    return Volume(name, at, Json::array({TriggerBox(size), Component("DontJump")}));
}

// The box should reach down only to head height, since `Jumping` reacts to the head collider.
Json LowCeilingVolume(const std::string& name, const Place& at, const Place& size) {
    return Volume(name, at, Json::array({TriggerBox(size), Component("Jumping"), Component("JumpingOnOff")}));
}

Json RiverObject(const std::string& name, const Place& at, float width, float length, bool simplified) {
    // A grid of about 5 m cells over the water's surface.
    const int nx = std::max(2, static_cast<int>(std::round(width / 5))),
              nz = std::max(2, static_cast<int>(std::round(length / 5)));
    Json vertices = Json::array();
    Json uv = Json::array();
    Json triangles = Json::array();
    // Vertices are written row by row along x, one more than the cells in each direction: 2 by 2
    // cells need 9. The index formula below relies on this order.
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(nx),
                        v = static_cast<float>(j) / static_cast<float>(nz);
            // Shifting by half puts the node in the middle of the water: the x values run from
            // -width/2 to width/2.
            vertices.push_back(Vec({(u - 0.5f) * width, 0, (v - 0.5f) * length}));
            uv.push_back(Json::array({Round2(u), Round2(v)}));
        }
    // A row holds nx + 1 vertices, not nx. With nx = 2, column 1 of row 1 is 1 * 3 + 1 = 4.
    auto at2 = [&](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // Each cell becomes two triangles sharing a diagonal; with nx = 2 the first cell gives
            // 0, 3, 1 and 1, 3, 4. Both wind the same way, and swapping two indices would turn
            // that triangle's face over.
            triangles.insert(triangles.end(), {at2(i, j), at2(i, j + 1), at2(i + 1, j)});
            triangles.insert(triangles.end(), {at2(i + 1, j), at2(i, j + 1), at2(i + 1, j + 1)});
        }
    // The river has no collider, so it is a surface to look at only; anything that should react to
    // the water needs a volume of its own.
    return Node(
        name, at,
        Json::array({Component("MeshFilter", Json{{"vertices", vertices}, {"triangles", triangles}, {"uv", uv}}),
                     Component("MeshRenderer", Json{{"materials", Json::array({kRiverMaterial})}}),
                     Component("skriptaReka", Json{{"talasanje", true}, {"uprosceno", simplified}})}));
}

Json RotatorObject(const std::string& name, const Place& at) {
    return Node(name, at, Json::array({Look(), Component("RotateAround")}));
}

Json SpinnerObject(const std::string& name, const Place& at, bool radar) {
    return Node(name, at, Json::array({Look(), Component("SpinAround", Json{{"Radar", radar}})}));
}

Json FacingCameraObject(const std::string& name, const Place& at) {
    return Node(name, at, Json::array({Look(), Component("EggRotaation")}));
}

// Returns a bare component, not a node. The object it is added to needs a trigger collider,
// because the component acts in OnTriggerEnter.
Json RespawnComponent() {
    return Component("RespawnCollider");
}

}  // namespace grell
