// The chart settings dialog: colour buttons for thirteen roles of one named colour scheme and the
// custom bar period. OK makes that scheme the one in use, writes the chart profile file and asks
// the owning chart view to redraw; Cancel changes nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

#include "Quorvex/charts/ChartMessages.h"

class CColorButton;
class QObject;

class CSetParamStockGraph : public QDialog {
public:
    explicit CSetParamStockGraph(QWidget *parent = nullptr);

    static constexpr int kButtonCount = 13;
    struct RoleButton {
        uint32_t controlId; // 0: no control, the colour is only carried through
        int role;
    };
    static const std::array<RoleButton, kButtonCount> kRoleButtons;

    int32_t m_customPeriod = 2; // minutes per bar of the custom period
    QObject *m_owner = nullptr; // the chart view to redraw after OK
    QString m_schemeName;

    int OnInitDialog();
    int DoModal();
    CColorButton *Button(int index) const { return m_buttons[static_cast<size_t>(index)]; }

    void accept() override;

private:
    std::array<CColorButton *, kButtonCount> m_buttons{};
};
