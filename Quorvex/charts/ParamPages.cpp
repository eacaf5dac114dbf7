/*
 * Maps the parameters of each indicator class to the controls of its page. The base page calls
 * LoadMembers to fill a page's members, DoDataExchange to move them to or from the controls, and
 * ApplyMembers to write them into an indicator: first a default one for the range check, then the
 * profile's. Pages of plain integers only hand CIntegerParamPage a table of control ids and
 * parameter pointers; pages with day lists, radios or multiplier texts override these steps.
 * CreateParamPage picks the page for an id from kParamPages.
 */
#include "Quorvex/charts/ParamPages.h"

#include "Quorvex/charts/ChartDialogIds.h"
#include "Quorvex/series/StProfile.h"
#include "platform/ui/DataExchange.h"

using platform::ui::DataExchange;

// A list of {5, 10} checks rows 0 and 1; rows 2 and 3 are unchecked but keep the days they held
// before, 0 on a new page.
void DaysRows::Load(const CSPDWordArray &list) {
    for (int k = 0; k < 4; ++k) {
        checked[static_cast<size_t>(k)] = list.GetSize() > k ? 1 : 0;
        if (list.GetSize() > k)
            days[static_cast<size_t>(k)] = static_cast<int32_t>(list[k]);
    }
}

void DaysRows::Exchange(DataExchange &dx) {
    // Control ids are computed from the first one, so the four check box ids, and likewise the
    // four edit ids, must be consecutive in row order.
    for (uint32_t k = 0; k < 4; ++k) {
        dx.check(IDC_ROW_CHECK_1 + k, checked[k]);
        dx.text(IDC_ROW_EDIT_1 + k, days[k]);
    }
}

void DaysRows::Apply(CSPDWordArray &list) const {
    std::vector<uint32_t> values;
    // Gaps close up: rows 0 and 2 checked with 5 and 20 give {5, 20}, which the next load shows in
    // rows 0 and 1. With no row checked the list is empty.
    for (size_t k = 0; k < 4; ++k)
        if (checked[k])
            values.push_back(static_cast<uint32_t>(days[k]));
    stprofile::setList(list, values);
}

// This body is not in the header, so pages built on the template need their constructors in this
// file, where it can be instantiated.
template <class T, size_t N> void CIntegerParamPage<T, N>::DoDataExchange(DataExchange &dx) {
    for (size_t i = 0; i < N; ++i)
        dx.text(m_fields[i].controlId, m_values[i]);
}

CVOLUMEDlg::CVOLUMEDlg(CVOLUME &technique, QWidget *parent)
    : CParamPage(technique, TECH_VOLUME, IDD_PARAM_VOLUME, parent) {}

void CVOLUMEDlg::LoadMembers() {
    m_rows.Load(technique().daysList);
}

void CVOLUMEDlg::DoDataExchange(DataExchange &dx) {
    m_rows.Exchange(dx);
}

void CVOLUMEDlg::ApplyMembers(CVOLUME &target) const {
    m_rows.Apply(target.daysList);
}

CMADlg::CMADlg(CMA &technique, QWidget *parent) : CParamPage(technique, TECH_MA, IDD_PARAM_MA, parent) {}

void CMADlg::LoadMembers() {
    // Any type other than MA_EXPONENTIAL shows as the simple radio, and ApplyMembers falls back to
    // MA_SIMPLE in the same way.
    m_type = technique().maType == MA_EXPONENTIAL ? 1 : 0;
    m_rows.Load(technique().daysList);
}

void CMADlg::DoDataExchange(DataExchange &dx) {
    dx.radio(IDC_MA_SIMPLE, m_type);
    m_rows.Exchange(dx);
}

void CMADlg::ApplyMembers(CMA &target) const {
    target.maType = m_type == 1 ? MA_EXPONENTIAL : MA_SIMPLE;
    m_rows.Apply(target.daysList);
}

CRSIDlg::CRSIDlg(CRSI &technique, QWidget *parent) : CParamPage(technique, TECH_RSI, IDD_PARAM_RSI, parent) {}

void CRSIDlg::LoadMembers() {
    const CSPDWordArray &list = technique().daysList;
    // 0 stands for an entry the list does not have; ApplyMembers leaves such a value out again.
    m_days1 = list.GetSize() > 0 ? static_cast<int32_t>(list[0]) : 0;
    m_days2 = list.GetSize() > 1 ? static_cast<int32_t>(list[1]) : 0;
}

void CRSIDlg::DoDataExchange(DataExchange &dx) {
    dx.text(IDC_ROW_EDIT_1, m_days1);
    dx.text(IDC_ROW_EDIT_1 + 1, m_days2);
}

void CRSIDlg::ApplyMembers(CRSI &target) const {
    std::vector<uint32_t> values;
    // Only positive days are listed, so 0 and 12 give {12}, and a later load shows 12 in the first
    // box.
    for (int32_t days : {m_days1, m_days2})
        if (days > 0)
            values.push_back(static_cast<uint32_t>(days));
    stprofile::setList(target.daysList, values);
}

CDMIDlg::CDMIDlg(CDMI &technique, QWidget *parent)
    : CIntegerParamPage(technique, TECH_DMI, IDD_PARAM_DMI, {{{IDC_DAYS, &CDMI::days}}}, parent) {}

CRDlg::CRDlg(CR &technique, QWidget *parent)
    : CIntegerParamPage(technique, TECH_R, IDD_PARAM_R, {{{IDC_DAYS, &CR::days}}}, parent) {}

CMTMDlg::CMTMDlg(CMTM &technique, QWidget *parent)
    : CIntegerParamPage(technique, TECH_MTM, IDD_PARAM_MTM, {{{IDC_DAYS, &CMTM::days}, {IDC_MA_DAYS, &CMTM::maDays}}},
                        parent) {}

COSCDlg::COSCDlg(COSC &technique, QWidget *parent)
    : CIntegerParamPage(technique, TECH_OSC, IDD_PARAM_OSC, {{{IDC_DAYS, &COSC::days}, {IDC_MA_DAYS, &COSC::maDays}}},
                        parent) {}

CMACDDlg::CMACDDlg(CMACD &technique, QWidget *parent)
    : CIntegerParamPage(
          technique, TECH_MACD, IDD_PARAM_MACD,
          {{{IDC_MACD_SHORT, &CMACD::shortDays}, {IDC_MACD_LONG, &CMACD::longDays}, {IDC_MACD_DEA, &CMACD::deaDays}}},
          parent) {}

CKDJDlg::CKDJDlg(CKDJ &technique, QWidget *parent)
    : CIntegerParamPage(technique, TECH_KDJ, IDD_PARAM_KDJ,
                        {{{IDC_KDJ_DAYS, &CKDJ::days}, {IDC_KDJ_K_DAYS, &CKDJ::kDays}, {IDC_KDJ_D_DAYS, &CKDJ::dDays}}},
                        parent) {}

void CKDJDlg::LoadMembers() {
    CIntegerParamPage::LoadMembers();
    // The radio index is not the parameter value: index 1 stands for jMode 2, and ApplyMembers
    // translates it back.
    m_mode = technique().jMode == 2 ? 1 : 0;
}

void CKDJDlg::DoDataExchange(DataExchange &dx) {
    dx.radio(IDC_KDJ_J_FROM_K, m_mode);
    CIntegerParamPage::DoDataExchange(dx);
}

void CKDJDlg::ApplyMembers(CKDJ &target) const {
    CIntegerParamPage::ApplyMembers(target);
    target.jMode = m_mode == 1 ? 2 : KDJ_J_FROM_K;
}

CBOLLDlg::CBOLLDlg(CBOLL &technique, QWidget *parent)
    : CIntegerParamPage(technique, TECH_BOLL, IDD_PARAM_BOLL, {{{IDC_DAYS, &CBOLL::days}}}, parent) {}

QString CBOLLDlg::RefusalText() const {
    return CIntegerParamPage::RefusalText() +
           QStringLiteral(", multipliers %1 - %2").arg(CBOLL::kMinMultiplier).arg(CBOLL::kMaxMultiplier);
}

void CBOLLDlg::LoadMembers() {
    CIntegerParamPage::LoadMembers();
    // Two decimals are all the page keeps: a multiplier of 1.876 is shown as 1.88, and a store
    // then writes 1.88.
    m_upper = QString::asprintf("%.2f", technique().upperMultiplier);
    m_lower = QString::asprintf("%.2f", technique().lowerMultiplier);
}

void CBOLLDlg::DoDataExchange(DataExchange &dx) {
    CIntegerParamPage::DoDataExchange(dx);
    dx.text(IDC_BOLL_UPPER, m_upper);
    dx.text(IDC_BOLL_LOWER, m_lower);
}

bool CBOLLDlg::MembersAccepted() {
    // The texts are checked before the base builds its candidate, because LeadingDecimal would
    // quietly read "2x" as 2.
    return IsNumberText(m_upper) && IsNumberText(m_lower) && CIntegerParamPage::MembersAccepted();
}

void CBOLLDlg::ApplyMembers(CBOLL &target) const {
    CIntegerParamPage::ApplyMembers(target);
    target.upperMultiplier = LeadingDecimal(m_upper);
    target.lowerMultiplier = LeadingDecimal(m_lower);
}

COBVDlg::COBVDlg(COBV &technique, QWidget *parent) : CParamPage(technique, TECH_OBV, IDD_PARAM_OBV, parent) {}

namespace {

// T is deduced from the set's member, so a table entry whose page does not take that indicator
// class fails to compile.
template <class Page, class T> std::unique_ptr<CParamDlg> makePage(T &technique, QWidget *parent) {
    return std::make_unique<Page>(technique, parent);
}

} // namespace

// The size is part of the type: a new page means raising it here and in the header's declaration.
// An entry too few would leave a last one with id 0 and a null make.
const std::array<ParamPageEntry, 11> kParamPages = {{
    {TECH_VOLUME, [](CTechniqueParamSet &s, QWidget *p) { return makePage<CVOLUMEDlg>(s.volume, p); }},
    {TECH_MA, [](CTechniqueParamSet &s, QWidget *p) { return makePage<CMADlg>(s.ma, p); }},
    {TECH_RSI, [](CTechniqueParamSet &s, QWidget *p) { return makePage<CRSIDlg>(s.rsi, p); }},
    {TECH_DMI, [](CTechniqueParamSet &s, QWidget *p) { return makePage<CDMIDlg>(s.dmi, p); }},
    {TECH_BOLL, [](CTechniqueParamSet &s, QWidget *p) { return makePage<CBOLLDlg>(s.boll, p); }},
    {TECH_OBV, [](CTechniqueParamSet &s, QWidget *p) { return makePage<COBVDlg>(s.obv, p); }},
    {TECH_MACD, [](CTechniqueParamSet &s, QWidget *p) { return makePage<CMACDDlg>(s.macd, p); }},
    {TECH_KDJ, [](CTechniqueParamSet &s, QWidget *p) { return makePage<CKDJDlg>(s.kdj, p); }},
    {TECH_R, [](CTechniqueParamSet &s, QWidget *p) { return makePage<CRDlg>(s.r, p); }},
    {TECH_MTM, [](CTechniqueParamSet &s, QWidget *p) { return makePage<CMTMDlg>(s.mtm, p); }},
    {TECH_OSC, [](CTechniqueParamSet &s, QWidget *p) { return makePage<COSCDlg>(s.osc, p); }},
}};

// The page keeps a reference into the set, so the set must outlive it. With a parent given, Qt
// would also delete the page as a child, so the returned pointer has to be reset or released
// before the parent is destroyed.
std::unique_ptr<CParamDlg> CreateParamPage(int techniqueId, CTechniqueParamSet &set, QWidget *parent) {
    for (const auto &entry : kParamPages)
        if (entry.techniqueId == techniqueId)
            return entry.make(set, parent);
    return nullptr;
}
