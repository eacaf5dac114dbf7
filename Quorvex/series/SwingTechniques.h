// MACD, MIKE and PSY, and the swing oscillators CR, OSC, UOS, MAOSC, 3-6BIAS, DPO and KST.
// Note the names: CCR is the CR indicator (id 36); CR is Williams %R (id 27).
#pragma once

#include <vector>

#include "Quorvex/series/SPDWordArray.h"
#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueShape.h"

namespace technique {
// OSC of bar i over n bars: the price over its simple average (average(i, n, &mean) gives what
// SimpleAverage gives).
template <typename Average> int oscillator(const CKData &k, const Average &average, int i, int n, double *value) {
    double s = 0;
    if (n > i + 1 || !average(i, n, &s) || s < kTiny)
        return 0;
    *value = k.GetMainPrice(i) / s;
    return 1;
}
// The short simple average less the long one at bar i.
template <typename Average>
int averageDifference(const Average &average, int i, int shortDays, int longDays, double *value) {
    double a = 0, b = 0;
    if (!average(i, shortDays, &a) || !average(i, longDays, &b))
        return 0;
    *value = a - b;
    return 1;
}
} // namespace technique

// Short and long exponential averages, their difference DIF and its average DEA (id 8).
// CVMACD replaces the price the averages are taken of by overriding inputField().
class CMACD : public technique::SignalPairTechnique {
public:
    using SignalPairTechnique::SignalPairTechnique;
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute4(double *emaShort, double *emaLong, double *dif, double *dea, int i, int usePrevious) override;
    int FillLines(int first, int last, int lines) override;

    int shortDays = 12;
    int longDays = 26;
    int deaDays = 9;
    int strongBuyIntensity = technique::kDefaultStrongBuy;
    int strongSellIntensity = technique::kDefaultStrongSell;

protected:
    // The field of the bar the averages are taken of (the main price's here); null for the average
    // price, which GetMainPrice computes.
    virtual float tagKLINEDATA::*inputField() const;

private:
    struct Lines {
        double emaShort = 0, emaLong = 0, dif = 0, dea = 0;
    };
    // The step form: the lines one bar on from the bar before, for the day counts s, l and d
    // (inline: a fresh form is a chain of about 90 of them).
    static void step(Lines &m, double input, double s, double l, double d) {
        m.emaShort = ((s - 1) * m.emaShort + 2 * input) / (s + 1);
        m.emaLong = ((l - 1) * m.emaLong + 2 * input) / (l + 1);
        m.dif = m.emaShort - m.emaLong;
        m.dea = ((d - 1) * m.dea + 2 * m.dif) / (d + 1);
    }
    void step(Lines &m, double input) const { step(m, input, shortDays, longDays, deaDays); }
    template <typename Input>
    [[gnu::noinline]] int stepUnstored(const Lines &m, const Input &input, int from, int to, LineFill &fill) const;
    // The full form: seeded where the seed's weight falls below 0.001 and stepped up to bar i.
    Lines fresh(int i);
    bool hasValue(int i) const;
};

// Mike's support and resistance (id 9): parameters only; the pane draws nothing for it.
class CMIKE : public technique::DaysTechnique<12> {
public:
    using DaysTechnique::DaysTechnique;
};

// Psychological line: the share of rising bars in percent (id 10).
class CPSY : public technique::PeriodTechnique<12> {
public:
    using PeriodTechnique::PeriodTechnique;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;
    int FillValueLine(int first, int last) override;

private:
    int barValue(int i, double &out);
};

// CR energy: buying against selling pressure around the previous bar's mean price (id 36).
class CCR : public technique::BarValueLine<CCR, technique::PeriodTechnique<26>> {
public:
    using BarValueLine::BarValueLine;
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute5(double *cr, double *ma1, double *ma2, double *ma3, double *ma4, int i, int usePrevious) override;
    int FillLines(int first, int last, int lines) override;
    int FillValueLine(int first, int last) override;

    int maDays1 = 10, maDays2 = 20, maDays3 = 40, maDays4 = 62;
};

// Price over its average, as a ratio (id 37).
class COSC : public technique::AveragesValueLine<COSC, technique::AveragedPeriodTechnique<10, 6>> {
public:
    // Line 1 at bar i from average(i, n, &mean): 1 with the value in out, 0 when the bar has none.
    template <typename Average> int value(int i, double &out, const Average &average) {
        return technique::oscillator(*m_pKData, average, i, days, &out);
    }
    using AveragesValueLine::AveragesValueLine;
    SignalIntensity SignalAt(int i, int *reason) override;
};

// Ultimate oscillator: the mean of three OSC values (id 38).
class CUOS : public technique::AveragesValueLine<CUOS, CAveragedTechnique> {
public:
    // Line 1 at bar i from average(i, n, &mean): 1 with the value in out, 0 when the bar has none.
    template <typename Average> int value(int i, double &out, const Average &average) {
        double a = 0, b = 0, c = 0;
        if (!technique::oscillator(*m_pKData, average, i, days1, &a) ||
            !technique::oscillator(*m_pKData, average, i, days2, &b) ||
            !technique::oscillator(*m_pKData, average, i, days3, &c))
            return 0;
        out = (a + b + c) / 3;
        return 1;
    }
    CUOS() = default;
    explicit CUOS(CKData *kdata) : AveragesValueLine(kdata) {}
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;

    int days1 = 7, days2 = 14, days3 = 28;
};

// Difference of a short and a long simple average (id 39).
class CMAOSC : public technique::AveragesValueLine<CMAOSC, CAveragedTechnique> {
public:
    // Line 1 at bar i from average(i, n, &mean): 1 with the value in out, 0 when the bar has none.
    template <typename Average> int value(int i, double &out, const Average &average) {
        return technique::averageDifference(average, i, shortDays, longDays, &out);
    }
    CMAOSC() = default;
    explicit CMAOSC(CKData *kdata) : AveragesValueLine(kdata) {}
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;

    int shortDays = 6;
    int longDays = 12;
};

// The 3-bar average less the 6-bar average (id 40).
class C36BIAS : public technique::AveragesValueLine<C36BIAS, technique::SignalPairTechnique> {
public:
    // Line 1 at bar i from average(i, n, &mean): 1 with the value in out, 0 when the bar has none.
    template <typename Average> int value(int i, double &out, const Average &average) {
        return technique::averageDifference(average, i, 3, 6, &out);
    }
    using AveragesValueLine::AveragesValueLine;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
};

// Detrended price: the price less an average that ends days-1 bars earlier (id 41).
class CDPO : public technique::AveragesValueLine<CDPO, technique::AveragedPeriodTechnique<10, 6>> {
public:
    // Line 1 at bar i from average(i, n, &mean): 1 with the value in out, 0 when the bar has none.
    template <typename Average> int value(int i, double &out, const Average &average) {
        double mean = 0;
        if (i - 3 * days + 2 < 0 || !average(i - days + 1, 2 * days, &mean))
            return 0;
        out = static_cast<double>(m_pKData->GetMainPrice(i)) - mean;
        return 1;
    }
    using AveragesValueLine::AveragesValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
};

// Know-sure-thing: rates of change over the days list, weighted 1, 2, 3, ... (id 42).
class CKST : public technique::BarValueLine<CKST, CAveragedTechnique> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    CKST() { CKST::LoadDefaultParams(); }
    explicit CKST(CKData *kdata) : BarValueLine(kdata) { CKST::LoadDefaultParams(); }
    void LoadDefaultParams() override;
    int FillValueLine(int first, int last) override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;

    CSPDWordArray daysList;
};
