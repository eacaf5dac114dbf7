// What one cell of the grid holds, and the text formats and colour sentinels the grids use. The
// formats are the platform's DrawText flags, which the views write as numbers.
#pragma once

#include <QSize>
#include <QStaticText>
#include <QString>
#include <cstdint>

#include "Quorvex/shell/core/LogFont.h"

enum DrawTextFormat : uint32_t {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_END_ELLIPSIS = 0x8000,
};

// Captions: centred on one line (0x35). Data cells of a list: right-aligned, one line, an
// ellipsis where the text does not fit (0x8026).
inline constexpr uint32_t kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK;
inline constexpr uint32_t kListCellFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// A cell colour that follows the grid's own (fixed or data) colour.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;
// The background of fixed (caption) cells.
inline constexpr COLORREF kFixedCellColour = 0xF0F0F0;

// A cell position; (-1, -1) is none.
struct CCellID {
    int row = -1;
    int col = -1;
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID &) const = default;
};

struct GridCell {
    QString text;
    uint32_t format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    COLORREF bkColour = CLR_DEFAULT;
    COLORREF fgColour = CLR_DEFAULT;
    uint16_t font = 0; // index into the model's fonts; 0 is the grid's own

    // Caches, dropped whenever the text, format or font changes: the measured extent for the
    // automatic sizing, and the laid-out (elided, aligned) text for the size it was drawn at.
    mutable QSize extent;
    mutable QStaticText layout;
    mutable QSize layoutSize;
    mutable QPointF layoutOrigin;
    mutable bool layoutValid = false;
};
