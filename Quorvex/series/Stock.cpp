// The product object of a chart: record, series by period and ticks.
#include "Quorvex/series/Stock.h"

namespace {

// The KType of each held series, in the order they are kept.
constexpr int kSeriesKTypes[CStock::kSeriesCount] = {
    KTYPE_MONTH, KTYPE_WEEK, KTYPE_DAY,     KTYPE_MIN60, KTYPE_MIN30,
    KTYPE_MIN15, KTYPE_MIN5, KTYPE_UNKNOWN, KTYPE_MIN1,  KTYPE_MINN,
};
// The place of KTYPE_MIN1 in the table above. It must follow any change of that order, since
// SeriesIndex falls back on it.
constexpr int kMin1Index = 8;

} // namespace

CStock::CStock() {
    ResetSeries();
}

CStock::~CStock() {
    ClearData();
}

void CStock::ResetSeries() {
    for (int i = 0; i < kSeriesCount; ++i) {
        m_series[static_cast<size_t>(i)].Clear();
        m_series[static_cast<size_t>(i)].SetKType(kSeriesKTypes[i]);
    }
}

int CStock::SetStockInfo(const CStockBaseInfo *info) {
    if (!info) {
        ClearData();
        return 0;
    }
    // Match lets types 0 and 85 agree with any type, so the same code under such a type keeps its
    // bars. The clearing must come before the copy, as it also empties m_info.
    if (!m_info.Match(info->GetCode(), info->GetType()))
        ClearData();
    m_info = *info;
    return m_info.GetCode()[0] != 0 ? 1 : 0;
}

void CStock::ClearData() {
    m_info.Clear();
    ResetSeries();
}

int CStock::SeriesIndex(int ktype) const {
    for (int i = 0; i < kSeriesCount; ++i)
        if (kSeriesKTypes[i] == ktype)
            return i;
    return kMin1Index;
}

CKData &CStock::GetKData(int ktype) {
    return m_series[static_cast<size_t>(SeriesIndex(ktype))];
}

const CKData &CStock::GetKData(int ktype) const {
    return m_series[static_cast<size_t>(SeriesIndex(ktype))];
}

int CStock::PrepareKData(int ktype) {
    if (ktype == KTYPE_MIN1)
        return GetKData(KTYPE_MIN1).GetSize();
    // The N-minute bars are built from the 1-minute series as it stands, so that one must be
    // filled first and this call repeated after it changes.
    if (ktype == KTYPE_MINN)
        return AggregateKData(GetKData(KTYPE_MIN1), GetKData(KTYPE_MINN), m_nMinutesPerBar);
    return 0;
}
