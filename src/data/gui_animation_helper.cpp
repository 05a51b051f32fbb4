/*
 * Builds GUI animation records, turns them into JSON and back, and finds one by id in a list. One
 * field lambda drives both directions, so a member added there is written and read under the same
 * key.
 */
#include "data/gui_animation_helper.h"

#include <algorithm>
#include <utility>

#include "data/json_fields.h"

namespace grell {

GUIAnimationHelper::GUIAnimationHelper(int id, std::string name, float time, bool hasTimer, std::string type)
    : id(id), name(std::move(name)), time(time), hasTimer(hasTimer), type(std::move(type)) {}

// Leaves time at 0 and hasTimer at false through the member defaults.
GUIAnimationHelper::GUIAnimationHelper(int id, std::string name, std::string type)
    : id(id), name(std::move(name)), type(std::move(type)) {}

namespace {

constexpr auto kGUIAnimationHelperFields = [](auto& io, auto& record) {
    io.Int("id", record.id);
    io.Text("name", record.name);
    io.Float("time", record.time);
    io.Bool("hasTimer", record.hasTimer);
    io.Text("type", record.type);
    io.Enum("animations", record.animations);
    io.Enum("guiParticles", record.guiParticles);
};

}  // namespace

Json ToJson(const GUIAnimationHelper& record) {
    return WriteFields(record, kGUIAnimationHelperFields);
}

Status FromJson(const Json& json, GUIAnimationHelper& out) {
    return ReadFields(json, "GUIAnimationHelper", out, kGUIAnimationHelperFields);
}

// Scans from the front and returns a copy, so edits to the result don't reach the list. An empty
// list gives the error.
Result<GUIAnimationHelper> FindGuiAnimation(const std::vector<GUIAnimationHelper>& records, int id) {
    auto it = std::find_if(records.begin(), records.end(), [id](const auto& r) { return r.id == id; });
    if (it == records.end()) return Error{"no GUI animation record with id " + std::to_string(id)};
    return *it;
}

}  // namespace grell
