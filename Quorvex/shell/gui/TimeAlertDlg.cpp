// The computer-time alert.
#include "Quorvex/shell/gui/TimeAlertDlg.h"

#include <QAbstractButton>
#include <QLabel>

#include "Quorvex/shell/gui/ComputerClock.h"
#include "Quorvex/shell/gui/TextFormat.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

// The reason shown for each kind of failure; Other shows the system's own text.
struct ReasonRow {
    shell::ClockFailure failure;
    uint32_t stringId;
};
constexpr ReasonRow kReasons[] = {
    {shell::ClockFailure::NotPermitted, IDS_CLOCK_NOT_PERMITTED},
    {shell::ClockFailure::NotAuthorised, IDS_CLOCK_NOT_AUTHORISED},
    {shell::ClockFailure::TimeSyncOn, IDS_CLOCK_TIME_SYNC_ON},
};

std::u16string resourceString(uint32_t id) {
    const char16_t *text = platform::ui::resources().string(id);
    return text ? std::u16string(text) : std::u16string();
}

std::u16string reasonText(const shell::ClockSetResult &result) {
    for (const ReasonRow &row : kReasons)
        if (row.failure == result.failure)
            return resourceString(row.stringId);
    return QString::fromStdString(result.detail).toStdU16String();
}

} // namespace

CTimeAlertDlg::CTimeAlertDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    setFixedSize(size());
}

// The dialog is made once, so its captions are taken again from the language of the moment.
void CTimeAlertDlg::ApplyTemplateTexts() {
    const QxResDialog *layout = platform::ui::resources().dialog(kTemplate);
    if (layout == nullptr)
        return;
    if (layout->caption != nullptr)
        setWindowTitle(platform::ui::toQString(layout->caption));
    for (uint32_t i = 0; i < layout->count; ++i) {
        const QxResControl &c = layout->controls[i];
        if (auto *button = platform::ui::control<QAbstractButton>(this, c.id); button && c.text)
            button->setText(platform::ui::toQString(c.text));
    }
}

void CTimeAlertDlg::SetAlert(const QString &text, int64_t offset100ns) {
    ApplyTemplateTexts();
    if (auto *label = platform::ui::control<QLabel>(this, IDC_TEXT))
        label->setText(text);
    m_offset = offset100ns;
}

QString CTimeAlertDlg::Text() const {
    const auto *label = platform::ui::control<QLabel>(this, IDC_TEXT);
    return label ? label->text() : QString();
}

void CTimeAlertDlg::accept() {
    // Hidden first: the time service may keep the event loop running while it asks the user,
    // and a second OK must not move the clock twice.
    hide();
    const shell::ClockSetResult result = shell::computerClock().ShiftBy(m_offset);
    if (result.ok())
        return;
    const std::u16string text = shelltext::FormatText(resourceString(IDS_CLOCK_NOT_SET), {reasonText(result)});
    platform::ui::messageBox(parentWidget(), QString::fromStdU16String(text),
                             platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
}
