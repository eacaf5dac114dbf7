// Calendar and time keys: exchange-time (UTC+8) fields, keys, the next bar per period, trading
// seconds and formatting. Expected times are built here from UTC+8 fields by plain arithmetic,
// and the whole table is checked again after the process switches its time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "Quorvex/series/KLineData.h"
#include "Quorvex/series/TimeKeys.h"
#include "platform/core/Time.h"

namespace {

// The time value of UTC+8 wall-clock fields.
int64_t utc8(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
           mi * 60 + s - 28800;
}

TEST(TimeKeys, FieldsAreReadInExchangeTime) {
    const int64_t t = utc8(2009, 1, 9, 9, 30, 15);
    EXPECT_EQ(GetYearUtc8(&t), 2009);
    EXPECT_EQ(GetMonthUtc8(&t), 1);
    EXPECT_EQ(GetDayUtc8(&t), 9);
    EXPECT_EQ(GetWeekdayUtc8(&t), 6); // Friday
    EXPECT_EQ(GetHourUtc8(&t), 9);
    EXPECT_EQ(GetMinuteUtc8(&t), 30);
    EXPECT_EQ(GetSecondUtc8(&t), 15);
}

TEST(TimeKeys, TimeZeroReadsAsTheEpochItself) {
    const int64_t zero = 0;
    EXPECT_EQ(GetYearUtc8(&zero), 1970);
    EXPECT_EQ(GetHourUtc8(&zero), 0);
    EXPECT_EQ(GetWeekdayUtc8(&zero), 5); // Thursday
    const int64_t one = 1;
    EXPECT_EQ(GetHourUtc8(&one), 8);
    EXPECT_EQ(GetSecondUtc8(&one), 1);
}

// Every 64-bit value reads as some calendar day (the build's undefined-behaviour checker stops the
// test at an overflow). Negative values are not shifted to UTC+8; positive ones saturate at the top.
// The year is the calendar year wrapped to 32 bits.
TEST(TimeKeys, FieldsAreDefinedAtTheExtremes) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t t;
        int year, month, day, weekday, hour, minute, second;
    };
    const Case cases[] = {
        {kMin, -219246529, 1, 27, 1, 8, 29, 52},
        {kMin + 1, -219246529, 1, 27, 1, 8, 29, 53},
        {kMin + 86399, -219246529, 1, 28, 2, 8, 29, 51},
        {-86401, 1969, 12, 30, 3, 23, 59, 59},
        {-1, 1969, 12, 31, 4, 23, 59, 59},
        {kMax - 28801, 219250468, 12, 4, 1, 15, 30, 6},
        {kMax - 28800, 219250468, 12, 4, 1, 15, 30, 7},
        {kMax, 219250468, 12, 4, 1, 15, 30, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(GetYearUtc8(&c.t), c.year);
        EXPECT_EQ(GetMonthUtc8(&c.t), c.month);
        EXPECT_EQ(GetDayUtc8(&c.t), c.day);
        EXPECT_EQ(GetWeekdayUtc8(&c.t), c.weekday);
        EXPECT_EQ(GetHourUtc8(&c.t), c.hour);
        EXPECT_EQ(GetMinuteUtc8(&c.t), c.minute);
        EXPECT_EQ(GetSecondUtc8(&c.t), c.second);
        EXPECT_EQ(DateKeyFromTime(&c.t) == kInvalidKey, c.t < 0);
        MinuteKeyFromTime(&c.t);
        EXPECT_GE(SecondsIntoSession(&c.t), 0);
        EXPECT_TRUE(FormatTime(&c.t, u"%Y").empty());
    }
}

TEST(TimeKeys, KeysOfSpecialTimes) {
    const int64_t zero = 0, invalid = -1, negative = -100;
    EXPECT_EQ(DateKeyFromTime(&zero), 0u);
    EXPECT_EQ(MinuteKeyFromTime(&zero), 0u);
    EXPECT_EQ(DateKeyFromTime(&invalid), kInvalidKey);
    EXPECT_EQ(MinuteKeyFromTime(&invalid), kInvalidKey);
    EXPECT_EQ(DateKeyFromTime(&negative), kInvalidKey);
}

TEST(TimeKeys, MinuteKeyOfAKnownMinute) {
    const int64_t t = utc8(2009, 1, 9, 9, 30);
    EXPECT_EQ(MinuteKeyFromTime(&t), 1901090930u);
    EXPECT_EQ(DateKeyFromTime(&t), 20090109u);
}

struct NextBarCase {
    int ktype;
    uint32_t key;
    uint32_t next;
};

TEST(TimeKeys, NextBarTimeTable) {
    const NextBarCase cases[] = {
        {KTYPE_MIN5, 1901090930u, 1901090935u},
        {KTYPE_MIN60, 1901090930u, 1901091030u},
        {KTYPE_MIN5, 1901091125u, 1901091300u},
        {KTYPE_MIN5, 1901091455u, 1901100930u},
        {KTYPE_MIN15, 1901091115u, 1901091300u},
        {KTYPE_MIN15, 1901091445u, 1901100930u}, // Friday to Saturday: weekends are not skipped
        {KTYPE_MIN30, 1901091100u, 1901091300u},
        {KTYPE_MIN30, 1901091430u, 1901100930u},
        {KTYPE_MIN60, 1901091030u, 1901091300u},
        {KTYPE_MIN60, 1901091400u, 1901100930u},
        {KTYPE_MIN5, 1901311455u, 1902010930u}, // end of month
        {KTYPE_DAY, 20090109u, 20090112u},      // Friday to Monday
        {KTYPE_DAY, 20090110u, 20090111u},      // Saturday to Sunday
        {KTYPE_DAY, 20081231u, 20090101u},
        {KTYPE_WEEK, 20090109u, 20090116u},
        {KTYPE_MONTH, 20090131u, 20090304u}, // "31 February" is 3 March, a Tuesday, plus a day
        {KTYPE_MONTH, 20081215u, 20090116u},
        {KTYPE_MIN1, 1901090930u, 1901090931u},
        {KTYPE_MIN1, 1901091129u, 1901091130u}, // the minute charts' series skip no break
        {KTYPE_MIN1, 1901092359u, 1901100000u}, // to the next day
        {KTYPE_MIN1, 1901312359u, 1902010000u}, // and the next month
        {KTYPE_MINN, 1901090930u, 1901090931u}, // one minute a bar unless told otherwise
        {KTYPE_MIN1, kInvalidKey, kInvalidKey},
        {KTYPE_UNKNOWN, 1901090930u, kInvalidKey},
        {KTYPE_TICK, 1901090930u, kInvalidKey},
        {99, 20090109u, kInvalidKey},
        {KTYPE_DAY, 20091309u, kInvalidKey}, // month 13
        {KTYPE_MIN5, kInvalidKey, kInvalidKey},
    };
    for (const NextBarCase &c : cases)
        EXPECT_EQ(NextBarTime(c.ktype, c.key), c.next) << "ktype " << c.ktype << " key " << c.key;
}

// N-minute bars step by their own number of minutes.
TEST(TimeKeys, NextBarTimeOfNMinuteBars) {
    const struct {
        int minutes;
        uint32_t key, next;
    } cases[] = {
        {2, 1901090930u, 1901090932u}, {7, 1901090958u, 1901091005u},  {90, 1901092300u, 1901100030u},
        {0, 1901090930u, kInvalidKey}, {-5, 1901090930u, kInvalidKey},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NextBarTime(KTYPE_MINN, c.key, c.minutes), c.next) << c.minutes << " minutes from " << c.key;
    EXPECT_EQ(NextBarTime(KTYPE_MIN5, 1901090930u, 7), 1901090935u) << "a fixed period keeps its step";
}

struct BarsPerDay {
    int ktype;
    int bars;
};

TEST(TimeKeys, ChainedNextBarTimeCoversOneTradingDay) {
    const BarsPerDay cases[] = {{KTYPE_MIN5, 48}, {KTYPE_MIN15, 16}, {KTYPE_MIN30, 8}, {KTYPE_MIN60, 4}};
    const int64_t open = utc8(2009, 1, 12, 9, 30);
    const int64_t nextOpen = utc8(2009, 1, 13, 9, 30);
    for (const BarsPerDay &c : cases) {
        uint32_t key = MinuteKeyFromTime(&open);
        int bars = 0;
        while (key != MinuteKeyFromTime(&nextOpen) && bars < 1000) {
            key = NextBarTime(c.ktype, key);
            ++bars;
        }
        EXPECT_EQ(bars, c.bars) << "ktype " << c.ktype;
    }
}

// Every trading minute of a few days (a leap day, a year's end) goes key -> time -> key intact.
TEST(TimeKeys, MinuteKeysRoundTripOverTradingDays) {
    const int days[][3] = {{2008, 2, 29}, {2009, 1, 9}, {2012, 12, 31}, {2032, 6, 30}};
    for (const auto &d : days) {
        for (int minute = 0; minute < 24 * 60; ++minute) {
            const int h = minute / 60, m = minute % 60;
            const bool trading = (minute >= 570 && minute <= 690) || (minute >= 780 && minute <= 900);
            if (!trading)
                continue;
            const int64_t t = utc8(d[0], d[1], d[2], h, m);
            const uint32_t key = MinuteKeyFromTime(&t);
            int64_t back = 0;
            ASSERT_EQ(MakeTimeFromMinuteKey(key, &back), 1);
            EXPECT_EQ(back, t);
            EXPECT_EQ(MinuteKeyFromTime(&back), key);
        }
    }
}

TEST(TimeKeys, DateKeysRoundTrip) {
    for (int64_t t = utc8(2000, 1, 1); t < utc8(2001, 3, 1); t += 86400) {
        const uint32_t key = DateKeyFromTime(&t);
        int64_t back = 0;
        ASSERT_EQ(MakeTimeFromDateKey(key, &back), 1);
        EXPECT_EQ(back, t);
    }
}

struct DateTimeCase {
    uint32_t date;
    uint32_t time;
    int ok;
    int64_t expected;
};

TEST(TimeKeys, FieldsToTimeValue) {
    const DateTimeCase cases[] = {
        {20090109, 93000, 1, utc8(2009, 1, 9, 9, 30)},
        {20090431, 0, 1, utc8(2009, 5, 1)},          // day 31 of April is 1 May
        {20090230, 0, 1, utc8(2009, 3, 2)},          // 30 February carries into March
        {20090109, 250000, 1, utc8(2009, 1, 10, 1)}, // 25:00 is 01:00 of the next day
        {20090009, 0, 0, 0},                         // month 0
        {20091309, 0, 0, 0},                         // month 13
        {20090100, 0, 0, 0},                         // day 0
        {20090132, 0, 0, 0},                         // day 32
        {18991231, 0, 0, 0},                         // before 1900
        {19690101, 0, 0, 0},                         // before the epoch: the calendar has no time for it
        {30020101, 0, 0, 0},                         // after the calendar's end
    };
    for (const DateTimeCase &c : cases) {
        int64_t out = 12345;
        EXPECT_EQ(MakeTimeFromDateTime(c.date, c.time, &out), c.ok) << c.date << " " << c.time;
        EXPECT_EQ(out, c.ok ? c.expected : 12345) << c.date << " " << c.time;
    }
}

TEST(TimeKeys, MinuteKeyFieldsAreChecked) {
    int64_t out = 7;
    EXPECT_EQ(MakeTimeFromMinuteKey(1900000930u, &out), 0); // month 0
    EXPECT_EQ(MakeTimeFromMinuteKey(1913090930u, &out), 0); // month 13
    EXPECT_EQ(out, 7);
}

TEST(TimeKeys, MakeLocalTimeCarriesFields) {
    EXPECT_EQ(MakeLocalTime(2009, 4, 31, 0, 0, 0), utc8(2009, 5, 1));
    EXPECT_EQ(MakeLocalTime(2008, 13, 15, 0, 0, 0), utc8(2009, 1, 15));
    EXPECT_EQ(MakeLocalTime(2009, 1, 1, -1, 0, 0), utc8(2008, 12, 31, 23));
    // No time for 1960: the current time instead.
    EXPECT_GT(MakeLocalTime(1960, 1, 1, 0, 0, 0), utc8(2020, 1, 1));
}

TEST(TimeKeys, TimeSpanIsThirtyTwoBitArithmetic) {
    EXPECT_EQ(MakeTimeSpan(1, 2, 3), 93780);
    EXPECT_EQ(MakeTimeSpan(-1, 0, 0), -86400);
    EXPECT_EQ(MakeTimeSpan(30000, 0, 0), static_cast<int64_t>(static_cast<int32_t>(30000u * 86400u)));
}

TEST(TimeKeys, IsTimeAfterIsStrict) {
    const int64_t a = 10, b = 9;
    EXPECT_EQ(IsTimeAfter(&a, &b), 1);
    EXPECT_EQ(IsTimeAfter(&b, &a), 0);
    EXPECT_EQ(IsTimeAfter(&a, &a), 0);
}

struct SessionCase {
    int h, m;
    int seconds;
};

TEST(TimeKeys, SecondsIntoSession) {
    const SessionCase cases[] = {
        {8, 0, 0},     {9, 29, 0},     {9, 30, 0},      {10, 0, 1800},  {11, 30, 7200}, {12, 0, 7200},
        {13, 0, 7200}, {13, 30, 9000}, {14, 59, 14340}, {15, 0, 14400}, {16, 0, 14400}, {23, 59, 14400},
    };
    for (const SessionCase &c : cases) {
        const int64_t t = utc8(2009, 1, 9, c.h, c.m);
        EXPECT_EQ(SecondsIntoSession(&t), c.seconds) << c.h << ":" << c.m;
    }
    const int64_t zero = 0, negative = -5;
    EXPECT_EQ(SecondsIntoSession(&zero), 0);
    EXPECT_EQ(SecondsIntoSession(&negative), 0);
}

TEST(TimeKeys, FormatTimeInExchangeTime) {
    const int64_t t = utc8(2009, 1, 9, 9, 5, 7);
    EXPECT_EQ(FormatTime(&t, u"%H:%M"), u"09:05");
    EXPECT_EQ(FormatTime(&t, u"%m/%d/%H:%M"), u"01/09/09:05");
    EXPECT_EQ(FormatTime(&t, u"%Y-%m-%d %a %S"), u"2009-01-09 Fri 07");
    EXPECT_EQ(FormatTime(&t, u"时间 %H"), u"时间 09");
    EXPECT_EQ(FormatTimeA(&t, "\xca\xb1\xbc\xe4 %H"), u"时间 09"); // GBK format text
}

TEST(TimeKeys, FormatTimeGivesEmptyTextWhenItCannot) {
    const int64_t invalid = -1, t = utc8(2009, 1, 9);
    EXPECT_EQ(FormatTime(&invalid, u"%H:%M"), u"");
    EXPECT_EQ(FormatTime(&t, u""), u"");
    const std::u16string longFormat(128, u'x');
    EXPECT_EQ(FormatTime(&t, longFormat.c_str()), u"");
    const std::u16string fits(127, u'x');
    EXPECT_EQ(FormatTime(&t, fits.c_str()), fits);
}

// Everything above must not depend on the machine's zone: compute a sample, switch the process
// to zones far from UTC+8 and compute it again.
std::vector<int64_t> sample() {
    std::vector<int64_t> out;
    const int64_t t = utc8(2009, 3, 8, 14, 45); // a daylight-saving switch day in America
    out.push_back(MinuteKeyFromTime(&t));
    out.push_back(DateKeyFromTime(&t));
    out.push_back(GetHourUtc8(&t));
    out.push_back(NextBarTime(KTYPE_MIN15, MinuteKeyFromTime(&t)));
    out.push_back(NextBarTime(KTYPE_MONTH, 20090131u));
    out.push_back(SecondsIntoSession(&t));
    out.push_back(MakeLocalTime(2009, 3, 8, 2, 30, 0));
    int64_t v = 0;
    MakeTimeFromDateTime(20091101, 13000, &v);
    out.push_back(v);
    out.push_back(static_cast<int64_t>(FormatTime(&t, u"%H:%M %d").size()));
    out.push_back(FormatTime(&t, u"%H:%M %d")[0]);
    return out;
}

TEST(TimeKeys, ResultsDoNotDependOnTheMachineZone) {
    const std::vector<int64_t> reference = sample();
    const char *saved = std::getenv("TZ");
    const std::string restore = saved ? saved : "";
    for (const char *zone : {"America/New_York", "Asia/Shanghai", "UTC", "Pacific/Chatham"}) {
        setenv("TZ", zone, 1);
        tzset();
        EXPECT_EQ(sample(), reference) << zone;
    }
    if (saved)
        setenv("TZ", restore.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
