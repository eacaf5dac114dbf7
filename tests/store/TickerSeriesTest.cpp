// How long a ticker series is kept: each entry added lets go of the entries no window can read
// and keeps the rest in order.
#include "Quorvex/session/TickerSeries.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t kNow = 134'000'000'000'000'000;

// A series of `count` entries; entry i has quantity i and was received `age(i)` seconds before
// kNow (negative: after it). The last one is added at kNow.
tagTICKERSERIES seriesOf(uint32_t count, const std::function<int64_t(uint32_t)> &age) {
    tagTICKERSERIES series;
    for (uint32_t i = 0; i < count; ++i) {
        tagTICKERENTRY entry{};
        entry.quantity = i;
        entry.received = uint64_t(int64_t(kNow) - age(i) * int64_t(kSecond));
        series.entries.push_back(entry);
    }
    tagTICKERENTRY last{};
    last.quantity = count;
    last.received = kNow;
    AppendTickerEntry(series, last);
    return series;
}

struct KeepCase {
    const char *name;
    uint32_t count;
    std::function<int64_t(uint32_t)> age;
    uint32_t firstKept; // quantity of the oldest entry kept; the newer ones all stay
};

TEST(TickerSeries, AnEntryAddedKeepsWhatAWindowCanReadInOrder) {
    const KeepCase cases[] = {
        {"all older than the look-back: the newest rows stay", 400, [](uint32_t) { return 3600; }, 301},
        {"all within the look-back: nothing goes", 400, [](uint32_t) { return 10; }, 0},
        {"old then recent: from the first recent on", 1000, [](uint32_t i) { return i < 700 ? 400 : 100; }, 700},
        {"exactly the look-back is not older", 400, [](uint32_t i) { return i < 50 ? 301 : 300; }, 50},
        {"stamped after now (clock set back) stays", 400, [](uint32_t i) { return i < 10 ? -60 : 3600; }, 0},
        {"fewer than the rows shown: all stay however old", 60, [](uint32_t) { return 3600; }, 0},
    };
    for (const KeepCase &c : cases) {
        const tagTICKERSERIES series = seriesOf(c.count, c.age);
        ASSERT_EQ(series.entries.size(), c.count + 1 - c.firstKept) << c.name;
        for (uint32_t i = 0; i < series.entries.size(); ++i)
            ASSERT_EQ(series.entries[i].quantity, c.firstKept + i) << c.name << ", entry " << i;
    }
}

} // namespace
