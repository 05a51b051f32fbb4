#pragma once
// The animation step of the frame. Every enabled clip player (`Animation`) and animator
// (`Animator`) on an active object advances by the frame's scaled time in Phase::Animation, in the
// order they were first enabled. Clip events passed during that advance are queued and, once
// every player has advanced, delivered in the order they were passed: the event's method is
// called by name (with its argument, if any) on every component of the animated object that has
// it, as a message that needs no receiver. So clip events run after the navigation step and the
// animation step, before the late steps, on every machine where the clip plays.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/core/engine_service.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace grell {

class Animation;
class Animator;

class AnimationService : public EngineService<AnimationService> {
public:
    explicit AnimationService(Engine& engine);

    // Plumbing of the players (they add themselves when enabled).
    void Add(Animation& player);
    void Add(Animator& animator);
    // A clip player added before that has started a clip (no clip of it played since its last
    // step): the step looks only at such players, in the order they were added.
    void Wake(Animation& player);

    // Queues one clip event for delivery at the end of this animation step.
    void Fire(GameObject& target, const ClipEvent& event);
    // Clip events delivered since the engine was made (tests, benchmarks).
    std::size_t deliveredEvents() const { return delivered_; }

    // One animation step by `dt` seconds; the frame runs it with the frame's scaled time.
    void Step(float dt);

private:
    struct Pending {
        Ref<GameObject> target;
        std::string function;
        Args args;
    };
    struct Awake {
        std::uint64_t order;  // when the player was added
        Ref<Animation> player;
    };
    Engine& engine_;
    // Clip players that may be playing, by the order they were added; a player that plays no
    // clip leaves at the next step (and comes back with Wake).
    std::vector<Awake> awake_;
    std::uint64_t added_ = 0;
    std::vector<Ref<Animator>> animators_;
    std::vector<Pending> pending_;
    std::size_t delivered_ = 0;
};

}  // namespace grell
