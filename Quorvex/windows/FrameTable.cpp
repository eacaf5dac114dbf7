// The frame table as data.
#include "Quorvex/windows/FrameTable.h"

#include <algorithm>

#include "Quorvex/shell/core/WindowType.h"

namespace {

// Each button pairs an image id with a second value, and the rows below copy these constants. A
// row states its button count apart from its list, so adding a button means changing both:
// WT_PRICEDEPTH says 4 and lists four, WT_CLOCK says 0 and lists none.
constexpr tagCAPTIONBUTTONSHAPE kHelp{IDB_CAPTION_HELP, 0};
constexpr tagCAPTIONBUTTONSHAPE kProduct{IDB_CAPTION_PRODUCT, 0};
constexpr tagCAPTIONBUTTONSHAPE kPane{IDB_CAPTION_PANE, 0};
// Same image as kPane, but with 1 as its second value; WT_PRICEDEPTH takes the plain one, while
// WT_MARKETPRICE, WT_QUICKORDER and WT_ACCOUNTINFO take this.
constexpr tagCAPTIONBUTTONSHAPE kPaneToggle{IDB_CAPTION_PANE, 1};
constexpr tagCAPTIONBUTTONSHAPE kLayout{IDB_CAPTION_LAYOUT, 0};
constexpr tagCAPTIONBUTTONSHAPE kReconnect{IDB_CAPTION_RECONNECT, 0};

// type, width, height (0: suggested), fixed frame, buttons, help page
constexpr tagFRAMESHAPE kFrameShapes[] = {
    {WT_MARKETPRICE, 0, 0, 0, 2, {kHelp, kPaneToggle}, u"Market Price Window.htm"},
    {WT_PRICEDEPTH, 900, 100, 0, 4, {kHelp, kProduct, kPane, kLayout}, u"Price Depth Window.htm"},
    {WT_LONGPRICEDEPTH, 350, 500, 0, 2, {kHelp, kProduct}, u"Long Price Depth Window.htm"},
    {WT_GENERALMESSAGE, 350, 200, 0, 1, {kHelp}, u"General Message Window.htm"},
    {WT_ORDER, 375, 260, 1, 1, {kHelp}, u"Order Entry Window.htm"},
    {WT_QUICKORDER, 320, 250, 1, 3, {kHelp, kProduct, kPaneToggle}, u"Quick Order Window.htm"},
    {WT_TICKER, 350, 500, 0, 2, {kHelp, kProduct}, u"Ticker Window.htm"},
    {WT_TRADESTATISTICS, 0, 200, 0, 1, {kHelp}, u"Trade Statistics Window.htm"},
    {WT_ACCOUNTINFO, 0, 0, 0, 2, {kHelp, kPaneToggle}, u"Account Information Window.htm"},
    {WT_CONNECTIONSTATUS, 400, 200, 0, 2, {kHelp, kReconnect}, u"Connection Status Window.htm"},
    {WT_CLOCK, 350, 100, 0, 0, {}, nullptr},
    {WT_MARGINCHECK, 0, 0, 0, 0, {}, nullptr},
    {WT_HTML, 800, 600, 0, 0, {}, nullptr},
    {WT_CHECKBANKTRANSFER, 640, 480, 0, 0, {}, nullptr},
    // The chart windows.
    {WT_SIMPLEGRAPH, 600, 500, 0, 2, {kHelp, kProduct}, u"Intraday Chart Window.htm"},
    {WT_TICKGRAPH, 600, 500, 0, 2, {kHelp, kProduct}, u"Ticker Chart Window.htm"},
    {WT_GRAPH, 600, 500, 0, 2, {kHelp, kProduct}, u"Intraday Chart Professional Window.htm"},
};

} // namespace

// The span views the constant table itself, so it stays valid for the program's whole run.
std::span<const tagFRAMESHAPE> FrameShapes() {
    return kFrameShapes;
}

// Scans the rows from the top and returns a pointer into the constant table, which the caller must
// not free. A row that is found may still have no help page: WT_CLOCK gives 350 by 100 with a null
// page.
const tagFRAMESHAPE *FindFrameShape(uint32_t type) {
    const auto *row = std::find_if(std::begin(kFrameShapes), std::end(kFrameShapes),
                                   [type](const tagFRAMESHAPE &shape) { return shape.type == type; });
    return row == std::end(kFrameShapes) ? nullptr : row;
}
