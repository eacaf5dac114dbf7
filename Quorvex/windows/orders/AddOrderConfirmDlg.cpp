#include "Quorvex/windows/orders/AddOrderConfirmDlg.h"

#include <QPainter>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {
constexpr uint32_t kTemplate = 169;
constexpr int kTextInset = 10; // the text starts this many pixels in from the top left
} // namespace

CAddOrderConfirmDlg::CAddOrderConfirmDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
}

void CAddOrderConfirmDlg::SetColour(uint32_t colour) {
    m_colour = colour;
    m_textFont = QFont(QStringLiteral("Arial"));
    m_textFont.setPointSize(10);
    m_textFont.setWeight(QFont::Normal);
    update();
}

void CAddOrderConfirmDlg::SetText(std::u16string_view text) {
    m_text = QString::fromStdU16String(std::u16string(text));
    m_text.remove(QLatin1Char('\r')); // "\r\n" is one line break
    update();
}

int CAddOrderConfirmDlg::DoModal() {
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}

// The text is not wrapped: its own line breaks start new lines, from the top left.
void CAddOrderConfirmDlg::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_colour)
        painter.fillRect(rect(), platform::ui::colourFromRef(*m_colour));
    painter.setFont(m_textFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(kTextInset, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_text);
}
