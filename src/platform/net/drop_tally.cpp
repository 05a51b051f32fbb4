/*
 * Turns a peer's drops into a few warning lines followed by a count. Note opens a window at the
 * peer's first drop, logs while that window has lines left, then counts by reason. Note, Flush and
 * Forget share the windows, and each summarises a window before erasing it, so its counts reach
 * the log first.
 */
#include "platform/net/drop_tally.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/base/log.h"

namespace grell::net {

void DropTally::Note(const std::string& peer, std::string_view reason, double now) {
    auto it = windows_.find(peer);
    // A window also ends here, without waiting for Flush: if one began at 0 s, a drop at 5.0 s
    // closes it and opens the next.
    if (it != windows_.end() && now - it->second.start >= kWindowSeconds) {
        Summarise(peer, it->second, now);
        windows_.erase(it);
        it = windows_.end();
    }
    if (it == windows_.end()) it = windows_.emplace(peer, Window{now, 0, 0, {}}).first;
    Window& window = it->second;
    ++window.total;
    if (window.logged < kLinesPerWindow) {
        ++window.logged;
        Log::Warning(fmt::format(fmt::runtime(line_), peer, reason));
        return;
    }
    auto unlogged = window.unlogged.find(reason);
    if (unlogged == window.unlogged.end()) unlogged = window.unlogged.emplace(std::string(reason), 0).first;
    ++unlogged->second;
}

void DropTally::Flush(double now) {
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (now - it->second.start < kWindowSeconds) {
            ++it;
            continue;
        }
        Summarise(it->first, it->second, now);
        it = windows_.erase(it);
    }
}

void DropTally::Forget(const std::string& peer, double now) {
    auto it = windows_.find(peer);
    if (it == windows_.end()) return;
    Summarise(it->first, it->second, now);
    windows_.erase(it);
}

int DropTally::CountOf(const std::string& peer) const {
    auto it = windows_.find(peer);
    return it == windows_.end() ? 0 : it->second.total;
}

// With 10 drops in a window, 8 had their own line and the summary reports 2 more; when nothing
// went unlogged, it writes nothing.
void DropTally::Summarise(const std::string& peer, const Window& window, double now) const {
    const int more = window.total - window.logged;
    if (more <= 0) return;
    std::string reasons;
    for (const auto& [reason, count] : window.unlogged)
        reasons += fmt::format("{}{}: {}", reasons.empty() ? "" : ", ", reason, count);
    Log::Warning(fmt::format("{} more {} from {} dropped in {:.1f} s ({})", more, what_, peer,
                             std::max(0.0, now - window.start), reasons));
}

}  // namespace grell::net
