#include <gtest/gtest.h>

#include "platform/base/event.h"

namespace grell {
namespace {

TEST(EventTest, RunsListenersInAddOrder) {
    Event<int> event;
    std::vector<int> seen;
    event.Add([&](int v) { seen.push_back(v); });
    event.Add([&](int v) { seen.push_back(v * 10); });
    event.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{2, 20}));
}

}  // namespace
}  // namespace grell
