// Calendar arithmetic in UTC+8 over the proleptic Gregorian calendar; no call reads the
// machine's time zone, so results are the same on every machine.
#include "Quorvex/series/TimeKeys.h"

#include <clocale>
#include <ctime>
#include <limits>
#include <locale.h>

#include "Quorvex/series/KLineData.h"
#include "platform/core/Gbk.h"
#include "platform/core/Time.h"
#include "platform/core/Utf16.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The calendar's range: 1970-01-01 00:00:00 UTC to 3000-12-31 23:59:59 UTC.
constexpr int64_t kMaxTime = 32535215999;
constexpr int kFormatLimit = 128; // UTF-16 units including the terminating zero

struct Fields {
    int64_t year;
    int month;
    int day;
    int weekday; // 1 Sunday .. 7 Saturday
    int yearDay; // 0-based
    int hour;
    int minute;
    int second;
};

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

Fields fieldsUtc8(const int64_t *t) {
    const int64_t raw = t ? *t : 0;
    int64_t v = raw;
    if (raw > 0)
        v = raw > std::numeric_limits<int64_t>::max() - kUtc8Offset ? std::numeric_limits<int64_t>::max()
                                                                    : raw + kUtc8Offset;
    // The seconds of the day come from the remainder: days * kSecondsPerDay would overflow for
    // times within a day of the smallest value.
    const int64_t days = floorDiv(v, kSecondsPerDay);
    const int64_t rest = v % kSecondsPerDay;
    const int64_t secs = rest < 0 ? rest + kSecondsPerDay : rest;
    Fields f{};
    unsigned month = 1;
    unsigned day = 1;
    platform::civilFromDays(days, f.year, month, day);
    f.month = static_cast<int>(month);
    f.day = static_cast<int>(day);
    f.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7) + 1; // 1970-01-01 was a Thursday
    f.yearDay = static_cast<int>(days - platform::daysFromCivil(f.year, 1, 1));
    f.hour = static_cast<int>(secs / 3600);
    f.minute = static_cast<int>(secs / 60 % 60);
    f.second = static_cast<int>(secs % 60);
    return f;
}

// UTC+8 fields to a time value, carrying fields outside their ranges; false outside the calendar.
bool timeFromFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                    int64_t &out) {
    // Years far outside the calendar would only overflow below; they fail anyway.
    if (year < -1000000 || year > 1000000)
        return false;
    year += floorDiv(month - 1, 12);
    month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
    const int64_t days = platform::daysFromCivil(year, static_cast<unsigned>(month), 1) + (day - 1);
    const int64_t t = days * kSecondsPerDay + hour * 3600 + minute * 60 + second - kUtc8Offset;
    if (t < 0 || t > kMaxTime)
        return false;
    out = t;
    return true;
}

int64_t addDays(int64_t t, int days) {
    return t + MakeTimeSpan(days, 0, 0);
}

// Minute periods: the first matching test of the bar's minute of day decides the span to the
// next bar: the last morning bars lead to 13:00, the last afternoon bars to 09:30 of the next
// calendar day (weekends are not skipped).
struct MinuteStep {
    int ktype;
    int middayFrom;  // minute of day; from here to noon the next bar is 13:00
    int middaySpan;  // minutes
    int closingFrom; // from here to 15:00 the next bar is 09:30 of the next day
    int closingSpan;
    int step;
};
constexpr int kNoon = 12 * 60;
constexpr int kClose = 15 * 60;
constexpr MinuteStep kMinuteSteps[] = {
    {KTYPE_MIN5, 11 * 60 + 25, 95, 14 * 60 + 55, 18 * 60 + 35, 5},
    {KTYPE_MIN15, 11 * 60 + 15, 105, 14 * 60 + 45, 18 * 60 + 45, 15},
    {KTYPE_MIN30, 11 * 60, 120, 14 * 60 + 30, 19 * 60, 30},
    {KTYPE_MIN60, 10 * 60 + 30, 150, 14 * 60, 19 * 60 + 30, 60},
};

const MinuteStep *minuteStepOf(int ktype) {
    for (const MinuteStep &s : kMinuteSteps)
        if (s.ktype == ktype)
            return &s;
    return nullptr;
}

uint32_t nextMinuteBar(const MinuteStep &step, uint32_t key) {
    int64_t t = 0;
    if (!MakeTimeFromMinuteKey(key, &t))
        return kInvalidKey;
    const int minuteOfDay = GetHourUtc8(&t) * 60 + GetMinuteUtc8(&t);
    int span = step.step;
    if (minuteOfDay >= step.middayFrom && minuteOfDay < kNoon)
        span = step.middaySpan;
    else if (minuteOfDay >= step.closingFrom && minuteOfDay < kClose)
        span = step.closingSpan;
    t += MakeTimeSpan(0, 0, span);
    return MinuteKeyFromTime(&t);
}

// The minute charts' bars follow the traded minutes: a plain step of whole minutes.
uint32_t minutesLater(uint32_t key, int minutes) {
    int64_t t = 0;
    if (minutes < 1 || !MakeTimeFromMinuteKey(key, &t))
        return kInvalidKey;
    t += MakeTimeSpan(0, 0, minutes);
    return MinuteKeyFromTime(&t);
}

// Day bars: Friday leads to Monday; any other day (Saturday too) to the next.
int64_t nextTradingDay(int64_t t) {
    return addDays(t, GetWeekdayUtc8(&t) == 6 ? 3 : 1);
}

uint32_t nextDayBar(uint32_t key) {
    int64_t t = 0;
    if (!MakeTimeFromDateKey(key, &t))
        return kInvalidKey;
    t = nextTradingDay(t);
    return DateKeyFromTime(&t);
}

uint32_t nextWeekBar(uint32_t key) {
    int64_t t = 0;
    if (!MakeTimeFromDateKey(key, &t))
        return kInvalidKey;
    t = addDays(t, 7);
    return DateKeyFromTime(&t);
}

// The same day of the next month (carried past the month's end), then one trading day on.
uint32_t nextMonthBar(uint32_t key) {
    int64_t t = 0;
    if (!MakeTimeFromDateKey(key, &t))
        return kInvalidKey;
    int year = GetYearUtc8(&t);
    int month = GetMonthUtc8(&t) + 1;
    if (month > 12) {
        month = 1;
        ++year;
    }
    t = MakeLocalTime(year, month, GetDayUtc8(&t), GetHourUtc8(&t), GetMinuteUtc8(&t), GetSecondUtc8(&t));
    t = nextTradingDay(t);
    return DateKeyFromTime(&t);
}

// A strftime that ignores the process locale (the GUI sets the user's): always the C locale.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

int GetYearUtc8(const int64_t *t) {
    return static_cast<int>(fieldsUtc8(t).year);
}
int GetMonthUtc8(const int64_t *t) {
    return fieldsUtc8(t).month;
}
int GetDayUtc8(const int64_t *t) {
    return fieldsUtc8(t).day;
}
int GetWeekdayUtc8(const int64_t *t) {
    return fieldsUtc8(t).weekday;
}
int GetHourUtc8(const int64_t *t) {
    return fieldsUtc8(t).hour;
}
int GetMinuteUtc8(const int64_t *t) {
    return fieldsUtc8(t).minute;
}
int GetSecondUtc8(const int64_t *t) {
    return fieldsUtc8(t).second;
}

int IsTimeAfter(const int64_t *a, const int64_t *b) {
    return (a ? *a : 0) > (b ? *b : 0) ? 1 : 0;
}

int64_t MakeTimeSpan(int days, int hours, int minutes) {
    // 32-bit arithmetic that wraps, widened with its sign.
    const uint32_t d = static_cast<uint32_t>(days);
    const uint32_t h = static_cast<uint32_t>(hours);
    const uint32_t m = static_cast<uint32_t>(minutes);
    return static_cast<int32_t>(((d * 24u + h) * 60u + m) * 60u);
}

int64_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    int64_t t = 0;
    if (timeFromFields(year, month, day, hour, minute, second, t))
        return t;
    return platform::currentUnixMs() / 1000;
}

namespace {

int makeTime(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second,
             int64_t *out) {
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900)
        return 0;
    int64_t t = 0;
    if (!timeFromFields(year, month, day, hour, minute, second, t))
        return 0;
    if (out)
        *out = t;
    return 1;
}

} // namespace

int MakeTimeFromDateTime(uint32_t date, uint32_t time, int64_t *out) {
    return makeTime(date / 10000, date % 10000 / 100, date % 100, time / 10000, time % 10000 / 100, time % 100, out);
}

int MakeTimeFromDateKey(uint32_t key, int64_t *out) {
    return makeTime(key / 10000, key % 10000 / 100, key % 100, 0, 0, 0, out);
}

int MakeTimeFromMinuteKey(uint32_t key, int64_t *out) {
    const uint32_t rest = key % 100000000u;
    return makeTime(key / 100000000u + 1990, rest / 1000000, rest % 1000000 / 10000, rest % 10000 / 100, rest % 100, 0,
                    out);
}

uint32_t DateKeyFromTime(const int64_t *t) {
    if (!t || *t < 0)
        return kInvalidKey;
    if (*t == 0)
        return 0;
    const Fields f = fieldsUtc8(t);
    return static_cast<uint32_t>(f.year) * 10000u + static_cast<uint32_t>(f.month) * 100u +
           static_cast<uint32_t>(f.day);
}

uint32_t MinuteKeyFromTime(const int64_t *t) {
    if (!t || *t < 0)
        return kInvalidKey;
    if (*t == 0)
        return 0;
    const Fields f = fieldsUtc8(t);
    // ((((Y * 100 + M) * 100 + D) * 100 + h) * 100 + m) - 199,000,000,000, wrapping in 32 bits.
    uint32_t k = static_cast<uint32_t>(f.year);
    k = k * 100u + static_cast<uint32_t>(f.month);
    k = k * 100u + static_cast<uint32_t>(f.day);
    k = k * 100u + static_cast<uint32_t>(f.hour);
    k = k * 100u + static_cast<uint32_t>(f.minute);
    return k - 0x55530600u;
}

uint32_t NextBarTime(int ktype, uint32_t key, int minutesPerBar) {
    if (const MinuteStep *step = minuteStepOf(ktype))
        return nextMinuteBar(*step, key);
    switch (ktype) {
    case KTYPE_MIN1:
        return minutesLater(key, 1);
    case KTYPE_MINN:
        return minutesLater(key, minutesPerBar);
    case KTYPE_DAY:
        return nextDayBar(key);
    case KTYPE_WEEK:
        return nextWeekBar(key);
    case KTYPE_MONTH:
        return nextMonthBar(key);
    default:
        return kInvalidKey;
    }
}

int SecondsIntoSession(const int64_t *t) {
    if (!t || *t <= 0)
        return 0;
    const Fields f = fieldsUtc8(t);
    if (f.hour < 9 || (f.hour == 9 && f.minute < 30))
        return 0;
    const int year = static_cast<int>(f.year);
    const int64_t open = MakeLocalTime(year, f.month, f.day, 9, 30, 0);
    const int64_t close = MakeLocalTime(year, f.month, f.day, 15, 0, 0);
    if (*t < open)
        return 0;
    if (IsTimeAfter(t, &close))
        return kTradingSecondsPerDay;
    const int64_t s = *t - open;
    if (s <= 7200)
        return static_cast<int>(s);
    if (s < 12600)
        return 7200; // the midday break
    if (s <= 19800)
        return static_cast<int>(s - 5400);
    return 0;
}

std::u16string FormatTime(const int64_t *t, const char16_t *format) {
    if (!t || !format || *t < 0 || *t > kMaxTime || cLocale() == static_cast<locale_t>(nullptr))
        return {};
    const Fields f = fieldsUtc8(t);
    std::tm tm{};
    tm.tm_year = static_cast<int>(f.year - 1900);
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_wday = f.weekday - 1;
    tm.tm_yday = f.yearDay;
    tm.tm_isdst = 0;
    tm.tm_gmtoff = kUtc8Offset;
    tm.tm_zone = "CST";
    const std::string utf8Format = platform::toUtf8(format);
    char buffer[kFormatLimit * 4];
    const size_t n = strftime_l(buffer, sizeof buffer, utf8Format.c_str(), &tm, cLocale());
    if (n == 0)
        return {};
    std::u16string text = platform::fromUtf8(std::string_view(buffer, n));
    if (text.size() >= static_cast<size_t>(kFormatLimit))
        return {};
    return text;
}

std::u16string FormatTimeA(const int64_t *t, const char *format) {
    if (!format)
        return {};
    const std::u16string wide = platform::fromGbk(format);
    return FormatTime(t, wide.c_str());
}
