// The arithmetic of one K-line bar: where its open, high, low and close lie, its body, the parts of
// a tower body that stay hollow or are filled, and the colour roles it is drawn in. DrawKLineBar
// paints what this computes.
#pragma once

#include "Quorvex/charts/ChartGeometry.h"
#include "platform/core/Rect.h"

class CKData;

struct tagKLINEBARSHAPE {
    int style = 0;
    int colourRole = 0; // the bar's colour: up, down, projection or highlight
    int upRole = 0;     // the up colour after the projection and highlight overrides
    int downRole = 0;   // the down colour after the same overrides
    int slotLeft = 0;
    int slotRight = 0; // slot left + bar width
    int bodyRight = 0;
    int centre = 0;
    int yOpen = 0;
    int yHigh = 0;
    int yLow = 0;
    int yClose = 0;
    platform::Rect body;        // (slot left, min(yOpen, yClose)) to (body right, max(yOpen, yClose) + 1)
    bool bodyFilled = false;    // tower: a down bar's body is filled, an up or flat one outlined
    bool hasHollow = false;     // tower: hollow part of a falling bar above the previous open
    platform::Rect hollow;      // filled with the background, outlined in the up role
    bool hasFilledPart = false; // tower: filled part of a rising bar below the previous open
    platform::Rect filledPart;  // filled in the down role
};

// 0 when the bar is not drawn: position outside the visible window or negative, no series or an
// index outside it, hi - lo below 0.0001, no bar geometry, a slot ending right of the price area,
// a style other than 1, 2 and 3, or a price whose y cannot be had.
int ComputeKLineBar(const CKData *series, const tagCHARTGEOMETRY &engine, int position, int index, int highlight,
                    double lo, double hi, tagKLINEBARSHAPE *shape);
