// A page of the indicator parameter dialog: a child window built from its template that shows and
// edits the parameters of one indicator object of the chart profile. A store reads the controls,
// checks the values on a fresh object of the indicator's class and only then writes them into the
// profile's object, so a refused store leaves the indicator every chart draws untouched.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class CTechnique;

namespace platform::ui {
class DataExchange;
}

// Not empty, and nothing but decimal digits, full stops and white space.
int IsNumberText(const QString &text);

// The leading decimal number of a text with "." as its point, whatever the locale ("1.2.3" is 1.2);
// 0 when the text does not start with one.
double LeadingDecimal(const QString &text);

class CParamDlg : public QWidget {
public:
    CParamDlg(CTechnique &technique, int techniqueId, uint32_t templateId, QWidget *parent);

    int TechniqueId() const { return m_techniqueId; }
    uint32_t TemplateId() const { return m_templateId; }
    CTechnique &Technique() const { return m_technique; }

    // 0 loads the indicator into the controls; non-zero stores the controls into it (0 when the
    // values were not accepted and nothing was written).
    virtual int ExchangeParams(int store);
    // What the parameter dialog says when a store is refused: "error" and the ranges the page takes.
    virtual QString RefusalText() const;
    // Button 19016: the indicator's defaults, shown at once.
    void OnDefaultParams();
    int OnInitDialog();
    // A store; values still not accepted give the indicator its defaults.
    void OnOK();

protected:
    // Escape inside a page must not close the parameter dialog.
    void keyPressEvent(QKeyEvent *event) override;

    // The indicator's parameters into the value members.
    virtual void LoadMembers() = 0;
    // Value members and controls, in the direction of the exchange.
    virtual void DoDataExchange(platform::ui::DataExchange &dx) = 0;
    // Whether the value members make parameters the indicator accepts.
    virtual bool MembersAccepted() = 0;
    // The value members into the profile's indicator.
    virtual void StoreMembers() = 0;

    CTechnique &m_technique;

private:
    int m_techniqueId;
    uint32_t m_templateId;
};

// A page of one indicator class: acceptance is checked on a default object of that class with the
// members applied, so the profile's object changes only when they pass.
template <class T> class CParamPage : public CParamDlg {
public:
    CParamPage(T &technique, int techniqueId, uint32_t templateId, QWidget *parent)
        : CParamDlg(technique, techniqueId, templateId, parent) {}

protected:
    T &technique() const { return static_cast<T &>(m_technique); }
    virtual void ApplyMembers(T &target) const = 0;
    bool MembersAccepted() override {
        T candidate;
        ApplyMembers(candidate);
        return candidate.ParamsInRange() != 0;
    }
    void StoreMembers() override { ApplyMembers(technique()); }
};
