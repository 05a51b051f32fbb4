#pragma once
// A recorder of hooks and events: test components note what they are called with ("A.Awake"),
// events are listened to by name, and the test compares the entries in order.
//
//   Journal().push_back(name() + ".Awake");            // in a test component's hook
//   recorder.Listen(tween->onTweenFinished, "finished");
//   EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"A.Awake", "finished"}));
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/event.h"

namespace grell::testing {

class Recorder {
public:
    // The recorder components made by class name write to (they are made without one handed in);
    // a test clears it in its set-up.
    static Recorder& Shared() {
        static Recorder shared;
        return shared;
    }

    void Note(std::string entry) { entries_->push_back(std::move(entry)); }
    std::vector<std::string>& entries() { return *entries_; }
    const std::vector<std::string>& entries() const { return *entries_; }
    // The entries so far; the recorder is empty afterwards.
    std::vector<std::string> Take() { return std::exchange(*entries_, {}); }
    void Clear() { entries_->clear(); }
    std::size_t Count(std::string_view entry) const {
        return static_cast<std::size_t>(std::count(entries_->begin(), entries_->end(), entry));
    }
    bool Has(std::string_view entry) const { return Count(entry) > 0; }

    // Notes `name` on every raise of `event`, with the arguments when there are any:
    // "hit(3, head)". The entries outlive the recorder, so an event raised later (an engine torn
    // down after the test's own variables) writes to them safely.
    template <class... Args>
    ListenerId Listen(Event<Args...>& event, std::string name) {
        return event.Add([entries = entries_, name = std::move(name)](Args... args) {
            if constexpr (sizeof...(Args) == 0) {
                entries->push_back(name);
            } else {
                std::ostringstream text;
                text << name << "(";
                const char* separator = "";
                ((text << separator << args, separator = ", "), ...);
                text << ")";
                entries->push_back(text.str());
            }
        });
    }

private:
    std::shared_ptr<std::vector<std::string>> entries_ = std::make_shared<std::vector<std::string>>();
};

// The shared recorder's entries, for test components' hooks.
inline std::vector<std::string>& Journal() {
    return Recorder::Shared().entries();
}

// Counts the raises of an event. The count lives as long as the handler: an engine torn down after
// the test's own variables still raises finished events while it disables its objects.
inline std::shared_ptr<int> CountRaises(Event<>& event) {
    auto count = std::make_shared<int>(0);
    event.Add([count] { ++*count; });
    return count;
}

}  // namespace grell::testing
