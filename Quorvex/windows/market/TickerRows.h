// The ticker window's rows apart from its widgets: which entries of a product's ticker series
// are shown (the newest 100, newest first) and what each cell of a row says. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/session/TickerSeries.h"

inline constexpr uint32_t kTickerRowsShown = kTickerEntriesShown;
inline constexpr int kTickerColumns = 6;
inline constexpr uint32_t kTickerColumnTitles = 10800;

// Data rows for a series of `count` entries (0 without a series).
uint32_t TickerRowsShown(uint32_t count);
// The series index that data row `row` (1 to TickerRowsShown) shows.
uint32_t TickerEntryOfRow(uint32_t count, uint32_t row);

// Cell `col` of an entry's row: "*" or " " by the flag, the window's code, the quantity, the
// price, the time text, and `up` or `down` by the direction.
std::u16string TickerCellText(const tagTICKERENTRY &entry, std::u16string_view code, int col, std::u16string_view up,
                              std::u16string_view down);
