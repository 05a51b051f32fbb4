/*
 * Turns a controller's JSON into checked, index-based tables, then runs a per-object copy of its
 * changing state: parameter values, layer playheads and blends. Loading resolves each name to an
 * index and gives up on the first bad reference, so stepping can index the tables without
 * searching or checking. Setters store every parameter type as a float through one write path,
 * which also tells the layers which parameters changed. Each step moves the playheads, queues the
 * clip events passed, and then looks for a transition in the layers that are not blending. The
 * asset must be loaded and the state reset from it first; without an asset, lookups report nothing
 * and a step does nothing.
 */
#include "platform/animation/animator.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>

#include "platform/animation/animation_service.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace grell {

GRELL_REGISTER(Animator, Component) {
    b.Field("controller", &Animator::controller);
    b.Field("speed", &Animator::speed);
}

namespace {

// The match is exact and case-sensitive. An unknown word gives nullopt, which FromJson turns into
// a failed load and not into a default type.
std::optional<AnimatorParameterType> ParseType(const std::string& text) {
    if (text == "float") return AnimatorParameterType::Float;
    if (text == "int") return AnimatorParameterType::Int;
    if (text == "bool") return AnimatorParameterType::Bool;
    if (text == "trigger") return AnimatorParameterType::Trigger;
    return std::nullopt;
}

std::optional<ConditionMode> ParseMode(const std::string& text) {
    if (text == "if") return ConditionMode::If;
    if (text == "ifNot") return ConditionMode::IfNot;
    if (text == "greater") return ConditionMode::Greater;
    if (text == "less") return ConditionMode::Less;
    if (text == "equals") return ConditionMode::Equals;
    if (text == "notEqual") return ConditionMode::NotEqual;
    return std::nullopt;
}

// Checked once at load so that Holds can compare floats without looking at types. Equality is for
// Int alone: those values are stored as whole numbers, so an exact float comparison is meaningful.
bool ModeFits(ConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case ConditionMode::If:
        case ConditionMode::IfNot: return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case ConditionMode::Greater:
        case ConditionMode::Less: return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        case ConditionMode::Equals:
        case ConditionMode::NotEqual: return type == AnimatorParameterType::Int;
    }
    return false;
}

// Critically damped smoothing towards `target` (the closed form of a spring with its critical
// damping, with the exponential taken by a close polynomial).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps the division for omega finite when the smoothing time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // From 0 towards 10 at rest, with smoothTime 0.1 and dt 0.02: omega is 20, x is 0.4 and decay
    // about 0.670. Then change is -10 and temp -4, so the output is 10 - 14 * 0.670, about 0.62,
    // and the velocity about 53.6 per second.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0.0f) == (output > target)) {
        // Landing on the target also stops the motion: output equals target by now, so the
        // velocity becomes 0 and the next call starts from rest. The dt test avoids dividing zero
        // by zero.
        output = target;
        velocity = dt > 0 ? (output - target) / dt : 0.0f;
    }
    return output;
}

}  // namespace

// Returns the position in `parameters`, which is also the position in an Animator's values_ and
// dampVelocity_, or -1. The empty test must come before name[0], as an empty view has no first
// letter to read.
int AnimatorController::FindParameter(std::string_view name) const {
    // Names of one length often differ in the first letter; that test is spared the full compare.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string& held = parameters[i].name;
        if (held.size() == name.size() && (name.empty() || held[0] == name[0]) && held == name)
            return static_cast<int>(i);
    }
    return -1;
}

// With duplicate names the first layer wins, since loading does not reject them.
int AnimatorController::FindLayer(std::string_view name) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name) return static_cast<int>(i);
    return -1;
}

// A layer index out of range gives -1, the same answer as an unknown name, so callers need only
// one test.
int AnimatorController::FindState(int layer, std::string_view name) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Builds, for each state, the list of transitions that can leave it, in the order they are tried.
// It stores indices, so it must run again after `states` or `transitions` change. The conditions'
// parameter indices must be resolved before it runs.
void AnimatorLayerDef::IndexTransitions() {
    leaving.assign(states.size(), {});
    for (std::size_t state = 0; state < states.size(); ++state) {
        const int s = static_cast<int>(state);
        // Any-state transitions come first and so win over the state's own; one leading back to
        // the same state is left out, or it could restart that state again and again. With 0: A to
        // B, 1: Any to C, 2: A to C, state A gets {1, 0, 2} and state C gets nothing.
        for (std::size_t i = 0; i < transitions.size(); ++i)
            if (transitions[i].from < 0 && transitions[i].to != s) leaving[state].push_back(static_cast<int>(i));
        for (std::size_t i = 0; i < transitions.size(); ++i)
            if (transitions[i].from == s) leaving[state].push_back(static_cast<int>(i));
    }
    // These two let Step skip a state's transitions: leavingReads collects the parameters their
    // conditions depend on, and leavingTimed marks states with an exit time, whose outcome can
    // change with the playhead alone.
    leavingReads.assign(states.size(), 0);
    leavingTimed.assign(states.size(), false);
    for (std::size_t state = 0; state < states.size(); ++state) {
        for (int t : leaving[state]) {
            const AnimatorTransition& transition = transitions[static_cast<std::size_t>(t)];
            if (transition.hasExitTime) leavingTimed[state] = true;
            for (const AnimatorCondition& c : transition.conditions)
                leavingReads[state] |= ParameterBit(static_cast<std::size_t>(c.parameter));
        }
    }
}

// Any failure logs one error led by `where` and returns null, so a half-built controller never
// reaches a caller. The order matters: states look up clips, and conditions look up parameters, so
// both lists are read before the layers.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& json, std::string_view where) {
    auto fail = [&](std::string_view problem) {
        Log::Error(fmt::format("{}: {}", where, problem));
        return nullptr;
    };
    if (!json.is_object()) return fail("not an object");
    auto made = std::make_shared<AnimatorController>();
    if (auto it = json.find("parameters"); it != json.end()) {
        if (!it->is_array()) return fail("parameters are not a list");
        for (const Json& p : *it) {
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) return fail("a parameter has no name");
            AnimatorParameter parameter;
            parameter.name = p["name"].get<std::string>();
            auto type = ParseType(p.value("type", std::string("float")));
            if (!type) return fail(fmt::format("parameter '{}' has an unknown type", parameter.name));
            parameter.type = *type;
            // Booleans become 1 or 0 and numbers are kept as floats. A default of another JSON
            // type is ignored and leaves the member's initial value.
            if (auto d = p.find("default"); d != p.end()) {
                if (d->is_boolean())
                    parameter.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
                else if (d->is_number())
                    parameter.defaultValue = d->get<float>();
            }
            // Int values are held as floats but must stay whole; the cut is towards zero, so 2.7
            // becomes 2 and -2.7 becomes -2.
            if (parameter.type == AnimatorParameterType::Int)
                parameter.defaultValue = std::trunc(parameter.defaultValue);
            // Tested before the push, so a parameter cannot match itself. A second entry of the
            // same name could never be reached by lookup.
            if (made->FindParameter(parameter.name) >= 0)
                return fail(fmt::format("parameter '{}' is listed twice", parameter.name));
            made->parameters.push_back(std::move(parameter));
        }
    }
    // ParseClips drops malformed entries and goes on, but a state that names a dropped clip still
    // fails the whole controller below.
    if (auto it = json.find("clips"); it != json.end()) made->clips = ParseClips(*it, where);
    auto clipNamed = [&made](std::string_view name) -> ClipPtr {
        for (const ClipPtr& c : made->clips)
            if (c->name == name) return c;
        return nullptr;
    };
    auto layersIt = json.find("layers");
    if (layersIt == json.end() || !layersIt->is_array() || layersIt->empty()) return fail("no layers");
    for (const Json& l : *layersIt) {
        if (!l.is_object()) return fail("a layer is not an object");
        AnimatorLayerDef layer;
        layer.name = l.value("name", std::string("Layer"));
        if (auto w = l.find("weight"); w != l.end() && w->is_number()) layer.weight = Math::Clamp01(w->get<float>());
        auto states = l.find("states");
        if (states == l.end() || !states->is_array() || states->empty())
            return fail(fmt::format("layer '{}' has no states", layer.name));
        for (const Json& s : *states) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                return fail(fmt::format("layer '{}' has a state without a name", layer.name));
            AnimatorStateDef state;
            state.name = s["name"].get<std::string>();
            // Computed once here so that state infos can carry the hash and IsName compares
            // integers.
            state.nameHash = Animator::StringToHash(state.name);
            // A state without a clip is allowed; a clip name that matches nothing is not.
            if (auto c = s.find("clip"); c != s.end() && c->is_string()) {
                state.clip = clipNamed(c->get<std::string>());
                if (!state.clip)
                    return fail(
                        fmt::format("state '{}' plays the unknown clip '{}'", state.name, c->get<std::string>()));
            }
            if (auto sp = s.find("speed"); sp != s.end() && sp->is_number()) state.speed = sp->get<float>();
            layer.states.push_back(std::move(state));
        }
        // Looks only at the states read so far, which is why the default state and the transitions
        // are handled after the state loop.
        auto stateIndex = [&layer](std::string_view name) {
            for (std::size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == name) return static_cast<int>(i);
            return -1;
        };
        if (auto d = l.find("defaultState"); d != l.end()) {
            layer.defaultState = d->is_string() ? stateIndex(d->get<std::string>()) : -1;
            if (layer.defaultState < 0) return fail(fmt::format("layer '{}' has an unknown default state", layer.name));
        }
        if (auto ts = l.find("transitions"); ts != l.end()) {
            if (!ts->is_array()) return fail(fmt::format("layer '{}': transitions are not a list", layer.name));
            for (const Json& t : *ts) {
                if (!t.is_object()) return fail("a transition is not an object");
                AnimatorTransition transition;
                const std::string from = t.value("from", std::string("Any"));
                const std::string to = t.value("to", std::string());
                // -1 stands for any state here, but it is also what stateIndex returns for an
                // unknown name. The test below therefore looks at the text of `from` again to tell
                // the two apart.
                transition.from = from == "Any" ? -1 : stateIndex(from);
                transition.to = stateIndex(to);
                if ((from != "Any" && transition.from < 0) || transition.to < 0)
                    return fail(
                        fmt::format("layer '{}': a transition {} -> {} names an unknown state", layer.name, from, to));
                if (auto e = t.find("exitTime"); e != t.end() && e->is_number()) {
                    transition.hasExitTime = true;
                    transition.exitTime = e->get<float>();
                }
                // A negative duration becomes 0, which Start treats as an immediate cut.
                if (auto d = t.find("duration"); d != t.end() && d->is_number())
                    transition.duration = std::max(0.0f, d->get<float>());
                if (auto cs = t.find("conditions"); cs != t.end() && cs->is_array()) {
                    for (const Json& c : *cs) {
                        AnimatorCondition condition;
                        const std::string name = c.is_object() ? c.value("parameter", std::string()) : std::string();
                        // A condition that is not an object leaves the name empty and the mode
                        // unset, so it ends in the same error as an unknown parameter or mode.
                        condition.parameter = made->FindParameter(name);
                        auto mode = c.is_object() ? ParseMode(c.value("mode", std::string("if"))) : std::nullopt;
                        if (condition.parameter < 0 || !mode)
                            return fail(fmt::format("layer '{}': a transition to '{}' has a bad condition on '{}'",
                                                    layer.name, to, name));
                        condition.mode = *mode;
                        if (!ModeFits(condition.mode,
                                      made->parameters[static_cast<std::size_t>(condition.parameter)].type))
                            return fail(fmt::format("layer '{}': condition mode does not fit parameter '{}'",
                                                    layer.name, name));
                        condition.threshold = c.value("threshold", 0.0f);
                        transition.conditions.push_back(condition);
                    }
                }
                layer.transitions.push_back(std::move(transition));
            }
        }
        // Must follow the transition loop, when states, transitions and condition indices are
        // final.
        layer.IndexTransitions();
        made->layers.push_back(std::move(layer));
    }
    // The first layer has full weight whatever the data says. Reset and SetLayerWeight keep to the
    // same rule.
    made->layers[0].weight = 1;
    return made;
}

// Returns null after logging when nothing could be loaded; the Animator then runs without an
// asset.
AnimatorControllerPtr LoadAnimatorController(Resources& resources, std::string_view path) {
    const std::string where = fmt::format("animator controller {}", path);
    auto loaded = resources.LoadRecord<AnimatorController>(
        path, [&where](const Json& data) { return AnimatorController::FromJson(data, where); });
    if (!loaded) Log::Error(fmt::format("No animator controller '{}'", path));
    return loaded;
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
    return nameHash == Animator::StringToHash(name);
}

// The 32-bit FNV-1a hash: xor in a byte, then multiply, with wrap-around on overflow. Going
// through unsigned char keeps bytes above 127 from being sign-extended, so the result does not
// depend on whether char is signed. The returned int may be negative.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// Setting loaded_ keeps a later Load from replacing this asset with the one named by `controller`.
// Parameter values and playback start afresh.
void Animator::SetController(AnimatorControllerPtr asset) {
    asset_ = std::move(asset);
    loaded_ = true;
    Reset();
}

// Rebuilds all state from the asset, with one value and one damping velocity per parameter and one
// Layer per layer definition. The other methods index these vectors by asset position, so the
// sizes must stay equal. A null asset leaves them empty.
void Animator::Reset() {
    values_.clear();
    dampVelocity_.clear();
    layers_.clear();
    if (!asset_) return;
    for (const AnimatorParameter& p : asset_->parameters) values_.push_back(p.defaultValue);
    dampVelocity_.assign(values_.size(), 0.0f);
    for (std::size_t i = 0; i < asset_->layers.size(); ++i) {
        Layer layer;
        layer.weight = i == 0 ? 1.0f : asset_->layers[i].weight;
        layer.current.state = asset_->layers[i].defaultState;
        layers_.push_back(layer);
    }
}

void Animator::Load() {
    if (loaded_) return;
    // Set before loading, so an asset that is missing or malformed is tried once and not on each
    // enable.
    loaded_ = true;
    if (!controller.empty()) asset_ = LoadAnimatorController(engine().resources(), controller);
    Reset();
}

void Animator::Awake() {
    Load();
}

void Animator::OnEnable() {
    Load();
    // The service keeps its entry while the animator is disabled and tests for enabled itself.
    // Adding again on each enable would move the playheads twice a frame.
    if (!added_) {
        added_ = true;
        AnimationService::Of(engine()).Add(*this);
    }
}

// A parameter of another type counts as not found. Setters by name then do nothing and getters
// return zero or false, without an error.
int Animator::Parameter(std::string_view name, AnimatorParameterType type) const {
    if (!asset_) return -1;
    const int index = asset_->FindParameter(name);
    if (index < 0 || asset_->parameters[static_cast<std::size_t>(index)].type != type) return -1;
    return index;
}

bool Animator::HasParameter(std::string_view name) const {
    return asset_ && asset_->FindParameter(name) >= 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    SetFloatAt(Parameter(name, AnimatorParameterType::Float), value);
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloatAt(Parameter(name, AnimatorParameterType::Float), value, dampTime, deltaTime);
}

// A negative index is ignored, so a failed lookup can be passed straight in; any other index must
// be below the parameter count. Clearing the velocity makes a later damped call start from rest.
void Animator::SetFloatAt(int i, float value) {
    if (i < 0) return;
    Write(static_cast<std::size_t>(i), value);
    dampVelocity_[static_cast<std::size_t>(i)] = 0;
}

// Moves the value one time step towards the target and keeps the velocity for the next call, so it
// has to be called repeatedly to arrive. A damp time of zero or less sets the value at once.
void Animator::SetFloatAt(int i, float value, float dampTime, float deltaTime) {
    if (i < 0) return;
    const auto index = static_cast<std::size_t>(i);
    if (dampTime <= 0) {
        Write(index, value);
        dampVelocity_[index] = 0;
        return;
    }
    Write(index, SmoothDamp(values_[index], value, dampVelocity_[index], dampTime, deltaTime));
}

float Animator::GetFloat(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Float);
    return i < 0 ? 0.0f : values_[static_cast<std::size_t>(i)];
}

// Stored as a float, which holds whole numbers exactly up to 16777216 in magnitude.
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name, AnimatorParameterType::Int); i >= 0)
        Write(static_cast<std::size_t>(i), static_cast<float>(value));
}

int Animator::GetInteger(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Int);
    return i < 0 ? 0 : static_cast<int>(values_[static_cast<std::size_t>(i)]);
}

void Animator::SetBool(std::string_view name, bool value) {
    SetBoolAt(Parameter(name, AnimatorParameterType::Bool), value);
}

void Animator::SetBoolAt(int i, bool value) {
    if (i >= 0) Write(static_cast<std::size_t>(i), value ? 1.0f : 0.0f);
}

// Also answers for triggers: true while one is set and no transition has used it up yet.
bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::Bool);
    if (i < 0) i = Parameter(name, AnimatorParameterType::Trigger);
    return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}

// The value stays 1 until a transition that tests this trigger is taken or ResetTrigger clears it;
// the end of a step does not clear it.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger); i >= 0) Write(static_cast<std::size_t>(i), 1);
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger); i >= 0) Write(static_cast<std::size_t>(i), 0);
}

int Animator::GetLayerIndex(std::string_view name) const {
    return asset_ ? asset_->FindLayer(name) : -1;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Layer 0 is refused along with bad indices, which keeps the base layer at weight 1.
    if (layer <= 0 || layer >= layerCount()) return;
    layers_[static_cast<std::size_t>(layer)].weight = Math::Clamp01(weight);
}

// `playing` must belong to `layer`, since its state indexes that layer's states. A negative state,
// as in `next` outside a blend, gives a default info.
AnimatorStateInfo Animator::Info(int layer, const Playing& playing) const {
    AnimatorStateInfo info;
    if (!asset_ || playing.state < 0) return info;
    const AnimatorStateDef& def =
        asset_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(playing.state)];
    info.nameHash = def.nameHash;
    info.speed = def.speed;
    if (def.clip) {
        info.length = def.clip->length;
        info.loop = def.clip->wrapMode == WrapMode::Loop;
        // Not wrapped for loops: 1.25 seconds into a looping 0.5 second clip gives 2.5, two full
        // passes and a half. A clip of zero length counts as finished.
        info.normalizedTime = def.clip->length > 0 ? playing.time / def.clip->length : 1.0f;
    }
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, layers_[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, layers_[static_cast<std::size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<std::size_t>(layer)].next.state >= 0;
}

// The way for a changed value to reach values_ once the layers exist. A layer at rest re-tests its
// transitions only when a bit they read is set, so a direct store could go unnoticed.
void Animator::Write(std::size_t index, float value) {
    float& held = values_[index];
    // Compares bits and not values: storing the same NaN again is no change, while 0 and -0 do
    // differ. Rewriting an equal value each frame thus leaves the layers at rest.
    if (std::memcmp(&held, &value, sizeof value) == 0) return;
    held = value;
    const std::uint64_t bit = ParameterBit(index);
    for (Layer& layer : layers_) layer.changedSinceQuiet |= bit;
}

// Shared by Play, CrossFade and the transitions in Step. Both indices must be valid, as they are
// not checked here.
void Animator::Start(int layerIndex, int state, float duration, float normalizedTime) {
    Layer& layer = layers_[static_cast<std::size_t>(layerIndex)];
    // Forgets that the layer was at rest, so the new state's transitions are tested at least once.
    layer.quietState = -1;
    const AnimatorStateDef& def =
        asset_->layers[static_cast<std::size_t>(layerIndex)].states[static_cast<std::size_t>(state)];
    // Turns a fraction of the clip into seconds: 0.5 of a 2 second clip starts at 1.0. Without a
    // clip there is no length to scale by, so the time is 0.
    Playing start{state, def.clip ? normalizedTime * def.clip->length : 0.0f};
    if (duration <= 0) {
        // A cut also clears `next`, ending any blend under way. In the other branch the current
        // state keeps playing, and a blend already running loses its old target to the new one.
        layer.current = start;
        layer.next = Playing{};
    } else {
        layer.next = start;
        layer.blendTime = 0;
        layer.blendDuration = duration;
    }
}

// A negative `layer` searches the layers in order and starts the state in the first that has it,
// not in all of them. Returns false if none was found.
bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!asset_) return false;
    for (int i = 0; i < layerCount(); ++i) {
        if (layer >= 0 && i != layer) continue;
        if (int s = asset_->FindState(i, state); s >= 0) {
            Start(i, s, 0, normalizedTime);
            return true;
        }
    }
    return false;
}

bool Animator::CrossFade(std::string_view state, float duration, int layer) {
    if (!asset_) return false;
    for (int i = 0; i < layerCount(); ++i) {
        if (layer >= 0 && i != layer) continue;
        if (int s = asset_->FindState(i, state); s >= 0) {
            Start(i, s, duration, 0);
            return true;
        }
    }
    return false;
}

// Moves one playhead by dt times the state's own speed; a negative speed plays backwards. With a
// null `service` the time still moves but the events passed are dropped.
void Animator::Advance(int layerIndex, Playing& playing, float dt, AnimationService* service) {
    const AnimatorStateDef& def =
        asset_->layers[static_cast<std::size_t>(layerIndex)].states[static_cast<std::size_t>(playing.state)];
    const float delta = dt * def.speed;
    if (!def.clip) {
        playing.time += delta;
        return;
    }
    // A state whose clip does not loop holds its last frame.
    WrapMode wrap = def.clip->wrapMode == WrapMode::Loop ? WrapMode::Loop : WrapMode::ClampForever;
    GameObject& target = gameObject();
    PlayheadStep step = AdvancePlayhead(*def.clip, wrap, playing.time, delta, [&](const ClipEvent& e) {
        if (service) service->Fire(target, e);
    });
    playing.time = step.time;
}

// True when the exit time, if there is one, has been reached and all conditions hold. With
// neither, it holds at once.
bool Animator::Holds(const AnimatorTransition& t, const Layer& layer) const {
    if (t.hasExitTime) {
        // The index comes from the address, so `layer` must be an element of layers_ and not a
        // copy.
        const int index = static_cast<int>(&layer - layers_.data());
        // An exit time of 0.75 on a 2 second clip is met from 1.5 seconds on. On a looping clip it
        // stays met in later passes, because the time is not wrapped.
        if (Info(index, layer.current).normalizedTime < t.exitTime) return false;
    }
    for (const AnimatorCondition& c : t.conditions) {
        const float v = values_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v != 0; break;
            case ConditionMode::IfNot: ok = v == 0; break;
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            case ConditionMode::Equals: ok = v == c.threshold; break;
            case ConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Step(float dt) {
    Step(dt, AnimationService::Of(engine()));
}

// Handles the layers in order, and each layer takes at most one transition per step. A state
// entered here first advances in the next step.
void Animator::Step(float dt, AnimationService& events) {
    if (!asset_) return;
    const float scaled = dt * speed;
    for (int i = 0; i < layerCount(); ++i) {
        Layer& layer = layers_[static_cast<std::size_t>(i)];
        // A layer faded to weight 0 goes on playing and changing state, but silently.
        AnimationService* fire = i == 0 || layer.weight > 0 ? &events : nullptr;
        Advance(i, layer.current, scaled, fire);
        if (layer.next.state >= 0) {
            // During a blend both states advance, and both can fire events.
            Advance(i, layer.next, scaled, fire);
            layer.blendTime += scaled;
            // The new state keeps the time it gathered while blending. With a duration of 0.25 and
            // scaled steps of 0.1, the blend ends on the third step, at about 0.3.
            if (layer.blendTime >= layer.blendDuration) {
                layer.current = layer.next;
                layer.next = Playing{};
            }
            // No transition is looked for during a blend, nor in the step that ends it.
            continue;
        }
        const AnimatorLayerDef& def = asset_->layers[static_cast<std::size_t>(i)];
        const AnimatorTransition* chosen = nullptr;
        // The index is used only if it covers all states; a layer definition built without
        // IndexTransitions takes the scan below.
        if (def.leaving.size() == def.states.size()) {
            const auto state = static_cast<std::size_t>(layer.current.state);
            const bool indexed = def.leavingReads.size() == def.states.size();
            // Nothing held at the last test, none of these transitions depends on time, and no
            // parameter they read has changed since, so testing again would give the same answer.
            if (indexed && layer.quietState == layer.current.state && !def.leavingTimed[state] &&
                (layer.changedSinceQuiet & def.leavingReads[state]) == 0)
                continue;
            for (int t : def.leaving[state]) {
                if (Holds(def.transitions[static_cast<std::size_t>(t)], layer)) {
                    chosen = &def.transitions[static_cast<std::size_t>(t)];
                    break;
                }
            }
            // Only a complete search without a result puts the layer at rest. The change bits are
            // cleared here because that search has just seen all current values.
            if (!chosen && indexed) {
                layer.quietState = layer.current.state;
                layer.changedSinceQuiet = 0;
            }
        } else {
            // Keeps the priority of the index: any-state transitions in the first pass, the
            // current state's own in the second, each in list order.
            for (int pass = 0; pass < 2 && !chosen; ++pass) {
                for (const AnimatorTransition& t : def.transitions) {
                    const bool fromAny = t.from < 0;
                    if (fromAny != (pass == 0)) continue;
                    if (!fromAny && t.from != layer.current.state) continue;
                    if (fromAny && t.to == layer.current.state) continue;
                    if (Holds(t, layer)) {
                        chosen = &t;
                        break;
                    }
                }
            }
        }
        if (!chosen) continue;
        // Taking a transition uses up the triggers it tests; others stay set. The values are
        // shared, so a trigger used by layer 0 already reads 0 when layer 1 is handled in the same
        // step.
        for (const AnimatorCondition& c : chosen->conditions)
            if (asset_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                Write(static_cast<std::size_t>(c.parameter), 0);
        Start(i, chosen->to, chosen->duration, 0);
    }
}

}  // namespace grell
