// One object of every indicator of the catalogue with its parameters, in id order. The chart
// profile and each chart engine own one; the charts compute and draw through its members.
#pragma once

#include "Quorvex/series/CycleTechniques.h"
#include "Quorvex/series/OscillatorTechniques.h"
#include "Quorvex/series/PriceTechniques.h"
#include "Quorvex/series/RangeTechniques.h"
#include "Quorvex/series/SwingTechniques.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/series/VolumeTechniques.h"

class CKData;

class CTechniqueParamSet {
public:
    CTechniqueParamSet();
    CTechniqueParamSet(const CTechniqueParamSet &) = delete;
    CTechniqueParamSet &operator=(const CTechniqueParamSet &) = delete;

    // Forgets every member's cache and remembered intensity.
    void ResetAll();
    // Attaches the series (may be null) to every member and resets it.
    void SetKData(CKData *kdata);
    // Default parameters for every member, then the chart profile file is stored; caches stay
    // until the owner resets them.
    void LoadAllDefaults();
    // The member of that id (1..53), or null outside the catalogue.
    CTechnique *GetTechnique(int id) const;

    // Members in id order (declaration order is construction order).
    CMA ma;
    CBBI bbi;
    CBOLL boll;
    CPV pv;
    CSAR sar;
    CDJ dj;
    CCW cw;
    CMACD macd;
    CMIKE mike;
    CPSY psy;
    CVOLUME volume;
    CNVI nvi;
    CPVI pvi;
    CVR vr;
    CVROC vroc;
    COBV obv;
    CMOBV mobv;
    CMFI mfi;
    CVMACD vmacd;
    CWVAD wvad;
    CEMV emv;
    CVRSI vrsi;
    CNVRSI nvrsi;
    CAD ad;
    CCI ci;
    CKDJ kdj;
    CR r;
    CRSI rsi;
    CBIAS bias;
    CMTM mtm;
    CDMI dmi;
    CROC roc;
    CCCI cci;
    CCV cv;
    CARBR arbr;
    CCR cr;
    COSC osc;
    CUOS uos;
    CMAOSC maosc;
    C36BIAS bias36;
    CDPO dpo;
    CKST kst;
    CREI rei;
    CDMKI dmki;
    CPCNT pcnt;
    CHLC hlc;
    CCDP cdp;
    CASI asi;
    CATR atr;
    CCYO cyo;
    CDCYO dcyo;
    CHSL hsl;
    CDPER dper;

private:
    CTechnique *m_byId[technique::kLastId + 1] = {};
};
