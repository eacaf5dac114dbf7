/*
 * Runs the colour popup from opening to its single final report. The constructor lays the window
 * out, moves it onto the screen and shows it; mouse and arrow keys then move the highlight through
 * ChangeHighlight, which also reports the colour under it. Releases, outside presses, Enter,
 * Space, Escape and window closes all lead to EndSelection, which may run the colour dialog first,
 * emits either a choice or a cancel, and closes the window. Two flags guard that path: one while
 * the dialog runs, one once the result is out. Positions and key moves come from the colourpopup
 * functions.
 */
#include "Quorvex/charts/ColourPopup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <qdrawutil.h>

#include "platform/ui/DeviceContext.h"

using namespace colourpopup;

namespace {

// The platform's edge width, the popup's margin.
constexpr int kEdge = 2;

class QtColourDialog : public IColourDialog {
public:
    bool pick(QWidget *parent, COLORREF initial, COLORREF &picked) override {
        const QColor chosen = QColorDialog::getColor(platform::ui::colourFromRef(initial), parent);
        // QColorDialog returns an invalid colour when the user cancels; picked is then left
        // untouched.
        if (!chosen.isValid())
            return false;
        picked = platform::ui::refFromPixel(chosen.rgb());
        return true;
    }
};

QtColourDialog g_qtDialog;
// Never null, since setColourDialog falls back to the Qt dialog; colourDialog can therefore
// dereference it unchecked.
IColourDialog *g_dialog = &g_qtDialog;

QSize widestText(const QFont &font, const QString &a, const QString &b) {
    const QFontMetrics metrics(font);
    // A default QSize is -1 by -1, so an empty text never wins in expandedTo. With both texts
    // empty the result stays -1 by -1, which layOut does not use because neither box exists.
    const QSize sa = a.isEmpty() ? QSize() : metrics.size(Qt::TextSingleLine, a);
    const QSize sb = b.isEmpty() ? QSize() : metrics.size(Qt::TextSingleLine, b);
    return sa.expandedTo(sb);
}

} // namespace

IColourDialog &colourDialog() {
    return *g_dialog;
}

void setColourDialog(IColourDialog *dialog) {
    g_dialog = dialog ? dialog : &g_qtDialog;
}

CColourPopup::CColourPopup(QPoint at, COLORREF colour, QWidget *parent, const QString &defaultText,
                           const QString &customText, int buttonHeight)
    : QWidget(parent, Qt::Popup), m_defaultText(defaultText), m_customText(customText), m_font(QApplication::font()),
      m_margin(kEdge), m_cell(cellSize(kCellSize, kEdge)), m_initialColour(colour), m_currentColour(colour) {
    // The popup is created with new and nobody deletes it explicitly: an accepted close destroys
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFont(m_font);
    m_layout = layOut(at, m_cell, m_margin, widestText(m_font, m_defaultText, m_customText), hasDefault(), hasCustom());
    // Only this copy is moved. The boxes and cells in m_layout are in client coordinates, so they
    // stay right wherever the window ends up.
    QRect window = m_layout.window;
    // screenAt gives null for a point on no screen; the primary screen stands in, and without that
    // the window keeps its laid-out place.
    if (const QScreen *screen =
            QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at) : QGuiApplication::primaryScreen())
        window = keepOnScreen(window, screen->geometry(), buttonHeight);
    setGeometry(window);
    // Marks the entry of the starting colour and stays fixed from here on. The highlight is
    // separate and starts at none, so confirming without moving reports the starting colour as the
    // choice.
    m_chosen = entryForColour(colour, hasDefault());
    show();
}

QRect CColourPopup::entryRect(int entry) const {
    if (entry == kDefaultBox)
        return m_layout.defaultBox;
    if (entry == kCustomBox)
        return m_layout.customBox;
    if (entry >= 0 && entry < kColourCount)
        return m_layout.cells[static_cast<size_t>(entry)];
    // kNone gives an empty rectangle, so repainting the old highlight does nothing the first time.
    return {};
}

int CColourPopup::EntryAt(QPoint point) const {
    if (hasDefault() && m_layout.defaultBox.contains(point))
        return kDefaultBox;
    if (hasCustom() && m_layout.customBox.contains(point))
        return kCustomBox;
    for (int k = 0; k < kColourCount; ++k)
        if (m_layout.cells[static_cast<size_t>(k)].contains(point))
            return k;
    return kNone;
}

// Moves the highlight, repaints the entry left and the entry reached, and reports a colour. kNone
// only clears the highlight and emits nothing.
void CColourPopup::ChangeHighlight(int entry) {
    if (entry >= kColourCount)
        entry = kCustomBox;
    const int old = m_highlighted;
    m_highlighted = entry;
    update(entryRect(old));
    update(entryRect(entry));
    if (entry == kCustomBox) {
        // The custom box has no colour of its own until the dialog returns one, so the starting
        // colour is reported and m_currentColour is left for EndSelection to settle.
        emit highlightChanged(m_initialColour);
    } else if (entry == kDefaultBox) {
        m_currentColour = kAutomatic;
        emit highlightChanged(kAutomatic);
    } else if (entry >= 0) {
        m_currentColour = kColours[static_cast<size_t>(entry)].colour;
        emit highlightChanged(m_currentColour);
    }
}

void CColourPopup::EndSelection(bool choice) {
    // Makes the result go out once: calls made while the dialog's event loop runs, or after the
    // result, are dropped.
    if (m_ended || m_dialogOpen)
        return;
    if (choice && m_highlighted == kCustomBox) {
        m_dialogOpen = true;
        // A popup that stays mapped keeps the mouse and keyboard grab, and the colour dialog
        // would never see a click or a key: the popup goes first, the dialog belongs to the
        // button's window.
        hide();
        COLORREF picked = 0;
        if (colourDialog().pick(parentWidget(), m_initialColour, picked))
            m_currentColour = picked;
        else
            choice = false;
        // Cleared before close() below, as closeEvent refuses to close while it is set.
        m_dialogOpen = false;
    }
    // A cancelled dialog arrives here too, with choice turned to false, and drops any colour
    // highlighted on the way.
    if (!choice)
        m_currentColour = m_initialColour;
    // Must precede close(): closeEvent would otherwise take the close for a cancel and start
    // another ending.
    m_ended = true;
    if (choice)
        emit colourChosen(m_currentColour);
    else
        emit choiceCancelled(m_currentColour);
    close();
}

void CColourPopup::paintEntry(QPainter &painter, int entry) {
    const QRect rect = entryRect(entry);
    const QPalette &palette = QApplication::palette();
    const bool highlighted = entry == m_highlighted;
    const bool chosen = entry == m_chosen;
    // The starting entry is drawn sunken even under the highlight; the highlight then shows only
    // in its background, which changes from light to the button colour.
    painter.fillRect(rect, chosen && !highlighted ? palette.color(QPalette::Light) : palette.color(QPalette::Button));
    if (chosen)
        qDrawShadePanel(&painter, rect, palette, true, 1);
    else if (highlighted)
        qDrawShadePanel(&painter, rect, palette, false, 1);
    // Cell indexes start at 0 and both boxes are negative, so the sign separates colour cells from
    // text boxes.
    if (entry >= 0) {
        // With margin 2 the inset is 3 on each side, so an 18-pixel cell holds a 12-pixel square.
        const QRect square = rect.adjusted(m_margin + 1, m_margin + 1, -(m_margin + 1), -(m_margin + 1));
        painter.fillRect(square, platform::ui::colourFromRef(kColours[static_cast<size_t>(entry)].colour));
        painter.setPen(palette.color(QPalette::Dark));
        painter.drawRect(square.adjusted(0, 0, -1, -1));
        return;
    }
    painter.setPen(palette.color(QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, entry == kDefaultBox ? m_defaultText : m_customText);
}

void CColourPopup::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QApplication::palette().color(QPalette::Button));
    if (hasDefault())
        paintEntry(painter, kDefaultBox);
    for (int k = 0; k < kColourCount; ++k)
        paintEntry(painter, k);
    if (hasCustom())
        paintEntry(painter, kCustomBox);
    qDrawShadePanel(&painter, rect(), QApplication::palette(), false, 1);
}

void CColourPopup::mouseMoveEvent(QMouseEvent *event) {
    const int entry = EntryAt(event->position().toPoint());
    // Over a margin or gap the last highlight stays. Skipping the entry already highlighted avoids
    // a signal for every pixel moved.
    if (entry != kNone && entry != m_highlighted)
        ChangeHighlight(entry);
}

// A press outside the popup belongs to the window under it: it ends the popup as a cancel, the
// way a release outside does, so the press is not also taken by another control.
void CColourPopup::mousePressEvent(QMouseEvent *event) {
    if (!rect().contains(event->position().toPoint()))
        EndSelection(false);
}

void CColourPopup::mouseReleaseEvent(QMouseEvent *event) {
    // Any release inside the window confirms the current highlight, even when the pointer is over
    // a margin rather than an entry.
    EndSelection(rect().contains(event->position().toPoint()));
}

void CColourPopup::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Down:
        return ChangeHighlight(nextEntry(m_highlighted, Key::Down, hasDefault(), hasCustom()));
    case Qt::Key_Up:
        return ChangeHighlight(nextEntry(m_highlighted, Key::Up, hasDefault(), hasCustom()));
    case Qt::Key_Right:
        return ChangeHighlight(nextEntry(m_highlighted, Key::Right, hasDefault(), hasCustom()));
    case Qt::Key_Left:
        return ChangeHighlight(nextEntry(m_highlighted, Key::Left, hasDefault(), hasCustom()));
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return EndSelection(true);
    case Qt::Key_Escape:
        return EndSelection(false);
    default:
        QWidget::keyPressEvent(event);
    }
}

// Qt closes a popup by itself on a click outside or when it loses the grab: that is a cancel.
// While the colour dialog is open the popup stays.
void CColourPopup::closeEvent(QCloseEvent *event) {
    // EndSelection is still waiting for pick() at this point; accepting the close would delete the
    // popup beneath it.
    if (m_dialogOpen) {
        event->ignore();
        return;
    }
    // False when the close comes from EndSelection itself, true when Qt or the system closes the
    // window.
    if (!m_ended)
        EndSelection(false);
    QWidget::closeEvent(event);
}

bool CColourPopup::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int entry = EntryAt(help->pos());
        // Cells show only a colour, so their names appear as tooltips; the two boxes already show
        // their text.
        if (entry >= 0)
            QToolTip::showText(help->globalPos(), QString::fromLatin1(kColours[static_cast<size_t>(entry)].name), this,
                               entryRect(entry));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
