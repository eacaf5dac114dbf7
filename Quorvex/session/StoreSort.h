// The sorts of the store's pages: stable, by one key per column, each column's key either text
// (compared by code unit; 8-bit texts by byte value) or a number. Which way a column sorts is
// chosen by the caller from the page's flag and the key's kind.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace store {

template <class T> using SortColumn = std::function<void(std::vector<T> &, uint32_t flag, bool textFirstAscending)>;

// Ties keep their current order.
template <class T, class Key> void stableSortBy(std::vector<T> &v, Key key, bool descending) {
    std::stable_sort(v.begin(), v.end(),
                     [&](const T &a, const T &b) { return descending ? key(b) < key(a) : key(a) < key(b); });
}

// With `textFirstAscending`, flag 0 sorts texts ascending and numbers descending and any other
// flag the other way round; without it, the opposite.
template <class T, class Key> SortColumn<T> textColumn(Key key) {
    return [key](std::vector<T> &v, uint32_t flag, bool textFirstAscending) {
        stableSortBy(v, key, (flag != 0) == textFirstAscending);
    };
}
template <class T, class Key> SortColumn<T> numberColumn(Key key) {
    return [key](std::vector<T> &v, uint32_t flag, bool textFirstAscending) {
        stableSortBy(v, key, (flag == 0) == textFirstAscending);
    };
}

template <class T>
void sortByColumn(std::vector<T> &v, const std::vector<SortColumn<T>> &columns, uint32_t column, uint32_t flag,
                  bool textFirstAscending) {
    if (column < columns.size() && columns[column])
        columns[column](v, flag, textFirstAscending);
}

} // namespace store
