// The font and colour records that the desktop file keeps byte for byte: a 92-byte LOGFONTW
// (UTF-16 face name) and a 32-bit 0x00BBGGRR colour. Plain records, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>

using COLORREF = uint32_t;

#ifndef QUORVEX_LOGFONTW_DEFINED
#define QUORVEX_LOGFONTW_DEFINED
struct LOGFONTW {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char16_t lfFaceName[32];
};
static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfWeight) == 16);
static_assert(offsetof(LOGFONTW, lfCharSet) == 23);
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);
#endif

// Builds a colour from its red, green and blue parts.
constexpr COLORREF RGBColour(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
