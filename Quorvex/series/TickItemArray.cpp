// The product's tick array.
#include "Quorvex/series/TickItemArray.h"

#include "Quorvex/series/ArrayGrowth.h"

void CTickItemArray::SetSize(int newSize, int growBy) {
    series::setArraySize(m_items, m_nGrowBy, newSize, growBy, series::GrowStep::Exact);
}

void CTickItemArray::SetAtGrow(int index, const tagTICKITEM &item) {
    if (index < 0)
        return;
    const tagTICKITEM copy = item; // `item` may be one of ours, which growing frees
    if (index >= GetSize())
        SetSize(index + 1);
    m_items[static_cast<size_t>(index)] = copy;
}

int CTickItemArray::Add(const tagTICKITEM &item) {
    const int index = GetSize();
    SetAtGrow(index, item);
    return index;
}

void CTickItemArray::RemoveFirst() {
    if (!m_items.empty())
        m_items.erase(m_items.begin()); // keeps the capacity, as moving the items down does
}
