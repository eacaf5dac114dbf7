// Volume and energy indicators: VOLUME, NVI, PVI, VR, VROC, OBV, MOBV, MFI, VMACD, WVAD, EMV,
// VRSI, NVRSI, A/D and CI. Note the names: CCI is the accumulation index CI (id 25).
#pragma once

#include "Quorvex/series/SPDWordArray.h"
#include "Quorvex/series/SwingTechniques.h"
#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueShape.h"

// Volume bars with one simple average of volume per days entry (id 11).
class CVOLUME : public technique::SignalPairTechnique {
public:
    CVOLUME() { CVOLUME::LoadDefaultParams(); }
    explicit CVOLUME(CKData *kdata) : SignalPairTechnique(kdata) { CVOLUME::LoadDefaultParams(); }
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int ComputeForDays(double *value, int i, int days, int usePrevious) override;
    int DaysLine(int first, int last, int days, double *values, uint8_t *has) override;
    void CopyParams(const CVOLUME &other);

    CSPDWordArray daysList;
    int strongBuyIntensity = technique::kDefaultStrongBuy;
    int strongSellIntensity = technique::kDefaultStrongSell;
};

// NVI and PVI: an index from 100 that follows the price only on bars whose volume fell (NVI) or
// rose (PVI), with its exponential average.
class CVolumeIndexTechnique : public technique::PeriodTechnique<25> {
public:
    // The bars whose price moves the index follows.
    enum class Follows { FallingVolume, RisingVolume };
    CVolumeIndexTechnique(Follows follows, CKData *kdata) : PeriodTechnique(kdata), m_follows(follows) {}
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute2(double *index, double *average, int i, int usePrevious) override;
    int FillLines(int first, int last, int lines) override;

private:
    // Not virtual, so the step a pass takes at every bar is inlined into its loop, test and all.
    bool volumeMoved(double volume, double previous) const {
        return m_follows == Follows::FallingVolume ? volume < previous : volume > previous;
    }
    // Bar j's (j >= 1) step from bar j - 1's index and average, main prices read through `price`.
    template <typename Price>
    void step(const tagKLINEDATA *bars, const Price &price, int j, double &index, double &average) const;
    void step(int j, double &index, double &average) const;
    // Bar i's index and average along the path from bar 0, continuing from the newest bar before
    // i that is stored; `store` stores every bar of the path as it goes.
    void walk(int i, double &index, double &average, bool store);

    Follows m_follows;
};

// Negative volume index (id 12).
class CNVI : public CVolumeIndexTechnique {
public:
    explicit CNVI(CKData *kdata = nullptr) : CVolumeIndexTechnique(Follows::FallingVolume, kdata) {}
};

// Positive volume index (id 13).
class CPVI : public CVolumeIndexTechnique {
public:
    explicit CPVI(CKData *kdata = nullptr) : CVolumeIndexTechnique(Follows::RisingVolume, kdata) {}
};

// Volume ratio of rising against falling bars (id 14).
class CVR : public technique::BarValueLine<CVR, technique::PeriodTechnique<12>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
};

namespace technique {

// A value with its average whose pass over a range where nothing is stored yet fills the value
// line a stretch of bars at a time and that stretch's averages right after it, so a stretch's data
// stay in the processor's cache between the two. A range with anything stored goes the general
// way. Instantiated in VolumeTechniques.cpp for VROC's and EMV's default day counts.
template <int DefaultDays, int DefaultMaDays>
class StretchAveragedTechnique : public AveragedPeriodTechnique<DefaultDays, DefaultMaDays> {
public:
    using AveragedPeriodTechnique<DefaultDays, DefaultMaDays>::AveragedPeriodTechnique;
    int FillLines(int first, int last, int lines) override;
};

} // namespace technique

// Volume rate of change and its average (id 15).
class CVROC : public technique::BarValueLine<CVROC, technique::StretchAveragedTechnique<10, 10>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
};

// On-balance volume (id 16).
class COBV : public technique::SignalPairTechnique {
public:
    using SignalPairTechnique::SignalPairTechnique;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;
    int FillValueLine(int first, int last) override;
};

// OBV with a short and a long average (id 17).
class CMOBV : public COBV {
public:
    CMOBV() = default;
    explicit CMOBV(CKData *kdata) : COBV(kdata) {}
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute3(double *obv, double *shortAverage, double *longAverage, int i, int usePrevious) override;
    int FillLines(int first, int last, int lines) override;

    int shortDays = 12;
    int longDays = 26;
    int crossBuyIntensity = technique::kDefaultBuy;
    int crossSellIntensity = technique::kDefaultSell;
};

// Money flow index (id 18).
class CMFI : public technique::PeriodTechnique<10> {
public:
    using PeriodTechnique::PeriodTechnique;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
    int Compute1(double *value, int i, int usePrevious) override;
    int FillValueLine(int first, int last) override;

private:
    // Bar j's money flow on a rising (flows[0]) or falling (flows[1]) typical price, else 0.
    void flows(int j, double *flows) const;
};

// MACD of the volume (id 19).
class CVMACD : public CMACD {
public:
    CVMACD() = default;
    explicit CVMACD(CKData *kdata) : CMACD(kdata) {}

protected:
    float tagKLINEDATA::*inputField() const override;
};

// Williams' variable accumulation and distribution (id 20).
class CWVAD : public technique::BarValueLine<CWVAD, technique::PeriodTechnique<24>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;
};

// Ease of movement and its average (id 21).
class CEMV : public technique::BarValueLine<CEMV, technique::StretchAveragedTechnique<14, 9>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    SignalIntensity SignalAt(int i, int *reason) override;
};

// Volume relative strength (id 22).
class CVRSI : public technique::BarValueLine<CVRSI, technique::PeriodTechnique<10>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    void LoadDefaultParams() override;
    int ParamsInRange() override;
    SignalIntensity SignalAt(int i, int *reason) override;
    int ValueRange(int first, int last, double *low, double *high) override;

    int strongBuyIntensity = technique::kDefaultStrongBuy;
    int strongSellIntensity = technique::kDefaultStrongSell;
};

// Share of the volume on bars whose volume rose (id 23).
class CNVRSI : public technique::BarValueLine<CNVRSI, CVRSI> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    CNVRSI() = default;
    explicit CNVRSI(CKData *kdata) : BarValueLine(kdata) {}
    int FillValueLine(int first, int last) override;
};

// Accumulation and distribution over a window (id 24).
class CAD : public technique::BarValueLine<CAD, technique::DaysTechnique<8>> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out);
    using BarValueLine::BarValueLine;
    int FillValueLine(int first, int last) override;
    int ValueRange(int first, int last, double *low, double *high) override;
};

// Accumulation index of a single bar (id 25): no parameters.
class CCI : public technique::BarValueLine<CCI, CTechnique> {
public:
    // Line 1 at bar i: 1 with the value in out, 0 when the bar has none.
    int barValue(int i, double &out) const;
    CCI() = default;
    explicit CCI(CKData *kdata) : BarValueLine(kdata) {}
    int ParamsInRange() override { return 1; }
    int FillValueLine(int first, int last) override;
    int ValueRange(int first, int last, double *low, double *high) override;
};
