/*
 * Converts between FILETIME values, Unix milliseconds and calendar fields, and reads the wall and
 * monotonic clocks. A FILETIME counts 100 ns units from 1601, so 10,000 of them make a
 * millisecond. The calendar conversions pass through a day number counted from 1970-01-01, which
 * daysFromCivil and civilFromDays compute in opposite directions.
 */
#include "platform/core/Time.h"

#include <chrono>

namespace platform {

uint64_t fileTimeValue(const FILETIME& ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

FILETIME makeFileTime(uint64_t value) { return {uint32_t(value), uint32_t(value >> 32)}; }

FILETIME fileTimeFromUnixMs(int64_t unixMs) {
    // A time before the FILETIME epoch comes out negative and is clamped to 0.
    int64_t units = unixMs * 10000 + int64_t(kFileTimeUnixEpoch);
    return makeFileTime(units < 0 ? 0 : uint64_t(units));
}

int64_t unixMsFromFileTime(const FILETIME& ft) {
    return (int64_t(fileTimeValue(ft)) - int64_t(kFileTimeUnixEpoch)) / 10000;
}

// Howard Hinnant's civil-date algorithms.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. 2024-02-29 becomes year 2023 of
    // era 5, day 365 of that year, and gives 19782.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& year, unsigned& month, unsigned& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // `mp` counts months from March as 0, so 10 and 11 are January and February of the next
    // calendar year.
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = y + (month <= 2);
}

bool fileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& out) {
    uint64_t units = fileTimeValue(ft);
    if (units >= 0x8000000000000000ULL)
        return false;
    uint64_t ms = units / 10000;
    int64_t days = int64_t(ms / 86400000ULL) - 134774; // days from 1601 to 1970
    uint64_t msOfDay = ms % 86400000ULL;
    int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    if (year > 30827)
        return false;
    out.wYear = uint16_t(year);
    out.wMonth = uint16_t(month);
    out.wDay = uint16_t(day);
    // The remainder is negative before 1970, hence the added 7. Day -1 gives (-1 + 7 + 4) % 7 = 3,
    // a Wednesday.
    out.wDayOfWeek = uint16_t(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    out.wHour = uint16_t(msOfDay / 3600000);
    out.wMinute = uint16_t(msOfDay / 60000 % 60);
    out.wSecond = uint16_t(msOfDay / 1000 % 60);
    out.wMilliseconds = uint16_t(msOfDay % 1000);
    return true;
}

bool systemTimeToFileTime(const SYSTEMTIME& st, FILETIME& out) {
    // February allows 29 here; the leap year test below refuses it in other years. wDayOfWeek is
    // not looked at.
    static const unsigned daysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > daysIn[st.wMonth - 1] || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return false;
    bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
    if (st.wMonth == 2 && st.wDay == 29 && !leap)
        return false;
    int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) + 134774;
    uint64_t ms = uint64_t(days) * 86400000ULL + st.wHour * 3600000ULL + st.wMinute * 60000ULL +
                  st.wSecond * 1000ULL + st.wMilliseconds;
    out = makeFileTime(ms * 10000);
    return true;
}

int64_t currentUnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

FILETIME currentFileTime() { return fileTimeFromUnixMs(currentUnixMs()); }

// Fit only for measuring intervals: the steady clock ignores changes to the system time and has no
// fixed epoch.
uint64_t monotonicMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace platform
