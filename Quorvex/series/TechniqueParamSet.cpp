// The parameter set: members reached by id through one table built at construction.
#include "Quorvex/series/TechniqueParamSet.h"

#include "Quorvex/series/StProfile.h"

// Builds the id-to-member table that the other methods work through, so bulk operations and
// lookups by id reach the set's own members without naming them. The table holds plain pointers
// into this same object, so they stay valid as long as the set does, and a copied table would
// point into the source set. An id with no entry keeps a null slot, which the loops skip.
CTechniqueParamSet::CTechniqueParamSet() {
    struct Entry {
        int id;
        CTechnique *member;
    };
    // In id order, one entry per member.
    const Entry entries[] = {
        {TECH_MA, &ma},         {TECH_BBI, &bbi},   {TECH_BOLL, &boll},   {TECH_PV, &pv},       {TECH_SAR, &sar},
        {TECH_DJ, &dj},         {TECH_CW, &cw},     {TECH_MACD, &macd},   {TECH_MIKE, &mike},   {TECH_PSY, &psy},
        {TECH_VOLUME, &volume}, {TECH_NVI, &nvi},   {TECH_PVI, &pvi},     {TECH_VR, &vr},       {TECH_VROC, &vroc},
        {TECH_OBV, &obv},       {TECH_MOBV, &mobv}, {TECH_MFI, &mfi},     {TECH_VMACD, &vmacd}, {TECH_WVAD, &wvad},
        {TECH_EMV, &emv},       {TECH_VRSI, &vrsi}, {TECH_NVRSI, &nvrsi}, {TECH_AD, &ad},       {TECH_CI, &ci},
        {TECH_KDJ, &kdj},       {TECH_R, &r},       {TECH_RSI, &rsi},     {TECH_BIAS, &bias},   {TECH_MTM, &mtm},
        {TECH_DMI, &dmi},       {TECH_ROC, &roc},   {TECH_CCI, &cci},     {TECH_CV, &cv},       {TECH_ARBR, &arbr},
        {TECH_CR, &cr},         {TECH_OSC, &osc},   {TECH_UOS, &uos},     {TECH_MAOSC, &maosc}, {TECH_36BIAS, &bias36},
        {TECH_DPO, &dpo},       {TECH_KST, &kst},   {TECH_REI, &rei},     {TECH_DMKI, &dmki},   {TECH_PCNT, &pcnt},
        {TECH_HLC, &hlc},       {TECH_CDP, &cdp},   {TECH_ASI, &asi},     {TECH_ATR, &atr},     {TECH_CYO, &cyo},
        {TECH_DCYO, &dcyo},     {TECH_HSL, &hsl},   {TECH_DPER, &dper},
    };
    // Slots are chosen by id, not by position in the list; an id above kLastId would write past
    // the array.
    for (const Entry &e : entries)
        m_byId[e.id] = e.member;
}

// The bounds test comes before the indexing: with ids 1..53, 0 and 54 give null. A const set still
// hands out a modifiable member.
CTechnique *CTechniqueParamSet::GetTechnique(int id) const {
    return id >= technique::kFirstId && id <= technique::kLastId ? m_byId[id] : nullptr;
}

void CTechniqueParamSet::ResetAll() {
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id)
        if (m_byId[id])
            m_byId[id]->ResetState();
}

void CTechniqueParamSet::SetKData(CKData *kdata) {
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
        if (!m_byId[id])
            continue;
        m_byId[id]->SetKData(kdata);
        // Drops results computed from the previously attached series.
        m_byId[id]->ResetState();
    }
}

void CTechniqueParamSet::LoadAllDefaults() {
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id)
        if (m_byId[id])
            m_byId[id]->LoadDefaultParams();
    // Runs once, after the loop, and stores the shared profile whichever set was given defaults.
    GetStProfile().Store();
}
