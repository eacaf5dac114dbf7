// The main frame's command ids, timers and hot key, as the menus 129 and 177 and the login
// dialog's language buttons carry them.
#pragma once

#include <cstdint>

enum MainFrameCommand : uint32_t {
    ID_FILE_LOGIN = 32771,
    ID_FILE_LOGOUT = 32772,
    ID_APP_EXIT = 57665,
    ID_MARKET_PRICE = 32809,
    ID_PRICE_DEPTH = 32810,
    ID_LONG_PRICE_DEPTH = 32811,
    ID_GENERAL_MESSAGE = 32777,
    ID_ORDER_ENTRY = 32778,
    ID_QUICK_ORDER = 32779,
    ID_TICKER = 32780,
    ID_TRADE_STATISTICS = 32781,
    ID_INTRADAY_CHART = 32782,
    ID_INTRADAY_CHART_2 = 32827,
    ID_TICK_CHART = 32783,
    ID_PRO_CHART = 32838,
    ID_ACCOUNT_INFO = 32785,
    ID_WITHDRAWAL = 32786,
    ID_BANK_TRANSFER = 40111,
    ID_BANK_TRANSFER_CHECK = 40110,
    ID_CLOCK = 32788,
    ID_MARGIN_CHECK = 32835,
    ID_CONNECTION_STATUS = 32789,
    ID_GENERAL_SETTINGS = 32790,
    ID_GRID_FONT = 32793,
    ID_TICKER_FONT = 32794,
    ID_COLOUR_DATA = 32795,
    ID_COLOUR_BUY = 32796,
    ID_COLOUR_SELL = 32797,
    ID_COLOUR_TABLE_BASE = 32798,
    ID_COLOUR_TABLE_SECOND = 32799,
    ID_COLOUR_ORDER_ENTRY = 32800,
    ID_CHANGE_PASSWORD = 32792,
    ID_SAVE_DESKTOP = 32832,
    ID_LOAD_DESKTOP = 32833,
    ID_LOCK_DESKTOP = 32801,
    ID_BROKER_INFO = 40112,
    ID_USER_GUIDE = 32806,
    ID_ABOUT = 32804,
    ID_AUTO_ORDER = 40121,
    ID_STATEMENT_QUERY = 40130,
    ID_NOTHING = 32834,
    ID_LANGUAGE_ENGLISH = 32773,
    ID_LANGUAGE_TRADITIONAL = 32807,
    ID_LANGUAGE_SIMPLIFIED = 32808,
};

// Menus of the main frame.
enum MainMenuId : uint32_t { IDR_MAINFRAME = 129, IDR_ADMINFRAME = 177 };

// Strings the main frame shows.
enum MainFrameString : uint32_t {
    IDS_NO_ORDER_ACCESS = 643,
    IDS_USAGE_LEVEL_1 = 644,
    IDS_USAGE_LEVEL_2 = 645,
    IDS_USAGE_LEVEL_3 = 646,
    IDS_CONFIRM_EXIT = 691,
    IDS_TITLE_LOGGED_OUT = 696,
    IDS_TITLE_LOGGED_IN = 697,
};

enum : uint32_t {
    TIMER_NETWORK = 100, // the main frame's one-second timer
    TIMER_BAND = 100,    // the desktop band's 100 ms timer
    HOTKEY_F10 = 0x462,  // the hot key id of F10
    VK_F10 = 0x79,       // the virtual key the hot-key message carries in its high word
};

// The help page of the user guide.
inline constexpr const char16_t *kUserGuidePage = u"FuturesContents.htm";
// The product text of the title.
inline constexpr const char *kProductTitle = "Futures R1.00";
