// The catalogue of the 53 technical indicators: their ids and the names the chart panes write.
#pragma once

#include <string>

enum TechniqueId : int {
    TECH_MA = 1,
    TECH_BBI = 2,
    TECH_BOLL = 3,
    TECH_PV = 4,
    TECH_SAR = 5,
    TECH_DJ = 6,
    TECH_CW = 7,
    TECH_MACD = 8,
    TECH_MIKE = 9,
    TECH_PSY = 10,
    TECH_VOLUME = 11,
    TECH_NVI = 12,
    TECH_PVI = 13,
    TECH_VR = 14,
    TECH_VROC = 15,
    TECH_OBV = 16,
    TECH_MOBV = 17,
    TECH_MFI = 18,
    TECH_VMACD = 19,
    TECH_WVAD = 20,
    TECH_EMV = 21,
    TECH_VRSI = 22,
    TECH_NVRSI = 23,
    TECH_AD = 24,
    TECH_CI = 25,
    TECH_KDJ = 26,
    TECH_R = 27,
    TECH_RSI = 28,
    TECH_BIAS = 29,
    TECH_MTM = 30,
    TECH_DMI = 31,
    TECH_ROC = 32,
    TECH_CCI = 33,
    TECH_CV = 34,
    TECH_ARBR = 35,
    TECH_CR = 36,
    TECH_OSC = 37,
    TECH_UOS = 38,
    TECH_MAOSC = 39,
    TECH_36BIAS = 40,
    TECH_DPO = 41,
    TECH_KST = 42,
    TECH_REI = 43,
    TECH_DMKI = 44,
    TECH_PCNT = 45,
    TECH_HLC = 46,
    TECH_CDP = 47,
    TECH_ASI = 48,
    TECH_ATR = 49,
    TECH_CYO = 50,
    TECH_DCYO = 51,
    TECH_HSL = 52,
    TECH_DPER = 53,
};

namespace technique {
constexpr int kFirstId = 1;
constexpr int kLastId = 53;
// Ids 1..7 are drawn over the price pane, 8..53 in panes of their own.
constexpr int kLastPricePaneId = 7;
} // namespace technique

// Short name ("MA"); empty outside 1..53.
std::u16string TechniqueShortName(int id);
// Long name with its parentheses ("(移动平均线)"); empty outside 1..53.
std::u16string TechniqueLongName(int id);
// Long name, then the short name in parentheses: "(移动平均线)(MA)"; "()" outside 1..53.
std::u16string TechniqueFullName(int id);
