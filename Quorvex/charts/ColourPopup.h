// The colour popup of the colour button: forty named colours, a box for the automatic colour and
// a box that opens the colour dialog. A Qt::Popup window, so its grab takes the mouse and the
// keyboard and a click outside ends it; it tells its button through three signals and deletes
// itself when its selection ends.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include "Quorvex/charts/ColourPopupLayout.h"

// The platform's colour dialog behind an interface, so tests script it.
class IColourDialog {
public:
    virtual ~IColourDialog() = default;
    // Runs the dialog fully open from `initial`; true with the picked colour on OK.
    virtual bool pick(QWidget *parent, COLORREF initial, COLORREF &picked) = 0;
};

// The program's colour dialog (QColorDialog unless replaced; the caller keeps ownership).
IColourDialog &colourDialog();
void setColourDialog(IColourDialog *dialog);

class CColourPopup : public QWidget {
    Q_OBJECT
public:
    // Shows the popup at `at` (screen coordinates) for `colour`. Null or empty texts leave out
    // their boxes. `buttonHeight` places the popup above its button when it would leave the screen.
    CColourPopup(QPoint at, COLORREF colour, QWidget *parent, const QString &defaultText, const QString &customText,
                 int buttonHeight = 0);

    int Highlighted() const { return m_highlighted; }
    int Chosen() const { return m_chosen; }
    const colourpopup::Layout &GetLayout() const { return m_layout; }

    // The entry under a point of the client area, kNone when none.
    int EntryAt(QPoint point) const;
    // Moves the highlight and tells the button (an index past the cells means the custom box).
    void ChangeHighlight(int entry);
    // Ends with a choice or a cancel; the window goes unless the colour dialog holds it.
    void EndSelection(bool choice);

signals:
    void highlightChanged(COLORREF colour); // the button's WM_USER+1001
    void colourChosen(COLORREF colour);     // WM_USER+1004
    void choiceCancelled(COLORREF colour);  // WM_USER+1005

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool hasDefault() const { return !m_defaultText.isEmpty(); }
    bool hasCustom() const { return !m_customText.isEmpty(); }
    QRect entryRect(int entry) const;
    void paintEntry(QPainter &painter, int entry);

    QString m_defaultText;
    QString m_customText;
    QFont m_font;
    int m_margin;
    int m_cell;
    colourpopup::Layout m_layout;
    COLORREF m_initialColour;
    COLORREF m_currentColour;
    int m_highlighted = colourpopup::kNone;
    int m_chosen = colourpopup::kNone;
    bool m_dialogOpen = false;
    bool m_ended = false;
};
