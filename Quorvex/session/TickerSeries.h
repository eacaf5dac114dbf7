// How long a product's trade ticker is kept. Windows read only its newest entries: the ticker
// window the newest 100, the price depth window's buy and sell shares those of the last few
// minutes. Whenever a series' block fills, entries no window can read any more are let go, so
// the series follows the rate of trades, not the length of the session. No Qt.
#pragma once

#include <cstdint>

#include "Quorvex/session/StoreRecords.h"

// The newest entries kept whatever their age: the ticker window's rows.
inline constexpr uint32_t kTickerEntriesShown = 100;
// The longest look-back of the price depth window's shares.
inline constexpr uint32_t kTickerSecondsShown = 300;

// Makes room for one more entry in a full series at time `now` (100-ns units, as `received`):
// drops the oldest entries that are neither among the newest kTickerEntriesShown nor younger
// than kTickerSecondsShown, keeping the rest in order, and sizes the block to what is kept: room
// for half as many again (a busy series' appends stay linear), less when a quieter spell leaves
// it mostly empty.
void MakeTickerRoom(tagTICKERSERIES &series, uint64_t now);
