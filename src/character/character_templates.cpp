/*
 * Builds the game's character content as JSON in memory and writes it below a resources directory.
 * The writer asks for a list of relative paths paired with JSON; that list is made by walking the
 * character data and turning each distinct prefab into a template and, where it needs its own, an
 * animator. Small helpers assemble clips, states, transitions, components and nodes, which the
 * larger builders nest into whole files. The pieces are joined only by text: clip names, state
 * names, parameter names and node paths, so a rename has to be made on both sides of a link.
 * Humans are handled before monsters, because a prefab used by both is built just once.
 */
#include "character/character_templates.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "character/avatar_skins.h"
#include "character/weapon_models.h"
#include "data/builtin_catalogue.h"
#include "data/character.h"
#include "data/content_generator.h"

namespace grell {
namespace {

namespace P = CharacterParts;
namespace T = CharacterTimings;

// The first-person arms, from the character's root.
const std::string kAvatarFpsPath = fmt::format("{}/{}/{}", P::kMainCamera, P::kCameraFps, P::kAvatarFps);

// The time counts from the start of the clip on the same scale as its length. The function is a
// plain name in the output, so nothing here checks that a receiver for it exists.
struct EventSpec {
    float time;
    const char* function;
};

// Holds borrowed text pointers, which is fine for the string literals in the tables below; a
// temporary string's text would dangle.
struct ClipSpec {
    const char* name;
    float length;
    const char* wrap;
    std::vector<EventSpec> events;
};

// A clip without events gets no events key at all, rather than an empty list. Events keep their
// table order, so two at the same time, such as HitByMelee and KnifeHit at 0.3, are written in
// that order.
Json ClipJson(const ClipSpec& c) {
    Json clip = Json::object();
    clip["name"] = c.name;
    clip["length"] = c.length;
    clip["wrap"] = c.wrap;
    if (!c.events.empty()) {
        Json events = Json::array();
        for (const EventSpec& e : c.events) events.push_back(Json{{"time", e.time}, {"function", e.function}});
        clip["events"] = std::move(events);
    }
    return clip;
}

// The legacy clips: the controllers' clip-name tables, with the events the hub's relays take.
const std::vector<ClipSpec>& LegacyClips() {
    // Built on the first call and then shared by reference, so callers must not expect a copy of
    // their own. Each event lies within its clip: EndShoot at 0.35 comes just before the 0.4 end
    // of a shot, while EndReload falls exactly on the end of Reload.
    static const std::vector<ClipSpec> clips = {
        {"Walk", 1.0f, "loop", {}},
        {"WalkGun", 1.0f, "loop", {}},
        {"Reload", T::kAnimatorReload, "once", {{T::kAnimatorReload, "EndReload"}}},
        {"HitKnife", 0.6f, "once", {{0.05f, "SwordWoosh"}, {0.3f, "HitByMelee"}, {0.3f, "KnifeHit"}}},
        {"Static", 1.5f, "loop", {}},
        {"Shoot", 0.4f, "once", {{0.35f, "EndShoot"}}},
        {"ShootGun", 0.4f, "once", {{0.35f, "EndShoot"}}},
        {"StaticGun", 1.5f, "loop", {}},
        {"HitElemental", 0.8f, "once", {{0.3f, "ParticleShoot"}, {0.75f, "EndShoot"}}},
        {"DropBomb", 0.8f, "once", {{0.4f, "BombShoot"}, {0.75f, "EndShoot"}}},
        {"HitElementalTesla", 0.8f, "once", {{0.75f, "EndShoot"}}},
        {"Run Onehanded", 0.8f, "loop", {}},
        {"Run Twohanded", 0.8f, "loop", {}},
        {"Death Onehanded", 1.2f, "once", {}},
        {"Death Twohanded", 1.2f, "once", {}},
        {"Idle Avatar", 2.0f, "loop", {}},
        {"Idle Onehanded", 2.0f, "loop", {}},
        {"Idle Twohanded", 2.0f, "loop", {}},
        {"Shoot OneHanded", 0.4f, "once", {{0.35f, "EndShoot"}}},
        {"Shoot TwoHanded", 0.4f, "once", {{0.35f, "EndShoot"}}},
        {"Shoot StaticOneHanded", 0.4f, "once", {{0.35f, "EndShoot"}}},
        {"Shoot StaticTwoHanded", 0.4f, "once", {{0.35f, "EndShoot"}}},
        {"HitKnifeParticle", 0.8f, "once", {{0.05f, "SwordWoosh"}, {0.35f, "KnifeHitWithParticles"}}},
    };
    return clips;
}

// The threshold is optional because the modes "if" and "ifNot" test a bool and need no number,
// while the comparing modes do.
Json Condition(const char* parameter, const char* mode, std::optional<float> threshold = std::nullopt) {
    Json c{{"parameter", parameter}, {"mode", mode}};
    // This tests whether a threshold was given, not its value, so "State equals 0" still writes
    // its 0.
    if (threshold) c["threshold"] = *threshold;
    return c;
}

// Empty conditions and a missing exit time leave their keys out. Conditions in one list must hold
// together; alternatives need a transition each.
Json Transition(const char* from, const char* to, float duration, Json conditions, std::optional<float> exitTime = {}) {
    Json t{{"from", from}, {"to", to}, {"duration", duration}};
    if (exitTime) t["exitTime"] = *exitTime;
    if (!conditions.empty()) t["conditions"] = std::move(conditions);
    return t;
}

// A null clip is allowed and gives a state without a clip key, that is, a state that plays nothing
// of its own.
Json States(std::initializer_list<std::pair<const char*, const char*>> states) {
    Json out = Json::array();
    for (const auto& [name, clip] : states) {
        Json s{{"name", name}};
        if (clip) s["clip"] = clip;
        out.push_back(std::move(s));
    }
    return out;
}

// The creature states of the "State" parameter: -1 dead, 0 idle, 1 walking, 2 running, 3 attacking
// standing, 4 attacking while running, 5 resting.
struct CreatureState {
    // Compared with the animator's "State" parameter through an "equals" condition.
    int value;
    // Serves as the state's name and, except for "Dead", as the name of its clip too.
    const char* state;
};
// Looked up by value, so the order of rows is free, but a value must appear once: the search does
// not stop at a match, and a second row would add a second state for the same number.
constexpr CreatureState kCreatureStates[] = {{-1, "Dead"},  {0, "Idle"},      {1, "Walk"}, {2, "Run"},
                                             {3, "Attack"}, {4, "RunAttack"}, {5, "Rest"}};

const std::vector<ClipSpec>& CreatureClips() {
    // One set serves every creature, so an animator also carries clips its states may not use: the
    // bear's has Attack without an attack state. Both attacks bite halfway, at 0.5 of 1.0 and at
    // 0.4 of 0.8, and DieDinosaur comes at the very end of Death.
    static const std::vector<ClipSpec> clips = {
        {"Idle", 2.0f, "loop", {}},
        {"Walk", 1.0f, "loop", {}},
        {"Run", 0.7f, "loop", {}},
        {"Attack", 1.0f, "once", {{0.5f, "HitByMelee"}}},
        {"RunAttack", 0.8f, "once", {{0.4f, "HitByMelee"}}},
        {"Death", T::kCreatureDeath, "once", {{T::kCreatureDeath, "DieDinosaur"}}},
        {"Rest", 3.0f, "loop", {}},
    };
    return clips;
}

// The states a creature's animator answers, by its controller (the bear knows -1 to 2; the deer
// has no standing attack but rests).
std::vector<int> CreatureStateValues(std::string_view prefab) {
    if (prefab == "Bear") return {-1, 0, 1, 2};
    if (prefab == "Deer") return {-1, 0, 1, 2, 4, 5};
    // The fallback for any other prefab, the guard included: both attacks but no rest. Each list
    // has to contain 0, because the layer built from it starts in "Idle".
    return {-1, 0, 1, 2, 3, 4};
}

// Compares through a string_view because == on two char pointers would compare addresses, not
// text. The "Dead" state plays the clip "Death"; other states share their clip's name.
const char* ClipOfCreatureState(const char* state) {
    return std::string_view(state) == "Dead" ? "Death" : state;
}

// Each value adds a state and a transition into it from "Any", so a new "State" number can take
// the creature from one state straight to another. A bear gets four states and four transitions; a
// raptor gets six states and eight transitions, the two extra being the attacks' loops onto
// themselves.
Json CreatureLayer(std::string_view prefab, const char* name) {
    Json states = Json::array();
    Json transitions = Json::array();
    for (int value : CreatureStateValues(prefab)) {
        // A value with no row in the table adds nothing and raises no error, so a new number needs
        // its row in the table as well as its place in a prefab's list.
        for (const CreatureState& s : kCreatureStates) {
            if (s.value != value) continue;
            states.push_back(Json{{"name", s.state}, {"clip", ClipOfCreatureState(s.state)}});
            transitions.push_back(Transition("Any", s.state, 0.2f,
                                             Json::array({Condition("State", "equals", static_cast<float>(value))})));
            // An attack held in its state bites again each time its clip ends.
            if (value == 3 || value == 4)
                transitions.push_back(Transition(s.state, s.state, 0.0f,
                                                 Json::array({Condition("State", "equals", static_cast<float>(value))}),
                                                 1.0f));
        }
    }
    return Json{
        {"name", name}, {"weight", 1}, {"defaultState", "Idle"}, {"states", states}, {"transitions", transitions}};
}

Json ClipsJson(const std::vector<ClipSpec>& specs) {
    Json clips = Json::array();
    for (const ClipSpec& c : specs) clips.push_back(ClipJson(c));
    return clips;
}

// The humans' animator: the parameters the state-machine controllers drive, a base layer for the
// body and the upper-body layer (index 1) for shots, reloads and weapon changes.
Json HumanoidAnimator(bool withCreatureStates) {
    // The flag adds three things that depend on each other: the "State" parameter, the creature
    // clips and a third layer whose conditions read that parameter. Adding one without the others
    // would leave names that lead nowhere.
    Json parameters = Json::array();
    for (const char* f : {"Speed", "Direction", "deltaPos"}) parameters.push_back(Json{{"name", f}, {"type", "float"}});
    for (const char* b : {"move", "fire", "relaxState", "layerSpecial", "ChangeWeapon", "reload", "Death"})
        parameters.push_back(Json{{"name", b}, {"type", "bool"}});
    parameters.push_back(Json{{"name", "weaponType"}, {"type", "int"}, {"default", 0}});
    if (withCreatureStates) parameters.push_back(Json{{"name", "State"}, {"type", "int"}, {"default", 0}});

    // The state tables below name these clips by text, so a clip renamed here must be renamed
    // there as well.
    std::vector<ClipSpec> clips = {
        {"Idle", 2.0f, "loop", {}},
        {"Run", 0.8f, "loop", {}},
        {"Death", 1.2f, "once", {}},
        {"UpperRest", 1.0f, "loop", {}},
        {"Shoot", 0.4f, "once", {{0.35f, "EndShoot"}}},
        {"Reload", T::kAnimatorReload, "once", {{T::kAnimatorReload, "EndReload"}}},
        {"Draw", T::kAnimatorWeaponChange, "once", {{T::kAnimatorWeaponChange, "DrawFinishedForMecanim"}}},
        {"Melee", 0.6f, "once", {{0.05f, "SwordWoosh"}, {0.3f, "HitByMelee"}, {0.3f, "KnifeHit"}}},
        {"Throw", 0.8f, "once", {{0.4f, "BombShoot"}, {0.75f, "EndShoot"}}},
        {"Elemental", 0.8f, "once", {{0.3f, "ParticleShoot"}, {0.75f, "EndShoot"}}},
    };
    if (withCreatureStates)
        for (const ClipSpec& c : CreatureClips())
            if (std::string_view(c.name) != "Idle" && std::string_view(c.name) != "Death") clips.push_back(c);

    // Death can be entered from any state, and is left for Idle once its bool is cleared, so a
    // revived character gets up again. Idle and Run swap on "move" alone.
    Json base{{"name", "Base"},
              {"weight", 1},
              {"defaultState", "Idle"},
              {"states", States({{"Idle", "Idle"}, {"Run", "Run"}, {"Death", "Death"}})},
              {"transitions", Json::array({
                                  Transition("Any", "Death", 0.1f, Json::array({Condition("Death", "if")})),
                                  Transition("Idle", "Run", 0.15f, Json::array({Condition("move", "if")})),
                                  Transition("Run", "Idle", 0.15f, Json::array({Condition("move", "ifNot")})),
                                  Transition("Death", "Idle", 0.1f, Json::array({Condition("Death", "ifNot")})),
                              })}};
    Json fire = Condition("fire", "if");
    // The weapon type picks the action when "fire" is set: 10 is Melee, 6 and 20 are Throw, 17 is
    // Elemental, and anything else is Shoot. Shoot excludes those four numbers so that one shot
    // never matches two actions: type 6 meets Throw but fails Shoot's "notEqual 6", and the
    // default 0 passes all four tests. A new special type needs its own transition and one more
    // exclusion on Shoot.
    Json upperTransitions = Json::array({
        Transition("Any", "Draw", 0.05f, Json::array({Condition("ChangeWeapon", "if")})),
        Transition("Any", "Reload", 0.05f, Json::array({Condition("reload", "if")})),
        Transition("Any", "Melee", 0.05f, Json::array({fire, Condition("weaponType", "equals", 10.0f)})),
        Transition("Any", "Throw", 0.05f, Json::array({fire, Condition("weaponType", "equals", 6.0f)})),
        Transition("Any", "Throw", 0.05f, Json::array({fire, Condition("weaponType", "equals", 20.0f)})),
        Transition("Any", "Elemental", 0.05f, Json::array({fire, Condition("weaponType", "equals", 17.0f)})),
        Transition("Any", "Shoot", 0.05f,
                   Json::array({fire, Condition("weaponType", "notEqual", 10.0f),
                                Condition("weaponType", "notEqual", 6.0f), Condition("weaponType", "notEqual", 20.0f),
                                Condition("weaponType", "notEqual", 17.0f)})),
    });
    // With no conditions and exit time 1, each action falls back to Rest when its clip has played
    // out. An action missing from this list would have no way back to Rest.
    for (const char* s : {"Shoot", "Reload", "Draw", "Melee", "Throw", "Elemental"})
        upperTransitions.push_back(Transition(s, "Rest", 0.1f, Json::array(), 1.0f));
    Json upper{{"name", "UpperBody"},
               {"weight", 0},
               {"defaultState", "Rest"},
               {"states", States({{"Rest", "UpperRest"},
                                  {"Shoot", "Shoot"},
                                  {"Reload", "Reload"},
                                  {"Draw", "Draw"},
                                  {"Melee", "Melee"},
                                  {"Throw", "Throw"},
                                  {"Elemental", "Elemental"}})},
               {"transitions", upperTransitions}};
    // Order matters here, since the upper-body layer is addressed by index 1.
    Json layers = Json::array({base, upper});
    if (withCreatureStates) {
        // The guard creature drives "State" on its own layer, with the creatures' clips.
        Json guard = CreatureLayer("Guard", "CreatureStates");
        // The "Dead" state stays, so that "State" -1 still leads out of an attack, but it loses
        // its clip: the base layer's Death state plays the guard's death. The loop takes
        // references because it changes the layer in place.
        for (Json& s : guard["states"])
            if (s["clip"] == "Death") s.erase("clip");
        // Appended last, at index 2, so the two human layers keep their indices.
        layers.push_back(std::move(guard));
    }
    return Json{{"parameters", parameters}, {"clips", ClipsJson(clips)}, {"layers", layers}};
}

// A creature has a single layer driven by a single number. The parameter's default 0 agrees with
// the layer's default state, Idle.
Json CreatureAnimator(std::string_view prefab) {
    return Json{{"parameters", Json::array({Json{{"name", "State"}, {"type", "int"}, {"default", 0}}})},
                {"clips", ClipsJson(CreatureClips())},
                {"layers", Json::array({CreatureLayer(prefab, "Base")})}};
}

// --- templates ---------------------------------------------------------------------------

Json Component(const char* className, Json fields = Json::object(), std::optional<bool> enabled = std::nullopt) {
    Json c{{"class", className}};
    // Written only when the caller gave a value, so an explicit false differs from leaving the
    // component to its default.
    if (enabled) c["enabled"] = *enabled;
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

// Empty components and children are left out of the node. The name becomes one step of the
// slash-separated paths by which components refer to nodes, so a slash inside a name would break
// those paths.
Json Node(std::string_view name, std::initializer_list<float> position, Json components = Json::array(),
          Json children = Json::array()) {
    Json n{{"name", name}, {"position", Json::array()}};
    for (float v : position) n["position"].push_back(v);
    if (!components.empty()) n["components"] = std::move(components);
    if (!children.empty()) n["children"] = std::move(children);
    return n;
}

Json Vec(float x, float y, float z) {
    return Json::array({x, y, z});
}

// One set of sizes shapes the capsule, the box, the head sphere and the agent, and also sets the
// heights of the camera, hand, nameplate and loot, so changing a number moves all that hangs on
// it.
struct Body {
    float radius;  // of the agent and the controller capsule
    float height;
    // Height of the head sphere's centre above the root; a human's main camera sits 0.1 below it.
    float headHeight;
    float headRadius;
    float length;  // along the forward axis
};

// Humans share one size whatever their prefab, since that test comes first. A creature with an
// unlisted name silently gets the deer's size.
Body BodyOf(std::string_view prefab, bool humanoid) {
    if (humanoid) return {0.4f, 2.0f, 1.7f, 0.2f, 0.6f};
    if (prefab == "Trex") return {1.5f, 4.0f, 3.5f, 0.6f, 6.0f};
    if (prefab == "Triceratops") return {1.3f, 2.5f, 2.0f, 0.5f, 5.0f};
    if (prefab == "Bear") return {0.8f, 1.6f, 1.3f, 0.35f, 2.2f};
    if (prefab == "Raptor") return {0.5f, 1.6f, 1.4f, 0.25f, 2.0f};
    return {0.5f, 1.6f, 1.5f, 0.25f, 1.6f};  // deer
}

// The nameplate: rank text and image, the health bar with its fill, the name.
Json Nameplate(float height) {
    // Takes the position and then the size of a UI element, relative to its parent.
    auto rect = [](float x, float y, float w, float h) {
        return Component("UiRect", Json{{"anchoredPosition", Json::array({x, y})}, {"sizeDelta", Json::array({w, h})}});
    };
    // The tree is built from the inside out, because a node takes its children as finished values.
    Json fill = Node("Fill", {0, 0, 0}, Json::array({rect(0, 0, 100, 10), Component("UiImage")}));
    Json fillArea = Node("Fill Area", {0, 0, 0}, Json::array({rect(0, 0, 100, 10)}), Json::array({fill}));
    // The fill's reference is a path from the character's root, so its first step has to equal
    // P::kNameplate, the name given to the top node below. The bar runs from 0 to 100 and starts
    // full.
    Json health =
        Node("pHealth", {0, 0, 0},
             Json::array({rect(0, 0, 100, 10),
                          Component("UiSlider", Json{{"minValue", 0},
                                                     {"maxValue", 100},
                                                     {"value", 100},
                                                     {"fillRect", Json{{"ref", "pCanvas/pHealth/Fill Area/Fill"}}}})}),
             Json::array({fillArea}));
    Json children = Json::array({
        Node("pRank", {0, 0, 0}, Json::array({rect(0, 24, 100, 14), Component("UiText", Json{{"fontSize", 12}})})),
        Node("pRankImage", {0, 0, 0}, Json::array({rect(-60, 24, 16, 16), Component("UiImage")})),
        health,
        Node("pName", {0, 0, 0}, Json::array({rect(0, 12, 100, 14), Component("UiText", Json{{"fontSize", 12}})})),
    });
    // Turned to the local player's camera every frame, so the name reads from the front.
    return Node(P::kNameplate, {0, height + 0.4f, 0},
                Json::array({rect(0, 0, 120, 50),
                             Component("UiCanvas", Json{{"worldSpace", true}, {"size", Json::array({120, 50})}}),
                             Component("LookAtLocalPlayer")}),
                children);
}

// refPath is this node's own path from the character's root, needed so the skin component can
// point back at the node's mesh. The controller is read only when there is an animator.
Json Avatar(std::string_view name, std::string_view refPath, bool animator, bool legacyClips,
            const std::string& controller, int layer, Json children) {
    Json components = Json::array();
    if (animator) components.push_back(Component("Animator", Json{{"controller", controller}}));
    // With an animator beside them the clips do not start by themselves, so the two do not compete
    // for the pose; without one, "Idle Avatar" plays at once so the model is not left still.
    if (legacyClips)
        components.push_back(Component("Animation", Json{{"clips", kHumanoidClipSet},
                                                         {"clip", animator ? "" : "Idle Avatar"},
                                                         {"playAutomatically", !animator}}));
    components.push_back(Component("SkinnedMeshRenderer"));
    // The model's meshes for skins, and the relays of its clip events to the hub.
    components.push_back(
        Component("AvatarCustomSkin", Json{{"avatarMesh", Json::array({Json{{"ref", std::string(refPath)}}})}}));
    components.push_back(Component("AnimationHelper"));
    if (legacyClips) components.push_back(Component("AvatarAI"));
    Json node = Node(name, {0, 0, 0}, components, std::move(children));
    // Sets the layer of this node only; a child that needs the same layer has to be given it
    // separately.
    node["layer"] = layer;
    return node;
}

// Builds the whole tree of one prefab: first the hub's references, then the body's components,
// then the child nodes. The references are written before the nodes they name exist, so both use
// the same path constants and must follow the same nesting.
Json Template(const CharacterData& data, bool humanoid) {
    const std::string& prefab = data.prefabPath;
    const Body body = BodyOf(prefab, humanoid);
    // Every human may be driven by either kind of controller (the survival controller uses clips),
    // so a human's avatar has both; the clip-only character has no animator.
    const bool animator = !humanoid || data.isAnimator || prefab == "Guard";
    const std::string controller = humanoid ? std::string(kHumanoidAnimator) : CreatureAnimatorPath(prefab);
    // The guard is the one human with an animator of its own, as its template also serves the
    // guard creature and must answer "State".
    const std::string guardController = CreatureAnimatorPath("Guard");

    // The hub's references into the character's tree.
    Json hubFields{{"avatar", Json{{"ref", P::kAvatar}}}};
    // Only humans have cameras, first-person arms and a weapon hand, so a creature's hub refers to
    // its avatar alone.
    if (humanoid) {
        hubFields["avatarFPS"] = Json{{"ref", kAvatarFpsPath}};
        hubFields["weaponPos"] = Json{{"ref", fmt::format("{}/{}", P::kAvatar, P::kWeaponPos)}};
        hubFields["weaponPosFPS"] = Json{{"ref", fmt::format("{}/{}", kAvatarFpsPath, P::kWeaponPosFps)}};
        hubFields["cameraFPS"] = Json{{"ref", fmt::format("{}/{}", P::kMainCamera, P::kCameraFps)}};
        hubFields["cameraTPS"] = Json{{"ref", fmt::format("{}/{}", P::kMainCamera, P::kCameraTps)}};
        hubFields["cameraFPSVR"] = Json{{"ref", fmt::format("{}/{}", P::kMainCamera, P::kSecondCamera)}};
    }
    // Capsule and box are centred at half the height, so they stand on the root's origin: a human
    // of height 2 has its centre at 1. The box is as deep as the larger of width and body length:
    // 0.8 for a human (0.8 against 0.6), 6 for the Trex (3 against 6).
    Json components = Json::array({
        Component("CharConnector", hubFields),
        Component("CharacterController", Json{{"center", Vec(0, body.height / 2, 0)},
                                              {"height", body.height},
                                              {"radius", body.radius},
                                              {"stepOffset", 0.4f}}),
        Component("BoxCollider",
                  Json{{"center", Vec(0, body.height / 2, 0)},
                       {"size", Vec(body.radius * 2, body.height, std::max(body.radius * 2, body.length))}}),
        Component("NavMeshAgent", Json{{"speed", humanoid ? 8.0f : 5.0f},
                                       {"angularSpeed", 360},
                                       {"acceleration", 12},
                                       {"radius", body.radius},
                                       {"height", body.height}}),
        Component("AudioSource", Json{{"playOnAwake", false}, {"spatial", true}}),
        // A character in play has its health on its body (shots, blasts and zones look it up
        // there), its network identity (its view id keys the roster and the match's tables; a
        // local copy made in single player drops it) and the movement stream of a hosted game.
        Component("NetworkView"),
        Component("HealthAndDamage"),
        Component("MovementUpdate"),
    });
    if (humanoid) {
        components.push_back(Component("CharacterMotor"));
        components.push_back(Component("MobileFPSInputController"));
        components.push_back(Component("WeaponAudio"));
    }

    Json children = Json::array();
    if (humanoid) {
        // The arms have no animator; they play the legacy clips and start with the idle one.
        Json fpsArms = Avatar(P::kAvatarFps, kAvatarFpsPath, false, true, "", P::kFirstPersonLayer,
                              Json::array({Node(P::kWeaponPosFps, {0.25f, -0.25f, 0.5f})}));
        // The weapon's mount needs the arms' layer too, as the first-person camera's mask holds
        // that layer's bit alone. Index 0 is the one child passed just above; a child put before
        // it would take the layer instead.
        fpsArms["children"][0]["layer"] = P::kFirstPersonLayer;
        // The first-person camera draws the arms and the weapon in hand over the view: it clears
        // only the depth (clear flags 2), keeping what the main camera drew.
        Json cameraFps = Node(P::kCameraFps, {0, 0, 0},
                              Json::array({Component("Camera", Json{{"fieldOfView", 60},
                                                                    {"depth", 1},
                                                                    {"cullingMask", 1 << P::kFirstPersonLayer},
                                                                    {"clearFlags", 2}})}),
                              Json::array({fpsArms}));
        // Placed relative to the main camera, which is at 1.6 on a human, so it hangs at 2.0 and
        // 2.5 behind.
        Json cameraTps =
            Node(P::kCameraTps, {0, 0.4f, -2.5f},
                 Json::array({Component("Camera", Json::object(), false), Component("ThirdPersonOrbitCam")}));
        // Both the node is inactive and its Camera component is disabled, so the third-person view
        // needs both switched on.
        cameraTps["active"] = false;
        // Draws to the right half of the screen: it starts at half the width and takes the other
        // half at full height.
        Json second = Node(P::kSecondCamera, {0, 0, 0},
                           Json::array({Component("Camera", Json{{"rect", Json::array({0.5f, 0.0f, 0.5f, 1.0f})}})}));
        // The headset's second eye stays off unless a headset view asks for it (the match switches
        // the local player's off again): a bot's or a remote player's would draw over the view.
        second["active"] = false;
        Json audio = Component("AudioSource", Json{{"playOnAwake", false}});
        children.push_back(
            Node(P::kMainCamera, {0, body.headHeight - 0.1f, 0},
                 Json::array({Component("Camera", Json{{"fieldOfView", 60}}), Component("AudioListener"), audio,
                              Component("CameraAudio"), Component("VisionControl", Json::object(), false)}),
                 Json::array({cameraFps, cameraTps, second})));
    }
    // At 0.6 of the height, which is 1.2 for a human.
    Json hand = Node(P::kWeaponPos, {0.3f, body.height * 0.6f, 0.4f});
    Json avatar = Avatar(P::kAvatar, P::kAvatar, animator, humanoid, prefab == "Guard" ? guardController : controller,
                         0, humanoid ? Json::array({hand}) : Json::array());
    children.push_back(avatar);
    // A creature's head is moved forward by 0.45 of its length: 2.7 for the Trex, whose body box
    // reaches to 3. The head is a child of the root rather than of the avatar, so it does not hang
    // on the model's node.
    Json head = Node(P::kHead, {0, body.headHeight, humanoid ? 0.0f : body.length * 0.45f},
                     Json::array({Component("SphereCollider", Json{{"radius", body.headRadius}})}));
    head["tag"] = P::kHeadTag;
    children.push_back(head);
    children.push_back(Nameplate(body.height));
    // The guard creature shares the guard character's template, so that carries the loot too (a
    // character's loot is never let out).
    if (!humanoid || prefab == "Guard") {
        // The hunting loot: it sets itself up when the creature is made, then waits hidden until
        // the creature dies (a trigger on the layer of trigger volumes, its two markers, and a view
        // of its own for its release, which reaches it wherever it is).
        Json lootMark = Node("LootMark", {0, 0, 0}, Json::array({Component("MeshRenderer")}));
        Json trophyMark = Node("TrophyMark", {0, 3, 0}, Json::array({Component("MeshRenderer")}));
        // The two references start with "Loot", so P::kLoot has to be that same name for them to
        // resolve. The loot floats 0.2 above the body's height.
        Json loot = Node(
            P::kLoot, {0, body.height + 0.2f, 0},
            Json::array({Component("BoxCollider", Json{{"isTrigger", true}, {"size", Json::array({1.5f, 2, 1.5f})}}),
                         Component("NetworkView"),
                         Component("RaidLoot", Json{{"LootMark", Json{{"ref", "Loot/LootMark"}}},
                                                    {"TrophyMark", Json{{"ref", "Loot/TrophyMark"}}}})}),
            Json::array({lootMark, trophyMark}));
        loot["tag"] = P::kLootTag;
        loot["layer"] = 2;
        children.push_back(loot);
    }

    // The root takes the prefab's name, which is not part of any reference path: those begin at
    // its children.
    Json root{{"name", prefab}, {"tag", P::kBodyTag}, {"layer", 0}, {"components", components}, {"children", children}};
    return root;
}

std::string TidyText(const Json& value) {
    return AssetText(value);
}

}  // namespace

// Returns the path without its file extension, the form in which an Animator component names its
// controller; the extension is added when the file list is made.
std::string CreatureAnimatorPath(std::string_view prefab) {
    return fmt::format("Animators/{}", prefab);
}

std::string CharacterTemplatePath(std::string_view prefab) {
    return fmt::format("Characters/InGame/{}", prefab);
}

// Returns relative paths with their JSON and writes nothing itself.
std::vector<std::pair<std::string, Json>> MakeCharacterContent() {
    std::vector<std::pair<std::string, Json>> files;
    files.emplace_back(std::string(kHumanoidClipSet) + ".asset.json", Json{{"clips", ClipsJson(LegacyClips())}});
    files.emplace_back(std::string(kHumanoidAnimator) + ".asset.json", HumanoidAnimator(false));
    DataContainer content;
    MakeContentAsset(content);
    Characters characters;
    // The characters are made from the content, so that has to be filled first; the weapon models
    // further down read it as well.
    MakeCharactersAsset(content, characters);
    std::vector<std::string> made;
    // Several characters can share a prefab. The first one met decides the template, including
    // whether it has an animator, and later ones are skipped. The call records the prefab as well
    // as testing it, so asking twice for the same character would skip it.
    auto once = [&made](const std::string& prefab) {
        if (std::find(made.begin(), made.end(), prefab) != made.end()) return false;
        made.push_back(prefab);
        return true;
    };
    for (const CharacterPtr& c : characters.allCharacters) {
        if (!once(c->prefabPath)) continue;
        // Other humans use the common humanoid animator already listed above, so only the guard
        // adds a file here.
        if (c->prefabPath == "Guard")
            files.emplace_back(CreatureAnimatorPath("Guard") + ".asset.json", HumanoidAnimator(true));
        files.emplace_back(CharacterTemplatePath(c->prefabPath) + ".template.json", Template(*c, true));
    }
    // Has to run after the humans: the other way round, the guard would get a creature's template
    // and animator, with no cameras, weapon hand or human layers.
    for (const CharacterPtr& c : characters.allMonsters) {
        // The guard creature shares the guard character's template.
        if (!once(c->prefabPath)) continue;
        files.emplace_back(CreatureAnimatorPath(c->prefabPath) + ".asset.json", CreatureAnimator(c->prefabPath));
        files.emplace_back(CharacterTemplatePath(c->prefabPath) + ".template.json", Template(*c, false));
    }
    // The weapon models the characters hold.
    for (auto& model : MakeWeaponModels(content)) files.push_back(std::move(model));
    // The skins the match draws the avatars with.
    files.emplace_back(std::string(kAvatarSkinMediaFile), MakeAvatarSkinMedia());
    return files;
}

// The writer below uses this same function, so text obtained here for an entry is exactly what is
// written for it.
std::string CharacterContentText(const Json& file) {
    return TidyText(file);
}

// Stops at the first file that fails and returns its status; files written before it stay in
// place. The full list is made before the first write, so nothing is written until every entry has
// been built.
Status WriteCharacterContent(const std::filesystem::path& resourcesDir) {
    for (const auto& [path, json] : MakeCharacterContent()) {
        const std::filesystem::path file = resourcesDir / path;
        if (Status s = WriteContentFile(file, CharacterContentText(json)); !s) return s;
    }
    return {};
}

}  // namespace grell
