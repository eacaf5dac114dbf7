// The watch over requests sent without waiting: a listener hears only its request type, until it
// unwatches, even when a listener unwatches itself or another while the end is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvex/shell/core/RequestEndWatch.h"

namespace {

TEST(RequestEndWatch, ListenersHearTheirTypeUntilTheyUnwatch) {
    CRequestEndWatch watch;
    std::vector<std::string> heard;
    const int limit =
        watch.Watch(0x8705, [&](RequestEndKind end) { heard.push_back("limit " + std::to_string(int(end))); });
    int other = 0;
    // The first transfer listener unwatches itself and the second when it hears: neither runs again.
    const int first = watch.Watch(0x8415, [&](RequestEndKind) {
        heard.push_back("transfer");
        watch.Unwatch(other);
    });
    other = watch.Watch(0x8415, [&](RequestEndKind) { heard.push_back("never"); });
    watch.Notify(0x8705, RequestEndKind::Refused);
    watch.Notify(0x8415, RequestEndKind::Done);
    watch.Unwatch(first);
    watch.Notify(0x8415, RequestEndKind::Done);
    watch.Unwatch(limit);
    watch.Notify(0x8705, RequestEndKind::Unanswered);
    EXPECT_EQ(heard, (std::vector<std::string>{"limit 1", "transfer"}));
}

} // namespace
