// Indicators of the bar range and swing: REI, DMKI, PCNT, HLC, CDP, ASI and ATR.
#pragma once

#include "Quorvex/series/SwingTechniques.h"
#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueShape.h"

// Range expansion index, a ratio between -1 and 1 (id 43).
class CREI : public technique::BarValueLine<CREI, technique::PeriodTechnique<8>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
};

// DeMarker: rises of the high against falls of the low (id 44).
class CDMKI : public technique::BarValueLine<CDMKI, technique::PeriodTechnique<13>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
};

// Change from the previous bar in percent, and its average (id 45).
class CPCNT : public technique::BarValueLine<CPCNT, CAveragedTechnique> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
};

// Mean of the weighted price (H + L + 2C) / 4, and its average (id 46).
class CHLC : public technique::BarValueLine<CHLC, technique::AveragedPeriodTechnique<12, 6>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
};

// Contrarian levels from the previous bar: AH, NH, AL, NL (id 47); no parameters.
class CCDP : public CTechnique {
public:
    CCDP() = default;
    explicit CCDP(CKData *kdata) : CTechnique(kdata) {}
    int ParamsInRange() override { return 1; }
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute4(double *ah, double *nh, double *al, double *nl, int i, int usePrevious) override;
    int FillLines(int first, int last, int lines) override;
};

// Accumulated swing index over the last `days` bars that have one (id 48).
class CASI : public technique::BarValueLine<CASI, technique::PeriodTechnique<6>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;

private:
    int swingIndex(int k, double *si) const;
};

// Average true range (id 49).
class CATR : public technique::BarValueLine<CATR, technique::PeriodTechnique<14>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
};
