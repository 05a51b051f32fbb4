/*
 * Turns clip-set JSON into shared, read-only clips. LoadClipSet fetches the record and passes its
 * list to ParseClips, which runs ParseClip on each entry and keeps those that parse. Problems are
 * logged with the asset's name, and a bad clip costs only itself, not the set.
 */
#include "platform/animation/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/core/resources.h"

namespace grell {
namespace {

std::optional<WrapMode> ParseWrap(const std::string& text) {
    // "default" in the data means play once, so WrapMode::Default never comes from this function.
    // Matching is case-sensitive.
    if (text == "once" || text == "default") return WrapMode::Once;
    if (text == "loop") return WrapMode::Loop;
    if (text == "clampForever") return WrapMode::ClampForever;
    return std::nullopt;
}

}  // namespace

// With duplicate names the first in file order is returned; null when none matches.
ClipPtr ClipSet::Find(std::string_view name) const {
    for (const ClipPtr& clip : clips)
        if (clip->name == name) return clip;
    return nullptr;
}

std::optional<AnimationClip> ParseClip(const Json& json, std::string_view where) {
    // Logs the problem and yields the empty result, so each check can report and leave in one
    // statement.
    auto fail = [&](std::string_view problem) {
        Log::Error(fmt::format("{}: {}", where, problem));
        return std::nullopt;
    };
    if (!json.is_object()) return fail("a clip is not an object");
    AnimationClip clip;
    if (!json.contains("name") || !json["name"].is_string()) return fail("a clip has no name");
    clip.name = json["name"].get<std::string>();
    if (auto it = json.find("length"); it != json.end()) {
        // A negative length would also give the std::clamp of event times an upper bound below its
        // lower one.
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0)
            return fail(fmt::format("clip '{}' has a bad length", clip.name));
        clip.length = it->get<float>();
    }
    if (auto it = json.find("wrap"); it != json.end()) {
        auto wrap = it->is_string() ? ParseWrap(it->get<std::string>()) : std::nullopt;
        if (!wrap) return fail(fmt::format("clip '{}' has an unknown wrap mode", clip.name));
        clip.wrapMode = *wrap;
    }
    if (auto it = json.find("events"); it != json.end()) {
        // One malformed event rejects the whole clip, not just that event.
        if (!it->is_array()) return fail(fmt::format("clip '{}': events are not a list", clip.name));
        for (const Json& e : *it) {
            if (!e.is_object() || !e.contains("function") || !e["function"].is_string() || !e.contains("time") ||
                !e["time"].is_number())
                return fail(fmt::format("clip '{}' has a malformed event", clip.name));
            ClipEvent event;
            // Relies on the length read above: in a 2 second clip an event at 2.5 moves to 2.
            event.time = std::clamp(e["time"].get<float>(), 0.0f, clip.length);
            event.function = e["function"].get<std::string>();
            // An event carries at most one argument, tried as int, float, then string: with "int":
            // 3 and "float": 0.5 only 3 is passed. A value of the wrong type is skipped without an
            // error.
            if (auto a = e.find("int"); a != e.end() && a->is_number_integer())
                event.args.emplace_back(a->get<std::int32_t>());
            else if (auto f = e.find("float"); f != e.end() && f->is_number())
                event.args.emplace_back(f->get<float>());
            else if (auto s = e.find("string"); s != e.end() && s->is_string())
                event.args.emplace_back(s->get<std::string>());
            clip.events.push_back(std::move(event));
        }
        // Stable, so events at equal times keep their file order, including those clamped together
        // at the clip's end.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    return clip;
}

std::vector<ClipPtr> ParseClips(const Json& list, std::string_view where) {
    std::vector<ClipPtr> clips;
    if (!list.is_array()) {
        Log::Error(fmt::format("{}: clips are not a list", where));
        return clips;
    }
    for (const Json& entry : list)
        if (auto clip = ParseClip(entry, where))
            clips.push_back(std::make_shared<const AnimationClip>(std::move(*clip)));
    return clips;
}

std::shared_ptr<const ClipSet> LoadClipSet(Resources& resources, std::string_view path) {
    const std::string where = fmt::format("clip set {}", path);
    auto set = resources.LoadRecord<ClipSet>(path, [&where](const Json& data) {
        auto made = std::make_shared<ClipSet>();
        // A record without "clips" passes a null value, which ParseClips logs as not a list; the
        // result is then an empty set, not a null one.
        made->clips = ParseClips(data.contains("clips") ? data["clips"] : Json(), where);
        return made;
    });
    if (!set) Log::Error(fmt::format("No clip set '{}'", path));
    return set;
}

}  // namespace grell
