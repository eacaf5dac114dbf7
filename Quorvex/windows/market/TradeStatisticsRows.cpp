/*
 * Formats one position record into cell text by looking the column up in a table of member
 * pointers. The place in the table is the column number, so its entries must stay in the order of
 * the column titles.
 */
#include "Quorvex/windows/market/TradeStatisticsRows.h"

#include "Quorvex/windows/grid/CellText.h"
#include "platform/core/Utf16.h"

namespace {

// A cell of a quantity and its price, or of a figure alone; `price` is null for the code and
// the in/out column.
struct tagSTATISTICSCOLUMN {
    int32_t tagPOSITIONRECORD::*quantity;
    double tagPOSITIONRECORD::*price;
    const char *format; // for a figure alone
};

constexpr tagSTATISTICSCOLUMN kColumns[kTradeStatisticsColumns] = {
    {nullptr, nullptr, nullptr},
    {&tagPOSITIONRECORD::prevQty, &tagPOSITIONRECORD::prevPrice, nullptr},
    {nullptr, nullptr, nullptr},
    {&tagPOSITIONRECORD::dayBuyQty, &tagPOSITIONRECORD::dayBuyPrice, nullptr},
    {&tagPOSITIONRECORD::daySellQty, &tagPOSITIONRECORD::daySellPrice, nullptr},
    {&tagPOSITIONRECORD::netQty, &tagPOSITIONRECORD::avgPrice, nullptr},
    {nullptr, &tagPOSITIONRECORD::marketPrice, "%0.2f"},
    {nullptr, &tagPOSITIONRECORD::profitLoss, "%0.2f"},
    {nullptr, &tagPOSITIONRECORD::fxRate, "%0.4f"},
    {nullptr, &tagPOSITIONRECORD::profitLossBase, "%0.2f"},
};

} // namespace

std::u16string TradeStatisticsCellText(const tagPOSITIONRECORD &record, int col) {
    if (col == 0)
        return std::u16string(platform::fieldView(record.code));
    // The range test comes before the table is indexed; a null price then marks a column with
    // nothing to show.
    if (col < 0 || col >= kTradeStatisticsColumns || !kColumns[col].price)
        return {};
    const tagSTATISTICSCOLUMN &c = kColumns[col];
    if (c.quantity) {
        const int32_t quantity = record.*c.quantity;
        return quantity == 0 ? std::u16string() : PrintfText("%d@%0.2f", quantity, record.*c.price);
    }
    const double value = record.*c.price;
    // Only an exact 0 is left empty: 0.001 under "%0.2f" shows as 0.00.
    return value == 0.0 ? std::u16string() : PrintfText(c.format, value);
}
