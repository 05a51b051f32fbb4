#pragma once
// Animation clips as data: a name, a length, how playback wraps at the end, and named events at
// times. Clips come in clip sets (data assets {"clips": [...]}) for the legacy clip player and
// inline in animator controllers. One clip in its JSON form:
//
//   {"name": "Shoot OneHanded", "length": 0.5, "wrap": "once",
//    "events": [{"time": 0.4, "function": "EndShoot"}, {"time": 0.1, "function": "AnimationEvent", "int": 0}]}
//
// "wrap" is "once" (the default), "loop" or "clampForever"; an event may carry one argument
// ("int", "float" or "string"); with none, the method is called without arguments.
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.h"
#include "platform/core/value.h"

namespace grell {

class Resources;

enum class WrapMode { Default, Once, Loop, ClampForever };

struct ClipEvent {
    float time = 0;
    std::string function;
    Args args;  // none or one argument
};

struct AnimationClip {
    std::string name;
    float length = 1;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<ClipEvent> events;  // by time
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

// The clips of a clip-set asset, in file order.
struct ClipSet {
    std::vector<ClipPtr> clips;
    ClipPtr Find(std::string_view name) const;
};

// Parses one clip; an error text on a malformed entry (what `where` names leads it).
std::optional<AnimationClip> ParseClip(const Json& json, std::string_view where);
// Parses a {"clips": [...]} list, logging and skipping malformed entries.
std::vector<ClipPtr> ParseClips(const Json& list, std::string_view where);
// The clip set at `path` (a data asset), parsed once per resources; none (and an error) when missing.
std::shared_ptr<const ClipSet> LoadClipSet(Resources& resources, std::string_view path);

// The result of moving a playhead along a clip.
struct PlayheadStep {
    float time = 0;
    bool ended = false;  // a clip that does not loop ran past its end (or before its start)
};

// Moves a playhead at `time` by `delta` seconds (negative plays backwards) with the clip's wrap
// mode (`mode` overrides it unless Default), calling `fire` once for every event passed. An event
// fires when the playhead reaches it: forward when time <= event < time + delta, and an event at
// the very end of a clip that does not loop when it ends; on a looping clip each pass fires again.
// Looping time is not wrapped (normalised time counts the passes).
// `fire` is called with each `const ClipEvent&`; the players step every frame, so it is inline.
template <class Fire>
PlayheadStep AdvancePlayhead(const AnimationClip& clip, WrapMode mode, float time, float delta, Fire&& fire) {
    // A frame far longer than the clip fires each event at most this many times.
    constexpr int kMaxPasses = 64;
    WrapMode wrap = mode == WrapMode::Default ? clip.wrapMode : mode;
    if (wrap == WrapMode::Default) wrap = WrapMode::Once;
    const float length = clip.length;
    if (delta == 0) return {time, false};
    const float end = time + delta;

    if (wrap == WrapMode::Loop && length > 0) {
        // An event at the very end of a looping clip is the start of its next pass.
        // Without events only the playhead moves (most looping clips have none).
        if (clip.events.empty()) return {end, false};
        auto at = [length](const ClipEvent& e) { return e.time >= length ? 0.0f : e.time; };
        if (delta > 0) {
            double cycle = std::floor(time / length) * length;
            for (int pass = 0; cycle < end && pass < kMaxPasses; ++pass, cycle += length) {
                for (const ClipEvent& e : clip.events) {
                    const double t = cycle + at(e);
                    if (t >= time && t < end) fire(e);
                }
            }
        } else {
            double cycle = std::floor(time / length) * length;
            for (int pass = 0; cycle + length > end && pass < kMaxPasses; ++pass, cycle -= length) {
                for (auto it = clip.events.rbegin(); it != clip.events.rend(); ++it) {
                    const double t = cycle + at(*it);
                    if (t <= time && t > end) fire(*it);
                }
            }
        }
        return {end, false};
    }

    const bool endsOnce = wrap == WrapMode::Once;
    if (delta > 0) {
        if (time >= length) return {length, endsOnce};
        const bool reachesEnd = end >= length;
        for (const ClipEvent& e : clip.events)
            if (e.time >= time && (e.time < end || reachesEnd)) fire(e);
        return reachesEnd ? PlayheadStep{length, endsOnce} : PlayheadStep{end, false};
    }
    if (time <= 0) return {0, endsOnce};
    const bool reachesStart = end <= 0;
    for (auto it = clip.events.rbegin(); it != clip.events.rend(); ++it)
        if (it->time <= time && (it->time > end || reachesStart)) fire(*it);
    return reachesStart ? PlayheadStep{0, endsOnce} : PlayheadStep{end, false};
}

}  // namespace grell
