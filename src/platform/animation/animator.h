#pragma once
// The state-machine animator. A controller asset (data) lists parameters, clips and layers; each
// layer has states (each plays one clip at a speed) and transitions between them. Each step, every
// layer advances its state (and, during a blend, the state it blends to), then takes the first
// transition that may fire: those from any state first, then those from the current state, in file
// order. A transition fires when all its conditions hold and, with an exit time, once the current
// state's normalised time has reached it; the triggers it tested are used up. Layer 0 always has
// weight 1; the others start at their asset weight (the upper-body layer is layer 1). Clip events
// of a layer fire while its weight is above 0.
//
// Controller asset (content/resources/Animators/<name>.asset.json):
//   {"parameters": [{"name": "Speed", "type": "float", "default": 0}, {"name": "fire", "type": "bool"},
//                   {"name": "weaponType", "type": "int"}, {"name": "Jump", "type": "trigger"}],
//    "clips": [{"name": "Idle", "length": 2, "wrap": "loop"}, ...],
//    "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "Idle", "speed": 1}, ...],
//                "transitions": [{"from": "Idle", "to": "Run", "duration": 0.25, "exitTime": 0.9,
//                                 "conditions": [{"parameter": "move", "mode": "if"}]}]}]}
// "from" is a state name or "Any"; condition modes: "if", "ifNot" (bools and triggers), "greater",
// "less" (floats and ints, "threshold"), "equals", "notEqual" (ints); "exitTime" is optional.
//
// Scene data: {"class": "Animator", "fields": {"controller": "Animators/Humanoid", "speed": 1}}.
// A parameter the controller does not have is ignored (reads give 0 or false).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {

class AnimationService;
class Resources;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into the parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // state index; -1 from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;  // seconds
};

struct AnimatorStateDef {
    std::string name;
    int nameHash = 0;
    ClipPtr clip;
    float speed = 1;
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;
    // Per state, the transitions that may leave it, as indexes into `transitions` in the order
    // they are tried: those from any state (not to itself), then its own, each in file order.
    // Made by IndexTransitions (parsing does it); a layer without it is scanned whole.
    std::vector<std::vector<int>> leaving;
    // Per state, the parameters its leaving transitions read (as bits, see ParameterBit) and
    // whether one of them waits for an exit time; made with `leaving`.
    std::vector<std::uint64_t> leavingReads;
    std::vector<bool> leavingTimed;
    void IndexTransitions();
};

// A parameter's bit in a set of parameters; those past the 63rd share the last bit.
inline std::uint64_t ParameterBit(std::size_t index) {
    return std::uint64_t{1} << (index < 63 ? index : 63);
}

class AnimatorController {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<ClipPtr> clips;
    std::vector<AnimatorLayerDef> layers;

    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;
    // The state of that name in a layer; -1 when missing.
    int FindState(int layer, std::string_view name) const;

    // Parses a controller asset; errors are logged under `where`, none for a controller that
    // cannot be used (no layer, a layer without states, a transition to an unknown state...).
    static std::shared_ptr<AnimatorController> FromJson(const Json& json, std::string_view where);
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

// The controller asset at `path`, parsed once per resources; none (and an error) when missing.
AnimatorControllerPtr LoadAnimatorController(Resources& resources, std::string_view path);

struct AnimatorStateInfo {
    int nameHash = 0;          // Animator::StringToHash of the state's name
    float normalizedTime = 0;  // passes of the clip so far (1.5 = halfway through the second)
    float length = 0;          // of the clip, seconds
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

class Animator final : public Component {
    GRELL_COMPONENT(Animator)
public:
    std::string controller;  // asset path
    float speed = 1;         // playback speed of every layer

    static int StringToHash(std::string_view name);

    // Replaces the controller (tests and code-made objects); every layer starts again.
    void SetController(AnimatorControllerPtr asset);
    const AnimatorController* runtimeController() const { return asset_.get(); }

    // Parameters. A name the controller lacks, or of another type, is ignored.
    void SetFloat(std::string_view name, float value);
    // Moves the float towards `value` by one step of critically damped smoothing over `dampTime`
    // seconds (the same smoothing every call; each parameter keeps its own rate of change).
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;
    // Parameters by index, for callers that set the same ones every frame: the index of a name and
    // type in the controller (-1 when it lacks it) holds as long as that controller does
    // (`controllerAsset()`); the setters ignore -1 as the named ones ignore a missing name.
    const AnimatorControllerPtr& controllerAsset() const { return asset_; }
    int ParameterIndex(std::string_view name, AnimatorParameterType type) const { return Parameter(name, type); }
    void SetFloatAt(int index, float value);
    void SetFloatAt(int index, float value, float dampTime, float deltaTime);
    void SetBoolAt(int index, bool value);

    // Layers. Index 0 is the base layer, whose weight is always 1; bad indices are ignored.
    int layerCount() const { return static_cast<int>(layers_.size()); }
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // The state a layer plays (during a blend, the one it blends from) and the one it blends to.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Jumps to a state (layer -1: the first layer that has it); false when there is none.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    // Blends to a state over `duration` seconds.
    bool CrossFade(std::string_view state, float duration, int layer = -1);

    // Where the head looks (the look-at target of the skeleton; kept for a renderer).
    void SetLookAtPosition(const Vector3& position) { lookAtPosition_ = position; }
    void SetLookAtWeight(float weight) { lookAtWeight_ = Math::Clamp01(weight); }
    const Vector3& lookAtPosition() const { return lookAtPosition_; }
    float lookAtWeight() const { return lookAtWeight_; }

    // One step of dt seconds (the animation step does this each frame, handing itself over for
    // the clip events).
    void Step(float dt);
    void Step(float dt, AnimationService& events);

    void Awake() override;
    void OnEnable() override;

private:
    struct Playing {
        int state = -1;
        float time = 0;  // seconds into the clip, passes counted
    };
    struct Layer {
        float weight = 1;
        Playing current;
        Playing next;  // state -1: not blending
        float blendTime = 0;
        float blendDuration = 0;
        // The state in which the last look found no transition to take, and the parameters
        // written with a new value since (ParameterBit): while neither a parameter its transitions
        // read nor the state changed, and none of them waits for an exit time, none can fire.
        int quietState = -1;
        std::uint64_t changedSinceQuiet = 0;
    };

    int Parameter(std::string_view name, AnimatorParameterType type) const;
    // Every write of a parameter's value goes through here.
    void Write(std::size_t index, float value);
    void Reset();
    void Load();
    AnimatorStateInfo Info(int layer, const Playing& playing) const;
    // `events` is none where the layer fires no clip events.
    void Advance(int layerIndex, Playing& playing, float dt, AnimationService* events);
    bool Holds(const AnimatorTransition& t, const Layer& layer) const;
    void Start(int layerIndex, int state, float duration, float normalizedTime);

    AnimatorControllerPtr asset_;
    std::vector<float> values_;
    std::vector<float> dampVelocity_;
    std::vector<Layer> layers_;
    Vector3 lookAtPosition_{0, 0, 0};
    float lookAtWeight_ = 0;
    bool loaded_ = false;
    bool added_ = false;
};

}  // namespace grell
