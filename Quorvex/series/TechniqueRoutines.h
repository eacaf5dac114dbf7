// Routines the indicator classes share: display ranges over their lines, zone levels, crossings
// of two cached lines, the 115-bar extreme and divergence tests and the common signal patterns.
#pragma once

#include <cstdint>
#include <optional>

#include "Quorvex/series/Technique.h"

class CSPDWordArray;

// Low and high over the lines of Compute1..Compute5 for bars first..last, widened by 2 %
// (and to a span of at least 0.05 when narrower than 0.03). 1 when some bar had a value.
int LineRange1(CTechnique *technique, int first, int last, double *low, double *high);
int LineRange2(CTechnique *technique, int first, int last, double *low, double *high);
int LineRange3(CTechnique *technique, int first, int last, double *low, double *high);
int LineRange4(CTechnique *technique, int first, int last, double *low, double *high);
int LineRange5(CTechnique *technique, int first, int last, double *low, double *high);
// One line per entry of the days list, through ComputeForDays.
int LineRangeForDays(CTechnique *technique, int first, int last, double *low, double *high,
                     const CSPDWordArray &daysList);

// The largest entry of the list (unsigned), 0 for an empty list.
uint32_t MaxDays(const CSPDWordArray &daysList);

// Levels at fractions a and b of the technique's value range over bars i-w+1..i; needs i >= m + w.
int GetValueZoneLevels(int *reason, int i, CTechnique *technique, int m, int w, double a, double b, double *levelA,
                       double *levelB);
// Levels at fractions a and b of the price range (lows and highs) of the 120 bars up to i.
int GetPriceZoneLevels(int *reason, int i, CTechnique *technique, int m, double a, double b, double *levelA,
                       double *levelB);

enum ExtremeForm : int { EXTREME_BOTTOM = 0, EXTREME_TOP = 1 };
// Lines are cache line numbers 1..5; 0 means not given. At least one line must be given.
int IsLineAtExtreme(CTechnique *technique, int i, int form, int lineA, int lineB);
int IsBottomDivergence(CTechnique *technique, int i, int lineA, int lineB);
int IsTopDivergence(CTechnique *technique, int i, int lineA, int lineB);

// Line x crosses above (golden) or below (dead) line y at bar i, neither line turning against it.
int IsGoldenCross(CTechnique *technique, int i, int lineX, int lineY);
int IsDeadCross(CTechnique *technique, int i, int lineX, int lineY);

// Signal patterns: each writes reason 1 first and returns buy, sell or 0.
SignalIntensity SignalValueCrossAverage(int *reason, CTechnique *technique, int i, SignalIntensity buy,
                                        SignalIntensity sell);
SignalIntensity SignalValueTrend(int *reason, CTechnique *technique, int i, SignalIntensity buy, SignalIntensity sell);
SignalIntensity SignalDaysCross(int *reason, CTechnique *technique, const CSPDWordArray &daysList, int i,
                                SignalIntensity buy, SignalIntensity sell);
SignalIntensity SignalDaysAlignment(int *reason, CTechnique *technique, const CSPDWordArray &daysList, int i,
                                    SignalIntensity buy, SignalIntensity sell);

// The shape of SignalValueCrossAverage and SignalValueTrend.
using SignalPattern = SignalIntensity (*)(int *reason, CTechnique *technique, int i, SignalIntensity buy,
                                          SignalIntensity sell);
// The value (Compute1) below the zone level at fraction a of its range over the last `window` bars
// while the pattern gives buy is buy for buyReason; above the level at b while it gives sell, sell
// for sellReason. Writes reason 1 first.
SignalIntensity SignalZonePattern(int *reason, CTechnique *technique, int i, int minimum, int window, double a,
                                  double b, SignalPattern pattern, int buyReason, int sellReason, SignalIntensity buy,
                                  SignalIntensity sell);
// A value below `low` is buy for buyReason, above `high` sell for sellReason; 0 leaves the reason.
SignalIntensity SignalBeyondLevels(int *reason, double value, double low, double high, int buyReason, int sellReason,
                                   SignalIntensity buy, SignalIntensity sell);
// A bottom divergence of the lines is buy, a top divergence sell; nothing (reason left) otherwise.
std::optional<SignalIntensity> SignalDivergence(int *reason, CTechnique *technique, int i, int lineA, int lineB,
                                                SignalIntensity buy, SignalIntensity sell);
