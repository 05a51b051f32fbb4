/*
 * Turns a state number into a clip by matching names, and puts a skin material on the first
 * child's renderer. SetState only records its choice in currentClip and plays nothing.
 */
#include "character/anim_helper.h"

#include <string>

#include "character/character_names.h"
#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/services/render.h"

namespace grell {

namespace N = CharacterNames;

void to_json(Json& j, const AnimState& s) {
    j = Json{{"Id", s.Id},
             {"Name", s.Name},
             {"Frame", s.Frame},
             {"animationDuration", s.animationDuration},
             {"currentFrame", s.currentFrame}};
}

void from_json(const Json& j, AnimState& s) {
    // Resetting first leaves plain defaults, not old values, when the JSON is no object.
    s = AnimState{};
    if (!j.is_object()) return;
    s.Id = j.value("Id", 0);
    s.Name = j.value("Name", std::string());
    s.Frame = j.value("Frame", 0.0f);
    s.animationDuration = j.value("animationDuration", 0.0f);
    s.currentFrame = j.value("currentFrame", 0.0f);
}

GRELL_REGISTER(AnimHelper, Component) {
    b.Field("animCurrentFrame", &AnimHelper::animCurrentFrame);
    b.Method("ChangeSkin", &AnimHelper::ChangeSkin);
    b.Method("Refresh", &AnimHelper::Refresh);
    b.Method("SetState", &AnimHelper::SetState);
}

void AnimHelper::SetSkin(std::shared_ptr<Material> material) {
    if (material == skin) return;
    skin = std::move(material);
    ChangeSkin();
}

void AnimHelper::ChangeSkin() {
    // While no renderer is found, each call looks again.
    if (!smr) {
        const auto& children = transform().children();
        if (!children.empty()) smr = children.front()->gameObject().GetComponent<SkinnedMeshRenderer>();
    }
    SkinnedMeshRenderer* renderer = smr.Get();
    if (!renderer) return;
    if (!renderer->material()) {
        auto made = std::make_shared<Material>();
        made->shader = std::string(N::kCutoutShader);
        renderer->SetMaterial(made);
    }
    // A null skin leaves the renderer's present material in place, so clearing the skin does not
    // undo the last one.
    if (skin) {
        renderer->SetMaterial(skin);
        // This writes to the shared material itself, so its other holders see the new shader too.
        skin->shader = std::string(N::kCutoutShader);
    }
}

void AnimHelper::Refresh() {
    anim = gameObject().GetComponent<Animation>();
    clipNames.clear();
    clipNames.reserve(clips.size());
    // A null clip adds an empty name, keeping both lists' indices aligned.
    for (const ClipPtr& c : clips) clipNames.push_back(c ? c->name : std::string());
}

void AnimHelper::SetState(int id) {
    if (!anim) Refresh();
    // The id is a position in AnimStates, not the Id field: with three states, 0 to 2 pass and 3
    // is logged as a miss.
    if (id >= 0 && static_cast<std::size_t>(id) < AnimStates.size()) {
        const std::string& wanted = AnimStates[static_cast<std::size_t>(id)].Name;
        for (const ClipPtr& c : clips) {
            if (c && c->name == wanted) {
                currentClip = c;
                return;
            }
        }
    }
    Log::Info(N::kLogNoSuchAnimation, "character");
}

}  // namespace grell
