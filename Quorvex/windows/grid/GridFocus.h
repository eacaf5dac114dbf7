// Rules of the list grids that need no widgets.
//
// Which entry a grid's focus row stands for. Row 0 is the caption row and row r > 0 shows
// entry r - 1; a row of 0 or less, or one past the entries (the list shrank after the click),
// stands for no entry. Read the focus row when the posted grid message is handled. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

inline std::optional<size_t> EntryOfFocusRow(int row, size_t entryCount) {
    if (row <= 0 || static_cast<size_t>(row) > entryCount)
        return std::nullopt;
    return static_cast<size_t>(row - 1);
}

// A press on caption column `column` (0 or more): the same column again flips the sort flag,
// another column sorts by it with flag 1. False (nothing changed) for a column below 0.
inline bool AdvanceSortState(int column, int &sortColumn, int &sortFlag) {
    if (column < 0)
        return false;
    if (column == sortColumn) {
        sortFlag = sortFlag ? 0 : 1;
    } else {
        sortColumn = column;
        sortFlag = 1;
    }
    return true;
}

// The caption background of the sorted column: green for flag 1, red for flag 0.
inline constexpr uint32_t kSortedUpColour = 0x00FF00;
inline constexpr uint32_t kSortedDownColour = 0x0000FF;
inline uint32_t SortCaptionColour(int sortFlag) {
    return sortFlag == 1 ? kSortedUpColour : kSortedDownColour;
}

// Whether a click of this kind links the clicked row's product: a single click while the
// settings' single-click field is 0, a double click while the double-click field is 0.
enum class GridClick { Single, Double };
inline bool ClickLinksProduct(GridClick click, int32_t singleClickChoice, int32_t doubleClickChoice) {
    return (click == GridClick::Single ? singleClickChoice : doubleClickChoice) == 0;
}
