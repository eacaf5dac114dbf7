// Positions: a long and a short record per product held, booked from trades and from the
// previous day's entries of the order list; the first-in-first-out open cost; the rows of the
// positions page; and the position summary table of the account window.
//
// A closing trade larger than what its record holds closes what is held and opens the rest on
// the other side, as the broker must have booked it: a record never goes past flat, so a short
// position is never shown as a negative long one. The average price of a record is that of the
// lots still open (first in, first out), a price among the fills; the day's figures carry the
// rest.
#include "Quorvex/session/TradingDataStore.h"

#include "Quorvex/session/StoreSort.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <optional>

using platform::copyField;
using platform::fieldView;

namespace {

int32_t clampQty(int64_t q) {
    return q > INT32_MAX ? INT32_MAX : (q < INT32_MIN ? INT32_MIN : static_cast<int32_t>(q));
}

// netQty and avgPrice by their definitions; a flat record shows an average price of 0.
void settle(tagPOSITIONRECORD &r) {
    const int64_t net = int64_t{r.prevQty} + r.dayBuyQty + r.daySellQty;
    r.netQty = clampQty(net);
    r.avgPrice = net == 0 ? 0.0
                          : (r.prevQty * r.prevPrice + r.dayBuyQty * r.dayBuyPrice + r.daySellQty * r.daySellPrice) /
                                static_cast<double>(net);
}

void addBuy(tagPOSITIONRECORD &r, uint32_t b, double p) {
    const int64_t qty = int64_t{r.dayBuyQty} + b;
    r.dayBuyPrice = (r.dayBuyQty * r.dayBuyPrice + b * p) / static_cast<double>(qty);
    r.dayBuyQty = clampQty(qty);
}

void addSell(tagPOSITIONRECORD &r, uint32_t s, double p) {
    const int64_t qty = int64_t{r.daySellQty} - s;
    r.daySellPrice = (r.daySellQty * r.daySellPrice - s * p) / static_cast<double>(qty);
    r.daySellQty = clampQty(qty);
}

std::unique_ptr<tagPOSITIONRECORD> emptyRecord(std::u16string_view code, uint32_t side) {
    auto r = std::make_unique<tagPOSITIONRECORD>();
    *r = {};
    copyField(r->code, code);
    r->side = side;
    r->fxRate = 1.0;
    return r;
}

struct Lot {
    int64_t quantity;
    double price;
};

// Takes `quantity` from the oldest lots first; what the lots do not hold opens the other side.
void consume(std::deque<Lot> &lots, std::deque<Lot> &otherSide, int64_t quantity, double price) {
    while (quantity > 0 && !lots.empty()) {
        Lot &lot = lots.front();
        if (lot.quantity >= quantity) {
            lot.quantity -= quantity;
            return;
        }
        quantity -= lot.quantity;
        lots.pop_front();
    }
    if (quantity > 0)
        otherSide.push_back({quantity, price});
}

double costOf(const std::deque<Lot> &lots) {
    double cost = 0.0;
    for (const Lot &lot : lots)
        cost += static_cast<double>(lot.quantity) * lot.price;
    return cost;
}

int64_t quantityOf(const std::deque<Lot> &lots) {
    int64_t quantity = 0;
    for (const Lot &lot : lots)
        quantity += lot.quantity;
    return quantity;
}

uint32_t magnitude(int32_t q) {
    return q < 0 ? static_cast<uint32_t>(-int64_t{q}) : static_cast<uint32_t>(q);
}

uint32_t sumCapped(uint32_t a, uint32_t b) {
    return b > UINT32_MAX - a ? UINT32_MAX : a + b;
}

} // namespace

void CTradingDataStore::UpdatePosition(uint32_t openFlag, const tagTRADERECORD &trade, uint32_t buyQty,
                                       uint32_t sellQty, double price) {
    withLock([&](store::Outbox &out) {
        updatePositionLocked(openFlag, fieldView(trade.code), buyQty, sellQty, price);
        accountTouchedLocked(out);
    });
}

void CTradingDataStore::updatePositionLocked(uint32_t o, std::u16string_view code, uint32_t b, uint32_t s, double p) {
    if (o == 0 && (b == 0) != (s == 0)) {
        // A closing buy closes the short record, a closing sell the long one.
        const uint32_t q = b != 0 ? b : s;
        const std::optional<uint32_t> held = closableLocked(code, b != 0 ? 0 : 1);
        if (held && q > *held) {
            const uint32_t rest = q - *held;
            if (*held > 0)
                updatePositionLocked(0, code, b != 0 ? *held : 0, s != 0 ? *held : 0, p);
            updatePositionLocked(1, code, b != 0 ? rest : 0, s != 0 ? rest : 0, p);
            return;
        }
    }
    const tagPRODUCTRECORD *product = findProductLocked(code);
    const double market = product ? product->last : 0.0;
    auto it = positionIndex_.find(code);
    if (it != positionIndex_.end() && !it->second.empty()) {
        for (tagPOSITIONRECORD *r : it->second) {
            r->marketPrice = market;
            const bool isLong = r->side == 1;
            if (o != 0) {
                if (b != 0 && isLong)
                    addBuy(*r, b, p);
                if (s != 0 && !isLong)
                    addSell(*r, s, p);
            } else {
                if (s != 0 && isLong)
                    addSell(*r, s, p);
                if (b != 0 && !isLong)
                    addBuy(*r, b, p);
            }
            settle(*r);
        }
        return;
    }
    if (o == 0)
        return; // a closing trade of a product without records changes nothing
    const uint32_t side = b != 0 ? 1 : 0;
    auto record = emptyRecord(code, side);
    record->marketPrice = market;
    if (b != 0) {
        record->dayBuyQty = clampQty(b);
        record->dayBuyPrice = p;
    }
    if (s != 0) {
        record->daySellQty = clampQty(-int64_t{s});
        record->daySellPrice = p;
    }
    settle(*record);
    appendPositionLocked(std::move(record));
    appendPositionLocked(emptyRecord(code, side == 1 ? 0 : 1));
}

std::optional<uint32_t> CTradingDataStore::closableLocked(std::u16string_view code, uint32_t side) const {
    auto it = positionIndex_.find(code);
    if (it == positionIndex_.end() || it->second.empty())
        return std::nullopt; // no records: the closing trade changes nothing
    uint32_t held = 0;
    for (const tagPOSITIONRECORD *r : it->second)
        if (r->side == side) {
            const int64_t net = side == 1 ? int64_t{r->netQty} : -int64_t{r->netQty};
            held = net > 0 ? static_cast<uint32_t>(std::min<int64_t>(net, UINT32_MAX)) : 0;
        }
    return held;
}

void CTradingDataStore::setPreviousDayLocked(std::u16string_view code, uint32_t quantity, double price, bool isLong) {
    const tagPRODUCTRECORD *product = findProductLocked(code);
    const uint32_t side = isLong ? 1 : 0;
    auto fresh = [&](tagPOSITIONRECORD &r) {
        r = *emptyRecord(code, side);
        r.marketPrice = product ? product->last : 0.0;
        r.prevQty = clampQty(isLong ? int64_t{quantity} : -int64_t{quantity});
        r.prevPrice = price;
        settle(r);
    };
    bool found = false;
    if (auto it = positionIndex_.find(code); it != positionIndex_.end()) {
        for (tagPOSITIONRECORD *r : it->second) {
            if (r->side != side)
                continue;
            fresh(*r);
            found = true;
        }
    }
    if (!found) {
        auto record = std::make_unique<tagPOSITIONRECORD>();
        fresh(*record);
        appendPositionLocked(std::move(record));
        appendPositionLocked(emptyRecord(code, side == 1 ? 0 : 1));
    }
    summaryDirty_ = true;
    rebuildOpenCostLocked(code);
}

void CTradingDataStore::appendPositionLocked(std::unique_ptr<tagPOSITIONRECORD> record) {
    positionIndex_[std::u16string(fieldView(record->code))].push_back(record.get());
    if (record->prevQty != 0)
        summaryDirty_ = true;
    positions.push_back(std::move(record));
    positionCalcDirty_ = true;
}

void CTradingDataStore::RebuildOpenCost(std::u16string_view code) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    rebuildOpenCostLocked(code);
}

void CTradingDataStore::rebuildOpenCostLocked(std::u16string_view code) {
    auto it = positionIndex_.find(code);
    if (it == positionIndex_.end())
        return;
    std::deque<Lot> longLots, shortLots;
    for (const tagPOSITIONRECORD *r : it->second) {
        if (r->prevQty > 0)
            longLots.push_back({r->prevQty, r->prevPrice});
        else if (r->prevQty < 0)
            shortLots.push_back({-int64_t{r->prevQty}, r->prevPrice});
    }
    for (const auto &t : trades) {
        if (fieldView(t->code) != code)
            continue;
        if (t->openFlag != 0) {
            if (t->buyQty != 0)
                longLots.push_back({t->buyQty, t->tradePrice});
            if (t->sellQty != 0)
                shortLots.push_back({t->sellQty, t->tradePrice});
        } else {
            consume(longLots, shortLots, t->sellQty, t->tradePrice);
            consume(shortLots, longLots, t->buyQty, t->tradePrice);
        }
    }
    for (tagPOSITIONRECORD *r : it->second) {
        const std::deque<Lot> &lots = r->side == 1 ? longLots : shortLots;
        r->openCost = costOf(lots);
        const int64_t open = quantityOf(lots);
        if (open != 0 && open == std::abs(int64_t{r->netQty}))
            r->avgPrice = r->openCost / static_cast<double>(open);
    }
}

uint32_t CTradingDataStore::CountPositionRows() const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    uint32_t n = 0;
    for (const auto &r : positions)
        n += r->netQty != 0 || sumOrderQuantityLocked(fieldView(r->code), r->side) != 0;
    return n;
}

const tagPOSITIONRECORD *CTradingDataStore::GetPositionRow(uint32_t n) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (const auto &r : positions) {
        if (r->netQty == 0 && sumOrderQuantityLocked(fieldView(r->code), r->side) == 0)
            continue;
        if (n-- == 0)
            return r.get();
    }
    return nullptr;
}

double CTradingDataStore::SumOrderAmount(std::u16string_view code, uint32_t side) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagPRODUCTPARAM *m = findParamLocked(code);
    if (!m)
        return 0.0;
    double amount = 0.0;
    for (const auto &o : orders) {
        if (fieldView(o->code) != code || o->openFlag != 1 || (o->buyOutstanding != 0 ? 1u : 0u) != side)
            continue;
        const double q = o->buyOutstanding != 0 ? o->buyOutstanding : o->sellOutstanding;
        amount += (m->marginMode == 0 ? q * o->price * m->marginRate : q * m->marginRate) * m->multiplier;
    }
    for (const auto &r : positions) {
        if (fieldView(r->code) != code || r->side != side || r->netQty == 0)
            continue;
        const double lots = std::fabs(static_cast<double>(r->netQty));
        amount += (m->marginMode == 0 ? r->openCost * m->marginRate : lots * m->marginRate) * m->multiplier;
    }
    return amount;
}

void CTradingDataStore::BuildPositionSummary() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    summaryDirty_ = true;
    buildPositionSummaryLocked();
}

// Rebuilt from the positions and the trades in time order. A trade that comes last in time is
// added to the rows as one more step; anything else (a previous-day position, a sort of the
// trades, an earlier trade) rebuilds them. A price change leaves them as they are.
void CTradingDataStore::buildPositionSummaryLocked() {
    if (summaryDirty_)
        rebuildSummaryRowsLocked();
    else if (!summaryShuffled_)
        return;
    // Sized for what there is to show: a held product in no group appears too.
    reservePositionSummaryLocked(static_cast<uint32_t>(summaryBuilt_.size()));
    std::copy(summaryBuilt_.begin(), summaryBuilt_.end(), positionSummary.get());
    positionSummaryCount = static_cast<uint32_t>(summaryBuilt_.size());
    summaryShuffled_ = false;
}

void CTradingDataStore::rebuildSummaryRowsLocked() {
    if (tradesByTimeDirty_) {
        tradesByTime_.clear();
        for (const auto &t : trades)
            tradesByTime_.push_back(t.get());
        std::stable_sort(tradesByTime_.begin(), tradesByTime_.end(), tradeEarlier);
        tradesByTimeDirty_ = false;
    }
    summaryBuilt_.clear();
    summaryRowsOfCode_.clear();
    for (const auto &r : positions) {
        const std::u16string_view code = fieldView(r->code);
        if (r->prevQty != 0 && !findSummaryRowLocked(code, [&](const auto &row) { return row.side == r->side; }))
            addSummaryRowLocked(code, r->side, 0, 0, magnitude(r->prevQty));
    }
    for (const tagTRADERECORD *t : tradesByTime_)
        addTradeToSummaryLocked(*t);
    summaryDirty_ = false;
}

bool CTradingDataStore::tradeEarlier(const tagTRADERECORD *a, const tagTRADERECORD *b) {
    return fieldView(a->timeText) < fieldView(b->timeText);
}

template <class Fits>
tagPOSITIONSUMMARYROW *CTradingDataStore::findSummaryRowLocked(std::u16string_view code, Fits fits) {
    auto it = summaryRowsOfCode_.find(code);
    if (it != summaryRowsOfCode_.end())
        for (size_t i : it->second)
            if (fits(summaryBuilt_[i]))
                return &summaryBuilt_[i];
    return nullptr;
}

void CTradingDataStore::addSummaryRowLocked(std::u16string_view code, uint32_t side, uint32_t total, uint32_t today,
                                            uint32_t previous) {
    tagPOSITIONSUMMARYROW row = {};
    copyField(row.code, code);
    row.side = side;
    row.total = total;
    row.today = today;
    row.previous = previous;
    summaryRowsOfCode_[std::u16string(code)].push_back(summaryBuilt_.size());
    summaryBuilt_.push_back(row);
}

// One trade, in time order, on the summary rows.
void CTradingDataStore::addTradeToSummaryLocked(const tagTRADERECORD &t) {
    const std::u16string_view code = fieldView(t.code);
    const uint32_t side = t.buyQty != 0 ? 1 : 0;
    const uint32_t q = magnitude(side == 1 ? t.buyQty : t.sellQty);
    const bool opening = t.openFlag != 0;
    tagPOSITIONSUMMARYROW *row =
        findSummaryRowLocked(code, [&](const auto &candidate) { return opening == (candidate.side == side); });
    if (!row) {
        if (opening)
            addSummaryRowLocked(code, side, q, q, previousQuantityLocked(code, side));
        return;
    }
    if (!opening && q > sumCapped(row->today, row->previous)) {
        // Beyond what the row holds: that is closed, the rest opens the trade's own side.
        const uint32_t held = row->today + row->previous;
        row->total = sumCapped(row->total, held);
        row->today = 0;
        row->previous = 0;
        tagTRADERECORD rest = t;
        (side == 1 ? rest.buyQty : rest.sellQty) = static_cast<int32_t>(std::min<uint32_t>(q - held, INT32_MAX));
        rest.openFlag = 1;
        addTradeToSummaryLocked(rest);
        return;
    }
    row->total = sumCapped(row->total, q);
    if (opening) {
        row->today = sumCapped(row->today, q);
    } else if (q > row->today) {
        const uint32_t fromPrevious = q - row->today;
        row->previous = row->previous > fromPrevious ? row->previous - fromPrevious : 0;
        row->today = 0;
    } else {
        row->today -= q;
    }
}

uint32_t CTradingDataStore::previousQuantityLocked(std::u16string_view code, uint32_t side) const {
    auto it = positionIndex_.find(code);
    if (it != positionIndex_.end())
        for (const tagPOSITIONRECORD *r : it->second)
            if (r->side == side)
                return magnitude(r->prevQty);
    return 0;
}

// Keeps the time order and the summary up to date for a trade just appended to the list.
void CTradingDataStore::summaryTakesTradeLocked(const tagTRADERECORD *trade) {
    if (tradesByTimeDirty_) {
        summaryDirty_ = true;
        return;
    }
    auto at = std::upper_bound(tradesByTime_.begin(), tradesByTime_.end(), trade, tradeEarlier);
    const bool last = at == tradesByTime_.end();
    tradesByTime_.insert(at, trade);
    if (!last || summaryDirty_) {
        summaryDirty_ = true;
        return;
    }
    addTradeToSummaryLocked(*trade);
    summaryShuffled_ = true; // the block takes the new rows at the next build
}

void CTradingDataStore::SortPositionSummary(uint32_t column, uint32_t flag) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    using Row = tagPOSITIONSUMMARYROW;
    static const std::vector<store::SortColumn<Row>> columns = {
        store::textColumn<Row>([](const Row &r) { return fieldView(r.code); }),
        store::numberColumn<Row>([](const Row &r) { return r.side; }),
        store::numberColumn<Row>([](const Row &r) { return r.total; }),
        store::numberColumn<Row>([](const Row &r) { return r.today; }),
        store::numberColumn<Row>([](const Row &r) { return r.previous; }),
    };
    std::vector<Row> rows(positionSummary.get(), positionSummary.get() + positionSummaryCount);
    // This page reads the flag the other way round from the order and trade pages.
    store::sortByColumn(rows, columns, column, flag, false);
    std::copy(rows.begin(), rows.end(), positionSummary.get());
    summaryShuffled_ = true;
}

std::vector<tagPOSITIONRECORD> CTradingDataStore::CopyPositions() const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::vector<tagPOSITIONRECORD> copies;
    copies.reserve(positions.size());
    for (const auto &position : positions)
        copies.push_back(*position);
    return copies;
}
