// The relogin count-down.
#include "Quorvex/shell/gui/ReloginCountDlg.h"

#include <QLabel>
#include <QTimer>

#include "Quorvex/shell/gui/TextFormat.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace {
constexpr uint32_t kTemplate = 180;
constexpr uint32_t kCountText = 779;
constexpr uint32_t kTextControl = 1189;
} // namespace

// The first number is on show before the timer starts, because a tick only comes after a full
// interval. `m_timer` is a member, so its callback cannot outlive the dialog.
CReloginCountDlg::CReloginCountDlg(int32_t seconds, QWidget *parent, int tickMs) : QDialog(parent), m_count(seconds) {
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    PushText();
    m_timer.start();
}

// Accepting inside the show event would close the dialog while it is still being shown, so a zero
// timer leaves that to the event loop.
void CReloginCountDlg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Nothing to count: done at once.
    if (m_count <= 0)
        QTimer::singleShot(0, this, &QDialog::accept);
}

void CReloginCountDlg::PushText() {
    const char16_t *format = platform::ui::resources().string(kCountText);
    const std::u16string text = shelltext::FormatText(format ? format : u"%d", {m_count});
    m_text = QString::fromStdU16String(text);
    if (auto *label = platform::ui::control<QLabel>(this, kTextControl))
        label->setText(m_text);
}

// The text is written before the count drops, so it trails `Count()` by one: starting at 3, the
// ticks show 3, 2 and 1, and the third accepts.
void CReloginCountDlg::OnTimer() {
    PushText();
    --m_count;
    if (m_count <= 0) {
        m_timer.stop();
        accept();
    }
}
