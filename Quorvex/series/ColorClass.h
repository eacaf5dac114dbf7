// A named colour scheme: one COLORREF per role. Schemes the program builds hold 38 roles; a
// scheme read from the profile file holds as many as the file gives.
#pragma once

#include <cstdint>
#include <string>

#include "Quorvex/series/ColorRefContainer.h"

// The roles the charts draw with (the other roles are kept but not read).
enum ColorRole : int {
    COLOR_ROLE_BACKGROUND = 15,
    COLOR_ROLE_GRID = 16,
    COLOR_ROLE_RISING = 17,
    COLOR_ROLE_FALLING = 18,
    COLOR_ROLE_FALLING_SOLID = 19,
    COLOR_ROLE_BOLL_MIDDLE = 20,
    COLOR_ROLE_PROJECTION = 21,
    COLOR_ROLE_LABEL_BACKGROUND = 23,
    COLOR_ROLE_HIGHLIGHT = 23, // highlighted bars share the label background
    COLOR_ROLE_TITLE = 24,
    COLOR_ROLE_AXIS_TEXT = 25,
    COLOR_ROLE_CURVE_FIRST = 26, // the n-th curve of a pane uses 26 + n mod 6
    COLOR_ROLE_COUNT = 38,
};

namespace colorscheme {
// A COLORREF: 0x00BBGGRR.
constexpr COLORREF rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr COLORREF kWhite = rgb(255, 255, 255);
} // namespace colorscheme

class CColorClass {
public:
    CColorClass() = default;
    explicit CColorClass(std::u16string schemeName) : name(std::move(schemeName)) {}
    CColorClass(const CColorClass &other) = default;
    CColorClass &operator=(const CColorClass &other) = default;
    virtual ~CColorClass() = default;

    // 38 roles with the generic colours; the name stays.
    void SetDefaultColors();

    std::u16string name;
    CColorRefContainer colors;
};

namespace colorscheme {
// The four built-in schemes in list order: the generic one, then schemes 1 to 3.
constexpr int kBuiltInCount = 4;
CColorClass builtInScheme(int index);
} // namespace colorscheme
