// Time strip and crosshair arithmetic.
#include "Quorvex/charts/ChartAxis.h"

#include "Quorvex/series/KLineData.h"
#include "Quorvex/series/TimeKeys.h"

namespace chartaxis {

namespace {

// One kind of series, the calendar field whose change starts a label, and the label's format.
struct LabelRule {
    bool (*applies)(int ktype);
    int (*field)(const int64_t *t);
    const char *format;
};

// Tried in order, and the first rule that applies decides alone. The functions are plain pointers,
// so the lambdas must stay without captures.
constexpr LabelRule kLabelRules[] = {
    {[](int k) { return k == KTYPE_DAY; }, GetMonthUtc8, "%m"},
    {[](int k) { return k == KTYPE_WEEK || k == KTYPE_MONTH; }, GetYearUtc8, "%y"},
    {[](int k) { return !IsDayKType(k); }, GetDayUtc8, "%d"},
};

constexpr int kVerticalAboveBottom = 20;
constexpr int kTimeLabelLeft = 35;
constexpr int kTimeLabelAboveBottom = 17;
constexpr int kPriceLabelAbove = 4;

} // namespace

// The series type picks the key's reader, whose result is passed on as it is.
int KeyTime(int ktype, uint32_t key, int64_t *t) {
    return IsDayKType(ktype) ? MakeTimeFromDateKey(key, t) : MakeTimeFromMinuteKey(key, t);
}

// Only a difference between the two fields counts, not its direction: on a day series, 31 January
// followed by 3 February gives "%m".
const char *TimeLabelFormat(int ktype, int64_t previous, int64_t time) {
    for (const LabelRule &rule : kLabelRules)
        if (rule.applies(ktype))
            return rule.field(&previous) != rule.field(&time) ? rule.format : nullptr;
    return nullptr;
}

// Labels must be offered from left to right. After Place(10, 30) the row ends at 40, so a label at
// 40 is refused and one at 41 is placed. A refused label leaves the end where it was.
bool LabelRow::Place(int left, int width) {
    if (left <= m_end)
        return false;
    m_end = left + width;
    return true;
}

Crosshair CrosshairAt(const platform::Rect &client, const platform::Rect &chartArea, const platform::Rect &priceArea,
                      int centre, int mouseY) {
    // The values are matched to the members of Crosshair by position, and all are points, so
    // reordering either side would swap them without a compile error.
    return {
        {centre, chartArea.bottom - kVerticalAboveBottom},
        {centre, priceArea.top},
        {chartArea.left, mouseY},
        {chartArea.right, mouseY},
        {centre - kTimeLabelLeft, client.bottom - kTimeLabelAboveBottom},
        {chartArea.right + 1, mouseY - kPriceLabelAbove},
    };
}

} // namespace chartaxis
