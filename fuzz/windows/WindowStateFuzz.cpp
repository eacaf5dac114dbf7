// Window states come back from the desktop file, which the user can edit: every reader of a
// state record takes the blob as it is and must stay inside it. A read value is written back,
// so a taken value always makes a record that reads the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/core/WindowStateRecord.h"
#include "Quorvex/windows/account/AccountRules.h"
#include "Quorvex/windows/charts/ChartWindowState.h"
#include "Quorvex/windows/market/MarketPriceState.h"
#include "Quorvex/windows/orders/QuickOrderState.h"
// The market-data windows.
#include "Quorvex/windows/market/LongDepthRecord.h"
#include "Quorvex/windows/market/ProductWindowState.h"
#include "platform/core/Utf16.h"

namespace {

void checkPlacement(const CTagValueStore &store) {
    FramePlacement placement;
    if (!ReadFramePlacement(store, placement))
        return;
    CTagValueStore again;
    WriteFramePlacement(again, ClampFrameOrigin(placement));
    CTagValueStore reread;
    reread.SetReadBlob(again.WriteBlob(), again.WriteSize());
    FramePlacement back;
    if (!ReadFramePlacement(reread, back) || back.left < 0 || back.top < 0 || back.width != placement.width)
        std::abort();
}

void checkCode(const CTagValueStore &store, uint32_t tag) {
    StateProductCode code;
    if (!ReadStateProductCode(store, tag, code))
        return;
    // A taken code ends inside its 50 units.
    const std::u16string_view text(code.code, std::char_traits<char16_t>::length(code.code));
    if (text.size() >= kStateCodeUnits)
        std::abort();
}

// The quick order window's lock and code: a taken state writes back to the same state.
void checkQuickOrder(const CTagValueStore &store) {
    QuickOrderState state;
    if (!ReadQuickOrderState(store, state))
        return;
    CTagValueStore again;
    WriteQuickOrderState(again, state.locked, state.code.code);
    CTagValueStore reread;
    reread.SetReadBlob(again.WriteBlob(), again.WriteSize());
    QuickOrderState back;
    if (!ReadQuickOrderState(reread, back) || back.locked != state.locked ||
        std::u16string_view(back.code.code) != std::u16string_view(state.code.code))
        std::abort();
}

// The account window's pane sizes: taken sizes are never negative and write back the same.
void checkAccountPanes(const CTagValueStore &store) {
    AccountPanes panes;
    if (!ReadAccountPanes(store, panes))
        return;
    if (panes.balanceHeight < 0 || panes.leftWidth < 0 || panes.orderSplit < 0)
        std::abort();
    CTagValueStore again;
    WriteAccountPanes(again, panes);
    CTagValueStore reread;
    reread.SetReadBlob(again.WriteBlob(), again.WriteSize());
    AccountPanes back;
    if (!ReadAccountPanes(reread, back) || back.balanceHeight != panes.balanceHeight ||
        back.leftWidth != panes.leftWidth || back.orderSplit != panes.orderSplit)
        std::abort();
}

// The chart windows' record: a taken state is within the frame's range and writes back to the
// same state.
void checkChartState(const CTagValueStore &store) {
    constexpr FrameMinimum minimum{120, 60};
    ChartWindowState state;
    if (!ReadChartWindowState(store, minimum, state))
        return;
    const FramePlacement &p = state.placement;
    if (p.left < 0 || p.top < 0 || p.left > kMaxFrameCoordinate || p.top > kMaxFrameCoordinate ||
        p.width < minimum.width || p.height < minimum.height || p.width > kMaxFrameCoordinate ||
        p.height > kMaxFrameCoordinate || p.showCommand < SW_SHOWNORMAL || p.showCommand > SW_SHOWMAXIMIZED ||
        (state.locked != 0 && state.locked != 1))
        std::abort();
    const std::u16string_view code(state.code, std::char_traits<char16_t>::length(state.code));
    if (code.size() >= kChartCodeUnits)
        std::abort();
    CTagValueStore again;
    WriteChartWindowState(again, p, state.locked, code);
    CTagValueStore reread;
    reread.SetReadBlob(again.WriteBlob(), again.WriteSize());
    ChartWindowState back;
    if (!ReadChartWindowState(reread, minimum, back) || back.placement.left != p.left ||
        back.placement.width != p.width || back.placement.showCommand != p.showCommand || back.locked != state.locked ||
        std::u16string_view(back.code) != code)
        std::abort();
}

// The market price view's lists and columns (tag 400, and the bytes as a record of their own): a
// taken record is a valid layout and writes back to the same bytes' meaning.
void checkMarketPriceView(const uint8_t *data, size_t size) {
    MarketPriceViewState state;
    if (!ReadMarketPriceViewState(data, size, state))
        return;
    if (!IsValidColumnLayout(state.positions))
        std::abort();
    tagCOLUMNINFO columns[kColumnCount] = {};
    SetPositions(columns, state.positions);
    tagPRICELIST lists[kPriceListCount] = {};
    std::vector<std::unique_ptr<tagPRODUCTRECORD>> products;
    for (size_t i = 0; i < kPriceListCount; ++i) {
        if (state.names[i].size() >= kListNameUnits)
            std::abort();
        platform::copyField(lists[i].name, state.names[i]);
        for (const std::u16string &code : state.codes[i]) {
            if (code.size() >= kCodeWidth)
                std::abort();
            products.push_back(std::make_unique<tagPRODUCTRECORD>());
            platform::copyField(products.back()->code, code);
            lists[i].products.push_back(products.back().get());
        }
    }
    const std::vector<uint8_t> again = WriteMarketPriceViewState(columns, lists);
    MarketPriceViewState back;
    if (again.size() != size || !ReadMarketPriceViewState(again.data(), again.size(), back) ||
        back.positions != state.positions || back.names != state.names || back.codes != state.codes)
        std::abort();
}

void checkMarketPriceTag(const CTagValueStore &store) {
    MarketPriceViewState state;
    if (ReadMarketPriceViewTag(store, state) && !IsValidColumnLayout(state.positions))
        std::abort();
}

// The market-data windows' lock, code and layout: a taken state writes back to the same state.
void checkPriceDepth(const CTagValueStore &store) {
    PriceDepthState state;
    if (!ReadPriceDepthState(store, state))
        return;
    CTagValueStore again;
    WritePriceDepthState(again, state.product.locked, state.product.code.code, state.tall);
    CTagValueStore reread;
    reread.SetReadBlob(again.WriteBlob(), again.WriteSize());
    PriceDepthState back;
    if (!ReadPriceDepthState(reread, back) || back.tall != state.tall || back.product.locked != state.product.locked ||
        std::u16string_view(back.product.code.code) != std::u16string_view(state.product.code.code))
        std::abort();
}

// The long depth (tag 100) and ticker (tag 300) windows' lock and code: a taken state writes back
// to the same state.
void checkProductWindow(const CTagValueStore &store, uint32_t codeTag) {
    ProductWindowState state;
    if (!ReadProductWindowState(store, codeTag, state))
        return;
    CTagValueStore again;
    WriteProductWindowState(again, codeTag, state.locked, state.code.code);
    CTagValueStore reread;
    reread.SetReadBlob(again.WriteBlob(), again.WriteSize());
    ProductWindowState back;
    if (!ReadProductWindowState(reread, codeTag, back) || back.locked != state.locked ||
        std::u16string_view(back.code.code) != std::u16string_view(state.code.code))
        std::abort();
}

// The same bytes as a pushed long-depth record: a taken record's levels lie inside the bytes.
void checkLongDepth(const uint8_t *data, size_t size) {
    LongDepthBook book;
    if (!ReadLongDepthRecord(data, size, book))
        return;
    if (kLongDepthHeadSize + kLongDepthLevelSize * (book.bids.size() + book.asks.size()) > size)
        std::abort();
    const size_t rows = LongDepthRowCount(book);
    for (int col = 0; col < kLongDepthColumns; ++col)
        (void)LongDepthCellText(book, rows - 1, col);
    (void)LongDepthClick(book, static_cast<int>(rows), 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CTagValueStore store;
    store.SetReadBlob(data, size);
    checkPlacement(store);
    for (uint32_t tag : {WST_PRODUCT_CODE, WST_ORDER_PRODUCT_CODE, WST_TICKER_PRODUCT_CODE})
        checkCode(store, tag);
    checkQuickOrder(store);
    checkAccountPanes(store);
    checkChartState(store);
    checkMarketPriceTag(store);
    checkMarketPriceView(data, size);
    // The market-data windows.
    checkPriceDepth(store);
    for (uint32_t tag : {WST_PRODUCT_CODE, WST_TICKER_PRODUCT_CODE})
        checkProductWindow(store, tag);
    checkLongDepth(data, size);
    return 0;
}
