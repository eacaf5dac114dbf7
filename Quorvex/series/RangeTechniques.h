// Indicators of the bar range and swing: REI, DMKI, PCNT, HLC, CDP, ASI and ATR.
#pragma once

#include "Quorvex/series/SwingTechniques.h"
#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueShape.h"

// Range expansion index, a ratio between -1 and 1 (id 43).
class CREI : public technique::PeriodTechnique<8> {
public:
    using PeriodTechnique::PeriodTechnique;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;
};

// DeMarker: rises of the high against falls of the low (id 44).
class CDMKI : public technique::PeriodTechnique<13> {
public:
    using PeriodTechnique::PeriodTechnique;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;
};

// Change from the previous bar in percent, and its average (id 45).
class CPCNT : public CAveragedTechnique {
public:
    using CAveragedTechnique::CAveragedTechnique;
    SignalIntensity SignalAt(int i, int *reason) override;
    int Compute1(double *value, int i, int usePrevious) override;
};

// Mean of the weighted price (H + L + 2C) / 4, and its average (id 46).
class CHLC : public technique::AveragedPeriodTechnique<12, 6> {
public:
    using AveragedPeriodTechnique::AveragedPeriodTechnique;
    SignalIntensity SignalAt(int i, int *reason) override;
    int Compute1(double *value, int i, int usePrevious) override;
};

// Contrarian levels from the previous bar: AH, NH, AL, NL (id 47); no parameters.
class CCDP : public CTechnique {
public:
    CCDP() = default;
    explicit CCDP(CKData *kdata) : CTechnique(kdata) {}
    int ParamsInRange() override { return 1; }
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute4(double *ah, double *nh, double *al, double *nl, int i, int usePrevious) override;
};

// Accumulated swing index over the last `days` bars that have one (id 48).
class CASI : public technique::PeriodTechnique<6> {
public:
    using PeriodTechnique::PeriodTechnique;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;

private:
    int swingIndex(int k, double *si) const;
};

// Average true range (id 49).
class CATR : public technique::PeriodTechnique<14> {
public:
    using PeriodTechnique::PeriodTechnique;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;
};
