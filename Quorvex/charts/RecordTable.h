// The professional chart's record table as the engine drives it: a window over the chart that
// lists one row per bar of a series. The view makes it (CStockGrid on the grid control); the
// engine gives it its series, places, shows, hides and refills it. GUI thread only.
#pragma once

#include <QImage>

#include "Quorvex/series/KData.h"
#include "platform/core/Rect.h"

namespace charts {

class RecordTable {
public:
    virtual ~RecordTable() = default;
    // The series listed (the engine's own; it outlives the table) and its KType.
    virtual void SetSeries(const CKData *series, int ktype) = 0;
    virtual const CKData *Series() const = 0;
    virtual int KType() const = 0;
    // Columns, their titles and widths. 1.
    virtual int SetupColumns() = 0;
    // One row per bar after the title row, row r showing bar r - 1. 1.
    virtual int FillRows() = 0;
    // Moves the window over the rectangle (the parent's client coordinates) and shows it.
    virtual void Place(const platform::Rect &rect) = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    // Repaints the window when drawing is allowed.
    virtual void Redraw() = 0;
    // What the window shows now, for the bitmap save.
    virtual QImage Picture() = 0;
};

} // namespace charts
