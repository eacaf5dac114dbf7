// The ticks a product keeps (tagTICKITEM) and their plain growable array. The array grows
// exactly to the size asked for unless a grow-by is set; RemoveFirst drops the oldest tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Quorvex/chartfeed/ProductCode.h"

struct tagTICKITEM {
    uint32_t marker;                  // the product code's first unit, zero-extended
    char16_t code[kProductCodeField]; // the product code, zero-terminated
    int64_t time;                     // seconds since 1970-01-01 UTC
    float price;
    float volume;
};
static_assert(std::is_trivially_copyable_v<tagTICKITEM>);

class CTickItemArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCapacity() const { return static_cast<int>(m_items.capacity()); }
    int GetGrowBy() const { return m_nGrowBy; }
    bool IsEmpty() const { return m_items.empty(); }
    const tagTICKITEM *GetData() const { return m_items.data(); }
    // Indexes are not checked: outside 0..GetSize()-1 is a caller error.
    tagTICKITEM &ElementAt(int i) { return m_items[static_cast<size_t>(i)]; }
    const tagTICKITEM &ElementAt(int i) const { return m_items[static_cast<size_t>(i)]; }
    tagTICKITEM &operator[](int i) { return ElementAt(i); }
    const tagTICKITEM &operator[](int i) const { return ElementAt(i); }

    // New items are zero; grow-by -1 keeps the current one. Size 0 frees the data.
    void SetSize(int newSize, int growBy = -1);
    void SetAtGrow(int index, const tagTICKITEM &item);
    int Add(const tagTICKITEM &item);
    // Drops the oldest tick; does nothing on an empty array.
    void RemoveFirst();
    void RemoveAll() { SetSize(0); }

private:
    std::vector<tagTICKITEM> m_items;
    int m_nGrowBy = 0;
};
