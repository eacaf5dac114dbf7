#include "Quorvex/session/TickerSeries.h"

#include <algorithm>

namespace {

constexpr uint64_t kUnitsPerSecond = 10'000'000;

// The first entry any window can still read. An entry stamped after `now` (the clock was set
// back) is not older than anything.
uint32_t firstEntryShown(const tagTICKERSERIES &series, uint64_t now) {
    const uint64_t span = uint64_t(kTickerSecondsShown) * kUnitsPerSecond;
    const uint32_t newestShown = series.count > kTickerEntriesShown ? series.count - kTickerEntriesShown : 0;
    uint32_t first = 0;
    while (first < newestShown && now > series.entries[first].received && now - series.entries[first].received > span)
        ++first;
    return first;
}

// Room for half as many entries again as are kept (at least a block), so the entries kept are
// moved at most twice per entry added. A block that has that room stays unless it is more than
// twice what is needed; one that is short grows by a quarter at least, so a rate that wavers
// does not move the series to a new block at every fill.
uint32_t capacityFor(uint32_t kept, uint32_t capacity) {
    const uint64_t needed = uint64_t(kept) + std::max(kTickerBlock, kept / 2);
    const auto target = uint32_t((needed + kTickerBlock - 1) / kTickerBlock * kTickerBlock);
    if (target > capacity)
        return std::max(target, capacity + capacity / 4 / kTickerBlock * kTickerBlock);
    return target < capacity / 2 ? target : capacity;
}

} // namespace

void MakeTickerRoom(tagTICKERSERIES &series, uint64_t now) {
    const uint32_t first = firstEntryShown(series, now);
    const uint32_t kept = series.count - first;
    const uint32_t capacity = capacityFor(kept, series.capacity);
    tagTICKERENTRY *from = series.entries.get() + first;
    if (capacity == series.capacity) {
        if (first > 0)
            std::copy(from, from + kept, series.entries.get());
    } else {
        auto block = std::make_unique_for_overwrite<tagTICKERENTRY[]>(capacity);
        std::copy(from, from + kept, block.get());
        series.entries = std::move(block);
        series.capacity = capacity;
    }
    series.count = kept;
}
