// K-line series: growth, search and the price helpers the indicators read.
#include "Quorvex/series/KData.h"

#include <algorithm>
#include <utility>

#include "Quorvex/series/ArrayGrowth.h"

namespace {

// Stores one period's bars in a vector and derives prices from them. Appends go from Add through
// SetAtGrow to SetSize, so growth has one path, while AggregateKData empties a second series and
// refills it through Add. The average and the extreme test read bars through GetMainPrice, so
// changing the main-data type changes their results; GetLowHigh reads the raw lows and highs. Key
// search relies on bars being stored in ascending key order.
constexpr float kPriceEpsilon = 0.0001f;
constexpr int kExtremeWindow = 114; // bars scanned before the tested bar
constexpr int kExtremeNearest = 5;  // the window's extreme must lie 5..30 bars back
constexpr int kExtremeFarthest = 30;

} // namespace

int IsDayKType(int ktype) {
    return ktype == KTYPE_DAY || ktype == KTYPE_WEEK || ktype == KTYPE_MONTH ? 1 : 0;
}

CKData::CKData() = default;

CKData::CKData(int ktype) : m_nKType(ktype) {}

CKData::CKData(const CKData &other) {
    *this = other;
}

CKData &CKData::operator=(const CKData &other) {
    if (this == &other)
        return *this;
    // Drops the old block first, so the reserve below starts from an empty vector.
    Clear();
    m_nKType = other.m_nKType;
    m_nFlag = other.m_nFlag;
    m_nMainDataType = other.m_nMainDataType;
    // A block of the source's capacity holding its bars; the copy then grows exactly.
    m_bars.reserve(other.m_bars.capacity());
    m_bars.assign(other.m_bars.begin(), other.m_bars.end());
    m_nGrowBy = 0;
    return *this;
}

CKData::CKData(CKData &&other) noexcept
    : m_nKType(other.m_nKType), m_nFlag(other.m_nFlag), m_nMainDataType(other.m_nMainDataType),
      m_bars(std::move(other.m_bars)), m_nGrowBy(other.m_nGrowBy) {
    // Must come last: it resets the fields just read and leaves the source an empty day series.
    other.Clear();
}

CKData &CKData::operator=(CKData &&other) noexcept {
    if (this == &other)
        return *this;
    m_nKType = other.m_nKType;
    m_nFlag = other.m_nFlag;
    m_nMainDataType = other.m_nMainDataType;
    m_bars = std::move(other.m_bars);
    m_nGrowBy = other.m_nGrowBy;
    other.Clear();
    return *this;
}

CKData::~CKData() = default;

int CKData::Add(const tagKLINEDATA &bar) {
    const int index = GetSize();
    SetAtGrow(index, bar);
    return index;
}

void CKData::SetAtGrow(int index, const tagKLINEDATA &bar) {
    if (index < 0)
        return;
    const tagKLINEDATA copy = bar; // `bar` may be one of ours, which growing frees
    // A gap is filled with zero bars: index 5 on 3 bars makes 6, with bars 3 and 4 at key 0.
    if (index >= GetSize())
        SetSize(index + 1);
    m_bars[static_cast<size_t>(index)] = copy;
}

void CKData::SetSize(int newSize, int growBy) {
    series::setArraySize(m_bars, m_nGrowBy, newSize, growBy, series::GrowStep::Exact);
}

void CKData::Clear() {
    // Swapping with a temporary frees the block, which clear() would keep. The KType is reset too,
    // so a series to be refilled under its own period is emptied with SetSize(0) instead.
    std::vector<tagKLINEDATA>().swap(m_bars);
    m_nGrowBy = 0;
    m_nKType = KTYPE_DAY;
    m_nFlag = 1;
    m_nMainDataType = MAINDATA_CLOSE;
}

int CKData::GetIndexByDateKey(uint32_t key) const {
    if (m_bars.empty() || m_bars.back().key < key || m_bars.front().key > key)
        return -1;
    for (int i = GetSize() - 1; i >= 0; --i) {
        const uint32_t barKey = m_bars[static_cast<size_t>(i)].key;
        if (barKey == key)
            return i;
        // Ascending keys allow the early stop: with 100, 103, 105 a search for 104 ends at 103.
        if (barKey < key)
            return -1;
    }
    return -1;
}

// Amount / volume, scaled by powers of ten into the bar's range (amounts may be in other units
// than prices); the mean of the four prices when it cannot be brought above the low.
float CKData::AveragePrice(const tagKLINEDATA &bar) const {
    // Written as negations so that NaN also yields the close, as does a bar without an amount.
    if (!(bar.volume > kPriceEpsilon) || !(bar.amount > kPriceEpsilon))
        return bar.close;
    float avg = bar.amount / bar.volume;
    int k = 0;
    for (; avg < bar.low && k < 10; ++k)
        avg *= 10;
    // k carries on from the first loop, so both share the limit of 20 steps. With low 10 and high
    // 11, an average of 9 goes up to 90 and back to 9, and the mean of the four prices is
    // returned.
    for (; avg > bar.high && k < 20; ++k)
        avg /= 10;
    if (avg >= bar.low)
        return avg;
    return (bar.open + bar.high + bar.low + bar.close) * 0.25f;
}

int CKData::GetLowHigh(int first, int last, float *low, float *high) const {
    if (first < 0 || last < 0 || first > last || last >= GetSize())
        return 0;
    float lo = m_bars[static_cast<size_t>(first)].low;
    float hi = m_bars[static_cast<size_t>(first)].high;
    for (int i = first + 1; i <= last; ++i) {
        lo = std::min(lo, m_bars[static_cast<size_t>(i)].low);
        hi = std::max(hi, m_bars[static_cast<size_t>(i)].high);
    }
    if (low)
        *low = lo;
    if (high)
        *high = hi;
    return 1;
}

int CKData::GetSimpleAverage(int i, double *out, int n) const {
    if (i < 0 || i >= GetSize() || n <= 0 || n > i + 1)
        return 0;
    double sum = 0;
    for (int j = i; j > i - n; --j)
        sum += GetMainPrice(j);
    if (out)
        *out = sum / n;
    return 1;
}

int CKData::IsAtExtreme(int i, int form) const {
    if (i < kExtremeWindow || i >= GetSize())
        return 0;
    const float p = GetMainPrice(i);
    float kept = 0;
    int keptIndex = -1;
    for (int j = i - 1; j >= i - kExtremeWindow; --j) {
        const float pj = GetMainPrice(j);
        // Only a strictly better earlier price fails the bar; an equal one passes.
        if (form ? p < pj : p > pj)
            return 0;
        // The first one met (the later bar) wins ties.
        if (keptIndex < 0 || (form ? pj > kept : pj < kept)) {
            kept = pj;
            keptIndex = j;
        }
    }
    // For i = 200 the scan covers bars 199 to 86 and the kept one must lie in 170..195. Equal tops
    // at 197 and 180 keep 197, so the result is 0.
    return keptIndex >= i - kExtremeFarthest && keptIndex <= i - kExtremeNearest ? 1 : 0;
}

int AggregateKData(const CKData &source, CKData &target, int n) {
    const int count = source.GetSize();
    // The same object is refused because the target is emptied before the source is read.
    if (n < 2 || count == 0 || &source == &target)
        return 0;
    const int groups = count / n;
    // One more than the whole groups leaves room for a partial one: 242 bars by 5 give 48 groups,
    // grow-by 49.
    target.SetSize(0, (groups < 2 ? 1 : groups) + 1);
    if (count == 1) {
        target.Add(source[0]);
        return 1;
    }
    for (int g = 0; g < count; g += n) {
        tagKLINEDATA bar = source[g];
        const int end = std::min(g + n, count);
        // The inner loop starts at the group's first bar again, whose volume would otherwise count
        // twice.
        bar.volume = 0;
        for (int j = g; j < end; ++j) {
            const tagKLINEDATA &one = source[j];
            bar.high = std::max(bar.high, one.high);
            bar.low = std::min(bar.low, one.low);
            bar.volume += one.volume;
        }
        bar.close = source[end - 1].close;
        target.Add(bar);
    }
    return target.GetSize();
}
