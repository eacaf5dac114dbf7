// Minute data: inflates the pushed points, appends them to the product's tick series and builds
// the finished one-minute bars; and the two fetch callbacks through which the chart pumps copy
// bars and ticks out. Ticks grow in blocks of 30,000 and bars in blocks of 200; a full tick block
// first lets go of the ticks no chart can take any more, so a day of quotes needs one block.
#include "Quorvex/session/TradingDataStore.h"

#include "platform/core/ByteReader.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <limits>

using platform::copyField;
using platform::fieldView;

namespace {

// The most ticks one series may count, held or let go, so every size and fetch cursor stays
// well inside 32 bits.
constexpr uint64_t kSeriesTickMax = std::numeric_limits<uint32_t>::max() - 2ull * kTickBlock;

// Moves the ticks still wanted to the front of the block: those of the bar being formed (bars
// are rebuilt from it) and the newest a chart shows.
void letGoOfOldTicks(tagCHARTSERIES &series) {
    const uint32_t newestShown = series.tickCount > kChartTicksShown ? series.tickCount - kChartTicksShown : 0;
    const uint32_t first = std::min(series.openBarStart, newestShown);
    if (first == 0)
        return;
    std::copy(series.ticks.get() + first, series.ticks.get() + series.tickCount, series.ticks.get());
    series.tickCount -= first;
    series.openBarStart -= first;
    series.ticksLetGo += first;
}

// Inflates n points of 24 bytes; false when the data is malformed in any way.
bool inflatePoints(DoUncompressProc uncompress, const void *data, size_t size, uint32_t n,
                   std::vector<tagSTORETICK> &ticks) {
    platform::ByteReader reader(data, size);
    uint32_t packedLength = 0;
    if (!reader.seek(store::kMinuteLengthOffset) || !reader.u32(packedLength))
        return false;
    if (store::kMinuteDataOffset + static_cast<uint64_t>(packedLength) > size)
        return false; // the compressed bytes run past the data
    const uint64_t plainSize = static_cast<uint64_t>(n) * sizeof(tagSTORETICK);
    std::vector<unsigned char> plain(plainSize);
    unsigned long plainLength = static_cast<unsigned long>(plainSize);
    const auto *packed = static_cast<const unsigned char *>(data) + store::kMinuteDataOffset;
    if (uncompress(plain.data(), &plainLength, packed, packedLength) != 0 || plainLength != plainSize)
        return false; // a short inflate would leave points of zeros
    platform::ByteReader points(plain.data(), plain.size());
    ticks.resize(n);
    for (auto &tick : ticks)
        if (!points.record(tick))
            return false;
    return true;
}

bool sameMinute(const tagSTORETICK &a, const tagSTORETICK &b) {
    return a.date == b.date && (a.time / 10000) % 100 == (b.time / 10000) % 100 &&
           (a.time / 100) % 100 == (b.time / 100) % 100;
}

tagSTOREBAR barFrom(const tagSTORETICK &t) {
    return tagSTOREBAR{t.date, t.time, t.price, t.price, t.price, t.price, t.volume};
}

uint64_t tickKey(const tagSTORETICK &t) {
    return uint64_t{t.date} * 1000000 + t.time;
}

bool sameTick(const tagSTORETICK &a, const tagSTORETICK &b) {
    return a.date == b.date && a.time == b.time && a.price == b.price && a.volume == b.volume;
}

// The length of the push's leading ticks that equal the held ticks from index `from` on, as far
// as both go; 0 when any of them differs.
size_t repeatedFrom(const tagSTORETICK *held, size_t heldCount, size_t from, const std::vector<tagSTORETICK> &pushed) {
    const size_t length = std::min(pushed.size(), heldCount - from);
    return std::equal(pushed.begin(), pushed.begin() + static_cast<std::ptrdiff_t>(length), held + from, sameTick)
               ? length
               : 0;
}

struct Repeat {
    size_t count = 0;   // the push's leading ticks the series holds already
    size_t heldEnd = 0; // the held index after the last of them
};

// Which of a push's leading ticks the series holds already. The broker answers every minute-data
// subscription (a second chart of the product, a chart opened again, the price connection's
// reconnection) with the day's ticks from the first one, in pushes of a few thousand: such a push
// repeats held ticks, in their order, and a day sent in several pushes goes on where the last push
// stopped. Anything else is new and kept whole, so two trades in one second, pushed one after the
// other, are both kept: a push that begins in the last held second repeats it only when that
// second opens the held day (the day so far within one second) or a repeat goes on there.
Repeat ticksAlreadyHeld(const tagCHARTSERIES &series, const std::vector<tagSTORETICK> &pushed) {
    const tagSTORETICK *held = series.ticks.get();
    const size_t heldCount = series.tickCount;
    if (heldCount == 0 || pushed.empty())
        return {};
    if (series.repeatedUpTo > 0 && series.repeatedUpTo < heldCount)
        if (const size_t length = repeatedFrom(held, heldCount, series.repeatedUpTo, pushed))
            return {length, series.repeatedUpTo + length};
    const tagSTORETICK &last = held[heldCount - 1];
    const uint64_t firstKey = tickKey(pushed.front());
    if (firstKey > tickKey(last))
        return {};
    size_t from = heldCount; // the held ticks from the push's first second on
    while (from > 0 && tickKey(held[from - 1]) >= firstKey)
        --from;
    if (firstKey == tickKey(last) && from > 0 && held[from - 1].date == last.date)
        return {};
    for (size_t at = from; at < heldCount && tickKey(held[at]) == firstKey; ++at)
        if (const size_t length = repeatedFrom(held, heldCount, at, pushed))
            return {length, at + length};
    return {};
}

} // namespace

void CTradingDataStore::ApplyMinuteData(std::u16string_view code, const void *data, size_t size, uint32_t n) {
    if (n == 0 || !data || n > store::kMinutePointsMax)
        return;
    const DoUncompressProc uncompress = uncompress_.load();
    if (!uncompress)
        return;
    std::vector<tagSTORETICK> ticks;
    if (!inflatePoints(uncompress, data, size, n, ticks))
        return;
    withLock([&](store::Outbox &) {
        tagCHARTSERIES *series = chartSeriesLocked(code);
        const Repeat repeat = ticksAlreadyHeld(*series, ticks);
        series->repeatedUpTo = repeat.count == ticks.size() ? static_cast<uint32_t>(repeat.heldEnd) : 0;
        const auto added = static_cast<uint32_t>(ticks.size() - repeat.count);
        if (added == 0 || !growTicks(*series, static_cast<uint64_t>(series->tickCount) + added))
            return;
        std::copy(ticks.begin() + static_cast<std::ptrdiff_t>(repeat.count), ticks.end(),
                  series->ticks.get() + series->tickCount);
        series->tickCount += added;
        rebuildBars(*series);
    });
}

tagCHARTSERIES *CTradingDataStore::chartSeriesLocked(std::u16string_view code) {
    if (auto it = chartIndex_.find(code); it != chartIndex_.end())
        return it->second;
    auto created = std::make_unique<tagCHARTSERIES>();
    copyField(created->code, code);
    tagCHARTSERIES *series = created.get();
    chartSeries.push_back(std::move(created));
    chartIndex_.emplace(std::u16string(code), series);
    return series;
}

const tagCHARTSERIES *CTradingDataStore::findChartSeriesLocked(std::u16string_view code) const {
    auto it = chartIndex_.find(code);
    return it == chartIndex_.end() ? nullptr : it->second;
}

bool CTradingDataStore::growTicks(tagCHARTSERIES &series, uint64_t needed) {
    if (series.ticksLetGo + needed > kSeriesTickMax)
        return false;
    if (series.tickCapacity != 0 && needed >= series.tickCapacity) {
        const uint64_t adding = needed - series.tickCount;
        letGoOfOldTicks(series);
        needed = series.tickCount + adding;
    }
    uint64_t capacity = series.tickCapacity;
    if (capacity == 0) {
        capacity = kTickBlock;
        while (capacity < needed)
            capacity += kTickBlock;
    } else {
        while (needed >= capacity)
            capacity += kTickBlock;
    }
    if (capacity == series.tickCapacity)
        return true;
    auto block = std::make_unique<tagSTORETICK[]>(capacity);
    std::copy(series.ticks.get(), series.ticks.get() + series.tickCount, block.get());
    series.ticks = std::move(block);
    series.tickCapacity = static_cast<uint32_t>(capacity);
    return true;
}

void CTradingDataStore::appendBar(tagCHARTSERIES &series, const tagSTOREBAR &bar) {
    if (series.barCount == series.barCapacity) {
        auto block = std::make_unique<tagSTOREBAR[]>(series.barCapacity + kBarBlock);
        std::copy(series.bars.get(), series.bars.get() + series.barCount, block.get());
        series.bars = std::move(block);
        series.barCapacity += kBarBlock;
    }
    series.bars[series.barCount++] = bar;
}

// Only the bar still being formed is rebuilt: from its first tick to the last tick held.
void CTradingDataStore::rebuildBars(tagCHARTSERIES &series) {
    uint32_t start = series.openBarStart;
    if (start >= series.tickCount)
        return;
    tagSTOREBAR bar = barFrom(series.ticks[start]);
    for (uint32_t i = start + 1; i < series.tickCount; ++i) {
        const tagSTORETICK &t = series.ticks[i];
        if (sameMinute(t, series.ticks[start])) {
            bar.high = std::max(bar.high, t.price);
            bar.low = std::min(bar.low, t.price);
            bar.close = t.price;
            bar.volume += t.volume;
            continue;
        }
        appendBar(series, bar);
        start = i;
        bar = barFrom(t);
    }
    series.openBarStart = start;
}

int CTradingDataStore::FetchMinuteBarsFrom(uint32_t have, tagDBFETCHREQUEST *request) const {
    if (!request || !request->minuteList)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(mutex_); // the GUI thread appends to the same series
    const tagCHARTSERIES *series = findChartSeriesLocked(fieldView(request->code));
    if (!series || series->barCount <= have)
        return 0;
    request->kind = DBFETCH_MINUTES;
    for (uint32_t i = have; i < series->barCount; ++i) {
        const tagSTOREBAR &b = series->bars[i];
        request->minuteList->push_back(tagMINUTEDATA{b.date, b.time, static_cast<float>(b.open),
                                                     static_cast<float>(b.high), static_cast<float>(b.low),
                                                     static_cast<float>(b.close), static_cast<float>(b.volume)});
    }
    request->count = series->barCount - have;
    return 1;
}

int CTradingDataStore::FetchTicksFrom(uint32_t have, tagDBFETCHREQUEST *request) const {
    if (!request || !request->tickList)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagCHARTSERIES *series = findChartSeriesLocked(fieldView(request->code));
    // `have` counts every tick that came; those let go are skipped, and the count word moves the
    // pump past them.
    const uint32_t came = series ? series->ticksLetGo + series->tickCount : 0;
    if (came <= have)
        return 0;
    request->kind = DBFETCH_TICKS;
    for (uint32_t i = std::max(have, series->ticksLetGo) - series->ticksLetGo; i < series->tickCount; ++i) {
        const tagSTORETICK &t = series->ticks[i];
        request->tickList->push_back(
            tagTICKDATA{t.date, t.time, static_cast<float>(t.price), static_cast<float>(t.volume)});
    }
    request->count = came - have;
    return 1;
}

DbFetchCallback CTradingDataStore::MinuteBarSource() const {
    return [this](uint32_t have, tagDBFETCHREQUEST *request) { return FetchMinuteBarsFrom(have, request); };
}

DbFetchCallback CTradingDataStore::TickSource() const {
    return [this](uint32_t have, tagDBFETCHREQUEST *request) { return FetchTicksFrom(have, request); };
}
