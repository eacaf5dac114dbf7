// One product as a chart holds it: its record, one K-line series per period (ten of them), the
// minutes per bar of the N-minute series and the last ticks (at most kMaxTicks). Only the GUI
// thread changes it: the chart data pump hands fetched records over on that thread.
#pragma once

#include <array>
#include <cstdint>

#include "Quorvex/chartfeed/DbFetch.h"
#include "Quorvex/series/KData.h"
#include "Quorvex/series/StockBaseInfo.h"
#include "Quorvex/series/TickItemArray.h"

class CDbContainer;

class CStock {
public:
    static constexpr int kSeriesCount = 10;
    static constexpr int kMaxTicks = kChartTicksShown;

    // Allocates nothing, so global objects may be built before main.
    CStock();
    virtual ~CStock();
    CStock(const CStock &) = delete;
    CStock &operator=(const CStock &) = delete;

    // Null: ClearData and 0. Another product: ClearData first. Then the record is taken over;
    // 1 when its code is not empty.
    int SetStockInfo(const CStockBaseInfo *info);
    // Clears the record and the ten series (their KTypes restored); the ticks stay.
    void ClearData();
    // The series of KType 1..10; the 1-minute series for every other value.
    CKData &GetKData(int ktype);
    const CKData &GetKData(int ktype) const;
    // 1: the 1-minute bar count. 2: rebuilds the N-minute series (AggregateKData). Else 0.
    int PrepareKData(int ktype);

    CStockBaseInfo &GetStockInfo() { return m_info; }
    const CStockBaseInfo &GetStockInfo() const { return m_info; }
    const char16_t *GetStockCode() const { return m_info.GetCode(); }

    int GetMinutesPerBar() const { return m_nMinutesPerBar; }
    void SetMinutesPerBar(int minutes) { m_nMinutesPerBar = minutes; }

    // The pump that fills this product; not owned (the chart engine owns both).
    CDbContainer *GetDbContainer() const { return m_pDbContainer; }
    void SetDbContainer(CDbContainer *pump) { m_pDbContainer = pump; }

    CTickItemArray &GetTicks() { return m_ticks; }
    const CTickItemArray &GetTicks() const { return m_ticks; }

private:
    int SeriesIndex(int ktype) const;
    void ResetSeries();

    int32_t m_nMinutesPerBar = 0;
    CDbContainer *m_pDbContainer = nullptr;
    CStockBaseInfo m_info;
    std::array<CKData, kSeriesCount> m_series;
    CTickItemArray m_ticks;
};
