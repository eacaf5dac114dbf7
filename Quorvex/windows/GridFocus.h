// Which entry a grid's focus row stands for. Row 0 is the caption row and row r > 0 shows
// entry r - 1; a row of 0 or less, or one past the entries (the list shrank after the click),
// stands for no entry. Read the focus row when the posted grid message is handled. No Qt.
#pragma once

#include <cstddef>
#include <optional>

inline std::optional<size_t> EntryOfFocusRow(int row, size_t entryCount) {
    if (row <= 0 || static_cast<size_t>(row) > entryCount)
        return std::nullopt;
    return static_cast<size_t>(row - 1);
}
