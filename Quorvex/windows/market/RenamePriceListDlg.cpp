/*
 * Shows a one-field dialog that carries a name in and out through m_name. DoModal puts m_name in
 * the edit and OnOK copies the edit back before closing, so a cancel leaves m_name as it was.
 */
#include "Quorvex/windows/market/RenamePriceListDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "Quorvex/windows/market/MarketPriceColumns.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {
constexpr uint32_t kTemplate = 165;
constexpr uint32_t kNameEdit = 1112;
} // namespace

CRenamePriceListDlg::CRenamePriceListDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate)) {
        platform::ui::buildControls(this, *layout);
        setWindowTitle(platform::ui::toQString(layout->caption));
    }
    // The limit also cuts text set by code: a 25-character m_name would show its first 19.
    if (auto *name = platform::ui::control<QLineEdit>(this, kNameEdit))
        name->setMaxLength(static_cast<int>(kListNameMaxChars));
    if (auto *ok = platform::ui::control<QPushButton>(this, platform::ui::IDOK)) {
        // Drops the links the OK button already has to this dialog, so a click runs OnOK alone and
        // the name is read before the dialog closes.
        ok->disconnect(this);
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    }
}

int CRenamePriceListDlg::DoModal() {
    if (auto *name = platform::ui::control<QLineEdit>(this, kNameEdit))
        name->setText(m_name);
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}

void CRenamePriceListDlg::OnOK() {
    if (auto *name = platform::ui::control<QLineEdit>(this, kNameEdit))
        m_name = name->text();
    accept();
}
