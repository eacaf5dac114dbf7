// The plain DWORD array.
#include "Quorvex/series/SPDWordArray.h"

#include <algorithm>

#include "Quorvex/series/ArrayGrowth.h"

// Resizes the vector to exact sizes and prepends by growing one slot, then shifting backward so no
// overlapping value is overwritten.
void CSPDWordArray::SetSize(int newSize) {
    series::setArraySize(m_data, m_nGrowBy, newSize, -1, series::GrowStep::Exact);
}

void CSPDWordArray::InsertAtFront(uint32_t value) {
    const int size = GetSize();
    SetSize(size + 1);
    std::move_backward(m_data.begin(), m_data.begin() + size, m_data.end());
    m_data[0] = value;
}
