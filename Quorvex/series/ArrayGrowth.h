// The growth rule shared by the chart model's arrays: exact growth for the plain record arrays
// (grow-by 0 grows to exactly the size asked for) and a chosen step for CSPArray (grow-by 0
// steps by size / 8, clamped to 4..1024). Kept on std::vector so elements are moved, not copied
// bitwise, and capacity follows the rule exactly.
#pragma once

#include <cstddef>
#include <vector>

namespace series {

enum class GrowStep { Exact, Chosen };

template <class T> void setArraySize(std::vector<T> &v, int &growBy, int newSize, int newGrowBy, GrowStep rule) {
    if (newGrowBy != -1)
        growBy = newGrowBy;
    if (newSize <= 0) {
        // A negative size is a caller error; treat it like 0 rather than corrupting the array.
        std::vector<T>().swap(v);
        return;
    }
    const size_t wanted = static_cast<size_t>(newSize);
    if (v.capacity() == 0) {
        v.reserve(wanted);
    } else if (wanted > v.capacity()) {
        const int size = static_cast<int>(v.size());
        int step = growBy;
        if (step <= 0 && rule == GrowStep::Chosen) {
            step = size / 8;
            step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
        }
        if (step < 0)
            step = 0;
        const size_t stepped = v.capacity() + static_cast<size_t>(step);
        std::vector<T> grown;
        grown.reserve(wanted >= stepped ? wanted : stepped);
        for (auto &e : v)
            grown.push_back(std::move(e));
        v.swap(grown);
    }
    v.resize(wanted);
}

} // namespace series
