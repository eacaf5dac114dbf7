// The notice popup.
#include "Quorvex/shell/gui/MessageDLG.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace {
constexpr uint32_t kTemplate = 168;
constexpr int kTextInset = 10;
} // namespace

CMessageDLG::CMessageDLG(QWidget *parent) : QDialog(parent), m_font(QStringLiteral("Arial")) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    m_font.setWeight(QFont::Normal);
    m_font.setPointSize(10);
    if (const QxResDialog *dialog = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *dialog);
    // OK ends the popup for good: closing deletes it (WA_DeleteOnClose).
    connect(this, &QDialog::finished, this, &QWidget::close);
}

void CMessageDLG::SetText(const QString &text) {
    m_text = text;
    update();
}

void CMessageDLG::SetBackColor(uint32_t colour) {
    m_background = QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    update();
}

void CMessageDLG::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    if (m_background)
        painter.fillRect(rect(), *m_background);
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    // Plain drawing: an ampersand stays an ampersand, lines break only at line breaks.
    painter.drawText(rect().adjusted(kTextInset, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_text);
    QDialog::paintEvent(event);
}
