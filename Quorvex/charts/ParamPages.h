// The eleven indicator parameter pages, one per indicator that has one, each on its own template.
// Every member is one control's value; the pages differ only in how those map to parameters.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "Quorvex/charts/ParamDlg.h"
#include "Quorvex/series/TechniqueParamSet.h"

// Four rows of a check box and a days edit: entry k of a days list is shown in row k when the list
// has it; a store lists the checked rows' days in row order.
struct DaysRows {
    std::array<int32_t, 4> checked{};
    std::array<int32_t, 4> days{};
    void Load(const CSPDWordArray &list);
    void Exchange(platform::ui::DataExchange &dx);
    void Apply(CSPDWordArray &list) const;
};

class CVOLUMEDlg : public CParamPage<CVOLUME> {
public:
    CVOLUMEDlg(CVOLUME &technique, QWidget *parent);

protected:
    void LoadMembers() override;
    void DoDataExchange(platform::ui::DataExchange &dx) override;
    void ApplyMembers(CVOLUME &target) const override;

private:
    DaysRows m_rows;
};

class CMADlg : public CParamPage<CMA> {
public:
    CMADlg(CMA &technique, QWidget *parent);

protected:
    void LoadMembers() override;
    void DoDataExchange(platform::ui::DataExchange &dx) override;
    void ApplyMembers(CMA &target) const override;

private:
    int32_t m_type = 0; // the checked radio: 0 simple, 1 exponential
    DaysRows m_rows;
};

class CRSIDlg : public CParamPage<CRSI> {
public:
    CRSIDlg(CRSI &technique, QWidget *parent);

protected:
    void LoadMembers() override;
    void DoDataExchange(platform::ui::DataExchange &dx) override;
    void ApplyMembers(CRSI &target) const override;

private:
    int32_t m_days1 = 0;
    int32_t m_days2 = 0;
};

// A page whose edit boxes each show one integer parameter.
template <class T, size_t N> class CIntegerParamPage : public CParamPage<T> {
public:
    struct Field {
        uint32_t controlId;
        int T::*parameter;
    };
    CIntegerParamPage(T &technique, int techniqueId, uint32_t templateId, const std::array<Field, N> &fields,
                      QWidget *parent)
        : CParamPage<T>(technique, techniqueId, templateId, parent), m_fields(fields) {}

protected:
    void LoadMembers() override {
        for (size_t i = 0; i < N; ++i)
            m_values[i] = this->technique().*m_fields[i].parameter;
    }
    void DoDataExchange(platform::ui::DataExchange &dx) override;
    void ApplyMembers(T &target) const override {
        for (size_t i = 0; i < N; ++i)
            target.*m_fields[i].parameter = m_values[i];
    }

    std::array<Field, N> m_fields;
    std::array<int32_t, N> m_values{};
};

class CDMIDlg : public CIntegerParamPage<CDMI, 1> {
public:
    CDMIDlg(CDMI &technique, QWidget *parent);
};

class CRDlg : public CIntegerParamPage<CR, 1> {
public:
    CRDlg(CR &technique, QWidget *parent);
};

class CMTMDlg : public CIntegerParamPage<CMTM, 2> {
public:
    CMTMDlg(CMTM &technique, QWidget *parent);
};

class COSCDlg : public CIntegerParamPage<COSC, 2> {
public:
    COSCDlg(COSC &technique, QWidget *parent);
};

class CMACDDlg : public CIntegerParamPage<CMACD, 3> {
public:
    CMACDDlg(CMACD &technique, QWidget *parent);
};

class CKDJDlg : public CIntegerParamPage<CKDJ, 3> {
public:
    CKDJDlg(CKDJ &technique, QWidget *parent);

protected:
    void LoadMembers() override;
    void DoDataExchange(platform::ui::DataExchange &dx) override;
    void ApplyMembers(CKDJ &target) const override;

private:
    int32_t m_mode = 0; // the checked radio: 0 J from K, 1 J from D
};

class CBOLLDlg : public CIntegerParamPage<CBOLL, 1> {
public:
    CBOLLDlg(CBOLL &technique, QWidget *parent);
    QString RefusalText() const override;

protected:
    void LoadMembers() override;
    void DoDataExchange(platform::ui::DataExchange &dx) override;
    bool MembersAccepted() override;
    void ApplyMembers(CBOLL &target) const override;

private:
    QString m_upper;
    QString m_lower;
};

class COBVDlg : public CParamPage<COBV> {
public:
    COBVDlg(COBV &technique, QWidget *parent);

protected:
    void LoadMembers() override {}
    void DoDataExchange(platform::ui::DataExchange &) override {}
    void ApplyMembers(COBV &) const override {}
};

// The page of an indicator on that indicator's object of the set, or null for an indicator that
// has no page.
std::unique_ptr<CParamDlg> CreateParamPage(int techniqueId, CTechniqueParamSet &set, QWidget *parent);

// The indicators with a page, in the parameter dialog's order, with the page each one gets.
struct ParamPageEntry {
    int techniqueId;
    std::unique_ptr<CParamDlg> (*make)(CTechniqueParamSet &set, QWidget *parent);
};
extern const std::array<ParamPageEntry, 11> kParamPages;
