// Moving between the three ways the charts write a moment: a time value (signed seconds since
// 1970-01-01 UTC; 0 no time, -1 invalid), the keys that name a bar (date key YYYYMMDD and the
// minute key (year - 1990) * 10^8 + MMDDhhmm) and calendar fields. All calendar fields are the
// exchange's (UTC+8), computed here without the machine's time zone, so charts read the same
// everywhere. Also the next bar's key per period and the trading seconds elapsed in a day.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t kInvalidKey = 0xFFFFFFFFu;
inline constexpr int64_t kUtc8Offset = 28800;       // seconds east of UTC
inline constexpr int kTradingSecondsPerDay = 14400; // 09:30-11:30 and 13:00-15:00

// Calendar fields of *t in UTC+8 (of t itself for t <= 0; a null pointer reads as 0).
int GetYearUtc8(const int64_t *t);
int GetMonthUtc8(const int64_t *t);
int GetDayUtc8(const int64_t *t);
int GetWeekdayUtc8(const int64_t *t); // 1 Sunday .. 7 Saturday
int GetHourUtc8(const int64_t *t);
int GetMinuteUtc8(const int64_t *t);
int GetSecondUtc8(const int64_t *t);

// 1 when *a > *b.
int IsTimeAfter(const int64_t *a, const int64_t *b);
// ((days * 24 + hours) * 60 + minutes) * 60 seconds, in 32-bit arithmetic.
int64_t MakeTimeSpan(int days, int hours, int minutes);
// The time of UTC+8 fields; fields outside their ranges carry (April 31 is May 1). A time the
// calendar cannot give (before 1970 or after 3000) yields the current time.
int64_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second);

// Fields to time value: 1, or 0 with *out untouched (day outside 1..31, month outside 1..12,
// year below 1900, or a time outside 1970..3000).
int MakeTimeFromDateTime(uint32_t date, uint32_t time, int64_t *out);
int MakeTimeFromDateKey(uint32_t key, int64_t *out);
int MakeTimeFromMinuteKey(uint32_t key, int64_t *out);

// Time value to keys: 0 for time 0, kInvalidKey for a negative time.
uint32_t DateKeyFromTime(const int64_t *t);
uint32_t MinuteKeyFromTime(const int64_t *t);

// The key of the bar after `key`: for KType 3, 5, 6, 7 (minute keys, skipping the midday break
// and the night), 8, 9, 10 (date keys), and for the minute charts' own series, KType 1 (the next
// minute) and 2 (`minutesPerBar` minutes on: these series hold whatever minutes the market
// traded, so no break is skipped); kInvalidKey for every other KType or a bad key.
uint32_t NextBarTime(int ktype, uint32_t key, int minutesPerBar = 1);

// Trading seconds elapsed on the day of *t, 0..14,400.
int SecondsIntoSession(const int64_t *t);

// The time formatted in UTC+8 with strftime conversions ("%H:%M", "%m/%d/%H:%M"); empty when
// the time cannot be shown or the text would be longer than 127 characters.
std::u16string FormatTime(const int64_t *t, const char16_t *format);
// The same with an 8-bit (GBK) format.
std::u16string FormatTimeA(const int64_t *t, const char *format);
