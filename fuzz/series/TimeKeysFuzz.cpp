// Fuzzes the calendar with what the data source hands the chart data pump: minute and tick
// records whose date and time words are any value, and keys derived from them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Quorvex/chartfeed/DbFetch.h"
#include "Quorvex/series/KLineData.h"
#include "Quorvex/series/TimeKeys.h"
#include "platform/core/ByteReader.h"

namespace {

void exercise(uint32_t date, uint32_t time, int32_t ktype) {
    int64_t t = -7;
    if (MakeTimeFromDateTime(date, time, &t)) {
        const uint32_t minuteKey = MinuteKeyFromTime(&t);
        const uint32_t dateKey = DateKeyFromTime(&t);
        if (t <= 0 || dateKey == kInvalidKey)
            std::abort(); // a converted time is a real, positive time
        NextBarTime(ktype, minuteKey);
        NextBarTime(ktype, dateKey);
        if (SecondsIntoSession(&t) > kTradingSecondsPerDay)
            std::abort();
        FormatTime(&t, u"%Y-%m-%d %H:%M:%S %a %j");
    } else if (t != -7) {
        std::abort(); // a failed conversion leaves its output alone
    }
    NextBarTime(ktype, date);
    int64_t raw = static_cast<int64_t>(static_cast<uint64_t>(date) << 32 | time);
    GetYearUtc8(&raw);
    MinuteKeyFromTime(&raw);
    FormatTime(&raw, u"%H:%M");
    MakeLocalTime(static_cast<int>(date), static_cast<int>(time), ktype, ktype, static_cast<int>(date),
                  static_cast<int>(time));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    platform::ByteReader in(data, size);
    tagMINUTEDATA record{};
    int32_t ktype = 0;
    while (in.record(record) && in.i32(ktype))
        exercise(record.date, record.time, ktype);
    return 0;
}
