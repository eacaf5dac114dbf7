// The message-table number of the caption of column 0 of each grid; column c is captioned by
// base + c. Some grids' first caption is the grid's own name ("ORDERS", "TRADES").
#pragma once

#include <cstdint>

enum ColumnTitleBase : uint32_t {
    CTB_MARKET_PRICE = 10000,        // 29 columns
    CTB_PRICE_DEPTH = 10100,         // both grids
    CTB_LONG_DEPTH_MODE0 = 10400,    // 4 columns
    CTB_LONG_DEPTH_MODE1 = 10500,    // 4 columns
    CTB_LONG_DEPTH_MODE2 = 10600,    // 10 columns
    CTB_LONG_DEPTH_MODE3 = 10700,    // 14 columns
    CTB_TICKER = 10800,              // 6 columns
    CTB_TRADE_STATISTICS = 10900,    // 10 columns
    CTB_SUMMARY_TABS = 11000,        // 4 tabs
    CTB_WORKING_ORDERS = 11099,      // 14 columns
    CTB_ORDER_TRADES = 11199,        // 8 columns
    CTB_POSITIONS = 11350,           // 11 columns
    CTB_CLEARED_TRADES = 11400,      // 12 columns
    CTB_CASH = 11500,                // 9 columns
    CTB_POSITION_SUMMARY = 11610,    // 5 columns
    CTB_BALANCE_SUMMARY = 11700,     // 13 rows
    CTB_CONNECTION_COLUMNS = 11800,  // 4 columns
    CTB_CONNECTION_ROWS = 11810,     // 3 rows
    CTB_MARGIN_CHECK_USERS = 11899,  // 24 columns
    CTB_BANK_TRANSFER_CHECK = 11931, // 7 columns
};
