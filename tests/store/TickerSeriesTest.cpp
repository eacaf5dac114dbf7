// How long a ticker series is kept: a full block lets go of the entries no window can read, keeps
// the rest in order, and sizes itself to what is kept.
#include "Quorvex/session/TickerSeries.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t kNow = 134'000'000'000'000'000;

// A full series of `count` entries; entry i has quantity i and was received `ages[i]` seconds
// before kNow (negative: after it).
tagTICKERSERIES fullSeries(uint32_t count, const std::function<int64_t(uint32_t)> &age) {
    tagTICKERSERIES series;
    series.entries = std::make_unique<tagTICKERENTRY[]>(count);
    series.capacity = count;
    series.count = count;
    for (uint32_t i = 0; i < count; ++i) {
        series.entries[i].quantity = i;
        series.entries[i].received = uint64_t(int64_t(kNow) - age(i) * int64_t(kSecond));
    }
    return series;
}

struct RoomCase {
    const char *name;
    uint32_t count;
    std::function<int64_t(uint32_t)> age;
    uint32_t firstKept; // quantity of the oldest entry kept; the newer ones all stay
    uint32_t capacity;
};

TEST(TickerSeries, AFullBlockKeepsWhatAWindowCanReadInOrder) {
    const RoomCase cases[] = {
        {"all older than the look-back: the newest rows stay", 400, [](uint32_t) { return 3600; }, 300, 400},
        {"all within the look-back: nothing goes, the block grows by half", 400, [](uint32_t) { return 10; }, 0, 600},
        {"old then recent: from the first recent on", 1000, [](uint32_t i) { return i < 700 ? 400 : 100; }, 700, 1000},
        {"exactly the look-back is not older", 400, [](uint32_t i) { return i < 50 ? 301 : 300; }, 50, 600},
        {"stamped after now (clock set back) stays", 400, [](uint32_t i) { return i < 10 ? -60 : 3600; }, 0, 600},
        {"a quiet spell shrinks a large block", 4000, [](uint32_t) { return 3600; }, 3900, 200},
        {"the first block", kTickerBlock, [](uint32_t) { return 3600; }, 0, 2 * kTickerBlock},
        {"a little short: a quarter more", 2000, [](uint32_t i) { return i < 650 ? 3600 : 60; }, 650, 2500},
    };
    for (const RoomCase &c : cases) {
        tagTICKERSERIES series = fullSeries(c.count, c.age);
        MakeTickerRoom(series, kNow);
        EXPECT_EQ(series.capacity, c.capacity) << c.name;
        ASSERT_EQ(series.count, c.count - c.firstKept) << c.name;
        ASSERT_LT(series.count, series.capacity) << c.name << ": room for one more";
        for (uint32_t i = 0; i < series.count; ++i)
            ASSERT_EQ(series.entries[i].quantity, c.firstKept + i) << c.name << ", entry " << i;
    }
}

} // namespace
