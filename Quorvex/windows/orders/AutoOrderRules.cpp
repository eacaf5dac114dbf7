/*
 * Decides what an automatic run sends and how fast, working only from the field values and an
 * order's number. The field check also settles the mode, and for a timed run it bars a rate of 0,
 * which the pace would divide by. Side and price follow from the number alone, so nothing is
 * remembered between orders.
 */
#include "Quorvex/windows/orders/AutoOrderRules.h"

#include <cmath>
#include <tuple>

#include "Quorvex/windows/orders/OrderRequest.h"

AutoOrderCheck CheckAutoOrderFields(const AutoOrderFields &f, bool productKnown) {
    if (!productKnown)
        return {IDS_AUTO_UNKNOWN_PRODUCT};
    if (f.seconds == 0 && f.count == 0)
        return {IDS_AUTO_NO_TIME_OR_COUNT};
    if (f.seconds != 0 && f.count != 0)
        return {IDS_AUTO_TIME_AND_COUNT};
    const AutoOrderMode mode = f.seconds != 0 ? AutoOrderMode::Timed : AutoOrderMode::Count;
    // Negated comparisons here and below also refuse NaN. The rate of a count run is not looked
    // at.
    if (mode == AutoOrderMode::Timed && !(f.rate > 0))
        return {IDS_AUTO_RATE_NOT_POSITIVE};
    if (!(f.fillRate >= 0 && f.fillRate <= 1))
        return {IDS_AUTO_BAD_FILL_RATE};
    if (f.high == 0 || f.low == 0 || !std::isfinite(f.high) || !std::isfinite(f.low))
        return {IDS_AUTO_ZERO_PRICE};
    return {0, mode};
}

SendingPace PaceOf(double rate) {
    // A rate of 2.7 gives 2 orders every 1000 ms; 0.05 gives one every 20000 ms.
    if (rate >= 1)
        return {static_cast<uint32_t>(rate), 1000};
    return {1, static_cast<uint32_t>(1000 / rate)};
}

uint32_t SideOfOrder(uint32_t n) {
    return n % 2;
}

// Compared in millionths, so a fill rate of 0.3 gives three low orders, not the four that
// 0.3 * 10 > 3 in binary floating point would give.
double PriceOfOrder(uint32_t n, const AutoOrderFields &fields) {
    // A fill rate of 0.25 becomes 250000, which exceeds 0, 100000 and 200000, so orders 0 to 2 of
    // every ten take the low field.
    const long long share = std::llround(fields.fillRate * 1e6);
    return share > static_cast<long long>(n % 10) * 100000 ? fields.low : fields.high;
}

tagORDERREQUEST AutoOrderRequest(const OrderIdentity &identity, const AutoOrderFields &fields, uint32_t n) {
    tagORDERREQUEST request{};
    SetOrderIdentity(request, identity);
    SetOrderCode(request, fields.code);
    request.quantity = 1;
    request.auction = 0;
    request.openClose = 1;
    request.validity = 0;
    request.active = 1;
    request.side = SideOfOrder(n);
    request.price = PriceOfOrder(n, fields);
    SetOrderCondition(request, ConditionLetter('L'));
    return request;
}

bool ScheduleDue(int hour, int minute, int second, int dueHour, int dueMinute, int dueSecond) {
    // The hour decides first, then minute, then second: a schedule of 9:30:00 is not due at
    // 9:30:00 but is at 9:30:01.
    return std::tie(hour, minute, second) > std::tie(dueHour, dueMinute, dueSecond);
}
