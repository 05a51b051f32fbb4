#pragma once
// The legacy clip player: clips by name, each with a playback state (time, speed, weight, layer,
// wrap mode). `Play` starts a clip at once and stops the others of its layer; `CrossFade` blends
// to it over a fade (0.3 s unless given) while the others of its layer fade out and stop. A clip
// that does not loop stops at its end (or, played backwards, at its start) and rewinds. Asking for
// a clip that is not there logs a warning and changes nothing.
//
// Scene data: {"class": "Animation", "fields": {"clips": "Animations/Humanoid", "clip": "Idle",
// "playAutomatically": true}}: the clip set asset, the clip played when enabled.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {

class AnimationService;

class AnimationState {
public:
    const std::string& name() const { return name_; }
    const AnimationClip& clip() const { return *clip_; }
    float length() const { return clip_->length; }

    float time = 0;    // seconds into the clip (passes counted on a looping clip)
    float speed = 1;   // playback speed; negative plays backwards
    float weight = 0;  // blend weight, 0 to 1
    int layer = 0;
    WrapMode wrapMode = WrapMode::Default;  // Default: the clip's own
    // Playing: Play, CrossFade and Stop of its player start and stop it.
    bool enabled() const { return enabled_; }

    // Time over length (0 for a clip without length).
    float normalizedTime() const;
    void SetNormalizedTime(float value);

private:
    friend class Animation;
    std::string name_;
    ClipPtr clip_;
    float targetWeight_ = 0;
    float fadeRate_ = 0;  // weight per second towards targetWeight_; 0: no fade
    bool stopWhenFaded_ = false;
    bool enabled_ = false;
};

class Animation final : public Component {
    GRELL_COMPONENT(Animation)
    friend class AnimationService;

public:
    static constexpr float kDefaultFade = 0.3f;

    std::string clips;  // clip-set asset path
    std::string clip;   // the clip played when the component is enabled
    bool playAutomatically = true;

    // Adds a clip under its own name (or `name`), replacing a clip of that name.
    void AddClip(ClipPtr clip, std::string_view name = {});
    void RemoveClip(std::string_view name);
    bool HasClip(std::string_view name) const { return Find(name) != nullptr; }
    int clipCount() const { return static_cast<int>(states_.size()); }

    // The default clip; false when there is none.
    bool Play();
    // False (and a warning) when the clip is missing.
    bool Play(std::string_view name);
    void CrossFade(std::string_view name, float fadeLength = kDefaultFade);
    // Stops every clip (or one) and rewinds it.
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const { return playing_ > 0; }

    // The state of a clip; none when missing.
    AnimationState* State(std::string_view name);
    const AnimationState* State(std::string_view name) const { return Find(name); }
    AnimationState* operator[](std::string_view name) { return State(name); }
    const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

    // Advances every playing clip by dt seconds (the animation step does this each frame). A
    // player with no clip playing has nothing to do and returns at once.
    void Step(float dt);
    void Step(float dt, AnimationService& events);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    const AnimationState* Find(std::string_view name) const;
    AnimationState* Require(std::string_view name, std::string_view action);
    void LoadClipSet();
    // Every start and stop of a state goes through here, so `playing_` counts those playing.
    void SetPlaying(AnimationState& state, bool on);

    std::vector<std::unique_ptr<AnimationState>> states_;
    int playing_ = 0;
    bool loaded_ = false;
    bool added_ = false;
    // Set by the animation service: its place among the players it steps, and whether it is
    // among those that may be playing.
    std::uint64_t addedAs_ = 0;
    bool awake_ = false;
};

}  // namespace grell
