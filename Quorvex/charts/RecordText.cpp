// The bar records as texts.
#include "Quorvex/charts/RecordText.h"

#include <algorithm>
#include <cstdio>

#include "Quorvex/series/TimeKeys.h"

namespace recordtext {

const std::array<const char16_t *, kColumnCount> RecordColumnTitles = {u"序号", u"开盘",   u"最高", u"最低",
                                                                       u"收盘", u"成交量", u"日期"};

namespace {

std::u16string formatted(const char *format, double value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    if (length < 0)
        return {};
    // snprintf returns the length the whole text would need, which can exceed the buffer. For 1e70
    // "%5.3f" reports 75 characters while the buffer holds 63 and the terminator, so 63 are
    // copied.
    return std::u16string(buffer, buffer + std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
}

} // namespace

std::array<std::u16string, kColumnCount - 1> RecordFields(const tagKLINEDATA &bar) {
    int64_t time = 0;
    std::u16string when;
    if (MakeTimeFromMinuteKey(bar.key, &time))
        when = FormatTimeA(&time, "%m/%d/%H:%M");
    return {formatted("%5.3f", bar.open),  formatted("%5.3f", bar.high),   formatted("%5.3f", bar.low),
            formatted("%5.3f", bar.close), formatted("%10.f", bar.volume), when};
}

std::u16string RecordsClipboardText(const CKData &series) {
    std::u16string text;
    // Starts at 1 because the copied lines carry no bar number; the titles then stand over the
    // fields in RecordFields' order.
    for (int column = 1; column < kColumnCount; ++column)
        text += std::u16string(RecordColumnTitles[static_cast<size_t>(column)]) + u"\t";
    text += u"\r\n";
    const int count = std::min(series.GetSize(), kMaxClipboardRecords);
    for (int i = 0; i < count; ++i) {
        const auto fields = RecordFields(series[i]);
        // Stops before the last field, the time, which gets its own ending below: five fields with
        // tabs, then the time with a blank and the line end.
        for (size_t f = 0; f + 1 < fields.size(); ++f)
            text += fields[f] + u"\t";
        text += fields.back() + u" \r\n";
    }
    return text;
}

} // namespace recordtext
