#pragma once
// What a server drops from its peers, logged without letting a flood flood the log: the first few
// drops of a peer in a window are one warning line each, the rest are counted and logged as one
// summary line per peer when the window ends (at the next Flush) or when the peer goes.
//
//   DropTally drops("Network: message from {0} dropped ({1})", "messages");
//   drops.Note("player 3", "unknown view", now);
//   drops.Flush(now);              // each frame
//   drops.Forget("player 3", now);  // when the peer leaves
#include <map>
#include <string>
#include <string_view>

namespace grell::net {

class DropTally {
public:
    // Lines a peer gets in one window before its drops are only counted.
    static constexpr int kLinesPerWindow = 8;
    // Seconds a window lasts: at most one summary line per peer in that time.
    static constexpr double kWindowSeconds = 5.0;

    // `line` formats one drop from the peer's name ({0}) and the reason ({1}); `what` names the
    // dropped things in a summary ("messages", "requests").
    DropTally(std::string line, std::string what) : line_(std::move(line)), what_(std::move(what)) {}

    void Note(const std::string& peer, std::string_view reason, double now);
    // Writes the summaries of the windows that have ended.
    void Flush(double now);
    // Writes the summary of a peer that is going, and forgets it.
    void Forget(const std::string& peer, double now);
    // Drops counted for a peer in its current window, the logged ones included (tests).
    int CountOf(const std::string& peer) const;

private:
    struct Window {
        double start = 0;
        int logged = 0;
        int total = 0;
        std::map<std::string, int, std::less<>> unlogged;  // by reason
    };
    void Summarise(const std::string& peer, const Window& window, double now) const;

    std::string line_;
    std::string what_;
    std::map<std::string, Window, std::less<>> windows_;
};

}  // namespace grell::net
