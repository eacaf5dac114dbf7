// The bar records as the professional chart lists them: the record table's column titles and
// cell texts, and the tab-separated clipboard text. One formatting for both, so the table and the
// copy always agree.
#pragma once

#include <array>
#include <string>

#include "Quorvex/series/KData.h"

namespace recordtext {

constexpr int kColumnCount = 7;
// Column 0 is the number column; the others are a bar's fields in RecordFields' order.
extern const std::array<const char16_t *, kColumnCount> RecordColumnTitles;
constexpr int kNumberColumnWidth = 50;
constexpr int kFieldColumnWidth = 100;
// The clipboard lists at most this many bars.
constexpr int kMaxClipboardRecords = 3000;

// Open, high, low and close ("%5.3f"), the volume ("%10.f") and the time of the bar's minute key
// ("%m/%d/%H:%M"; empty for a key that names no time).
std::array<std::u16string, kColumnCount - 1> RecordFields(const tagKLINEDATA &bar);

// The title line, then one line per bar from the first, at most kMaxClipboardRecords: each field
// followed by a tab, the time by a blank, lines ending in "\r\n".
std::u16string RecordsClipboardText(const CKData &series);

} // namespace recordtext
