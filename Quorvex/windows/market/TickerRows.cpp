/*
 * Turns a product's ticker series, stored oldest first, into display rows and cell text.
 */
#include "Quorvex/windows/market/TickerRows.h"

#include <algorithm>

#include "Quorvex/windows/grid/CellText.h"
#include "platform/core/Utf16.h"

uint32_t TickerRowsShown(uint32_t count) {
    return std::min(count, kTickerRowsShown);
}

uint32_t TickerEntryOfRow(uint32_t count, uint32_t row) {
    // Row 1 is the last entry: with 250 entries, row 1 gives 249 and row 100 gives 150. Row 0
    // would give 250, one past the end.
    return count - row;
}

std::u16string TickerCellText(const tagTICKERENTRY &entry, std::u16string_view code, int col, std::u16string_view up,
                              std::u16string_view down) {
    switch (col) {
    case 0:
        return entry.flag != 0 ? u"*" : u" ";
    case 1:
        return std::u16string(code);
    case 2:
        return PrintfText("%u", entry.quantity);
    case 3:
        return PrintfText("%0.2f", entry.price);
    case 4:
        return std::u16string(platform::fieldView(entry.timeText));
    case 5:
        return std::u16string(entry.direction != 0 ? up : down);
    // A column outside 0 to 5 gives an empty text.
    default:
        return {};
    }
}
