// Size arithmetic of the grid that needs no widgets: sharing spare room out over columns or rows.
#pragma once

#include <vector>

// Grows `sizes` so that they add up to `available`: every one by the same share, the remainder one
// pixel each from the first on. Sizes that already fill the room stay as they are.
inline std::vector<int> ExpandToFit(std::vector<int> sizes, int available) {
    if (sizes.empty())
        return sizes;
    int total = 0;
    for (int size : sizes)
        total += size;
    const int spare = available - total;
    if (spare <= 0)
        return sizes;
    const int count = static_cast<int>(sizes.size());
    for (int n = 0; n < count; ++n)
        sizes[size_t(n)] += spare / count + (n < spare % count ? 1 : 0);
    return sizes;
}
