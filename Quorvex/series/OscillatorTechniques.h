// Oscillators drawn in panes of their own: KDJ, R, RSI, BIAS, MTM, DMI, ROC, CCI, CV and ARBR.
// Note the names: CCCI is the commodity channel index (id 33), CCI the accumulation index (id 25).
#pragma once

#include "Quorvex/series/SPDWordArray.h"
#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueShape.h"

enum KdjJMode : int32_t { KDJ_J_FROM_K = 1 }; // any other value uses J = 3D - 2K

// Stochastic K, D and J (id 26).
class CKDJ : public technique::PeriodTechnique<9> {
public:
    CKDJ() { CKDJ::LoadDefaultParams(); }
    explicit CKDJ(CKData *kdata) : PeriodTechnique(kdata) { CKDJ::LoadDefaultParams(); }
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute3(double *k, double *d, double *j, int i, int usePrevious) override;

    int kDays = 3;
    int dDays = 3;
    int jMode = KDJ_J_FROM_K;

private:
    int rsv(int j, double *value);
    void step(double rsvValue, double &k, double &d) const;
    double jValue(double k, double d) const;
};

// Williams %R (id 27).
class CR : public technique::DaysTechnique<20> {
public:
    using DaysTechnique::DaysTechnique;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;
};

// Relative strength, one line per days entry (id 28).
class CRSI : public CTechnique {
public:
    CRSI() { CRSI::LoadDefaultParams(); }
    explicit CRSI(CKData *kdata) : CTechnique(kdata) { CRSI::LoadDefaultParams(); }
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int ComputeForDays(double *value, int i, int days, int usePrevious) override;
    int DaysLine(int first, int last, int days, double *values, uint8_t *has) override;

    CSPDWordArray daysList;
    int buyIntensity = technique::kDefaultBuy;
    int strongBuyIntensity = technique::kDefaultStrongBuy;
    int strongSellIntensity = technique::kDefaultStrongSell;
};

// Bias of the price from its average, in percent (id 29).
class CBIAS : public technique::AveragesValueLine<CBIAS, technique::PeriodTechnique<10>> {
public:
    // Line 1 at bar i from average(i, n, &mean): 1 with the value in out, 0 when the bar has none.
    template <typename Average> int value(int i, double &out, const Average &average) {
        if (i + 1 < days)
            return 0;
        double ma = 0;
        if (!average(i, days, &ma))
            return 0;
        out = bias(m_pKData->GetMainPrice(i), ma);
        return 1;
    }
    using AveragesValueLine::AveragesValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;

private:
    // The bias of a price from its average ma.
    static double bias(double price, double ma) { return ma > technique::kTiny ? (price - ma) * 100 / ma : 0.0; }
};

namespace technique {
// Line 1 of a class whose value comes from a bar's main price and the one `days` bars before,
// Derived::has(now, base) saying whether the bar has one and Derived::value(now, base) giving it
// (MTM, ROC), and its average.
template <typename Derived> class LaggedPriceLine : public BarValueLine<Derived, AveragedPeriodTechnique<10, 10>> {
public:
    using BarValueLine<Derived, AveragedPeriodTechnique<10, 10>>::BarValueLine;
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    int FillValueLine(int first, int last) override;
};
} // namespace technique

// Momentum as a ratio centred on 100, and its average (id 30).
class CMTM : public technique::LaggedPriceLine<CMTM> {
public:
    static bool has(double, double base) { return base > 0; }
    static double value(double now, double base) { return now * 100 / base; }
    using LaggedPriceLine::LaggedPriceLine;
    SignalIntensity SignalAt(int i, int *reason) override;
};
extern template class technique::LaggedPriceLine<CMTM>;

// Directional movement: +DI, -DI, ADX and ADXR (id 31). Keeps a ring of the last `days` ADX
// values with their bars, so a forward walk finds the ADX of bar i - days for ADXR.
class CDMI : public technique::DaysTechnique<7> {
public:
    using DaysTechnique::DaysTechnique;
    ~CDMI() override = default;
    void ResetState() override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute4(double *plusDi, double *minusDi, double *adx, double *adxr, int i, int usePrevious) override;
    int FillLines(int first, int last, int lines) override;

private:
    int directional(int i, int n, double *plusDi, double *minusDi, double *dx);
    // ADX of bar i stepped from the one before with bar i's DX, pushed into the ring, and its ADXR
    // from `back`, the ADX of bar i - days (ADXR 0 without one).
    void stepAdx(int i, double dx, const double *back, double &adx, double &adxr);
    void ensureRing();
    void pushRing(double adx, int bar);
    // The ring's ADX of `bar`, null when the ring does not hold it.
    const double *findRing(int bar) const;

    std::vector<double> adxRing;
    std::vector<int32_t> adxRingBars;
    int adxRingPos = -1;
};

// Rate of change in percent, and its average (id 32).
class CROC : public technique::LaggedPriceLine<CROC> {
public:
    static bool has(double now, double base) { return base > 0 && now > 0; }
    static double value(double now, double base) { return (now - base) * 100 / base; }
    using LaggedPriceLine::LaggedPriceLine;
    SignalIntensity SignalAt(int i, int *reason) override;
};
extern template class technique::LaggedPriceLine<CROC>;

// Commodity channel index over the price (H + L + 2C) / 4, and its average (id 33).
class CCCI : public technique::BarValueLine<CCCI, technique::AveragedPeriodTechnique<14, 10>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int FillValueLine(int first, int last) override;

    double factor = 0.015;

private:
    // The value of a bar of typical price `price` from its window's mean and the sum of its
    // window's distances from that mean (1 with it in out, 0 when the bar has none).
    int value(double price, double ma, double md, double &out) const;
};

// Volatility: change of the mean bar range against an older window, in percent (id 34).
class CCV : public technique::BarValueLine<CCV, technique::PeriodTechnique<10>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int FillValueLine(int first, int last) override;

    int shiftDays = 10;

private:
    // Line 1 at bar i from meanRange(last, &mean), the mean bar range of the `days` bars up to last.
    template <typename MeanRange> int value(int i, double &out, const MeanRange &meanRange);
};

// Popularity (AR) and willingness (BR) (id 35).
class CARBR : public technique::PeriodTechnique<26> {
public:
    using PeriodTechnique::PeriodTechnique;
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute2(double *ar, double *br, int i, int usePrevious) override;
    int FillLines(int first, int last, int lines) override;

    int strongBuyIntensity = technique::kDefaultStrongBuy;
    int strongSellIntensity = technique::kDefaultStrongSell;

private:
    // AR and BR of bar i from sum(w, &s), the window sum of movement w (0..3) over its `days` bars.
    template <typename Sum> static int values(double *ar, double *br, const Sum &sum);
};

namespace technique {
// Start bar of a full pass of a smoothed line: as far back as the seed's weight, the running
// products of the factors, stays at or above 0.001; never below bar 0.
int smoothingStart(int i, double f1, double f2);
} // namespace technique
