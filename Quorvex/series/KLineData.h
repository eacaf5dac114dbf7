// The bar of a K-line series and the period codes of a series. Bars are plain records, copied
// whole; `key` is a minute key for the intraday periods and a date key for day, week and month.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct tagKLINEDATA {
    uint8_t reserved[28]; // always zero; travels with the bar
    uint32_t key;         // minute key (KType 1..7) or date key (8..10)
    int64_t time;         // seconds since 1970-01-01 UTC
    float open;
    float high;
    float low;
    float close;
    float volume;
    float amount; // 0: the minute data carries no amount
    float reserved2;
};
// In-process only: the fields keep their natural alignment (the time value is 8-aligned).
static_assert(offsetof(tagKLINEDATA, key) == 28);
static_assert(offsetof(tagKLINEDATA, time) == 32);
static_assert(offsetof(tagKLINEDATA, open) == 40);
static_assert(offsetof(tagKLINEDATA, reserved2) == 64);
static_assert(std::is_trivially_copyable_v<tagKLINEDATA>);

// Period codes. Functions take them as int, so values outside the list can be passed.
enum KType : int32_t {
    KTYPE_MIN1 = 1, // 1-minute bars from the data store's minute data
    KTYPE_MINN = 2, // N-minute bars aggregated from the 1-minute series
    KTYPE_MIN5 = 3,
    KTYPE_UNKNOWN = 4, // a series without a known period
    KTYPE_MIN15 = 5,
    KTYPE_MIN30 = 6,
    KTYPE_MIN60 = 7,
    KTYPE_DAY = 8,
    KTYPE_WEEK = 9,
    KTYPE_MONTH = 10,
    KTYPE_TICK = 12, // no series: the product's tick array
};

// 1 for day, week and month, else 0.
int IsDayKType(int ktype);
