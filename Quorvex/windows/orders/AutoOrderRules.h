// The automatic order generator's rules without a display: the field checks, the pace of the
// sending timer, the side and price of the n-th order, its request and the schedule's test.
#pragma once

#include <cstdint>
#include <string>

#include "Quorvex/session/RequestRecords.h"

struct OrderIdentity;

enum AutoOrderString : uint32_t {
    IDS_AUTO_UNKNOWN_PRODUCT = 607,
    IDS_AUTO_NO_TIME_OR_COUNT = 608,
    IDS_AUTO_TIME_AND_COUNT = 609,
    IDS_AUTO_RATE_NOT_POSITIVE = 610,
    IDS_AUTO_BAD_FILL_RATE = 611,
    IDS_AUTO_ZERO_PRICE = 612,
    IDS_AUTO_CAPTION = 613,
};

// The most a run may ask for (the dialog's range checks).
inline constexpr double kAutoMaxRate = 50;
inline constexpr int kAutoMaxCount = 1000;
inline constexpr int kAutoMaxSeconds = 86400;

// The dialog's fields with their defaults (the high price is below the low one, as shipped).
struct AutoOrderFields {
    std::u16string code = u"IF0803";
    double rate = 0.05;
    int count = 0;
    int seconds = 600;
    double fillRate = 1.0;
    double high = 5790.0;
    double low = 5820.0;
};

enum class AutoOrderMode { Count = 0, Timed = 1 };

struct AutoOrderCheck {
    uint32_t refusal = 0; // a string id, 0 when the run may start
    AutoOrderMode mode = AutoOrderMode::Count;
};
// The checks of Start in order: product, time or count, rate, fill rate, prices.
AutoOrderCheck CheckAutoOrderFields(const AutoOrderFields &fields, bool productKnown);

struct SendingPace {
    uint32_t perTick;
    uint32_t intervalMs;
};
// A rate of 1 or more sends its whole part in one burst each second; below 1 one order every
// 1,000 / rate ms.
SendingPace PaceOf(double rate);

// The n-th order (n from 0) of a run: sells at even n, buys at odd n.
uint32_t SideOfOrder(uint32_t n);
// The first tenths of every ten orders, as many as the fill rate has, take the low-price field.
double PriceOfOrder(uint32_t n, const AutoOrderFields &fields);
// One lot at the order's side and price, open, active, condition "L".
tagORDERREQUEST AutoOrderRequest(const OrderIdentity &identity, const AutoOrderFields &fields, uint32_t n);

// True when the time of day (h, m, s) is strictly later than the schedule's.
bool ScheduleDue(int hour, int minute, int second, int dueHour, int dueMinute, int dueSecond);
