// LOGFONTW and COLORREF records as Qt fonts and colours, and back, and the platform's colour and
// font dialogs over them.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

#include "Quorvex/shell/core/LogFont.h"

namespace shell {

QFont fontFromLogFont(const LOGFONTW &font);
LOGFONTW logFontFromFont(const QFont &font);
QColor colourFromRef(COLORREF colour);
COLORREF refFromColour(const QColor &colour);

// The colour dialog started from `colour`, with the program's one set of 16 custom colours;
// true on OK with the choice in `colour`.
bool chooseColourDialog(QWidget *parent, COLORREF &colour);
// The font dialog started from `font`; true on OK with the choice in `font`.
bool chooseFontDialog(QWidget *parent, LOGFONTW &font);

} // namespace shell
