// Template and control ids of the chart dialogs: the indicator parameter dialog with its pages and
// the chart settings dialog.
#pragma once

#include <cstdint>

enum ChartDialogTemplate : uint32_t {
    IDD_SET_PARAM = 19001,
    IDD_PARAM_MA = 19002,
    IDD_PARAM_VOLUME = 20000,
    IDD_PARAM_RSI = 20002,
    IDD_PARAM_DMI = 20003,
    IDD_PARAM_BOLL = 20004,
    IDD_PARAM_OBV = 20005,
    IDD_PARAM_KDJ = 20006,
    IDD_PARAM_R = 20007,
    IDD_PARAM_MTM = 20008,
    IDD_PARAM_OSC = 20009,
    IDD_PARAM_MACD = 20030,
    IDD_CHART_SETTINGS = 188,
};

enum ChartDialogControl : uint32_t {
    // The parameter dialog.
    IDC_PARAM_ALL_DEFAULTS = 19018,
    IDC_PARAM_TREE = 19019,
    IDB_PARAM_TREE = 19003, // the tree's image
    // Every page.
    IDC_PARAM_NAME = 19001,
    IDC_PARAM_DEFAULTS = 19016,
    IDC_PARAM_SPARE = 19017,
    // Days lists: four rows of a check box and an edit box; MA's average type.
    IDC_MA_SIMPLE = 19002,
    IDC_MA_EXPONENTIAL = 19003,
    IDC_ROW_CHECK_1 = 19004,
    IDC_ROW_EDIT_1 = 19008,
    // One edit box per parameter.
    IDC_DAYS = 20031,
    IDC_BOLL_UPPER = 20032,
    IDC_BOLL_LOWER = 20033,
    IDC_KDJ_J_FROM_K = 20042,
    IDC_KDJ_J_FROM_D = 20043,
    IDC_KDJ_DAYS = 20044,
    IDC_KDJ_K_DAYS = 20045,
    IDC_KDJ_D_DAYS = 20046,
    IDC_MACD_SHORT = 20047,
    IDC_MACD_LONG = 20048,
    IDC_MACD_DEA = 20049,
    IDC_MA_DAYS = 20052,
    // The chart settings dialog.
    IDC_CUSTOM_PERIOD = 40107,
};

// The parameter dialog's place for a page, in pixels of its client area.
constexpr int kParamPageX = 215;
constexpr int kParamPageY = 23;
