// K-line series: search by key, main price (open, close, average price), range helpers, the
// extreme test, copying, and N-minute aggregation.
#include <gtest/gtest.h>

#include <vector>

#include "Quorvex/series/KData.h"

namespace {

// Builds short series of invented bars in memory and compares what CKData and AggregateKData
// return with values worked out by hand. bar makes one record whose time equals its key, closes
// chains flat bars into a series, and peakSeries shapes such a series for the extreme test. Each
// test creates its own series, so nothing carries over between tests and their order does not
// matter. Where one rule has several borders, a table of cases is looped over and the failing case
// is added to the message.
tagKLINEDATA bar(uint32_t key, float open, float high, float low, float close, float volume = 1, float amount = 0) {
    tagKLINEDATA b{};
    b.key = key;
    b.time = key;
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    b.volume = volume;
    b.amount = amount;
    return b;
}

// Keys count up from 1, and open, high, low and close share one price, so a result that depends on
// price can be worked out from the list alone.
CKData closes(const std::vector<float> &prices) {
    CKData k;
    uint32_t key = 1;
    for (float p : prices)
        k.Add(bar(key++, p, p, p, p));
    return k;
}

TEST(KData, NewAndClearedSeries) {
    CKData k;
    EXPECT_EQ(k.GetKType(), KTYPE_DAY);
    EXPECT_EQ(k.GetFlag(), 1);
    EXPECT_EQ(k.GetMainDataType(), MAINDATA_CLOSE);
    // Both settings are moved off their defaults first; otherwise the checks after Clear could not
    // tell a reset from a value that never changed.
    k.SetKType(KTYPE_MIN1);
    k.SetMainDataType(MAINDATA_OPEN);
    k.Add(bar(1, 1, 1, 1, 1));
    k.Clear();
    EXPECT_EQ(k.GetKType(), KTYPE_DAY);
    EXPECT_EQ(k.GetMainDataType(), MAINDATA_CLOSE);
    EXPECT_EQ(k.GetSize(), 0);
    EXPECT_EQ(k.GetCapacity(), 0);
}

TEST(KData, GrowsExactlyUnlessAGrowByIsSet) {
    CKData k;
    for (int i = 0; i < 5; ++i) {
        k.Add(bar(static_cast<uint32_t>(i), 1, 1, 1, 1));
        EXPECT_EQ(k.GetCapacity(), i + 1);
    }
    // The size stays at 5 and only the growth step changes. The next Add finds all 5 slots taken
    // and goes to 5 + 10 = 15 instead of 6.
    k.SetSize(5, 10);
    k.Add(bar(9, 1, 1, 1, 1));
    EXPECT_EQ(k.GetCapacity(), 15);
    // Index 20 lies past both the size of 6 and the capacity of 15, so the series grows to 21 bars
    // and slots 6 to 19 become the gap.
    k.SetAtGrow(20, bar(20, 2, 2, 2, 2));
    EXPECT_EQ(k.GetSize(), 21);
    EXPECT_EQ(k[19].key, 0u); // the gap is zero
    EXPECT_EQ(k[20].key, 20u);
}

struct KeyCase {
    uint32_t key;
    int index;
};

// Exact growth reallocates on every append, so the bar passed in must be copied before that.
TEST(KData, AppendingItsOwnBarsSurvivesGrowth) {
    CKData k;
    k.Add(bar(7, 1, 3, 0.5f, 2, 10, 20));
    for (int i = 0; i < 20; ++i)
        k.Add(k[k.GetSize() - 1]);
    // The loop leaves 21 bars, so index 30 forces another growth while the argument still comes
    // from the series itself.
    k.SetAtGrow(30, k[0]);
    ASSERT_EQ(k.GetSize(), 31);
    // Index 1 is the first self-append, 20 the last one, and 30 the bar placed by SetAtGrow; 21 to
    // 29 are only gap.
    for (int i : {1, 20, 30}) {
        EXPECT_EQ(k[i].key, 7u);
        EXPECT_EQ(k[i].close, 2.0f);
        EXPECT_EQ(k[i].amount, 20.0f);
    }
}

TEST(KData, IndexByKeyScansFromTheNewest) {
    CKData k;
    for (uint32_t key : {10u, 20u, 30u})
        k.Add(bar(key, 1, 1, 1, 1));
    // A key between two bars, above the newest or below the oldest gives -1; the search never
    // settles for the nearest bar.
    const KeyCase cases[] = {{20, 1}, {10, 0}, {30, 2}, {25, -1}, {35, -1}, {5, -1}};
    for (const KeyCase &c : cases)
        EXPECT_EQ(k.GetIndexByDateKey(c.key), c.index) << c.key;
    EXPECT_EQ(CKData().GetIndexByDateKey(10), -1);
    CKData minutes;
    minutes.Add(bar(1901090930u, 1, 1, 1, 1));
    // As a signed 32-bit number this key would be negative and sort before 1901090930, though it
    // is the newer bar.
    minutes.Add(bar(0xF0000000u, 1, 1, 1, 1)); // keys compare unsigned
    EXPECT_EQ(minutes.GetIndexByDateKey(0xF0000000u), 1);
}

// mainType is set on the series before the bar is added; what only labels the case in a failure
// message.
struct PriceCase {
    const char *what;
    int mainType;
    tagKLINEDATA bar;
    float expected;
};

// The average is amount / volume if that fits between low and high. 1150 / 100 = 11.5 lies within
// 9 to 13 and is used as it is. 123450 / 10 = 12345 is above 1300, and a tenth of it, 1234.5,
// fits. 5 / 10 = 0.5 is below 1100, so the mean of the four prices, 1212.5, is taken. With no
// volume or no amount the close is returned.
TEST(KData, MainPrice) {
    const PriceCase cases[] = {
        {"close", MAINDATA_CLOSE, bar(1, 1, 4, 0.5f, 3), 3},
        {"any other type: close", 7, bar(1, 1, 4, 0.5f, 3), 3},
        {"open", MAINDATA_OPEN, bar(1, 1, 4, 0.5f, 3), 1},
        {"average scaled down once", MAINDATA_AVERAGE, bar(1, 1200, 1300, 1100, 1250, 10, 123450), 1234.5f},
        {"average that cannot reach the range", MAINDATA_AVERAGE, bar(1, 1200, 1300, 1100, 1250, 10, 5),
         (1200 + 1300 + 1100 + 1250) * 0.25f},
        {"average without volume", MAINDATA_AVERAGE, bar(1, 1200, 1300, 1100, 1250, 0, 5000), 1250},
        {"average without amount", MAINDATA_AVERAGE, bar(1, 1200, 1300, 1100, 1250, 10, 0), 1250},
        {"average inside the range", MAINDATA_AVERAGE, bar(1, 10, 13, 9, 12, 100, 1150), 11.5f},
    };
    for (const PriceCase &c : cases) {
        CKData k;
        k.SetMainDataType(c.mainType);
        k.Add(c.bar);
        EXPECT_FLOAT_EQ(k.GetMainPrice(0), c.expected) << c.what;
        // An index outside the series gives 0 for every price type, so a caller cannot tell it
        // from a real price of 0.
        EXPECT_EQ(k.GetMainPrice(1), 0.0f) << c.what;
        EXPECT_EQ(k.GetMainPrice(-1), 0.0f) << c.what;
    }
}

TEST(KData, LowHigh) {
    CKData k;
    k.Add(bar(1, 5, 6, 4, 5));
    k.Add(bar(2, 5, 9, 3, 5));
    k.Add(bar(3, 5, 7, 2, 5));
    float low = 0, high = 0;
    // Both ends of the range count: bar 1 supplies the low of 3 as well as the high of 9.
    ASSERT_EQ(k.GetLowHigh(0, 1, &low, &high), 1);
    EXPECT_EQ(low, 3.0f);
    EXPECT_EQ(high, 9.0f);
    EXPECT_EQ(k.GetLowHigh(2, 2, &low, nullptr), 1);
    EXPECT_EQ(low, 2.0f);
    // The marker shows that a refused range leaves the outputs untouched. Refused are an end past
    // the last bar, a start after the end and a negative start.
    low = -1;
    EXPECT_EQ(k.GetLowHigh(1, 3, &low, &high), 0);
    EXPECT_EQ(k.GetLowHigh(2, 1, &low, &high), 0);
    EXPECT_EQ(k.GetLowHigh(-1, 1, &low, &high), 0);
    EXPECT_EQ(low, -1.0f);
}

TEST(KData, SimpleAverage) {
    const CKData k = closes({1, 2, 3, 4});
    double avg = 0;
    ASSERT_EQ(k.GetSimpleAverage(3, &avg, 4), 1); // n = i + 1: bars 0..i
    EXPECT_DOUBLE_EQ(avg, 2.5);
    // The window ends at the given index and reaches back n bars: (3 + 4) / 2 = 3.5.
    ASSERT_EQ(k.GetSimpleAverage(3, &avg, 2), 1);
    EXPECT_DOUBLE_EQ(avg, 3.5);
    // Without an output pointer the call still reports whether the average exists.
    EXPECT_EQ(k.GetSimpleAverage(3, nullptr, 1), 1);
    EXPECT_EQ(k.GetSimpleAverage(3, &avg, 5), 0); // n = i + 2
    EXPECT_EQ(k.GetSimpleAverage(3, &avg, 0), 0);
    EXPECT_EQ(k.GetSimpleAverage(4, &avg, 1), 0);
}

// 116 bars rising to a peak `back` bars before the last, then falling; the last bar equals the
// peak (top form) or mirrored for the bottom form.
CKData peakSeries(int back, bool top) {
    std::vector<float> prices;
    const int count = 116;
    // With back = 5 the peak is bar 110 at price 100, and prices fall to 96 at bar 114.
    const int peak = count - 1 - back;
    for (int i = 0; i < count; ++i) {
        const float distance = static_cast<float>(i < peak ? peak - i : i - peak);
        prices.push_back(top ? 100 - distance : 10 + distance);
    }
    // The slope would give the last bar 95; lifting it back to 100 makes it equal the earlier
    // peak, and equality is enough to count as an extreme.
    prices.back() = top ? 100 : 10;
    return closes(prices);
}

struct ExtremeCase {
    int back;
    int top;
    int expected;
};

// The earlier peak or trough must lie 5 to 30 bars back, both included; 4 and 31 pin the borders
// for tops and bottoms alike.
TEST(KData, IsAtExtreme) {
    const ExtremeCase cases[] = {
        {5, 1, 1}, {30, 1, 1}, {4, 1, 0}, {31, 1, 0}, {5, 0, 1}, {30, 0, 1}, {4, 0, 0}, {31, 0, 0},
    };
    for (const ExtremeCase &c : cases) {
        const CKData k = peakSeries(c.back, c.top != 0);
        EXPECT_EQ(k.IsAtExtreme(k.GetSize() - 1, c.top), c.expected) << c.back << " " << c.top;
    }
    const CKData k = peakSeries(5, true);
    EXPECT_EQ(k.IsAtExtreme(113, 1), 0);
    EXPECT_EQ(k.IsAtExtreme(k.GetSize(), 1), 0);
    EXPECT_EQ(k.IsAtExtreme(k.GetSize() - 1, 0), 0); // not a bottom
}

TEST(KData, CopyTakesTheSourcesCapacityAndGrowsExactly) {
    CKData source(KTYPE_MIN1);
    source.SetMainDataType(MAINDATA_AVERAGE);
    // A step of 8 makes the capacity differ from the size, so the copy can be seen to take over
    // the capacity but not the step.
    source.SetSize(0, 8);
    source.Add(bar(1, 1, 1, 1, 1));
    CKData copy;
    copy = source;
    EXPECT_EQ(copy.GetKType(), KTYPE_MIN1);
    EXPECT_EQ(copy.GetMainDataType(), MAINDATA_AVERAGE);
    EXPECT_EQ(copy.GetCapacity(), source.GetCapacity());
    EXPECT_EQ(copy.GetGrowBy(), 0);
    EXPECT_EQ(copy[0].key, 1u);
}

TEST(KData, AggregateSevenMinutesIntoThrees) {
    CKData source(KTYPE_MIN1);
    for (int i = 0; i < 7; ++i) {
        const float p = static_cast<float>(10 + i);
        tagKLINEDATA b = bar(static_cast<uint32_t>(100 + i), p, p + 1, p - 1, p + 0.5f, static_cast<float>(i + 1));
        // Amounts differ from volumes on purpose: the first group's would add up to 0 + 1 + 2 = 3,
        // so the 0 expected below shows they are not summed.
        b.amount = static_cast<float>(i);
        source.Add(b);
    }
    CKData target(KTYPE_MINN);
    // Aggregation replaces the bars but must leave the target's own type and main price setting
    // alone, hence a value other than the default.
    target.SetMainDataType(MAINDATA_OPEN);
    ASSERT_EQ(AggregateKData(source, target, 3), 3);
    EXPECT_EQ(target.GetKType(), KTYPE_MINN);
    EXPECT_EQ(target.GetMainDataType(), MAINDATA_OPEN);
    EXPECT_EQ(target.GetGrowBy(), 3); // 7 / 3 = 2 groups, plus one
    // Bars 100 to 102 merge: first open 10, highest high 12 + 1 = 13, lowest low 10 - 1 = 9, last
    // close 12.5, volume 1 + 2 + 3 = 6.
    const tagKLINEDATA &first = target[0];
    EXPECT_EQ(first.key, 100u);
    EXPECT_EQ(first.open, 10.0f);
    EXPECT_EQ(first.high, 13.0f);
    EXPECT_EQ(first.low, 9.0f);
    EXPECT_EQ(first.close, 12.5f);
    EXPECT_EQ(first.volume, 6.0f);
    EXPECT_EQ(first.amount, 0.0f); // the first bar's
    EXPECT_EQ(target[1].key, 103u);
    // The seventh bar has no partners and still forms a group of its own, so leftover minutes are
    // not dropped.
    const tagKLINEDATA &last = target[2];
    EXPECT_EQ(last.key, 106u);
    EXPECT_EQ(last.open, 16.0f);
    EXPECT_EQ(last.high, 17.0f);
    EXPECT_EQ(last.low, 15.0f);
    EXPECT_EQ(last.close, 16.5f);
    EXPECT_EQ(last.volume, 7.0f);
}

TEST(KData, AggregateRefusesAndKeepsTheTarget) {
    CKData source = closes({1, 2, 3});
    CKData target = closes({9});
    EXPECT_EQ(AggregateKData(source, target, 1), 0);
    EXPECT_EQ(AggregateKData(CKData(), target, 3), 0);
    // Source and target must be different objects; the same series on both sides is refused.
    EXPECT_EQ(AggregateKData(source, source, 3), 0);
    ASSERT_EQ(target.GetSize(), 1);
    EXPECT_EQ(target[0].close, 9.0f);
    EXPECT_EQ(AggregateKData(closes({4}), target, 5), 1); // a single bar is copied
    EXPECT_EQ(target[0].close, 4.0f);
}

TEST(KData, DayKTypes) {
    // The loop runs past both ends of the day range, so 7 and 11 pin its borders.
    for (int k = 0; k <= 13; ++k)
        EXPECT_EQ(IsDayKType(k), k >= 8 && k <= 10 ? 1 : 0) << k;
}

} // namespace
