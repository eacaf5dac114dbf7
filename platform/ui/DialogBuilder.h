// Real Qt widgets from a dialog template: every control is placed by converting its dialog
// units with the template font's base units (average width of "A..Za..z" and the font height),
// and carries its id as objectName, so code and tests find controls by id.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceFormat.h"

class QAbstractItemView;

namespace platform::ui {

class DialogUnits {
public:
    explicit DialogUnits(const QFont &font);
    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }
    // x * baseX / 4 and y * baseY / 8, rounded as the platform does.
    int toPixelsX(int x) const;
    int toPixelsY(int y) const;
    QRect toPixels(int x, int y, int cx, int cy) const;

private:
    int baseX_;
    int baseY_;
};

// The template's font (face and point size; the face goes through the substitutions).
QFont templateFont(const QxResDialog &dialog);

QString toQString(const char16_t *text);

// Creates the template's controls as children of `host` (a form view's page or a dialog) and
// sizes the host. Buttons with ids 1 and 2 accept and reject a QDialog host.
void buildControls(QWidget *host, const QxResDialog &dialog);

// For a dialog made once that follows language switches: builds the current resources' template
// `templateId` into `host` at a fixed size unless `built` already is that template, deleting the
// controls of the one before. True when the controls were made (the caller wires them again).
bool rebuildFixedControls(QWidget *host, uint32_t templateId, const QxResDialog *&built);

// A dialog from a template of the current resources; null when the id is missing.
std::unique_ptr<QDialog> createDialog(uint32_t templateId, QWidget *parent = nullptr);
// The same from a given template.
std::unique_ptr<QDialog> createDialog(const QxResDialog &dialog, QWidget *parent = nullptr);

// A dialog's own frame: a title, the close button when the template has a system menu, never
// a minimise or maximise button. buildControls gives it to every dialog window it fills.
void setDialogFrame(QDialog &dialog, bool closeButton);
// Places a window centred on its owner's window (on the screen without an owner).
void centreOn(QWidget &window, const QWidget *owner);

// The control with this id (objectName), or null.
QWidget *findControl(const QWidget *host, uint32_t id);

// Gives a list's rows the height that its font's glyphs reach: the Song face draws Chinese a
// pixel taller than its line height, and rows of only the line height run into each other.
void fitListRows(QAbstractItemView *view);
template <class T> T *control(const QWidget *host, uint32_t id) {
    return qobject_cast<T *>(findControl(host, id));
}

QString idName(uint32_t id);

// Puts `widget` in the place of the template's place-holder control `id` (a QX_CUSTOM): the same
// geometry, id, enabled state and visibility; the place-holder is deleted. Without such a control
// the widget stays as it is. Returns the widget.
QWidget *fillPlaceholder(QWidget *host, uint32_t id, QWidget *widget);
template <class T> T *fillPlaceholder(QWidget *host, uint32_t id, T *widget) {
    fillPlaceholder(host, id, static_cast<QWidget *>(widget));
    return widget;
}

} // namespace platform::ui
