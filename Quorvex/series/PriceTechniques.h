// The indicators drawn over the price pane (MA, BBI, BOLL, P/V, SAR, DJ, CW) and CKLine, which
// gives the price range of a series for scaling that pane.
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "Quorvex/series/SPDWordArray.h"
#include "Quorvex/series/SPWideString.h"
#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueShape.h"

// Price range of a series: lows and highs widened by 1 %, never below 0.
class CKLine : public CTechnique {
public:
    CKLine() = default;
    explicit CKLine(CKData *kdata) : CTechnique(kdata) {}
    int ParamsInRange() override { return 1; }
    int ValueRange(int first, int last, double *low, double *high) override;
};

enum MaType : int32_t { MA_SIMPLE = 1, MA_EXPONENTIAL = 2 };

// Moving averages, one line per entry of the days list (id 1).
class CMA : public technique::SignalPairTechnique {
public:
    CMA();
    explicit CMA(CKData *kdata);
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int ComputeForDays(double *value, int i, int days, int usePrevious) override;
    int DaysLine(int first, int last, int days, double *values, uint8_t *has) override;
    void ResetState() override;
    // The user's averages on another series.
    void CopyParams(const CMA &other);

    int maType = MA_SIMPLE;
    CSPDWordArray daysList;
    int strongBuyIntensity = technique::kDefaultStrongBuy;
    int strongSellIntensity = technique::kDefaultStrongSell;

private:
    // An exponential average is a recursion from bar 0; these keep its values over the steady
    // bars, one line per number of days, so a later bar continues from the newest one.
    struct EmaLine {
        int days;
        std::vector<double> values; // values[k]: the average at bar k
    };
    std::vector<EmaLine> m_emaLines;
};

// Bull and bear index: the mean of four simple averages (id 2).
class CBBI : public technique::AveragesValueLine<CBBI, technique::SignalPairTechnique> {
public:
    // Line 1 at bar i from average(i, n, &mean): 1 with the value in out, 0 when the bar has none.
    template <typename Average> int value(int i, double &out, const Average &average) {
        double a1 = 0, a2 = 0, a3 = 0, a4 = 0;
        if (!average(i, days1, &a1) || !average(i, days2, &a2) || !average(i, days3, &a3) || !average(i, days4, &a4))
            return 0;
        out = (a1 + a2 + a3 + a4) * 0.25;
        return 1;
    }
    CBBI() { CBBI::LoadDefaultParams(); }
    explicit CBBI(CKData *kdata) : AveragesValueLine(kdata) { CBBI::LoadDefaultParams(); }
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;

    int days1 = 3, days2 = 6, days3 = 12, days4 = 24;
};

// Bollinger bands: middle average and bands a multiple of the standard deviation away (id 3).
class CBOLL : public technique::PeriodTechnique<20> {
public:
    CBOLL() { CBOLL::LoadDefaultParams(); }
    explicit CBOLL(CKData *kdata) : PeriodTechnique(kdata) { CBOLL::LoadDefaultParams(); }
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute3(double *middle, double *upper, double *lower, int i, int usePrevious) override;
    int FillLines(int first, int last, int lines) override;

    double upperMultiplier = 2.0;
    double lowerMultiplier = 2.0;
    // The multipliers a chart can draw: the page shows two decimals, and beyond ten deviations the
    // bands leave no room on the value axis for the bars they stand for.
    static constexpr double kMinMultiplier = 0.01;
    static constexpr double kMaxMultiplier = 10.0;

private:
    int barLines(int i, double *v);
};

// Average traded price of a bar: amount over volume, scaled by tens into the bar's range (id 4).
class CPV : public technique::BarValueLine<CPV, CTechnique> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none. Defined here, so a
    // pass's loop has it inline (out of line, the call was a third of the pass).
    int barValue(int i, double &out) {
        const tagKLINEDATA &bar = m_pKData->ElementAt(i);
        if (!(bar.volume > 0.0001) || !(bar.amount > 0.0001))
            return 0;
        double x = static_cast<double>(bar.amount) / bar.volume;
        int scalings = 0;
        for (; scalings < 10 && x < bar.low; ++scalings)
            x *= 10;
        for (; scalings < 20 && x > bar.high; ++scalings)
            x /= 10;
        if (x < bar.low)
            x = (static_cast<double>(bar.open) + bar.high + bar.low + bar.close) / 4;
        out = x;
        return 1;
    }
    CPV() = default;
    explicit CPV(CKData *kdata) : BarValueLine(kdata) {}
    int ParamsInRange() override { return 1; }
    int ValueRange(int first, int last, double *low, double *high) override;
};

// Stop and reverse (id 5). Carries the working state of the last step it made.
class CSAR : public technique::PeriodTechnique<4> {
public:
    CSAR() { CSAR::LoadDefaultParams(); }
    explicit CSAR(CKData *kdata) : PeriodTechnique(kdata) { CSAR::LoadDefaultParams(); }
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;
    int FillValueLine(int first, int last) override;

    int startTrend = 1;
    double step = 0.02;
    double maximum = 0.2;

    void ResetState() override;

private:
    // What a step carries to the next. The extremes are always a bar's high or low, which floats
    // hold exactly.
    struct Working {
        double af = 0.02;
        float highestHigh = -1.0f;
        float lowestLow = -1.0f;
        bool trend = true;
        bool turned = false;
    };
    // The working state a step left with its SAR, kept for each steady bar so a later bar
    // continues from the newest one instead of walking from bar 0. A pass keeps one at every bar,
    // so it takes 32 bytes, and room made for states leaves them unwritten until their step (see
    // Unwritten): every one is written before it is read, a gap's with kept false.
    struct StepState {
        double sar;
        double af;
        float highestHigh;
        float lowestLow;
        bool trend;
        bool turned;
        bool kept;
    };
    static_assert(sizeof(StepState) == 32);
    // The parameters a step reads, copied out for a pass (read through the class, they were
    // fetched again after every store the pass made).
    struct Rules {
        int days;
        int startTrend;
        double step;
        double maximum;
    };
    Rules rules() const { return {days, startTrend, step, maximum}; }
    // One step for bar j on the working state w from the previous bar's SAR (null when there is
    // none).
    static int sarStep(const Rules &r, Working &w, const tagKLINEDATA *bars, int j, const double *previous,
                       double *result);
    int walk(int i, double *result);
    // Keeps the working state with bar j's SAR for bar j when it is steady; keepSteadyState for a
    // bar known to be.
    void keepState(int j, double sar);
    void keepSteadyState(int j, double sar, const Working &w);
    static void keepIn(StepState &s, double sar, const Working &w);
    // FillValueLine over bars none of which is stored.
    int fillUnstored(int first, int last);
    static void stepBars(Rules rules, Working &w, double *sar, const tagKLINEDATA *bars, int from, int to, int keepTo,
                         double *values, StepState *states);
    // Forgets the kept states when they were made with other parameters.
    void matchStates();
    Working m_working;    // left by the last step
    int m_nStateBar = -1; // the bar whose step left it
    // Makes room without writing it: zeroed first, a pass's states were written twice, and the
    // first write (memory the processor must fetch) cost a tenth of the pass.
    template <typename T> struct Unwritten : std::allocator<T> {
        Unwritten() = default;
        template <typename U> explicit Unwritten(const Unwritten<U> &) {}
        template <typename U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
    };
    std::vector<StepState, Unwritten<StepState>> m_states;
    uint64_t m_nStatesKey = 0;
};

// Overlay of other products' prices (id 6): only its two texts, drawn by the chart.
class CDJ : public CTechnique {
public:
    CDJ() = default;
    explicit CDJ(CKData *kdata) : CTechnique(kdata) {}
    int ParamsInRange() override { return text1.GetLength() > 0 && text2.GetLength() > 0 ? 1 : 0; }

    CSPWideString text1;
    CSPWideString text2;
};

// Holding distribution (id 7): only its width, drawn by the chart.
class CCW : public CTechnique {
public:
    CCW() = default;
    explicit CCW(CKData *kdata) : CTechnique(kdata) {}
    void LoadDefaultParams() override { width = 1.5; }
    int ParamsInRange() override { return width > 0 ? 1 : 0; }

    double width = 1.5;
};
