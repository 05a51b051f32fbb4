#pragma once
// Named animation states on a character model: a list of states standing for clips by name, the
// clip chosen for a state, and a skin material drawn with the cut-out shader. The scene's own
// controls use it; nothing else in the game calls it.
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/base/json.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace grell {

class Animation;
class SkinnedMeshRenderer;

// One named state; only `Name` (the clip it stands for) is used.
struct AnimState {
    int Id = 0;
    std::string Name;
    float Frame = 0;
    float animationDuration = 0;
    float currentFrame = 0;
};
void to_json(Json& j, const AnimState& s);
void from_json(const Json& j, AnimState& s);

class AnimHelper : public Component {
    GRELL_COMPONENT(AnimHelper)
public:
    Ref<Animation> anim;                 // the clip player on this object
    std::vector<ClipPtr> clips;          // the clips to choose from
    std::vector<std::string> clipNames;  // names of `clips`, same order
    std::vector<AnimState> AnimStates;   // scene setting
    float animCurrentFrame = 0;
    ClipPtr currentClip;  // chosen by the last successful SetState
    std::shared_ptr<Material> skin;
    Ref<SkinnedMeshRenderer> smr;  // the first child's renderer, looked up on first use

    const std::shared_ptr<Material>& Skin() const { return skin; }
    // A different material is stored and put on the renderer; the same one changes nothing.
    void SetSkin(std::shared_ptr<Material> material);
    void ChangeSkin();
    // Rebinds the clip player and rebuilds `clipNames`.
    void Refresh();
    float AnimFrame() const { return animCurrentFrame; }
    void SetAnimFrame(float frame) { animCurrentFrame = frame; }
    // The first clip named as state `id`; a miss (or an id outside the list) is logged and keeps
    // the current clip.
    void SetState(int id);
};

}  // namespace grell
