// The cycle and turnover indicators: CYO, DCYO, HSL and DPER.
#pragma once

#include "Quorvex/series/SPDWordArray.h"
#include "Quorvex/series/StockBaseInfo.h"
#include "Quorvex/series/SwingTechniques.h"

// Cycle oscillator: price ratios over the days list, the later entries weighing more (id 50).
class CCYO : public CAveragedTechnique {
public:
    CCYO() { CCYO::LoadDefaultParams(); }
    explicit CCYO(CKData *kdata) : CAveragedTechnique(kdata) { CCYO::LoadDefaultParams(); }
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int Compute1(double *value, int i, int usePrevious) override;
    int FillValueLine(int first, int last) override;

    CSPDWordArray daysList;

protected:
    // The days list as a pass reads it for every bar: the entries, the total of their weights (1
    // for the first, 2 for the next, ...) and the longest.
    struct Lags {
        const uint32_t *days = nullptr;
        int count = 0;
        uint32_t longest = 0;
        double weights = 0;
    };
    Lags lags() const;
    // Bar i's value from the lags and price(j), bar j's main price: 1 with it in *value, 0 without.
    template <typename Price> static int cycleAt(const Lags &lags, int i, Price price, double *value);
    int cycleAt(int i, double *value) const;
    // The main prices of bars from..last read once for a pass, prices[j - from] bar j's (valid
    // until the next call).
    const double *passPrices(int from, int last) const;
};

// CYO smoothed over `maDays` bars (id 51).
class CDCYO : public technique::BarValueLine<CDCYO, CCYO> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    CDCYO() = default;
    explicit CDCYO(CKData *kdata) : BarValueLine(kdata) {}
    SignalIntensity SignalAt(int i, int *reason) override;
    int FillValueLine(int first, int last) override;
};

// Relative turnover (id 52): needs the product's share count, which the chart copies into
// `info`; no computation reads it, so HSL has no value at any bar.
class CHSL : public technique::PeriodTechnique<30> {
public:
    using PeriodTechnique::PeriodTechnique;
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;
    int ComputeForDays(double *value, int i, int days, int usePrevious) override;

    CStockBaseInfo info;
    int maDays = 6;
};

// Detrended percentage: the share of the last `days` bars whose detrended price lies below the
// current one (id 53).
class CDPER : public technique::BarValueLine<CDPER, technique::AveragedPeriodTechnique<30, 6>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int FillValueLine(int first, int last) override;

    int detrendDays = 12;

private:
    // Bar b's price less the mean of the window before it, average(k, n, &mean) giving what
    // SimpleAverage gives.
    template <typename Average> double detrended(int b, Average average);
    // The value at bar i from price(b), bar b's detrended price: 1 with it in out, 0 without.
    template <typename Price> int shareBelow(int i, Price price, double &out);
};
