// Conversions between the program's font and colour records and Qt's.
#include "Quorvex/shell/gui/QtLogFont.h"

#include <QColorDialog>
#include <QFontDialog>
#include <algorithm>
#include <cstdlib>

#include "platform/core/Utf16.h"

namespace shell {

// Converts font and colour records to Qt objects and back, and runs Qt's pickers on them. Each
// picker starts from the caller's record and writes it only when a choice is confirmed. A font
// does not survive the round trip exactly, since size and weight are normalised.
QFont fontFromLogFont(const LOGFONTW &font) {
    QFont result(QString::fromUtf16(font.lfFaceName, platform::fieldView(font.lfFaceName).size()));
    // Height 0 keeps Qt's default size; the sign is dropped, so 15 and -15 both give 15 pixels.
    if (font.lfHeight != 0)
        result.setPixelSize(std::max(1, std::abs(font.lfHeight)));
    // Unset weights become 400; others are clamped, so 30 gives 100.
    const int weight = font.lfWeight <= 0 ? 400 : std::clamp<int>(font.lfWeight, 100, 900);
    result.setWeight(static_cast<QFont::Weight>(weight));
    result.setItalic(font.lfItalic != 0);
    result.setUnderline(font.lfUnderline != 0);
    result.setStrikeOut(font.lfStrikeOut != 0);
    return result;
}

LOGFONTW logFontFromFont(const QFont &font) {
    LOGFONTW result{};
    // A font sized in points has no pixel size and is converted at 96 dpi, fractions dropped: 10
    // points give -13.
    result.lfHeight = font.pixelSize() > 0 ? -font.pixelSize() : -static_cast<int32_t>(font.pointSizeF() * 96 / 72);
    result.lfWeight = static_cast<int32_t>(font.weight());
    result.lfItalic = font.italic() ? 1 : 0;
    result.lfUnderline = font.underline() ? 1 : 0;
    result.lfStrikeOut = font.strikeOut() ? 1 : 0;
    result.lfCharSet = 1;
    const std::u16string face = font.family().toStdU16String();
    platform::copyField(result.lfFaceName, std::u16string_view(face));
    return result;
}

QColor colourFromRef(COLORREF colour) {
    // Red is the lowest byte: 0x80FFFF gives red 255, green 255, blue 128.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

COLORREF refFromColour(const QColor &colour) {
    return RGBColour(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                     static_cast<uint8_t>(colour.blue()));
}

bool chooseColourDialog(QWidget *parent, COLORREF &colour) {
    const QColor picked = QColorDialog::getColor(colourFromRef(colour), parent);
    if (!picked.isValid())
        return false;
    colour = refFromColour(picked);
    return true;
}

bool chooseFontDialog(QWidget *parent, LOGFONTW &font) {
    bool ok = false;
    const QFont picked = QFontDialog::getFont(&ok, fontFromLogFont(font), parent);
    // A cancelled dialog must not store the converted font, which could already differ from the
    // record.
    if (ok)
        font = logFontFromFont(picked);
    return ok;
}

} // namespace shell
