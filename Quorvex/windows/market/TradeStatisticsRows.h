// The trade statistics window's cells apart from its widgets: one row per position record, ten
// columns, each empty while the figure it shows is 0. No Qt.
#pragma once

#include <cstdint>
#include <string>

#include "Quorvex/session/StoreRecords.h"

inline constexpr int kTradeStatisticsColumns = 10;
inline constexpr uint32_t kTradeStatisticsColumnTitles = 10900;

// The code; "%d@%0.2f" of the previous day's, today's long and short (negative) and the net
// position with their prices; the market price, P/L, the exchange rate ("%0.4f") and the P/L in
// the base currency. Column 2 (in/out) is always empty.
std::u16string TradeStatisticsCellText(const tagPOSITIONRECORD &record, int col);
