// Name tables of the indicator catalogue. Entry 0 of each holds the table's header text, which
// is never returned.
#include "Quorvex/series/TechniqueCatalogue.h"

#include <string_view>

namespace {

// Views rather than owned strings: each points at a literal with static storage, so the table can
// be constexpr and nothing needs freeing. The accessors below hand out copies.
struct CatalogueEntry {
    std::u16string_view shortName;
    std::u16string_view longName;
};

// The position in the list is the id, so rows must stay in TechniqueId order: KDJ sits at index 26
// because TECH_KDJ is 26. A row inserted midway shifts the names of all later ids, and a row
// missing at the end leaves empty names without a compile error.
constexpr CatalogueEntry kCatalogue[technique::kLastId + 1] = {
    {u"STTShortNames", u"STTNames"},
    {u"MA", u"(移动平均线)"},
    {u"BBI", u"(多空指标)"},
    {u"BOLL", u"(布林带)"},
    {u"P/V", u"(汇证均价线)"},
    {u"SAR", u"(停损点转向指标)"},
    {u"DJ", u"(叠加图)"},
    {u"CW", u"(筹码分布图)"},
    {u"MACD", u"(平滑移动平均线)"},
    {u"MIKE", u"(麦克指标)"},
    {u"PSY", u"(心理线)"},
    {u"VOLUME", u"(成交量)"},
    {u"NVI", u"(负成交量指标)"},
    {u"PVI", u"(正成交量指标)"},
    {u"VR", u"(容量比率)"},
    {u"VROC", u"(成交量变动率指标)"},
    {u"OBV", u"(能量线)"},
    {u"MOBV", u"(主力进出)"},
    {u"MFI", u"(资金流动指数)"},
    {u"VMACD", u"(成交量移动平均线)"},
    {u"WVAD", u"(威廉变异离散量)"},
    {u"EMV", u"(简易波动指标)"},
    {u"VRSI", u"(量相对强弱指标)"},
    {u"NVRSI", u"(新量相对强弱指标)"},
    {u"A/D", u"(聚/散指标)"},
    {u"CI", u"(累积指数)"},
    {u"KDJ", u"(随机指标)"},
    {u"R", u"(威廉指标)"},
    {u"RSI", u"(相对强弱指标)"},
    {u"BIAS", u"(乖离率)"},
    {u"MTM", u"(动量指标)"},
    {u"DMI", u"(动向指标)"},
    {u"ROC", u"(变动率指标)"},
    {u"CCI", u"(顺势通道指标)"},
    {u"CV", u"(佳庆指标)"},
    {u"ARBR", u"(人气意愿指标)"},
    {u"CR", u"(中间意愿指标)"},
    {u"OSC", u"(摆动量)"},
    {u"UOS", u"(极摆动指标)"},
    {u"MAOSC", u"(移动平均摆动量)"},
    {u"3-6BIAS", u"(3减6日乖离)"},
    {u"DPO", u"(去势价格摆动指数)"},
    {u"KST", u"(确然指标)"},
    {u"REI", u"(范围膨胀指数)"},
    {u"DMKI", u"(迪马克尔指标)"},
    {u"PCNT", u"(幅度比)"},
    {u"HLC", u"(幅度分析)"},
    {u"CDP", u"(逆势操作指标)"},
    {u"ASI", u"(累积摆动指标)"},
    {u"ATR", u"(均幅指标)"},
    {u"CYO", u"(周期摆动量)"},
    {u"DCYO", u"(去噪周期摆动量)"},
    {u"HSL", u"(相对换手率)"},
    {u"DPER", u"(去势百分比指标)"},
};

// The lower bound shuts out negative ids and the header row at 0; the upper bound is the table's
// last index.
bool validId(int id) {
    return id >= technique::kFirstId && id <= technique::kLastId;
}

} // namespace

std::u16string TechniqueShortName(int id) {
    return validId(id) ? std::u16string(kCatalogue[id].shortName) : u"";
}

std::u16string TechniqueLongName(int id) {
    return validId(id) ? std::u16string(kCatalogue[id].longName) : u"";
}

// The long name brings its own parentheses, so only the short name is wrapped here. Id 4 gives
// "(汇证均价线)(P/V)".
std::u16string TechniqueFullName(int id) {
    return TechniqueLongName(id) + u"(" + TechniqueShortName(id) + u")";
}
