// Growable array with virtual operations, used for DWORD values (colours) and for class
// elements (colour schemes). Grow-by 0 lets the array choose its step (size / 8, 4..1024).
// Class elements are constructed when they enter the used range, destroyed when they leave it
// and moved (never copied bitwise) when the array grows; DWORD elements are zero-filled.
// Indexes are the caller's to get right; operations given an impossible index or count do
// nothing rather than corrupt the array.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "Quorvex/series/ArrayGrowth.h"
#include "Quorvex/series/Object.h"

template <class TYPE, class ARG_TYPE = const TYPE &> class CSPArray : public Object {
public:
    CSPArray() = default;
    CSPArray(const CSPArray &other) : Object() { Copy(other); }
    CSPArray &operator=(const CSPArray &other) {
        Copy(other);
        return *this;
    }
    ~CSPArray() override = default;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCapacity() const { return static_cast<int>(m_data.capacity()); }
    int GetGrowBy() const { return m_nGrowBy; }
    int GetUpperBound() const { return GetSize() - 1; }
    TYPE *GetData() { return m_data.data(); }
    const TYPE *GetData() const { return m_data.data(); }
    TYPE &ElementAt(int i) { return m_data[static_cast<size_t>(i)]; }
    const TYPE &ElementAt(int i) const { return m_data[static_cast<size_t>(i)]; }
    TYPE &operator[](int i) { return ElementAt(i); }
    const TYPE &operator[](int i) const { return ElementAt(i); }
    const TYPE &GetAt(int i) const { return ElementAt(i); }
    void SetAt(int i, ARG_TYPE e) { ElementAt(i) = e; }

    virtual void SetSize(int newSize, int growBy = -1) {
        series::setArraySize(m_data, m_nGrowBy, newSize, growBy, series::GrowStep::Chosen);
    }

    // Reallocates to exactly the size (frees the data when empty).
    virtual void FreeExtra() {
        std::vector<TYPE> exact;
        exact.reserve(m_data.size());
        for (auto &e : m_data)
            exact.push_back(std::move(e));
        m_data.swap(exact);
    }

    virtual void RemoveAll() { SetSize(0, -1); }

    virtual void SetAtGrow(int index, ARG_TYPE e) {
        if (index < 0)
            return;
        TYPE value(e); // `e` may live in this array, which growing moves
        if (index >= GetSize())
            SetSize(index + 1, -1);
        ElementAt(index) = std::move(value);
    }

    virtual int Add(ARG_TYPE e) {
        const int index = GetSize();
        SetAtGrow(index, e);
        return index;
    }

    // The other's elements copied after the own; result: the old size.
    virtual int Append(const CSPArray &src) {
        const int old = GetSize();
        const std::vector<TYPE> copy(src.m_data); // src may be this array
        SetSize(old + static_cast<int>(copy.size()), -1);
        std::copy(copy.begin(), copy.end(), m_data.begin() + old);
        return old;
    }

    virtual void Copy(const CSPArray &src) {
        if (this == &src)
            return;
        SetSize(src.GetSize(), -1);
        std::copy(src.m_data.begin(), src.m_data.end(), m_data.begin());
    }

    virtual void InsertArrayAt(int index, const CSPArray *src) {
        if (!src || src->GetSize() == 0 || index < 0)
            return;
        const std::vector<TYPE> copy(src->m_data);
        InsertAt(index, copy.front(), static_cast<int>(copy.size()));
        std::copy(copy.begin(), copy.end(), m_data.begin() + index);
    }

    virtual void InsertAt(int index, ARG_TYPE e, int count = 1) {
        if (index < 0 || count <= 0)
            return;
        TYPE value(e);
        const int size = GetSize();
        if (index < size) {
            SetSize(size + count, -1);
            std::move_backward(m_data.begin() + index, m_data.begin() + size, m_data.end());
            std::fill(m_data.begin() + index, m_data.begin() + index + count, TYPE());
        } else {
            SetSize(index + count, -1);
        }
        std::fill(m_data.begin() + index, m_data.begin() + index + count, value);
    }

    virtual void RemoveAt(int index, int count = 1) {
        if (index < 0 || count <= 0 || index > GetSize() - count)
            return;
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }

protected:
    std::vector<TYPE> m_data;
    int m_nGrowBy = 0;
};
