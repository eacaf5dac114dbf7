// The parameter fields of each indicator, listed once per id in one table; copying and comparing
// are the same walk over those fields.
#include "Quorvex/series/TechniqueParamCopy.h"

#include <bit>
#include <cstdint>
#include <tuple>
#include <utility>

#include "Quorvex/series/TechniqueParamSet.h"

namespace {

// Each assign returns whether the target differed from the source.
bool assignField(int &to, const int &from) {
    // The comparison has to come before the assignment, since afterwards the two values are equal
    // and no change would be reported.
    const bool changed = to != from;
    to = from;
    return changed;
}

// Compared bit for bit, so a NaN parameter copied twice counts as unchanged.
bool assignField(double &to, const double &from) {
    // Comparing bits also separates 0.0 from -0.0, which == treats as equal, so copying one over
    // the other counts as a change.
    const bool changed = std::bit_cast<uint64_t>(to) != std::bit_cast<uint64_t>(from);
    to = from;
    return changed;
}

// Lists are equal only with the same length and the same values in the same order: 5, 10 against
// 10, 5 is a change. Equal lists are left untouched.
bool assignField(CSPDWordArray &to, const CSPDWordArray &from) {
    bool changed = to.GetSize() != from.GetSize();
    // A size mismatch has already set changed, so the loop is skipped and to[i] is read only when
    // both lists have the same length. The first differing element ends it.
    for (int i = 0; !changed && i < from.GetSize(); ++i)
        changed = to[i] != from[i];
    if (changed)
        technique::copyDaysList(to, from);
    return changed;
}

bool assignField(CSPWideString &to, const CSPWideString &from) {
    if (to == from)
        return false;
    to = from;
    return true;
}

// Both tuples hold references, so passing them by value still writes into the caller's object. The
// int results are joined with |, because || would stop at the first changed field and leave the
// others uncopied. The trailing 0 gives an empty field list the result "unchanged".
template <class ToTuple, class FromTuple, size_t... I>
bool assignAll(ToTuple to, FromTuple from, std::index_sequence<I...>) {
    // Every field is assigned: no short-circuit.
    return (static_cast<int>(assignField(std::get<I>(to), std::get<I>(from))) | ... | 0) != 0;
}

// `fields` ties the parameter fields of one object (const or not).
template <class T, class Fields> bool copyFields(T &to, const T &from, Fields fields) {
    // The same callable runs on both objects. For the const source, auto deduces a const type, so
    // its tuple holds const references, matching the second parameter of assignField. One list for
    // both sides keeps the fields paired in number and order.
    auto target = fields(to);
    auto source = fields(from);
    const bool changed = assignAll(target, source, std::make_index_sequence<std::tuple_size_v<decltype(target)>>{});
    // The reset runs after all fields are written, and only if at least one differed. Copying
    // identical parameters, or an object onto itself, leaves the target's state alone.
    if (changed)
        to.ResetState();
    return changed;
}

using Copy = bool (*)(CTechniqueParamSet &, const CTechniqueParamSet &);

// Field lists shared by several indicators.
constexpr auto pairFields = [](auto &t) { return std::tie(t.buyIntensity, t.sellIntensity); };
// A field missing from a list like this is neither copied nor compared, so a difference in it
// alone would not trigger ResetState. A new parameter must be added to the list of every indicator
// that has it.
constexpr auto periodFields = [](auto &t) { return std::tie(t.days, t.buyIntensity, t.sellIntensity); };
constexpr auto daysFields = [](auto &t) { return std::tie(t.days); };
constexpr auto averagedFields = [](auto &t) { return std::tie(t.maDays, t.buyIntensity, t.sellIntensity); };
constexpr auto averagedPeriodFields = [](auto &t) {
    return std::tie(t.days, t.maDays, t.buyIntensity, t.sellIntensity);
};
// Shared by MACD and VMACD, so a change here affects ids 8 and 19 together.
constexpr auto macdFields = [](auto &t) {
    return std::tie(t.shortDays, t.longDays, t.deaDays, t.strongBuyIntensity, t.strongSellIntensity, t.buyIntensity,
                    t.sellIntensity);
};
constexpr auto strongPeriodFields = [](auto &t) {
    return std::tie(t.days, t.buyIntensity, t.sellIntensity, t.strongBuyIntensity, t.strongSellIntensity);
};
// Used by KST, CYO and DCYO. daysList is compared element by element, so one altered period is
// enough to reset the target.
constexpr auto cycleFields = [](auto &t) { return std::tie(t.daysList, t.maDays, t.buyIntensity, t.sellIntensity); };

// The member pointer and the field list are template arguments, so each instantiation is an
// ordinary function with the Copy signature and its address fits in the table. The captureless
// lambdas can be passed this way since C++20.
template <auto Member, auto Fields> bool copyMember(CTechniqueParamSet &to, const CTechniqueParamSet &from) {
    return copyFields(to.*Member, from.*Member, Fields);
}

using S = CTechniqueParamSet;

// maType is listed beside the periods, so switching it alone also counts as a change and resets
// the target.
constexpr auto maFields = [](auto &t) {
    return std::tie(t.maType, t.daysList, t.strongBuyIntensity, t.strongSellIntensity, t.buyIntensity, t.sellIntensity);
};
constexpr auto bbiFields = [](auto &t) {
    return std::tie(t.days1, t.days2, t.days3, t.days4, t.buyIntensity, t.sellIntensity);
};
constexpr auto bollFields = [](auto &t) {
    return std::tie(t.days, t.upperMultiplier, t.lowerMultiplier, t.buyIntensity, t.sellIntensity);
};
constexpr auto sarFields = [](auto &t) {
    return std::tie(t.days, t.startTrend, t.step, t.maximum, t.buyIntensity, t.sellIntensity);
};
constexpr auto djFields = [](auto &t) { return std::tie(t.text1, t.text2); };
constexpr auto cwFields = [](auto &t) { return std::tie(t.width); };
constexpr auto volumeFields = [](auto &t) {
    return std::tie(t.daysList, t.strongBuyIntensity, t.strongSellIntensity, t.buyIntensity, t.sellIntensity);
};
constexpr auto mobvFields = [](auto &t) {
    return std::tie(t.shortDays, t.longDays, t.crossBuyIntensity, t.crossSellIntensity, t.buyIntensity,
                    t.sellIntensity);
};
// jMode is handled like the numeric settings: a new mode with unchanged periods still reports
// true.
constexpr auto kdjFields = [](auto &t) {
    return std::tie(t.days, t.kDays, t.dDays, t.jMode, t.buyIntensity, t.sellIntensity);
};
constexpr auto rsiFields = [](auto &t) {
    return std::tie(t.daysList, t.buyIntensity, t.strongBuyIntensity, t.strongSellIntensity);
};
constexpr auto cciFields = [](auto &t) {
    return std::tie(t.days, t.maDays, t.factor, t.buyIntensity, t.sellIntensity);
};
constexpr auto cvFields = [](auto &t) { return std::tie(t.days, t.shiftDays, t.buyIntensity, t.sellIntensity); };
constexpr auto crFields = [](auto &t) {
    return std::tie(t.days, t.maDays1, t.maDays2, t.maDays3, t.maDays4, t.buyIntensity, t.sellIntensity);
};
constexpr auto uosFields = [](auto &t) {
    return std::tie(t.days1, t.days2, t.days3, t.maDays, t.buyIntensity, t.sellIntensity);
};
constexpr auto maoscFields = [](auto &t) {
    return std::tie(t.shortDays, t.longDays, t.maDays, t.buyIntensity, t.sellIntensity);
};
// The same four fields as averagedPeriodFields, held in a list of its own, so edits to the shared
// one do not reach HSL.
constexpr auto hslFields = [](auto &t) { return std::tie(t.days, t.maDays, t.buyIntensity, t.sellIntensity); };
constexpr auto dperFields = [](auto &t) {
    return std::tie(t.days, t.maDays, t.detrendDays, t.buyIntensity, t.sellIntensity);
};

// Fills the slots of ids without copied parameters, P/V, CI and CDP, as well as entry 0. The table
// then needs no null check before the call, and these ids report "unchanged".
bool copyNothing(CTechniqueParamSet &, const CTechniqueParamSet &) {
    return false;
}

// Indexed by id; entry 0 is unused.
const Copy kCopies[technique::kLastId + 1] = {
    copyNothing,
    copyMember<&S::ma, maFields>,
    copyMember<&S::bbi, bbiFields>,
    copyMember<&S::boll, bollFields>,
    copyNothing, // P/V
    copyMember<&S::sar, sarFields>,
    copyMember<&S::dj, djFields>,
    copyMember<&S::cw, cwFields>,
    copyMember<&S::macd, macdFields>,
    copyMember<&S::mike, daysFields>,
    copyMember<&S::psy, periodFields>, // 10
    copyMember<&S::volume, volumeFields>,
    copyMember<&S::nvi, periodFields>,
    copyMember<&S::pvi, periodFields>,
    copyMember<&S::vr, periodFields>,
    copyMember<&S::vroc, averagedPeriodFields>,
    copyMember<&S::obv, pairFields>,
    copyMember<&S::mobv, mobvFields>,
    copyMember<&S::mfi, periodFields>,
    copyMember<&S::vmacd, macdFields>,
    copyMember<&S::wvad, periodFields>, // 20
    copyMember<&S::emv, averagedPeriodFields>,
    copyMember<&S::vrsi, strongPeriodFields>,
    copyMember<&S::nvrsi, strongPeriodFields>,
    copyMember<&S::ad, daysFields>,
    copyNothing, // CI
    copyMember<&S::kdj, kdjFields>,
    copyMember<&S::r, daysFields>,
    copyMember<&S::rsi, rsiFields>,
    copyMember<&S::bias, periodFields>,
    copyMember<&S::mtm, averagedPeriodFields>, // 30
    copyMember<&S::dmi, daysFields>,
    copyMember<&S::roc, averagedPeriodFields>,
    copyMember<&S::cci, cciFields>,
    copyMember<&S::cv, cvFields>,
    copyMember<&S::arbr, strongPeriodFields>,
    copyMember<&S::cr, crFields>,
    copyMember<&S::osc, averagedPeriodFields>,
    copyMember<&S::uos, uosFields>,
    copyMember<&S::maosc, maoscFields>,
    copyMember<&S::bias36, pairFields>, // 40
    copyMember<&S::dpo, averagedPeriodFields>,
    copyMember<&S::kst, cycleFields>,
    copyMember<&S::rei, periodFields>,
    copyMember<&S::dmki, periodFields>,
    copyMember<&S::pcnt, averagedFields>,
    copyMember<&S::hlc, averagedPeriodFields>,
    copyNothing, // CDP
    copyMember<&S::asi, periodFields>,
    copyMember<&S::atr, periodFields>,
    copyMember<&S::cyo, cycleFields>, // 50
    copyMember<&S::dcyo, cycleFields>,
    copyMember<&S::hsl, hslFields>,
    copyMember<&S::dper, dperFields>,
};

} // namespace

// Copies the parameters of one indicator and leaves the others in the set alone. True means at
// least one field differed and that indicator was reset; a second identical call returns false.
// False also covers an id outside 1..53, so it cannot be used to detect a bad id.
bool CopyTechniqueParams(CTechniqueParamSet &to, const CTechniqueParamSet &from, int id) {
    if (id < technique::kFirstId || id > technique::kLastId)
        return false;
    // The range check above keeps the index inside the table. The slot must also be filled: a row
    // missing at the end of kCopies would compile but leave a null pointer to be called here.
    return kCopies[id](to, from);
}
