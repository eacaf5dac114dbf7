// LOGFONTW and COLORREF records as Qt fonts and colours, and back.
#pragma once

#include <QColor>
#include <QFont>

#include "Quorvex/shell/LogFont.h"

namespace shell {

QFont fontFromLogFont(const LOGFONTW &font);
LOGFONTW logFontFromFont(const QFont &font);
QColor colourFromRef(COLORREF colour);
COLORREF refFromColour(const QColor &colour);

} // namespace shell
