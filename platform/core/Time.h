// Calendar and clock conversions: FILETIME (100-ns units since 1601-01-01 UTC), SYSTEMTIME
// (broken-down UTC fields) and a monotonic clock for intervals. No machine time zone is used.
#pragma once

#include <cstdint>

namespace platform {

struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek; // 0 = Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// 100-ns units between 1601-01-01 and 1970-01-01.
inline constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

uint64_t fileTimeValue(const FILETIME& ft);
FILETIME makeFileTime(uint64_t value);

// Unix time in milliseconds <-> FILETIME (times before 1601 clamp to 0).
FILETIME fileTimeFromUnixMs(int64_t unixMs);
int64_t unixMsFromFileTime(const FILETIME& ft);

// Broken-down UTC fields; false (output untouched) for fields out of range.
bool fileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& out);
bool systemTimeToFileTime(const SYSTEMTIME& st, FILETIME& out);

// Days since 1970-01-01 for a proleptic Gregorian date and back (no time zone involved).
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day);
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

// The wall clock as UTC, and a monotonic clock for measuring intervals.
FILETIME currentFileTime();
int64_t currentUnixMs();
uint64_t monotonicMs();

} // namespace platform
