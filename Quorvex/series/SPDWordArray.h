// A plain growable array of DWORD values (the chart profile's technique lists, the day lists of
// indicators). It grows exactly to the size asked for; new values are 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quorvex/series/Object.h"

class CSPDWordArray : public Object {
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCapacity() const { return static_cast<int>(m_data.capacity()); }
    const uint32_t *GetData() const { return m_data.data(); }
    // Indexes are not checked: outside 0..GetSize()-1 is a caller error.
    uint32_t &ElementAt(int i) { return m_data[static_cast<size_t>(i)]; }
    uint32_t GetAt(int i) const { return m_data[static_cast<size_t>(i)]; }
    void SetAt(int i, uint32_t value) { ElementAt(i) = value; }
    uint32_t &operator[](int i) { return ElementAt(i); }
    uint32_t operator[](int i) const { return GetAt(i); }

    void SetSize(int newSize);
    // The value becomes element 0; the others move up by one.
    void InsertAtFront(uint32_t value);
    void RemoveAll() { SetSize(0); }

private:
    std::vector<uint32_t> m_data;
    int m_nGrowBy = 0;
};
