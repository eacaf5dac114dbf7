// Base of every technical indicator: attaches to one K-line series, computes its output lines bar
// by bar through the Compute slots, keeps up to five cached lines with a validity flag per bar, and
// turns values into buy/sell signals with an intensity that decays from bar to bar.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

class CKData;
class CSPDWordArray;

// Strength of a signal, -15..15: positive buys, negative sells, 0 is no signal.
using SignalIntensity = int32_t;

// Why a signal fired. Even codes of 2/3, 4/5, 6/7 and 10/11 go with buy; in 8/9 the odd one buys.
enum SignalReason : int32_t {
    REASON_NONE = 1,
    REASON_BOTTOM_DIVERGENCE = 2,
    REASON_TOP_DIVERGENCE = 3,
    REASON_GOLDEN_CROSS = 4,
    REASON_DEAD_CROSS = 5,
    REASON_UP_TREND = 6,
    REASON_DOWN_TREND = 7,
    REASON_OVERBOUGHT = 8,
    REASON_OVERSOLD = 9,
    REASON_BELOW_LOWER_BAND = 10,
    REASON_ABOVE_UPPER_BAND = 11,
};

namespace technique {
constexpr int kMaxDays = 1024;
constexpr int kMaxIntensity = 15;
constexpr int kCacheLines = 5;
constexpr int kDefaultBuy = 10;
constexpr int kDefaultSell = -10;
constexpr int kDefaultStrongBuy = 15;
constexpr int kDefaultStrongSell = -15;

inline bool daysValid(int days) {
    return days >= 1 && days <= kMaxDays;
}
inline bool intensityValid(int s) {
    return s >= -kMaxIntensity && s <= kMaxIntensity;
}
// Not empty, every entry 1..1024 compared unsigned.
bool daysListValid(const CSPDWordArray &list);
void setDaysList(CSPDWordArray &list, std::initializer_list<uint32_t> days);
void copyDaysList(CSPDWordArray &to, const CSPDWordArray &from);
// One decay step toward zero that stops at +-1.
inline SignalIntensity decayOnce(SignalIntensity s) {
    return s > 1 ? s - 1 : (s < -1 ? s + 1 : s);
}
} // namespace technique

class CTechnique {
public:
    CTechnique();
    explicit CTechnique(CKData *kdata);
    virtual ~CTechnique();
    CTechnique(const CTechnique &) = delete;
    CTechnique &operator=(const CTechnique &) = delete;

    virtual void ResetState();
    virtual void ForgetLastIntensity();
    // Computes (and so caches) every bar of first..last; last -1 is the series' last bar.
    virtual int FillCacheRange(int first, int last, int reset);
    virtual void LoadDefaultParams() {}
    virtual int ParamsInRange() { return 0; }
    virtual SignalIntensity SignalAt(int i, int *reason);
    // The signal at i, or the remembered one decayed by a step when i has none.
    virtual SignalIntensity IntensityAt(int i, int *reason, int traceBack);
    virtual SignalIntensity IntensityByTraceBack(int i, int *reason);
    virtual int ValueRange(int first, int last, double *low, double *high);
    virtual int Compute5(double *v1, double *v2, double *v3, double *v4, double *v5, int i, int usePrevious);
    virtual int Compute4(double *v1, double *v2, double *v3, double *v4, int i, int usePrevious);
    virtual int Compute3(double *v1, double *v2, double *v3, int i, int usePrevious);
    virtual int Compute2(double *v1, double *v2, int i, int usePrevious);
    virtual int Compute1(double *v1, int i, int usePrevious);
    virtual int ComputeForDays(double *value, int i, int days, int usePrevious);
    // The value at i and the mean of the last `days` values up to i (bars without one skipped).
    virtual int ComputeWithAverage(double *value, double *average, int i, int usePrevious, int days);

    CKData *GetKData() const { return m_pKData; }
    // The owner resets the state after attaching another series.
    void SetKData(CKData *kdata) { m_pKData = kdata; }

    // Copies the requested lines (non-null outputs) only when every one of them is valid at i.
    int LoadFromCache(int i, double *v1, double *v2 = nullptr, double *v3 = nullptr, double *v4 = nullptr,
                      double *v5 = nullptr);
    int StoreToCache(int i, const double *v1, const double *v2 = nullptr, const double *v3 = nullptr,
                     const double *v4 = nullptr, const double *v5 = nullptr);

    // Cache inspection for the cross, extreme and divergence tests (lines 1..5).
    int CacheLength() const { return m_nCacheLength; }
    int CacheFirstIndex() const { return m_nFirstIndex; }
    // 1 with the value when line `line` holds a stored value at bar i.
    int CachedValue(int line, int i, double *value) const;
    bool HasCacheLine(int line) const;
    SignalIntensity LastIntensity() const { return m_nLastIntensity; }
    int LastReason() const { return m_nLastReason; }

protected:
    // Common first steps of a computing operation: a series, a bar inside it, valid parameters.
    int BeginCompute(int i);
    int BarCount() const;
    // Frees the cached lines only; the remembered intensity stays.
    void ClearCache();

    CKData *m_pKData = nullptr;

private:
    std::vector<double> m_values[technique::kCacheLines];
    std::vector<int32_t> m_flags[technique::kCacheLines];
    int m_nCacheLength = 0;
    int m_nFirstIndex = -1;
    SignalIntensity m_nLastIntensity = 0;
    int m_nLastReason = REASON_NONE;
};
