// The title table of the trading windows: which message-table text names each window and how
// the title is formed from it. The composing is plain text work; no Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum TitleForm : uint32_t {
    TITLE_NAME,                 // "%s"
    TITLE_NAME_AND_DETAIL,      // "%s - %s", the detail being a product code or a list name
    TITLE_NAME_AND_CODE_IF_SET, // "%s - %s" with a code, "%s" while the code is empty
    TITLE_OWN_FORM,             // the window composes its own title from the name
};

// Message-table numbers of the window names.
enum WindowNameText : uint32_t {
    IDT_MARKET_PRICE = 6000,
    IDT_TICKER = 6001,
    IDT_PRICE_DEPTH = 6002,
    IDT_ACCOUNT_INFO = 6003,
    IDT_TRADE_STATISTICS = 6004,
    IDT_CONNECTION_STATUS = 6008,
    IDT_ORDER_ENTRY = 6009,
    IDT_QUICK_ORDER = 6010,
    IDT_CLOCK = 6011,
    IDT_GENERAL_MESSAGE = 6012,
    IDT_HTML = 6013,
    IDT_MINUTE_CHART = 6014,
    IDT_TICKER_CHART = 6015,
    IDT_PRO_CHART = 6016,
    IDT_CHECK_BANK_TRANSFER = 6017,
    IDT_LONG_PRICE_DEPTH = 8018,
};

struct tagWINDOWTITLE {
    uint32_t type;   // WindowType
    uint32_t nameId; // WindowNameText
    TitleForm form;
};

// The row of a window type; null for types whose title is not a message-table text.
const tagWINDOWTITLE *FindWindowTitle(uint32_t type);

// The title from the loaded name and the detail, in the row's form (an own form gives the name).
std::u16string ComposeWindowTitle(TitleForm form, std::u16string_view name, std::u16string_view detail);
