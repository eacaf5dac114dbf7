// The time strip and crosshair arithmetic: the time of a key by series kind, which bars start a
// label, labels kept from overlapping, and the crosshair's points.
#include <gtest/gtest.h>

#include <cstring>

#include "Quorvex/charts/ChartAxis.h"
#include "Quorvex/series/KLineData.h"
#include "Quorvex/series/TimeKeys.h"

using platform::Point;
using platform::Rect;

namespace {

// A minute key of 2024-mm-dd hh:mi.
constexpr uint32_t minuteKey(uint32_t mmddhhmm) {
    return (2024 - 1990) * 100000000u + mmddhhmm;
}

} // namespace

TEST(ChartAxis, KeysAreReadByTheSeriesKind) {
    struct Case {
        int ktype;
        uint32_t key;
        int ok;
        int year, month, day, hour, minute;
    };
    const Case cases[] = {
        {KTYPE_DAY, 20240105, 1, 2024, 1, 5, 0, 0},
        {KTYPE_WEEK, 20231229, 1, 2023, 12, 29, 0, 0},
        {KTYPE_MONTH, 20240131, 1, 2024, 1, 31, 0, 0},
        {KTYPE_MIN1, minuteKey(1050931), 1, 2024, 1, 5, 9, 31},
        {KTYPE_MIN60, minuteKey(12311500), 1, 2024, 12, 31, 15, 0},
        // A date key is no minute key and the other way round.
        {KTYPE_MIN1, 20240105, 0, 0, 0, 0, 0, 0},
        {KTYPE_DAY, minuteKey(1050931), 0, 0, 0, 0, 0, 0},
        {KTYPE_DAY, kInvalidKey, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ktype << " " << c.key);
        int64_t t = 12345;
        ASSERT_EQ(chartaxis::KeyTime(c.ktype, c.key, &t), c.ok);
        if (!c.ok) {
            EXPECT_EQ(t, 12345);
            continue;
        }
        EXPECT_EQ(GetYearUtc8(&t), c.year);
        EXPECT_EQ(GetMonthUtc8(&t), c.month);
        EXPECT_EQ(GetDayUtc8(&t), c.day);
        EXPECT_EQ(GetHourUtc8(&t), c.hour);
        EXPECT_EQ(GetMinuteUtc8(&t), c.minute);
    }
}

TEST(ChartAxis, ALabelWhereTheSeriesUnitOfTimeChanges) {
    struct Case {
        int ktype;
        uint32_t previous, key;
        const char *format; // null: no label
    };
    const Case cases[] = {
        {KTYPE_DAY, 20240131, 20240201, "%m"},
        {KTYPE_DAY, 20240130, 20240131, nullptr},
        {KTYPE_DAY, 20231229, 20240102, "%m"}, // a new year is a new month too
        {KTYPE_WEEK, 20231229, 20240105, "%y"},
        {KTYPE_WEEK, 20240105, 20240112, nullptr},
        {KTYPE_MONTH, 20231130, 20231229, nullptr},
        {KTYPE_MONTH, 20231229, 20240131, "%y"},
        {KTYPE_MIN1, minuteKey(1051500), minuteKey(1080931), "%d"},
        {KTYPE_MIN1, minuteKey(1050931), minuteKey(1050932), nullptr},
        {KTYPE_MIN5, minuteKey(1311500), minuteKey(2010935), "%d"},
        {KTYPE_MIN60, minuteKey(1051030), minuteKey(1051130), nullptr},
        {KTYPE_UNKNOWN, minuteKey(1051030), minuteKey(1061030), "%d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ktype << " " << c.previous << " " << c.key);
        int64_t previous = 0, time = 0;
        ASSERT_TRUE(chartaxis::KeyTime(c.ktype, c.previous, &previous));
        ASSERT_TRUE(chartaxis::KeyTime(c.ktype, c.key, &time));
        const char *format = chartaxis::TimeLabelFormat(c.ktype, previous, time);
        if (!c.format)
            EXPECT_EQ(format, nullptr);
        else
            EXPECT_STREQ(format, c.format);
    }
}

TEST(ChartAxis, LabelsNeverOverlap) {
    struct Step {
        int left, width;
        bool placed;
    };
    const Step steps[] = {
        {0, 10, false},  // the row starts at 0: a label must begin right of it
        {85, 12, true},  // ends at 97
        {97, 12, false}, // on the end of the last one
        {98, 12, true},  // right of it; ends at 110
        {105, 2, false}, // inside the last one, though it would end before it
        {200, 0, true},
    };
    chartaxis::LabelRow row;
    for (const Step &s : steps)
        EXPECT_EQ(row.Place(s.left, s.width), s.placed) << s.left;
}

TEST(ChartAxis, TheCrosshairsPoints) {
    // The professional layout of a 600 x 500 client with two panes and a tab strip.
    const Rect client{0, 0, 600, 480};
    const Rect chart{84, 19, 574, 480};
    const Rect price{85, 36, 573, 229};
    const chartaxis::Crosshair at = chartaxis::CrosshairAt(client, chart, price, 123, 200);
    EXPECT_EQ(at.verticalFrom, (Point{123, 460}));
    EXPECT_EQ(at.verticalTo, (Point{123, 36}));
    EXPECT_EQ(at.horizontalFrom, (Point{84, 200}));
    EXPECT_EQ(at.horizontalTo, (Point{574, 200}));
    EXPECT_EQ(at.timeLabel, (Point{88, 463}));
    EXPECT_EQ(at.priceLabel, (Point{575, 196}));
}
