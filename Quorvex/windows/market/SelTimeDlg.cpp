/*
 * Lets the user pick a look-back through radio buttons driven by one table. The table feeds the
 * click handlers, which write m_seconds, and OnInitDialog, which checks the matching button before
 * DoModal shows the dialog.
 */
#include "Quorvex/windows/market/SelTimeDlg.h"

#include <QRadioButton>
#include <algorithm>

#include "Quorvex/session/TickerSeries.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr uint32_t kTemplate = 187;

struct tagINTERVALBUTTON {
    uint32_t id;
    int32_t seconds;
};
constexpr tagINTERVALBUTTON kButtons[] = {
    {CSelTimeDlg::IDC_ONE_MINUTE, 60},
    {CSelTimeDlg::IDC_TWO_MINUTES, 120},
    {CSelTimeDlg::IDC_FIVE_MINUTES, 300},
};
// The store keeps a product's ticker for the longest look-back offered here.
static_assert(std::ranges::all_of(kButtons, [](const tagINTERVALBUTTON &b) {
    return b.seconds <= int32_t(kTickerSecondsShown);
}));

} // namespace

CSelTimeDlg::CSelTimeDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    // Each handler keeps its own copy of the seconds and writes m_seconds at the click, so the
    // value can change even if the dialog is then cancelled.
    for (const tagINTERVALBUTTON &button : kButtons)
        if (auto *radio = platform::ui::control<QRadioButton>(this, button.id))
            connect(radio, &QRadioButton::clicked, this, [this, seconds = button.seconds] { m_seconds = seconds; });
}

int CSelTimeDlg::OnInitDialog() {
    for (const tagINTERVALBUTTON &button : kButtons) {
        auto *radio = platform::ui::control<QRadioButton>(this, button.id);
        if (!radio)
            continue;
        // An exclusive group never lets its last checked button go.
        radio->setAutoExclusive(false);
        // Whole minutes are compared: 300 / 60 is 5 and checks the third button, while 90 / 60 is
        // 1 and checks the first. setChecked sends no clicked signal, so m_seconds keeps its 90.
        radio->setChecked(button.seconds / 60 == m_seconds / 60);
        radio->setAutoExclusive(true);
    }
    return 1;
}

int CSelTimeDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}
