// What the market-data windows (price depth, long price depth, ticker, trade statistics) reach
// outside themselves: the data store, the window manager's fan-outs, the general settings, the
// display fonts and colours, and the clock the buy and sell shares read the ticker's receive
// times against. AppMarketWindowServices wires the program's; tests give their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/core/LogFont.h"
#include "Quorvex/windows/grid/GridSetup.h"

class CGridCtrl;
class CQuorvexApp;
class CTradingDataStore;
class CWindowManager;
class QWidget;

struct MarketWindowServices {
    CTradingDataStore &store;
    const tagGENERALSETTINGS &settings;
    // The grid style of the moment: the grid font, or the ticker font when asked.
    std::function<GridStyle(bool tickerFont)> gridStyle;
    // The buy and sell colours of the display settings.
    std::function<COLORREF()> buyColour;
    std::function<COLORREF()> sellColour;
    // Now, in the store's receive-time units (100 ns since 1601-01-01 UTC).
    std::function<uint64_t()> now;
};
MarketWindowServices AppMarketWindowServices(CQuorvexApp &app);

// A view of a template filled by one grid (control id 1000), as the list views are.
CGridCtrl *MakeViewGrid(QWidget &view, uint32_t templateId);

// The product box of caption button 2, filled with `code` and `locked`: true when it ended with
// OK and a code that is not empty once trimmed at both ends; then `code` and `locked` hold the
// box's values. Otherwise both are left as they were.
bool AskProductCode(const CTradingDataStore &store, QWidget *parent, std::u16string &code, int32_t &locked);
