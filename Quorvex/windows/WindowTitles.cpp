// The title table as data, and the title forms.
#include "Quorvex/windows/WindowTitles.h"

#include <algorithm>
#include <iterator>

#include "Quorvex/shell/core/WindowType.h"

namespace {

// FindWindowTitle searches these rows by type, so their order is free as long as a type appears
// once; of two rows with one type the first would win. TITLE_OWN_FORM rows supply the name's
// number, and ComposeWindowTitle returns just the name for them.
constexpr tagWINDOWTITLE kWindowTitles[] = {
    {WT_MARKETPRICE, IDT_MARKET_PRICE, TITLE_NAME_AND_DETAIL},
    {WT_TICKER, IDT_TICKER, TITLE_NAME_AND_CODE_IF_SET},
    {WT_PRICEDEPTH, IDT_PRICE_DEPTH, TITLE_OWN_FORM},
    {WT_ACCOUNTINFO, IDT_ACCOUNT_INFO, TITLE_OWN_FORM},
    {WT_TRADESTATISTICS, IDT_TRADE_STATISTICS, TITLE_NAME},
    {WT_CONNECTIONSTATUS, IDT_CONNECTION_STATUS, TITLE_NAME},
    {WT_ORDER, IDT_ORDER_ENTRY, TITLE_NAME_AND_DETAIL},
    {WT_QUICKORDER, IDT_QUICK_ORDER, TITLE_NAME_AND_DETAIL},
    {WT_CLOCK, IDT_CLOCK, TITLE_NAME},
    {WT_GENERALMESSAGE, IDT_GENERAL_MESSAGE, TITLE_NAME},
    {WT_HTML, IDT_HTML, TITLE_NAME},
    {WT_CHECKBANKTRANSFER, IDT_CHECK_BANK_TRANSFER, TITLE_NAME},
    {WT_LONGPRICEDEPTH, IDT_LONG_PRICE_DEPTH, TITLE_NAME_AND_CODE_IF_SET},
    // The chart windows.
    {WT_SIMPLEGRAPH, IDT_MINUTE_CHART, TITLE_NAME_AND_CODE_IF_SET},
    {WT_TICKGRAPH, IDT_TICKER_CHART, TITLE_NAME_AND_CODE_IF_SET},
    {WT_GRAPH, IDT_PRO_CHART, TITLE_NAME_AND_CODE_IF_SET},
};

} // namespace

const tagWINDOWTITLE *FindWindowTitle(uint32_t type) {
    const auto *row = std::find_if(std::begin(kWindowTitles), std::end(kWindowTitles),
                                   [type](const tagWINDOWTITLE &title) { return title.type == type; });
    return row == std::end(kWindowTitles) ? nullptr : row;
}

std::u16string ComposeWindowTitle(TitleForm form, std::u16string_view name, std::u16string_view detail) {
    std::u16string title(name);
    // TITLE_NAME_AND_DETAIL adds the separator even for an empty detail, so the name "Order" gives
    // "Order - ", while TITLE_NAME_AND_CODE_IF_SET gives "Order" until there is a code. With the
    // detail "ABC" both give "Order - ABC". The other forms ignore the detail.
    const bool withDetail = form == TITLE_NAME_AND_DETAIL || (form == TITLE_NAME_AND_CODE_IF_SET && !detail.empty());
    if (withDetail) {
        title += u" - ";
        title += detail;
    }
    return title;
}
