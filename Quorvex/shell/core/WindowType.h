// The types of the program's MDI windows (and of the desktop file's items), and one entry of the
// window manager's table of open windows.
#pragma once

#include <cstdint>

class QMdiSubWindow;

enum WindowType : uint32_t {
    WT_MARKETPRICE = 0,
    WT_PRICEDEPTH = 1,
    WT_LONGPRICEDEPTH = 2,
    WT_GENERALMESSAGE = 3,
    WT_ORDER = 4,
    WT_QUICKORDER = 5,
    WT_TICKER = 6,
    WT_TRADESTATISTICS = 7,
    WT_SIMPLEGRAPH = 8,
    WT_TICKGRAPH = 9,
    WT_GRAPH = 10,
    WT_ACCOUNTINFO = 11,
    WT_CONNECTIONSTATUS = 15,
    WT_CLOCK = 16,
    WT_MARGINCHECK = 18,
    WT_HTML = 19,
    WT_CHECKBANKTRANSFER = 20,
    WT_GLOBALSETTINGS = 21,
};

// Window types run from 0 to 20; 21 is the desktop file's settings item.
inline constexpr uint32_t kWindowTypeCount = 21;
// The open-window table's size.
inline constexpr uint32_t kMaxOpenWindows = 10240;

struct tagOPENWINDOW {
    QMdiSubWindow *frame;
    uint32_t type; // WindowType
};
