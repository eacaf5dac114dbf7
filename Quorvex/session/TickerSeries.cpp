#include "Quorvex/session/TickerSeries.h"

namespace {

constexpr uint64_t kUnitsPerSecond = 10'000'000;

// An entry stamped after `now` (the clock was set back) is not older than anything.
bool olderThanShown(const tagTICKERENTRY &entry, uint64_t now) {
    return now > entry.received && now - entry.received > uint64_t(kTickerSecondsShown) * kUnitsPerSecond;
}

} // namespace

void AppendTickerEntry(tagTICKERSERIES &series, const tagTICKERENTRY &entry) {
    series.entries.push_back(entry);
    while (series.entries.size() > kTickerEntriesShown && olderThanShown(series.entries.front(), entry.received))
        series.entries.pop_front();
}
