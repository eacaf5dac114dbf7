// How long a product's trade ticker is kept. Windows read only its newest entries: the ticker
// window the newest 100, the price depth window's buy and sell shares those of the last few
// minutes. Each entry added lets go of the ones no window can read any more, so the series
// follows the rate of trades, not the length of the session. No Qt.
#pragma once

#include <cstdint>

#include "Quorvex/session/StoreRecords.h"

// The newest entries kept whatever their age: the ticker window's rows.
inline constexpr uint32_t kTickerEntriesShown = 100;
// The longest look-back of the price depth window's shares.
inline constexpr uint32_t kTickerSecondsShown = 300;

// Appends `entry` (received at `entry.received`, 100-ns units) and drops the oldest entries
// that are neither among the newest kTickerEntriesShown nor younger than kTickerSecondsShown,
// keeping the rest in order.
void AppendTickerEntry(tagTICKERSERIES &series, const tagTICKERENTRY &entry);
