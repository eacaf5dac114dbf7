// One period's K-line series of a product: the bars in the order they were appended (ascending
// keys), the series' main price that the indicators read, and range helpers over it (lowest low
// and highest high, simple average, the 115-bar extreme test). AggregateKData builds N-minute
// bars from 1-minute bars.
#pragma once

#include <cstdint>
#include <vector>

#include "Quorvex/series/KLineData.h"

// Values of the main-data type: which price of a bar GetMainPrice gives.
enum MainDataType : int32_t {
    MAINDATA_CLOSE = 1, // and any value that is not 2 or 3
    MAINDATA_OPEN = 2,
    MAINDATA_AVERAGE = 3,
};

class CKData {
public:
    CKData();
    explicit CKData(int ktype);
    CKData(const CKData &other);
    CKData &operator=(const CKData &other);
    CKData(CKData &&other) noexcept;
    CKData &operator=(CKData &&other) noexcept;
    virtual ~CKData();

    int GetKType() const { return m_nKType; }
    void SetKType(int ktype) { m_nKType = ktype; }
    int GetFlag() const { return m_nFlag; }
    void SetFlag(int flag) { m_nFlag = flag; }
    int GetMainDataType() const { return m_nMainDataType; }
    void SetMainDataType(int type) { m_nMainDataType = type; }

    // Bars. Indexes are not checked: an index outside 0..GetSize()-1 is a caller error.
    int GetSize() const { return static_cast<int>(m_bars.size()); }
    int GetCapacity() const { return static_cast<int>(m_bars.capacity()); }
    int GetGrowBy() const { return m_nGrowBy; }
    bool IsEmpty() const { return m_bars.empty(); }
    const tagKLINEDATA *GetData() const { return m_bars.data(); }
    tagKLINEDATA &ElementAt(int i) { return m_bars[static_cast<size_t>(i)]; }
    const tagKLINEDATA &ElementAt(int i) const { return m_bars[static_cast<size_t>(i)]; }
    tagKLINEDATA &operator[](int i) { return ElementAt(i); }
    const tagKLINEDATA &operator[](int i) const { return ElementAt(i); }

    // Index of the new bar (the old count).
    int Add(const tagKLINEDATA &bar);
    // Grows to index + 1 first when index >= count; a negative index does nothing.
    void SetAtGrow(int index, const tagKLINEDATA &bar);
    // New bars are zero; grow-by -1 keeps the current one, 0 grows exactly.
    void SetSize(int newSize, int growBy = -1);
    // Frees the bars; KType 8, flag 1, main-data type 1.
    void Clear();

    // Index of the bar with that key (keys compared unsigned, scanned from the newest), or -1.
    int GetIndexByDateKey(uint32_t key) const;
    // The main price of bar i: open, average price or close by the main-data type; 0 outside.
    // Inline: the indicators read it for every bar of their windows.
    float GetMainPrice(int i) const {
        if (i < 0 || i >= GetSize())
            return 0;
        const tagKLINEDATA &bar = m_bars[static_cast<size_t>(i)];
        if (m_nMainDataType == MAINDATA_OPEN)
            return bar.open;
        return m_nMainDataType == MAINDATA_AVERAGE ? AveragePrice(bar) : bar.close;
    }
    // Lowest low and highest high of bars first..last into the outputs that are not null; 1 or 0.
    int GetLowHigh(int first, int last, float *low, float *high) const;
    // Average of the main prices of bars i-n+1..i into *out (when not null); 1 or 0.
    int GetSimpleAverage(int i, double *out, int n) const;
    // 1 when bar i is the top (form != 0) or bottom (form 0) of the 114 bars before it and that
    // window's own extreme lies 5 to 30 bars back; else 0.
    int IsAtExtreme(int i, int form) const;

private:
    float AveragePrice(const tagKLINEDATA &bar) const;

    int m_nKType = KTYPE_DAY;
    int m_nFlag = 1;
    int m_nMainDataType = MAINDATA_CLOSE;
    std::vector<tagKLINEDATA> m_bars;
    int m_nGrowBy = 0;
};

// Rebuilds `target` from `source` in groups of n bars: each group keeps its first bar's key,
// time and open, the highest high, the lowest low, the last close and the summed volume.
// Result: the number of bars written, or 0 (n < 2, empty source; target then untouched).
int AggregateKData(const CKData &source, CKData &target, int n);
