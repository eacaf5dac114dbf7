/*
 * Paints a push button with a box of its current colour and runs one popup session per click. A
 * click creates the popup, and the popup's three signals come back to the private handlers, which
 * update the stored colour and pass the news on with the control id. The open flag is set when the
 * popup is made and cleared by a choice or a cancel; painting reads it to keep the button pressed
 * in between. At the end of a session the flag and colour are settled and repainted first, then
 * popupClosed goes out, then the outcome.
 */
#include "Quorvex/charts/ColorButton.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include "Quorvex/charts/ColourPopup.h"
#include "platform/ui/DeviceContext.h"

namespace {

constexpr int kEdge = 2;       // the platform's edge width
constexpr int kFrame = 2;      // the push-button frame drawn around the content
constexpr int kArrowWidth = 4; // the drop-down triangle, 4 wide and 2 high

} // namespace

CColorButton::CColorButton(QWidget *parent)
    : QPushButton(parent), m_defaultText(QStringLiteral(u"自动")), m_customText(QStringLiteral(u"更多颜色...")),
      m_defaultColour(platform::ui::refFromPixel(QApplication::palette().color(QPalette::Dark).rgb())) {
    connect(this, &QPushButton::clicked, this, &CColorButton::OpenPopup);
}

// The id is the object name read as a decimal number: "12" gives 12, a name that is not a number
// gives 0.
int CColorButton::ControlId() const {
    bool ok = false;
    const int id = objectName().toInt(&ok);
    return ok ? id : 0;
}

void CColorButton::SetColour(COLORREF colour) {
    m_colour = colour;
    update();
}

void CColorButton::SetDefaultColour(COLORREF colour) {
    m_defaultColour = colour;
    update();
}

COLORREF CColorButton::ShownColour() const {
    return m_colour == colourpopup::kAutomatic ? m_defaultColour : m_colour;
}

void CColorButton::OpenPopup() {
    m_popupOpen = 1;
    const QPoint lowerLeft = mapToGlobal(QPoint(0, height()));
    // The popup shows itself in its constructor but emits nothing there, so connecting afterwards
    // misses no signal. It deletes itself later, and the QPointer then turns null.
    m_popup = new CColourPopup(lowerLeft, m_colour, this, m_defaultText, m_customText, height());
    connect(m_popup, &CColourPopup::highlightChanged, this, &CColorButton::OnPopupHighlight);
    connect(m_popup, &CColourPopup::colourChosen, this, &CColorButton::OnPopupChosen);
    connect(m_popup, &CColourPopup::choiceCancelled, this, &CColorButton::OnPopupCancelled);
    emit popupOpening(m_colour, ControlId());
}

void CColorButton::OnPopupHighlight(COLORREF colour) {
    if (m_trackSelection)
        SetColour(colour);
    emit highlightChanged(colour, ControlId());
}

void CColorButton::OnPopupChosen(COLORREF colour) {
    m_popupOpen = 0;
    // Taken before SetColour overwrites it, because the last signal is sent only when the choice
    // really changed the colour.
    const COLORREF before = m_colour;
    SetColour(colour);
    // SetColour only schedules painting; this paints at once, so the button is already released
    // when the slots below run.
    repaint();
    emit popupClosed(colour, ControlId());
    emit colourChosen(colour, ControlId());
    if (colour != before)
        emit highlightChanged(colour, ControlId());
}

void CColorButton::OnPopupCancelled(COLORREF colour) {
    m_popupOpen = 0;
    // A cancel carries the colour the popup was opened with, so this also undoes colours taken
    // over while the highlight was tracked.
    SetColour(colour);
    repaint();
    emit popupClosed(colour, ControlId());
    emit choiceCancelled(colour, ControlId());
}

// Frame, focus rectangle, drop-down triangle, etched edge, then the colour box; an open popup
// draws the button pushed and focused.
void CColorButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const bool pushed = isDown() || IsPopupOpen();
    const bool focused = hasFocus() || IsPopupOpen();

    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    if (pushed)
        option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);

    QRect inside = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
    if (pushed)
        inside.translate(1, 1);
    if (focused) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inside.adjusted(0, 0, -1, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    inside.adjust(kEdge, kEdge, -kEdge, -kEdge);

    // For an unpressed 60 by 24 button, inside is now x 4, y 4, 52 by 16. The arrow starts at x
    // 51, y 11, the etched lines fall on x 48 and 49, and the colour box covers x 4 to 44.
    const int arrowLeft = inside.x() + inside.width() - (kEdge / 2 + kArrowWidth);
    const int arrowTop = inside.y() + (inside.height() - 2) / 2;
    painter.setPen(isEnabled() ? Qt::black : QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawLine(arrowLeft, arrowTop, arrowLeft + kArrowWidth - 1, arrowTop);
    painter.drawLine(arrowLeft + 1, arrowTop + 1, arrowLeft + kArrowWidth - 2, arrowTop + 1);

    int right = arrowLeft - kEdge / 2;
    painter.setPen(QApplication::palette().color(QPalette::Dark));
    painter.drawLine(right - 2, inside.y(), right - 2, inside.y() + inside.height() - 1);
    painter.setPen(QApplication::palette().color(QPalette::Light));
    painter.drawLine(right - 1, inside.y(), right - 1, inside.y() + inside.height() - 1);

    right -= 2 * kEdge + 1;
    // A disabled button, or one too narrow to leave room beside the arrow, gets no colour box.
    if (!isEnabled() || right <= inside.x())
        return;
    const QRect box(inside.x(), inside.y(), right - inside.x(), inside.height());
    painter.fillRect(box, platform::ui::colourFromRef(ShownColour()));
    painter.setPen(Qt::black);
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height, hence
    // the reduction.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}
