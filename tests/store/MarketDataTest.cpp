// Quotes, the ticker, depth books and their subscriptions, minute data with real zlib, and the
// chart fetch callbacks.
#include "StoreTestSupport.h"

#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace storetest;
using platform::fieldView;

namespace {

// The fixture gives each test a fresh harness with a store of its own. Tests feed raw bodies or
// records into the store, then check three places: the store's own containers, the lines recorded
// in h.rec in the order the windows were told, and the copies kept in h.windows. Where a test
// compares the whole list of recorded lines, a missing, extra or reordered window call fails it.
class MarketData : public ::testing::Test {
protected:
    // Has to stay declared before s, because members are initialised in declaration order and s
    // binds to a member of h.
    Harness h;
    CTradingDataStore &s = h.store;

    // Packs the ticks with minuteData and passes their number separately, since the byte size of
    // the packed data says nothing direct about how many ticks it holds. Several calls in one test
    // continue the same series, so the ticks open at the end of one push are still there for the
    // next.
    void push(const std::vector<Tick> &ticks, const std::u16string &code = u"IF01") {
        auto data = minuteData(ticks);
        s.ApplyMinuteData(code, data.data(), data.size(), static_cast<uint32_t>(ticks.size()));
    }
    // Kind 7 and count 99 are markers that no successful fetch in these tests produces. If they
    // are still there afterwards, the fetch left the request untouched. The list that a fetch does
    // not need is passed as null, and the vectors stay owned by the test.
    tagDBFETCHREQUEST request(std::vector<tagMINUTEDATA> *bars, std::vector<tagTICKDATA> *ticks,
                              const std::u16string &code = u"IF01") {
        tagDBFETCHREQUEST r;
        r.kind = 7;
        r.count = 99;
        platform::copyField(r.code, code);
        r.minuteList = bars;
        r.tickList = ticks;
        return r;
    }
    // The first chart series exists once minute data has been applied, so call this after a push;
    // before that, at(0) throws.
    const tagCHARTSERIES &series() { return *s.chartSeries.at(0); }
};

TEST_F(MarketData, QuoteReplacesTheRecordAndRefreshesItsWindows) {
    s.AddProduct(u"IF01");
    // Drops whatever adding the product recorded, so the exact comparison below covers the quote
    // alone.
    h.rec.clear();
    s.ApplyQuote(quote(u"IF01", 3500.0, 2, 0, 0));
    EXPECT_EQ(s.GetLastPrice(u"IF01"), 3500.0);
    EXPECT_EQ(h.rec.lines(), (std::vector<std::string>{"ticker IF01", "longdepth IF01", "quote IF01", "orderpages"}));
}

// Products come from AddProduct. A quote updates a known product and must leave no trace, not even
// a ticker series, for a code that was never added.
TEST_F(MarketData, QuoteForAnUnknownProductCreatesNothing) {
    s.ApplyQuote(quote(u"NONE", 1.0, 1));
    EXPECT_TRUE(s.products.empty());
    EXPECT_TRUE(s.tickerSeries.empty());
}

// The third argument of quote is the traded quantity. With 0 the quote reports no trade, so no
// series is created for it.
TEST_F(MarketData, QuoteWithoutTradedQuantityAddsNoTickerEntry) {
    s.AddProduct(u"IF01");
    s.ApplyQuote(quote(u"IF01", 10.0, 0));
    EXPECT_TRUE(s.tickerSeries.empty());
}

// A first trade counts as up, a higher price gives 1, a lower one 0, and an unchanged price
// repeats the direction before it. For 10, 10, 9, 9, 11 that makes 1, 1, 0, 0, 1; the second 9
// shows that "unchanged" is not simply treated as up.
TEST_F(MarketData, TickerDirectionFollowsThePrice) {
    s.AddProduct(u"IF01");
    for (double price : {10.0, 10.0, 9.0, 9.0, 11.0})
        s.ApplyQuote(quote(u"IF01", price, 1));
    const tagTICKERSERIES &t = *s.tickerSeries.at(0);
    ASSERT_EQ(t.entries.size(), 5u);
    const uint32_t expected[] = {1, 1, 0, 0, 1};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(t.entries[i].direction, expected[i]) << i;
    EXPECT_EQ(fieldView(t.entries[0].timeText), u"09:30:00");
    // The arrival stamp comes from the clock, so it can be checked against a lower bound but not
    // an exact value.
    EXPECT_GT(t.entries[0].received, platform::kFileTimeUnixEpoch);
}

// Entries are stored oldest first and the hundredth is no limit: after 150 trades index 0 still
// has the first price, 100, and index 149 the last, 100 + 149 = 249.
TEST_F(MarketData, TickerKeepsTheRecentTradesPastOneHundredEntries) {
    s.AddProduct(u"IF01");
    for (int i = 0; i < 150; ++i)
        s.ApplyQuote(quote(u"IF01", 100.0 + i, 1));
    const tagTICKERSERIES &t = *s.tickerSeries.at(0);
    ASSERT_EQ(t.entries.size(), 150u);
    EXPECT_EQ(t.entries[0].price, 100.0);
    EXPECT_EQ(t.entries[149].price, 249.0);
}

// Builds a 104-byte depth body with one level a side: prices at 0 and 40, quantities at 80 and
// 100.
std::vector<uint8_t> depth(double bid, uint32_t bidQty, double ask, uint32_t askQty) {
    Buf b(104);
    b.f64(0, bid).f64(40, ask).u32(80, bidQty).u32(100, askQty);
    return b.bytes;
}

// Each body brings one new best price a side, which goes to the front of the book. Old bids
// survive if they are lower than the new bid, old asks if they are higher than the new ask.
TEST_F(MarketData, DepthMergeKeepsOnlyLevelsBehindTheNewBest) {
    struct Step {
        double bid, ask;
        std::vector<double> bids, asks;
    };
    // The steps share one book, so each row depends on the row before it and the rows cannot be
    // reordered. In the last one the bids {101, 99} meet a new bid of 99: 101 is better than the
    // new best and 99 equals it, so both old levels go and one 99 remains.
    const Step steps[] = {
        {100, 101, {100}, {101}},
        {99, 102, {99}, {102}},            // below the old bid: the old bid 100 is dropped
        {101, 100, {101, 99}, {100, 102}}, // above every old bid: all kept behind it
        {99, 102, {99}, {102}},            // equal to an old level: that level is dropped
    };
    for (const Step &st : steps) {
        auto d = depth(st.bid, 1, st.ask, 2);
        s.ApplyDepthBook(u"IF01", d.data(), d.size());
        const tagDEPTHBOOK &book = *s.depthBooks.at(0);
        ASSERT_EQ(book.bidCount, st.bids.size());
        ASSERT_EQ(book.askCount, st.asks.size());
        for (size_t i = 0; i < st.bids.size(); ++i)
            EXPECT_EQ(book.bidPrice[i], st.bids[i]);
        for (size_t i = 0; i < st.asks.size(); ++i)
            EXPECT_EQ(book.askPrice[i], st.asks[i]);
        // Three slots are enough to look at, since no step leaves more than two levels. Slots past
        // the count must be cleared, otherwise a level dropped by a merge would still be readable
        // there.
        for (size_t i = book.bidCount; i < 3; ++i) // a dropped level leaves nothing behind
            EXPECT_EQ(book.bidPrice[i], 0) << i;
        for (size_t i = book.askCount; i < 3; ++i)
            EXPECT_EQ(book.askQty[i], 0u) << i;
        EXPECT_EQ(h.windows.lastBook.bidCount, book.bidCount);
    }
    // Four bodies for one code reuse a single book, and each of them is announced to the windows
    // once.
    EXPECT_EQ(s.depthBooks.size(), 1u);
    EXPECT_EQ(h.rec.count("depth IF01"), 4u);
}

// Bids climb from 1000 to 1119 and asks fall from 900 to 781, so each new level is better than the
// old ones and the merge alone would keep all 120. The cap holds each side at 100 levels while the
// newest best stays at index 0.
TEST_F(MarketData, DepthBookStopsAtOneHundredLevels) {
    for (int i = 0; i < 120; ++i) {
        auto d = depth(1000.0 + i, 1, 900.0 - i, 1);
        s.ApplyDepthBook(u"IF01", d.data(), d.size());
    }
    EXPECT_EQ(s.depthBooks.at(0)->bidCount, 100u);
    EXPECT_EQ(s.depthBooks.at(0)->askCount, 100u);
    EXPECT_EQ(s.depthBooks.at(0)->bidPrice[0], 1119.0);
}

// A code is requested from the server on its first use and later uses just raise its counter. Its
// slot is freed when the counter gets back to zero: A is taken twice and released twice, after
// which B moves down into slot 0.
TEST_F(MarketData, DepthSubscriptionsCountUsesAndTheTableHoldsTwoHundred) {
    s.UpdateDepthSubscription(1, u"A");
    s.UpdateDepthSubscription(1, u"A");
    s.UpdateDepthSubscription(1, u"B");
    EXPECT_EQ(h.rec.count("subdepth A"), 1u);
    EXPECT_EQ(s.depthSubscriptions[0].uses, 2u);
    s.UpdateDepthSubscription(0, u"A");
    s.UpdateDepthSubscription(0, u"A");
    EXPECT_EQ(s.depthSubscriptionCount, 1u);
    EXPECT_EQ(fieldView(s.depthSubscriptions[0].code), u"B"); // packed
    s.UpdateDepthSubscription(0, u"nothing");
    s.UpdateDepthSubscription(1, u"");

    // B already holds one slot, so 199 more codes fill the table to 200. The digit repeats every
    // ten rounds; the last character, 0x100 + i, is what makes each code different.
    for (int i = 1; i < 200; ++i)
        s.UpdateDepthSubscription(1, u"C" + std::u16string(1, char16_t(u'0' + i % 10)) + char16_t(0x100 + i));
    EXPECT_EQ(s.depthSubscriptionCount, 200u);
    // With the record cleared first, the empty list proves that a refused code sends no
    // subscription request either.
    h.rec.clear();
    s.UpdateDepthSubscription(1, u"the201st");
    EXPECT_EQ(s.depthSubscriptionCount, 200u);
    EXPECT_TRUE(h.rec.lines().empty());
}

// The second call raises the use counter to 2 without sending another request.
TEST_F(MarketData, LongDepthIsSubscribedOnFirstUseOnly) {
    s.UpdateLongDepthSubscription(u"A");
    s.UpdateLongDepthSubscription(u"A");
    EXPECT_EQ(h.rec.lines(), (std::vector<std::string>{"sublongdepth A"}));
    EXPECT_EQ(s.longDepthSubscriptions[0].uses, 2u);
}

// Times are whole numbers in the form HHMMSS, so 93005 is 09:30:05 and dividing by 100 gives the
// minute. A bar is finished when a tick of another minute arrives; until then its ticks wait in
// the series from index openBarStart onwards.
TEST_F(MarketData, MinuteBarsFromTwoPushesCountEachTickOnce) {
    push({{20261217, 93005, 10.0, 1}, {20261217, 93040, 12.0, 2}});
    EXPECT_EQ(series().barCount, 0u); // the 09:30 bar is still open
    push({{20261217, 93102, 11.0, 4}});
    ASSERT_EQ(series().barCount, 1u);
    const tagSTOREBAR &bar = series().bars[0];
    // A bar carries the time of its first tick, not the start of the minute.
    EXPECT_EQ(bar.time, 93005u);
    EXPECT_EQ(bar.open, 10.0);
    EXPECT_EQ(bar.high, 12.0);
    EXPECT_EQ(bar.low, 10.0);
    EXPECT_EQ(bar.close, 12.0);
    EXPECT_EQ(bar.volume, 3u);
    // The two ticks of the 09:30 bar have indexes 0 and 1, so the open 09:31 bar starts at index
    // 2.
    EXPECT_EQ(series().openBarStart, 2u);

    // The open 09:31 bar is rebuilt from its first tick with the next push.
    push({{20261217, 93130, 9.0, 5}, {20261217, 93200, 9.5, 1}});
    ASSERT_EQ(series().barCount, 2u);
    EXPECT_EQ(series().bars[1].time, 93102u);
    // The 4 from the earlier push plus the 5 at 09:31:30. The tick at 09:32:00 closes this bar and
    // belongs to the next one.
    EXPECT_EQ(series().bars[1].volume, 9u);
    EXPECT_EQ(series().bars[1].low, 9.0);
    EXPECT_EQ(series().bars[1].close, 9.0);
}

// Every minute-data subscription of a product is answered with the day from its first tick; the
// series holds each tick once, and what is genuinely new is still appended.
TEST_F(MarketData, RepeatedDayKeepsEachTickOnceAndNewTicksAreAppended) {
    // Ticks c and c2 share the second 09:31:02 but differ in price and volume, so time alone
    // cannot tell a repeat from a new trade.
    const Tick a{20261217, 93005, 10.0, 1}, b{20261217, 93040, 12.0, 2}, c{20261217, 93102, 11.0, 4},
        c2{20261217, 93102, 11.5, 1}, d{20261217, 93130, 9.0, 5}, e{20261217, 93201, 9.5, 1};
    struct Case {
        const char *what;
        std::vector<std::vector<Tick>> pushes;
        std::vector<Tick> held;
    };
    // What matters is where a push begins. One that starts again with the day's first tick is
    // matched against the held ticks, and the matching may run on into the next push. One that
    // starts elsewhere is new, even if it equals a held tick: {a, b, c} then {c} holds c twice.
    // New ticks are appended in arrival order, not sorted by time, as {a, c} then {b} shows.
    const Case cases[] = {
        {"the day again", {{a, b, c}, {a, b, c}}, {a, b, c}},
        {"the day again with what traded since", {{a, b, c}, {a, b, c, d, e}}, {a, b, c, d, e}},
        {"the day again in two pushes", {{a, b, c}, {a, b}, {c, d}}, {a, b, c, d}},
        {"the day three times", {{a, b, c}, {a, b, c}, {a, b, c, d}}, {a, b, c, d}},
        {"the day again in two pushes, the second from the last held second",
         {{a, b, c, c2}, {a, b, c}, {c2, d}},
         {a, b, c, c2, d}},
        {"a held second ending the day again, its new trade kept", {{a, b, c}, {a, b, c, c2, d}}, {a, b, c, c2, d}},
        {"a new trade in the last held second", {{a, b, c}, {c2}}, {a, b, c, c2}},
        {"the same trade twice in one second, pushed apart", {{a, b, c}, {c}}, {a, b, c, c}},
        {"the day so far in one second, again", {{c, c2}, {c, c2, d}}, {c, c2, d}},
        {"an earlier tick that was never held is new", {{a, c}, {b}}, {a, c, b}},
        {"new ticks", {{a, b}, {c, d}}, {a, b, c, d}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // Each case needs an empty series, as the result depends on what is already held; the
        // fixture's own store stays unused here.
        Harness fresh;
        for (const auto &ticks : test.pushes) {
            auto data = minuteData(ticks);
            fresh.store.ApplyMinuteData(u"IF01", data.data(), data.size(), static_cast<uint32_t>(ticks.size()));
        }
        const tagCHARTSERIES &held = *fresh.store.chartSeries.at(0);
        // Must stop the test on a mismatch, because the loop below indexes the held ticks up to
        // the expected number.
        ASSERT_EQ(held.tickCount, test.held.size());
        for (size_t i = 0; i < test.held.size(); ++i) {
            EXPECT_EQ(held.ticks[i].time, test.held[i].time) << i;
            EXPECT_EQ(held.ticks[i].price, test.held[i].price) << i;
            EXPECT_EQ(held.ticks[i].volume, test.held[i].volume) << i;
        }
    }
}

// The repeated day leaves the finished bars exactly as they were.
TEST_F(MarketData, RepeatedDayLeavesTheBarsAsTheyWere) {
    const std::vector<Tick> day = {
        {20261217, 93005, 10.0, 1}, {20261217, 93040, 12.0, 2}, {20261217, 93102, 11.0, 4}, {20261217, 93201, 9.5, 1}};
    push(day);
    ASSERT_EQ(series().barCount, 2u);
    // A copy is needed, since the series owns its bars and the pushes that follow may rewrite
    // them.
    const std::vector<tagSTOREBAR> before(series().bars.get(), series().bars.get() + 2);
    push(day);
    push(day);
    ASSERT_EQ(series().barCount, 2u);
    EXPECT_EQ(series().tickCount, 4u);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(series().bars[i].time, before[i].time);
        EXPECT_EQ(series().bars[i].volume, before[i].volume);
        EXPECT_EQ(series().bars[i].close, before[i].close);
    }
}

// Both first ticks fall in minute 09:30, so the date has to be compared as well as the minute. The
// third tick is there to close the second bar, which would otherwise not be counted.
TEST_F(MarketData, ADifferentDaySameMinuteStartsANewBar) {
    push({{20261217, 93005, 10.0, 1}, {20261218, 93010, 12.0, 2}, {20261218, 93100, 1.0, 1}});
    ASSERT_EQ(series().barCount, 2u);
    EXPECT_EQ(series().bars[1].date, 20261218u);
}

// The first argument is the number of bars the chart already holds, and so the index of the first
// one it still needs. With two finished bars, 2 yields nothing and leaves the list and request as
// they were, while 1 yields the bar at index 1. The 09:32 tick sits in the open bar and is not
// handed out.
TEST_F(MarketData, FetchMinuteBarsHonoursHeldExactly) {
    push({{20261217, 93005, 10.0, 1}, {20261217, 93102, 11.0, 2}, {20261217, 93201, 12.5, 3}});
    ASSERT_EQ(series().barCount, 2u);
    std::vector<tagMINUTEDATA> bars;
    tagDBFETCHREQUEST r = request(&bars, nullptr);
    EXPECT_EQ(s.FetchMinuteBarsFrom(2, &r), 0);
    EXPECT_TRUE(bars.empty());
    EXPECT_EQ(r.kind, 7u);
    EXPECT_EQ(r.count, 99u);

    EXPECT_EQ(s.FetchMinuteBarsFrom(1, &r), 1);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(r.kind, 1u);
    EXPECT_EQ(r.count, 1u);
    EXPECT_EQ(bars[0].time, 93102u);
    EXPECT_FLOAT_EQ(bars[0].open, 11.0f);
    EXPECT_FLOAT_EQ(bars[0].volume, 2.0f);

    // Emptied so that the size below counts this fetch alone.
    bars.clear();
    const DbFetchCallback source = s.MinuteBarSource();
    EXPECT_EQ(source(0, &r), 1);
    EXPECT_EQ(bars.size(), 2u);
    // Codes are compared with regard to case, so "if01" finds no series.
    tagDBFETCHREQUEST other = request(&bars, nullptr, u"if01");
    EXPECT_EQ(source(0, &other), 0);
}

// Unlike the bars, ticks are handed out while their minute is still open: both ticks here belong
// to 09:30 and no bar is finished. Success sets kind to 0, where the bar fetch sets 1.
TEST_F(MarketData, FetchTicksHonoursHeldExactly) {
    push({{20261217, 93005, 10.25, 1}, {20261217, 93040, 12.0, 2}});
    std::vector<tagTICKDATA> ticks;
    tagDBFETCHREQUEST r = request(nullptr, &ticks);
    EXPECT_EQ(s.FetchTicksFrom(2, &r), 0);
    EXPECT_EQ(r.count, 99u);
    EXPECT_EQ(s.FetchTicksFrom(1, &r), 1);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(r.kind, 0u);
    EXPECT_EQ(r.count, 1u);
    EXPECT_FLOAT_EQ(ticks[0].price, 12.0f);
    EXPECT_FLOAT_EQ(ticks[0].volume, 2.0f);
    ticks.clear();
    EXPECT_EQ(s.TickSource()(0, &r), 1);
    EXPECT_EQ(ticks.size(), 2u);
}

// Fills the tick buffer exactly, then adds one more tick to make the store free space. The ticks
// come as 60 minutes of 500 each, 09:00 to 09:59, of which 59 are finished, so 59 * 500 = 29,500
// can go.
TEST_F(MarketData, TicksCrossABlockBoundary) {
    std::vector<Tick> day;
    for (uint32_t i = 0; i < 30000; ++i)
        day.push_back({20261217, 90000 + (i / 500) * 100 + (i % 60), 1000.0 + i, 1});
    push(day);
    EXPECT_EQ(series().tickCapacity, 30000u);
    push({{20261217, 235959, 5.0, 7}});
    // The full block let go of the ticks of finished bars: the open bar's 500 stay, then the new one.
    EXPECT_EQ(series().tickCapacity, 30000u);
    EXPECT_EQ(series().ticksLetGo, 29500u);
    EXPECT_EQ(series().tickCount, 501u);
    // The late tick also closes the 09:59 bar, so the new open bar starts right behind the 500
    // ticks that were kept.
    EXPECT_EQ(series().openBarStart, 500u);
    EXPECT_EQ(series().ticks[499].price, 1000.0 + 29999);
    EXPECT_EQ(series().ticks[500].volume, 7u);
    EXPECT_EQ(series().barCount, 60u);
    // Each tick before the last push has volume 1, so the sum over the bars counts ticks and would
    // show one lost or counted twice when the buffer was compacted.
    uint32_t volume = 0;
    for (uint32_t i = 0; i < series().barCount; ++i)
        volume += series().bars[i].volume;
    EXPECT_EQ(volume, 30000u); // every tick of the finished bars, once
}

// The bars of a day of ticks, found the plain way: every minute's ticks, the last minute still open.
std::vector<tagSTOREBAR> barsOf(const std::vector<Tick> &ticks) {
    std::vector<tagSTOREBAR> bars;
    // Needs the ticks of a single day in time order, since it compares minutes but not dates. High
    // starts at 0 and low at 1e300 so that the first tick sets both.
    for (size_t first = 0, end = 0; first < ticks.size(); first = end) {
        tagSTOREBAR bar{ticks[first].date, ticks[first].time, 0.0, 1e300, ticks[first].price, 0.0, 0};
        for (end = first; end < ticks.size() && ticks[end].time / 100 == ticks[first].time / 100; ++end) {
            bar.high = std::max(bar.high, ticks[end].price);
            bar.low = std::min(bar.low, ticks[end].price);
            bar.close = ticks[end].price;
            bar.volume += ticks[end].volume;
        }
        // The last minute has no later tick to close it and is left out, just as the store holds
        // back its open bar.
        if (end < ticks.size())
            bars.push_back(bar);
    }
    return bars;
}

TEST_F(MarketData, ALongDayKeepsOneBlockOfTicksTheSameBarsAndTheNewestTicks) {
    // Ten trades a second from 09:00:00 for five and a half hours, pushed 2,000 at a time as the
    // broker does, with a chart's pump taking ticks now and then.
    std::vector<Tick> day;
    for (uint32_t i = 0; i < 198000; ++i) {
        const uint32_t second = i / 10;
        // Turns seconds since 09:00:00 into HHMMSS: second 3661 gives 90000 + 10000 + 100 + 1 =
        // 100101, or 10:01:01. The prices are whole numbers from 1000 to 1612, which a float holds
        // exactly, so the comparisons at the end can be exact.
        const uint32_t time = 90000 + (second / 3600) * 10000 + (second / 60 % 60) * 100 + second % 60;
        day.push_back({20261217, time, 1000.0 + (i * 7919u) % 613, 1 + i % 5});
    }
    std::vector<tagTICKDATA> taken;
    uint32_t cursor = 0;
    for (size_t first = 0; first < day.size(); first += 2000) {
        push({day.begin() + std::ptrdiff_t(first), day.begin() + std::ptrdiff_t(std::min(first + 2000, day.size()))});
        // Lets the pump run at 0, 50,000, 100,000 and 150,000, so that many ticks pass through the
        // store between two fetches.
        if (first % 50000 != 0)
            continue;
        tagDBFETCHREQUEST r = request(nullptr, &taken);
        ASSERT_EQ(s.FetchTicksFrom(cursor, &r), 1);
        // The cursor counts ticks since the start of the day, not positions in the buffer, so it
        // stays valid after the store has let old ticks go.
        cursor += r.count;
    }
    EXPECT_EQ(series().tickCapacity, kTickBlock) << "one block for the whole day";

    const std::vector<tagSTOREBAR> expected = barsOf(day);
    ASSERT_EQ(series().barCount, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const tagSTOREBAR &bar = series().bars[i];
        EXPECT_TRUE(bar.date == expected[i].date && bar.time == expected[i].time && bar.open == expected[i].open &&
                    bar.high == expected[i].high && bar.low == expected[i].low && bar.close == expected[i].close &&
                    bar.volume == expected[i].volume)
            << "bar " << i;
    }

    // A pump that took ticks before goes on after the last it took; a new one gets the newest.
    tagDBFETCHREQUEST r = request(nullptr, &taken);
    ASSERT_EQ(s.FetchTicksFrom(cursor, &r), 1);
    EXPECT_EQ(cursor + r.count, day.size());
    std::vector<tagTICKDATA> fresh;
    r = request(nullptr, &fresh);
    ASSERT_EQ(s.FetchTicksFrom(0, &r), 1);
    // The count covers the whole day although older ticks are gone, so it moves the cursor to the
    // end; the number of ticks actually delivered is the size of the list.
    EXPECT_EQ(r.count, day.size());
    ASSERT_GE(fresh.size(), size_t{kChartTicksShown});
    // Compared from the end backwards, because the two lists may begin at different ticks but must
    // both end with the newest.
    for (const std::vector<tagTICKDATA> *ticks : {&taken, &fresh})
        for (size_t back = 1; back <= kChartTicksShown; ++back) {
            const tagTICKDATA &got = (*ticks)[ticks->size() - back];
            const Tick &want = day[day.size() - back];
            ASSERT_TRUE(got.time == want.time && got.price == float(want.price) && got.volume == float(want.volume))
                << back;
        }
}

// The body is a 16-bit length followed by that many 8-bit characters. The text is widened, kept in
// the store and passed to the windows.
TEST_F(MarketData, BroadcastTextGoesToTheGeneralMessages) {
    Buf b(2 + 5);
    b.u16(0, 5).text8(2, "hello");
    s.AddBroadcastMessage(b.data(), b.size());
    ASSERT_EQ(s.broadcastMessages.size(), 1u);
    EXPECT_EQ(s.broadcastMessages[0], u"hello");
    ASSERT_EQ(h.windows.messages.size(), 1u);
    EXPECT_EQ(h.windows.messages[0], u"hello");
}

// Change and its percentage are not in the body but worked out from the last price, 101, and the
// price at offset 16, 100: the difference is 1.0 and the ratio 0.01, a fraction rather than a
// figure out of a hundred.
TEST_F(MarketData, QuoteDataBecomesAProductRecord) {
    Buf b(160);
    b.f64(0, 101.0).f64(8, 100.5).f64(16, 100.0).f64(32, 102.0).f64(96, 100.9).f64(104, 101.1);
    b.u32(116, 3).u32(120, 4).u32(124, 5).u32(132, 900).u32(136, 77).u32(140, 1).text8(144, "09:31:02");
    tagPRODUCTRECORD r;
    ASSERT_TRUE(store::readQuoteData(u"IF01", b.data(), b.size(), r));
    EXPECT_EQ(fieldView(r.code), u"IF01");
    EXPECT_EQ(r.last, 101.0);
    EXPECT_EQ(r.high, 102.0);
    EXPECT_EQ(r.bidQty, 3u);
    EXPECT_EQ(r.lastQty, 5u);
    EXPECT_EQ(r.volume, 900u);
    EXPECT_EQ(r.tickerValue, 77u);
    EXPECT_EQ(r.quoteFlag, 1u);
    EXPECT_DOUBLE_EQ(r.change, 1.0);
    EXPECT_DOUBLE_EQ(r.changePercent, 0.01);
    EXPECT_EQ(fieldView(r.tradeTimeText), u"09:31:02");
}

} // namespace
