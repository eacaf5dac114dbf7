/*
 * Holds the quick order window's calculations as free functions over plain values, with no window
 * or store access. Base prices come from the quote or from a chosen book level, a button adds its
 * signed points to one of them, and the result feeds the caption, the refusal check and the order
 * record. A base of 0 stands for no price throughout that path. The depth keys take a separate
 * route, straight from a key to a side and a book row.
 */
#include "Quorvex/windows/orders/QuickOrderRules.h"

#include <algorithm>
#include <cstdio>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/grid/CellText.h"
#include "Quorvex/windows/orders/OrderChecks.h"

namespace {

// Levels share one number range: asks run from 1 to kLastAskLevel and bids follow directly after,
// so level 0 is neither.
bool isAskLevel(HitJoinLevel level) {
    return level >= 1 && level <= kLastAskLevel;
}
bool isBidLevel(HitJoinLevel level) {
    return level > kLastAskLevel && level <= kLastBidLevel;
}

} // namespace

const tagQUICKBUTTON *FindQuickButton(uint32_t id) {
    const auto *found = std::find_if(std::begin(kQuickButtons), std::end(kQuickButtons),
                                     [id](const tagQUICKBUTTON &b) { return b.id == id; });
    return found == std::end(kQuickButtons) ? nullptr : found;
}

// Bid numbering restarts after the asks: level kLastAskLevel + 1 reads B1. A level outside both
// ranges returns the current text unchanged.
std::u16string HitJoinLevelName(HitJoinLevel level, std::u16string_view current) {
    if (isAskLevel(level))
        return std::u16string{u'A', static_cast<char16_t>(u'0' + level)};
    if (isBidLevel(level))
        return std::u16string{u'B', static_cast<char16_t>(u'0' + level - kLastAskLevel)};
    return std::u16string(current);
}

// Ask level 1 and bid level kLastAskLevel + 1 both map to row 0. The row is checked against the
// book's count capped at kDepthLevels, so an oversized count cannot index past the arrays.
std::optional<double> BookLevelPrice(const tagDEPTHBOOK &book, HitJoinLevel level) {
    if (isAskLevel(level)) {
        const auto index = static_cast<uint32_t>(level - 1);
        if (index < std::min<uint32_t>(book.askCount, kDepthLevels))
            return book.askPrice[index];
    } else if (isBidLevel(level)) {
        const auto index = static_cast<uint32_t>(level - kLastAskLevel - 1);
        if (index < std::min<uint32_t>(book.bidCount, kDepthLevels))
            return book.bidPrice[index];
    }
    return std::nullopt;
}

// Level 0 means the base follows the quote. Bases with another level are left untouched here, as
// TakeBookBases fills those.
void TakeQuoteBases(QuickBases &bases, const QuickOrderForm &form, const tagPRODUCTRECORD &product) {
    if (form.hitLevel == 0) {
        bases.hitBuy = product.bid;
        bases.hitSell = product.ask;
    }
    if (form.joinLevel == 0) {
        bases.joinBuy = product.ask;
        bases.joinSell = product.bid;
    }
}

// Buy and sell share the one chosen level. A row the book lacks writes 0, which replaces a stale
// base instead of keeping it.
void TakeBookBases(QuickBases &bases, const QuickOrderForm &form, const tagDEPTHBOOK &book) {
    if (form.hitLevel != 0)
        bases.hitBuy = bases.hitSell = BookLevelPrice(book, form.hitLevel).value_or(0.0);
    if (form.joinLevel != 0)
        bases.joinBuy = bases.joinSell = BookLevelPrice(book, form.joinLevel).value_or(0.0);
}

double QuickOrderPrice(const tagQUICKBUTTON &button, const QuickBases &bases, const QuickOrderForm &form) {
    const double base = bases.*button.base;
    // Without a base the points are not applied; otherwise 5 points on nothing would give a price
    // of 5. With a base of 20000, a sign of -1 and 5 points the result is 19995.
    if (base == 0)
        return 0.0;
    return base + button.pointSign * static_cast<double>(form.*button.points);
}

// With a base of 20000 and a price of 20005 the text is the name and 20000.00, then a second line
// holding the to word and 20005.00 in brackets. Without a base only the name is shown and the flag
// is true.
QuickCaption QuickButtonCaption(std::u16string_view name, std::u16string_view to, double base, double price) {
    if (base == 0)
        return {std::u16string(name), true};
    const auto number = [](double value) { return PrintfText("%0.2f", value); };
    std::u16string text(name);
    text += u' ';
    text += number(base);
    text += u"\n(";
    text += to;
    text += u' ';
    text += number(price);
    text += u')';
    return {text, false};
}

// The first failing check decides the message, so the order matters: for an unknown product, a
// price of 0 reports the price, while a price of -5 reports the product.
uint32_t QuickOrderRefusal(const QuickOrderFacts &facts) {
    if (facts.rightRefusal != 0)
        return facts.rightRefusal;
    if (const uint32_t refusal = TradingStateRefusal(facts.tradingState))
        return refusal;
    if (facts.price == 0)
        return IDS_BAD_PRICE;
    if (facts.lots == 0)
        return IDS_BAD_QUANTITY;
    if (!facts.productKnown)
        return IDS_UNKNOWN_PRODUCT;
    // Written as a negation so that a NaN price is refused too.
    if (!(facts.price > 0))
        return IDS_BAD_PRICE;
    if (facts.lots < 1)
        return IDS_BAD_QUANTITY;
    return 0;
}

// F1 to F5 give side 1 and F6 to F10 side 0, each with rows 0 to 4; F7 is side 0, row 1.
std::optional<DepthKeyOrder> DepthKeyFor(uint32_t vk) {
    if (vk >= kVkF1 && vk < kVkF1 + 5)
        return DepthKeyOrder{1, vk - kVkF1};
    if (vk >= kVkF1 + 5 && vk <= kVkF10)
        return DepthKeyOrder{0, vk - kVkF1 - 5};
    return std::nullopt;
}

DepthKeyPrice DepthKeyPriceOf(const tagDEPTHBOOK *book, const DepthKeyOrder &order) {
    if (!book)
        return {0.0, IDS_UNKNOWN_PRODUCT};
    const bool buy = order.side == 1;
    const uint32_t held = std::min<uint32_t>(buy ? book->bidCount : book->askCount, kDepthLevels);
    // A missing row gives price 0 with no refusal code, so the caller has to look at the price as
    // well.
    if (order.index >= held)
        return {0.0, 0};
    return {buy ? book->bidPrice[order.index] : book->askPrice[order.index], 0};
}

tagORDERREQUEST FillQuickOrderRecord(const QuickOrderForm &form, const OrderIdentity &identity, double price,
                                     int32_t openFlag) {
    tagORDERREQUEST request{};
    SetOrderIdentity(request, identity);
    SetOrderCode(request, form.code);
    // The cast would turn a negative lot count into a huge quantity, so lots must be at least 1 by
    // now, as QuickOrderRefusal demands.
    request.quantity = static_cast<uint32_t>(form.lots);
    request.auction = 0;
    request.openClose = static_cast<uint32_t>(openFlag);
    request.price = price;
    request.validity = 0;
    request.active = 1;
    SetOrderCondition(request, ConditionLetter('L'));
    return request;
}
