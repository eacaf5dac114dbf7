// Extra buttons in a window's caption, left of the window's own buttons. A button is an object
// its window owns, never a widget: the window (our MDI child frame, or a strip that a dialog
// carries at its top right) paints and hit-tests every registered button it owns, and a click
// reaches the window as "WMU_HITCAPBUTTON" with the button's position index and its new pressed
// state. Everything here is GUI-thread only.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Quorvex/shell/core/LogFont.h"

class QPainter;

// A window that shows caption buttons: where button k goes (in the host's own coordinates, the
// same rectangle for painting and for hit-testing) and how to repaint them.
class ICaptionHost {
public:
    virtual ~ICaptionHost() = default;
    virtual QRect CaptionButtonRect(int32_t index) const = 0;
    virtual void UpdateCaptionButtons() = 0;
};

class CCaptionButton {
public:
    CCaptionButton();
    virtual ~CCaptionButton();
    CCaptionButton(const CCaptionButton &) = delete;
    CCaptionButton &operator=(const CCaptionButton &) = delete;

    // Step 2 of the owner's set-up: the window, then HookFrame (1, or 0 when the window cannot
    // carry caption buttons; such buttons are neither drawn nor clicked).
    void SetOwner(QWidget *owner) { m_owner = owner; }
    QWidget *Owner() const { return m_owner.data(); }
    int HookFrame();
    // Step 3: enters the button in the registry under the next key; the key.
    uint32_t Register();

    // Toggles the pressed flag, repaints and tells the owner (synchronously).
    void OnClick();
    // A click on the button wherever it is shown (its caption, or the menu bar while its window
    // is maximised): the click carries the button's own position index.
    void Click();

    enum class HitMode { Click, Move };
    // `point` in the host's coordinates. Click: true when the button took the click. Move: true
    // when the button just became hot. Leaving the button clears the hot look.
    bool HitTest(const QPoint &point, HitMode mode);
    // The mouse left the caption: a hot button turns normal.
    void ClearHot();

    // The one-pixel border's top-left and bottom-right colours for the current state.
    std::pair<COLORREF, COLORREF> BorderColours() const;
    // Paints the image and the border into `rect` (the host's coordinates).
    void Paint(QPainter &painter, const QRect &rect);
    // The button as it looks now, `size` pixels square.
    QPixmap Picture(int size) const;

    int32_t m_index = 0;         // position index k: 1 nearest the window's own buttons
    uint32_t m_bitmapNormal = 0; // image ids of the program's resources
    uint32_t m_bitmapPressed = 0;
    int32_t m_clickIndex = 0; // the index of the last paint, sent with a click
    int32_t m_pressed = 0;
    int32_t m_hot = 0;
    int32_t m_toggleStyle = 0; // layout toggles look pressed or not, never hot
    QRect m_rect;              // where the last paint put it

private:
    ICaptionHost *host() const;
    void draw(QPainter &painter, const QRect &rect) const;
    QPointer<QWidget> m_owner;
};

namespace caption {

// The button registry: key -> button, keys from 1 upwards.
std::map<uint32_t, CCaptionButton *> &registry();
// The buttons of a window, in key order.
std::vector<CCaptionButton *> buttonsOf(const QWidget *owner);
// Windows that carry caption buttons, with the widget that paints them.
bool isHooked(const QWidget *owner);
ICaptionHost *hostOf(const QWidget *owner);
size_t hookedCount();

// Paints every button of `owner` into its host's rectangles.
void paintButtons(const QWidget *owner, QPainter &painter, const ICaptionHost &host);
// Hit-tests the buttons of `owner` in key order; true when one took the click (Click) or
// changed its look (Move).
bool hitButtons(const QWidget *owner, const QPoint &point, CCaptionButton::HitMode mode);
void clearHot(const QWidget *owner);

// A caption strip for a dialog: the dialog's own caption belongs to the window manager of the
// desktop, so its buttons sit in a thin strip at the dialog's top right.
class CaptionStrip : public QWidget, public ICaptionHost {
public:
    explicit CaptionStrip(QWidget *dialog);
    QRect CaptionButtonRect(int32_t index) const override;
    void UpdateCaptionButtons() override;
    // Size and place the strip for the dialog's current buttons and width.
    void Relayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

inline constexpr int kStripButtonSize = 18;

} // namespace caption
