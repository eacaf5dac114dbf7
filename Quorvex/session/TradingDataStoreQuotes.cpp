// Quotes, the trade ticker made from them, price-depth books with their subscription counts,
// and broadcast texts. These appliers run on the GUI thread.
#include "Quorvex/session/TradingDataStore.h"

#include "Quorvex/session/TickerSeries.h"

#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"
#include "platform/core/Time.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <cstring>

using platform::copyField;
using platform::fieldView;

namespace {

// The array size is deduced from the field, so the zero lands in its last unit; a completely
// filled field loses its last character.
template <size_t N> void terminate(char16_t (&field)[N]) {
    field[N - 1] = 0;
}

// A record copied whole from a caller keeps every text field terminated.
void terminateTexts(tagPRODUCTRECORD &p) {
    terminate(p.code);
    terminate(p.nameSimplified);
    terminate(p.nameTraditional);
    terminate(p.nameEnglish);
    terminate(p.market);
    terminate(p.closeDate);
    terminate(p.expiry);
    terminate(p.tradeTimeText);
}

// One side of a book takes a new best level: the old levels that lie behind it stay after it, in
// their old order, up to the book's depth; the levels past the new count are zero, as in a fresh
// book.
template <class Behind>
void putBestLevel(double (&prices)[kDepthLevels], uint32_t (&quantities)[kDepthLevels], uint32_t &count, double best,
                  uint32_t bestQuantity, Behind behind) {
    // The count is capped at the array size, so a larger value cannot lead the loops past the end.
    const uint32_t oldCount = std::min<uint32_t>(count, kDepthLevels);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < oldCount; ++i)
        if (behind(prices[i])) {
            // Packing in place works because kept never passes i, so only slots already read are
            // overwritten. With bids 10.2, 10.1, 10.0 and a new best of 10.1, only 10.0 is kept.
            prices[kept] = prices[i];
            quantities[kept++] = quantities[i];
        }
    // One slot must stay free for the new best level, so a full book whose levels all lie behind
    // it loses its deepest one.
    kept = std::min<uint32_t>(kept, kDepthLevels - 1);
    // Source and target overlap by all but one slot, which memmove allows and memcpy does not.
    std::memmove(prices + 1, prices, kept * sizeof prices[0]);
    std::memmove(quantities + 1, quantities, kept * sizeof quantities[0]);
    prices[0] = best;
    quantities[0] = bestQuantity;
    count = kept + 1;
    // Clears what the shorter side leaves over: in the example above the count falls from 3 to 2,
    // and the third slot still holds 10.0 until it is zeroed.
    for (uint32_t i = count; i < oldCount; ++i) {
        prices[i] = 0;
        quantities[i] = 0;
    }
}

} // namespace

// Stores the quote if the product is listed, adds its trade to the ticker, then reprices positions
// and refreshes the admin figures whether it is listed or not.
void CTradingDataStore::ApplyQuote(const tagPRODUCTRECORD &quote) {
    withLock([&](store::Outbox &out) {
        const std::u16string_view code = fieldView(quote.code);
        // The assignment replaces the complete record, names, market and trading state included,
        // so the caller must pass in whatever should survive.
        if (tagPRODUCTRECORD *p = findProductLocked(code)) {
            *p = quote;
            // This has to come before the ticker step, which reads the code and time text from the
            // stored record.
            terminateTexts(*p);
            addTickerEntryLocked(*p, out);
            if (p->bidQty == 0 && p->askQty == 0)
                out.publish(store::Topic::LongDepth, code);
            out.publish(store::Topic::Quote, code);
        }
        // A quote creates no product, yet still prices that code's positions.
        quoteTouchesAccountLocked(code, quote.last, out);
        // Comes last, so that the figures are worked out after the positions have met the new
        // price.
        recomputeAdminFiguresLocked();
    });
}

void CTradingDataStore::AddTickerEntry(const tagPRODUCTRECORD &product) {
    withLock([&](store::Outbox &out) { addTickerEntryLocked(product, out); });
}

// A last quantity of zero means there is no trade to show, so nothing is added or published. The
// first trade of a code creates its series; the caller must hold the lock.
void CTradingDataStore::addTickerEntryLocked(const tagPRODUCTRECORD &p, store::Outbox &out) {
    if (p.lastQty == 0)
        return;
    const std::u16string_view code = fieldView(p.code);
    tagTICKERSERIES *series = nullptr;
    if (auto it = tickerIndex_.find(code); it != tickerIndex_.end()) {
        series = it->second;
    } else {
        auto created = std::make_unique<tagTICKERSERIES>();
        copyField(created->code, code);
        // tickerSeries owns the series and tickerIndex_ only points at it, so the pointer is taken
        // before ownership moves into the list.
        series = created.get();
        tickerSeries.push_back(std::move(created));
        tickerIndex_.emplace(std::u16string(code), series);
    }
    tagTICKERENTRY entry = {};
    entry.quantity = p.lastQty;
    entry.tickerValue = p.tickerValue;
    entry.price = p.last;
    copyField(entry.timeText, fieldView(p.tradeTimeText));
    entry.received = platform::fileTimeValue(platform::currentFileTime());
    if (series->entries.empty()) {
        entry.direction = 1;
    } else {
        const tagTICKERENTRY &previous = series->entries.back();
        // 1 stands for a rise and 0 for a fall, and an unchanged price repeats the previous
        // direction. Prices 10.0, 10.1, 10.1, 10.0 give 1, 1, 1, 0, the first being 1 for want of
        // anything to compare with.
        entry.direction = entry.price == previous.price ? previous.direction : (entry.price < previous.price ? 0 : 1);
    }
    AppendTickerEntry(*series, entry);
    out.publish(store::Topic::Ticker, code);
    out.refresh(store::Outbox::ORDER_PAGES);
}

// Null means no trade has been recorded for the code. The caller must hold the lock while it uses
// the series.
const tagTICKERSERIES *CTradingDataStore::findTickerSeriesLocked(std::u16string_view code) const {
    const auto it = tickerIndex_.find(code);
    return it == tickerIndex_.end() ? nullptr : it->second;
}

// A non-zero add counts one more use and zero releases one, so two adds need two releases before
// the entry goes. Releasing a code that is not in the table does nothing.
void CTradingDataStore::UpdateDepthSubscription(int add, std::u16string_view code) {
    if (code.empty())
        return;
    withLock([&](store::Outbox &out) {
        if (add) {
            addDepthUse(depthSubscriptions, depthSubscriptionCount, code, false, out);
            return;
        }
        for (uint32_t i = 0; i < depthSubscriptionCount; ++i) {
            if (fieldView(depthSubscriptions[i].code) != code)
                continue;
            if (--depthSubscriptions[i].uses == 0) {
                // Later entries move down one slot to keep the table free of gaps, since searches
                // stop at the count and addDepthUse writes the next code there.
                std::copy(depthSubscriptions + i + 1, depthSubscriptions + depthSubscriptionCount,
                          depthSubscriptions + i);
                depthSubscriptions[--depthSubscriptionCount] = {};
            }
            return; // a release sends nothing
        }
    });
}

// Long depth is counted in a table of its own, so its uses never mix with the ordinary depth uses
// of the same code.
void CTradingDataStore::UpdateLongDepthSubscription(std::u16string_view code) {
    if (code.empty())
        return;
    withLock(
        [&](store::Outbox &out) { addDepthUse(longDepthSubscriptions, longDepthSubscriptionCount, code, true, out); });
}

// Only the first use of a code subscribes; further uses just raise its count. The caller must hold
// the lock and pass the table together with its own count.
void CTradingDataStore::addDepthUse(tagDEPTHSUBSCRIPTION *table, uint32_t &count, std::u16string_view code,
                                    bool longDepth, store::Outbox &out) {
    for (uint32_t i = 0; i < count; ++i) {
        if (fieldView(table[i].code) == code) {
            ++table[i].uses;
            return;
        }
    }
    if (count >= kDepthSubscriptionMax)
        return; // the table is full: neither counted nor subscribed
    copyField(table[count].code, code);
    table[count].uses = 1;
    ++count;
    // The code is copied into the call because the view only borrows the caller's text.
    out.call([longDepth, key = std::u16string(code)](const store::StoreServices &s) {
        if (!s.session)
            return;
        if (longDepth)
            s.session->SubscribeLongDepth(key);
        else
            s.session->SubscribeDepth(key);
    });
}

// Each push carries one bid and one ask, which become the best levels of the book. Data too short
// for the record is dropped before a book is looked up or created.
void CTradingDataStore::ApplyDepthBook(std::u16string_view code, const void *data, size_t size) {
    store::DepthData d;
    if (!store::readRecordAt(data, size, 0, d))
        return;
    withLock([&](store::Outbox &out) {
        tagDEPTHBOOK *book = nullptr;
        if (auto it = depthBookIndex_.find(code); it != depthBookIndex_.end()) {
            book = it->second;
        } else {
            auto fresh = std::make_unique<tagDEPTHBOOK>();
            copyField(fresh->code, code);
            book = fresh.get();
            depthBooks.push_back(std::move(fresh));
            depthBookIndex_.emplace(std::u16string(code), book);
        }
        // Behind means strictly lower for bids and strictly higher for asks. An old level at the
        // same price therefore goes, and its quantity is replaced rather than listed twice.
        putBestLevel(book->bidPrice, book->bidQty, book->bidCount, d.bidPrice, d.bidQty,
                     [&](double price) { return price < d.bidPrice; });
        putBestLevel(book->askPrice, book->askQty, book->askCount, d.askPrice, d.askQty,
                     [&](double price) { return price > d.askPrice; });
        // The book is already updated at this point, so CopyDepthBook returns the new levels even
        // when nothing is published.
        if (!out.wants(store::Topic::Depth))
            return; // no window shows a book: no copy to hand over
        // The copy is taken under the lock, so the GUI thread publishes a fixed state while later
        // pushes change the book. Sharing it lets both nested calls use one copy.
        auto copy = std::make_shared<tagDEPTHBOOK>(*book);
        out.call([copy](const store::StoreServices &s) {
            store::Outbox::onGuiThread(s, [copy](store::ChangeHub &changes) {
                changes.Publish(store::Change::Book(fieldView(copy->code), *copy));
            });
        });
    });
}

// Hands out a full copy, so the caller can read it without the lock. When the result is false, out
// is unchanged.
bool CTradingDataStore::CopyProduct(std::u16string_view code, tagPRODUCTRECORD &out) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagPRODUCTRECORD *p = findProductLocked(code);
    if (p)
        out = *p;
    return p != nullptr;
}

// The books are few (one per product a depth window shows): the list is walked.
bool CTradingDataStore::CopyDepthBook(std::u16string_view code, tagDEPTHBOOK &out) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (const auto &book : depthBooks)
        if (fieldView(book->code) == code) {
            out = *book;
            return true;
        }
    return false;
}

std::vector<std::u16string> CTradingDataStore::BroadcastMessages() const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return broadcastMessages;
}

// Nothing is stored, so neither the lock nor the outbox is used. The span borrows the caller's
// bytes, and null data gives an empty span whatever the size says.
void CTradingDataStore::ApplyLongDepthRecord(std::u16string_view code, const void *data, size_t size) {
    const auto *bytes = static_cast<const uint8_t *>(data);
    changes_.Publish(store::Change::LongDepthRecord(code, std::span<const uint8_t>(bytes, bytes ? size : 0)));
}

// The data is a 16-bit length followed by that many bytes of GBK text, so a message holds at most
// 65,535 bytes. The length counts bytes, not characters.
void CTradingDataStore::AddBroadcastMessage(const void *data, size_t size) {
    if (!data)
        return;
    platform::ByteReader reader(data, size);
    uint16_t length = 0;
    std::string bytes;
    if (!reader.u16(length) || !reader.text8(bytes, length))
        return; // the text is shorter than its length says
    std::u16string text = platform::fromGbk(bytes);
    withLock([&](store::Outbox &out) {
        broadcastMessages.push_back(text);
        out.call([text](const store::StoreServices &s) {
            store::Outbox::onGuiThread(s, [text](store::ChangeHub &changes) {
                changes.Publish(store::Change::Text(store::Topic::Broadcast, text));
            });
        });
    });
}

namespace store {

// Builds the record aside and assigns it at the end, so out is untouched when the data is too
// short.
bool readQuoteData(std::u16string_view code, const void *data, size_t size, tagPRODUCTRECORD &out) {
    QuoteData q;
    if (!readRecordAt(data, size, 0, q))
        return false;
    // Starting from an empty record matters because a quote carries no names, market or lot size;
    // those fields leave here empty.
    tagPRODUCTRECORD r = {};
    copyField(r.code, code);
    r.last = q.last;
    r.equilibrium = q.equilibrium;
    r.high = q.high;
    r.low = q.low;
    r.open = q.open;
    r.previousClose = q.previousClose;
    r.close = q.close;
    r.settlement = q.settlement;
    r.upperLimit = q.upperLimit;
    r.lowerLimit = q.lowerLimit;
    r.bid = q.bid;
    r.ask = q.ask;
    r.bidQty = q.bidQty;
    r.askQty = q.askQty;
    r.lastQty = q.lastQty;
    r.openInterest = q.openInterest;
    r.volume = q.volume;
    r.tickerValue = q.tickerValue;
    // Only a flag of exactly 1 counts as set; 2, for example, becomes 0.
    r.quoteFlag = q.flag == 1 ? 1 : 0;
    copyField(r.tradeTimeText, platform::gbkFieldText(q.tradeTimeText));
    // The change is measured against the quote's reference price, not against previousClose.
    r.change = q.last - q.referencePrice;
    // This is a fraction, not a number of percent: a last price of 105 against 100 gives 0.05. A
    // reference of zero gives 0.0 instead of a division by zero.
    r.changePercent = q.referencePrice != 0.0 ? (q.last - q.referencePrice) / q.referencePrice : 0.0;
    out = r;
    return true;
}

} // namespace store
