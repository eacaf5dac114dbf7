// The arithmetic of the chart engines' time strip and crosshair, apart from any drawing: the time
// of a bar key, which bars start a time label, labels kept from overlapping, and where the
// crosshair's lines and labels go.
#pragma once

#include <cstdint>

#include "platform/core/Rect.h"

namespace chartaxis {

// The time of a bar key: date keys on the day, week and month series, minute keys on the others.
// 0 with *t untouched for a key that names no time.
int KeyTime(int ktype, uint32_t key, int64_t *t);

// The strftime format of the time label a bar gets after the bar before it: "%m" on a day series
// when the month changes, "%y" on week and month series when the year changes, "%d" on the
// intraday series when the day changes (calendar fields in UTC+8); null for no label.
const char *TimeLabelFormat(int ktype, int64_t previous, int64_t time);

// A row of labels that never overlap: a label is placed only when its left edge lies right of the
// end of the last label placed.
class LabelRow {
public:
    // Whether the label at `left`, `width` pixels wide, is placed; a placed one ends the row there.
    bool Place(int left, int width);

private:
    int m_end = 0;
};

// Where the crosshair goes for a cursor bar centred at x `centre` and a mouse at height `mouseY`.
struct Crosshair {
    platform::Point verticalFrom; // up from 20 pixels above the chart area's bottom
    platform::Point verticalTo;   // to the price area's top
    platform::Point horizontalFrom;
    platform::Point horizontalTo;
    platform::Point timeLabel;  // top-left of the cursor bar's time, in the time strip
    platform::Point priceLabel; // top-left of the price, right of the chart area
};
Crosshair CrosshairAt(const platform::Rect &client, const platform::Rect &chartArea, const platform::Rect &priceArea,
                      int centre, int mouseY);

} // namespace chartaxis
