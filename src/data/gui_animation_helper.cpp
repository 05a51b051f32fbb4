#include "data/gui_animation_helper.h"

#include <algorithm>
#include <utility>

#include "data/json_fields.h"

namespace grell {

GUIAnimationHelper::GUIAnimationHelper(int id, std::string name, float time, bool hasTimer, std::string type)
    : id(id), name(std::move(name)), time(time), hasTimer(hasTimer), type(std::move(type)) {}

GUIAnimationHelper::GUIAnimationHelper(int id, std::string name, std::string type)
    : id(id), name(std::move(name)), type(std::move(type)) {}

Json ToJson(const GUIAnimationHelper& record) {
    return Json{{"id", record.id},
                {"name", record.name},
                {"time", record.time},
                {"hasTimer", record.hasTimer},
                {"type", record.type},
                {"animations", static_cast<int>(record.animations)},
                {"guiParticles", static_cast<int>(record.guiParticles)}};
}

Status FromJson(const Json& json, GUIAnimationHelper& out) {
    JsonFieldReader read(json, "GUIAnimationHelper");
    read.Int("id", out.id);
    read.Text("name", out.name);
    read.Float("time", out.time);
    read.Bool("hasTimer", out.hasTimer);
    read.Text("type", out.type);
    int animations = static_cast<int>(out.animations);
    int particles = static_cast<int>(out.guiParticles);
    read.Int("animations", animations);
    read.Int("guiParticles", particles);
    out.animations = static_cast<GUIAnimationHelper::Animations>(animations);
    out.guiParticles = static_cast<GUIAnimationHelper::GuiParticles>(particles);
    return read.status();
}

Result<GUIAnimationHelper> FindGuiAnimation(const std::vector<GUIAnimationHelper>& records, int id) {
    auto it = std::find_if(records.begin(), records.end(), [id](const auto& r) { return r.id == id; });
    if (it == records.end()) return Error{"no GUI animation record with id " + std::to_string(id)};
    return *it;
}

}  // namespace grell
