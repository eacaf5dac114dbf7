// The market-data windows' rules without a display: where the price depth levels sit in both
// layouts and what a click on them passes, the buy and sell shares, the font fitting, the
// layout switch's size, the long-depth record and its cells, the ticker's rows, the trade
// statistics' cells and the own tags of the windows' saved states byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/windows/market/LongDepthRecord.h"
#include "Quorvex/windows/market/PriceDepthRules.h"
#include "Quorvex/windows/market/ProductWindowState.h"
#include "Quorvex/windows/market/TickerRows.h"
#include "Quorvex/windows/market/TradeStatisticsRows.h"
#include "platform/core/Utf16.h"
#include "tests/windows/LongDepthBytes.h"

namespace {

// 3 bid levels 100, 99, 98 with 10, 20, 30 lots; 5 ask levels 101 to 105 with 11 to 15 lots.
tagDEPTHBOOK bookOfThreeBidsFiveAsks() {
    auto book = std::make_unique<tagDEPTHBOOK>();
    // Clears the levels past the counts to zero, so a test that reads beyond the three bids finds
    // no leftover values. Level 0 is the best price on both sides: bids fall from there and asks
    // rise.
    std::memset(book.get(), 0, sizeof(tagDEPTHBOOK));
    platform::copyField(book->code, u"CU2503");
    for (uint32_t i = 0; i < 3; ++i) {
        book->bidPrice[i] = 100.0 - i;
        book->bidQty[i] = 10 * (i + 1);
    }
    for (uint32_t i = 0; i < 5; ++i) {
        book->askPrice[i] = 101.0 + i;
        book->askQty[i] = 11 + i;
    }
    book->bidCount = 3;
    book->askCount = 5;
    return *book;
}

// The wide layout has one caption column, the bid levels, two columns for the shares and the ask
// levels: 1 + 5 + 2 + 5 = 13, and 23 at 10 levels. The tall one has two rows above its levels, so
// 5 levels need 7 rows.
TEST(PriceDepthRules, LevelsAndShiftHomeCounts) {
    EXPECT_EQ(WideColumnCount(5), 13);
    EXPECT_EQ(WideColumnCount(10), 23);
    EXPECT_EQ(TallRowCount(5), 7);
    EXPECT_EQ(ToggleDepthLevels(5), 10);
    EXPECT_EQ(ToggleDepthLevels(ToggleDepthLevels(5)), 5);
}

// In the wide layout a bid sits in column levels - level and an ask in column levels + 3 + level,
// with prices in row 1 and quantities in row 2. At 5 levels the best ask is in column 8 and the
// fifth in 12. In the tall layout the row is level + 2, and the columns are bid quantity, bid
// price, ask price and ask quantity.
TEST(PriceDepthRules, LevelCellsSitWhereTheCaptionsSay) {
    struct Case {
        DepthCell cell;
        GridPos wide; // at 5 levels
        GridPos tall;
    };
    const Case cases[] = {
        {{DepthSide::Bid, 0, false}, {1, 5}, {2, 1}}, // best bid: B1, next to the shares
        {{DepthSide::Bid, 4, true}, {2, 1}, {6, 0}},  // B5 quantity
        {{DepthSide::Ask, 0, false}, {1, 8}, {2, 2}}, // A1
        {{DepthSide::Ask, 4, true}, {2, 12}, {6, 3}}, // A5 quantity
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WideLevelPos(5, c.cell), c.wide);
        EXPECT_EQ(TallLevelPos(c.cell), c.tall);
        // And back: a click there finds the same level.
        const auto wide = WideCellAt(5, c.wide.row, c.wide.col);
        const auto tall = TallCellAt(c.tall.row, c.tall.col);
        ASSERT_TRUE(wide && tall);
        for (const DepthCell &found : {*wide, *tall}) {
            EXPECT_EQ(found.side, c.cell.side);
            EXPECT_EQ(found.level, c.cell.level);
            EXPECT_EQ(found.quantity, c.cell.quantity);
        }
    }
}

TEST(PriceDepthRules, CaptionsFirstColumnAndSharesAreNoLevel) {
    // Row 0 and column 0 hold captions, columns 6 and 7 lie between the two sides, and column 13
    // is one past the last. The positions tried in the tall layout are two in the rows above the
    // levels and one past its four columns.
    const GridPos none[] = {{0, 3}, {1, 0}, {2, 0}, {1, 6}, {1, 7}, {2, 6}, {2, 7}, {1, 13}};
    for (GridPos p : none)
        EXPECT_FALSE(WideCellAt(5, p.row, p.col)) << p.row << "," << p.col;
    for (GridPos p : {GridPos{0, 0}, GridPos{1, 2}, GridPos{3, 4}})
        EXPECT_FALSE(TallCellAt(p.row, p.col)) << p.row << "," << p.col;
}

// The quantity is added up from the best level to the clicked one: the third bid gives 10 + 20 +
// 30 = 60 and the second ask 11 + 12 = 23. It stays 0 for a click on a price or with depth-auto
// off. A cell can name a level the book does not hold; then there is no pick at all.
TEST(PriceDepthRules, ClicksPassThePriceAndTheSummedQuantity) {
    const tagDEPTHBOOK book = bookOfThreeBidsFiveAsks();
    struct Case {
        const char *what;
        std::optional<DepthCell> cell;
        int32_t depthAuto;
        bool passes;
        double price;
        uint32_t quantity;
    };
    const Case cases[] = {
        {"third bid quantity, wide, depth-auto", WideCellAt(5, 2, 3), 1, true, 98.0, 60},
        {"third bid quantity, tall, depth-auto", TallCellAt(4, 0), 1, true, 98.0, 60},
        {"third bid price", WideCellAt(5, 1, 3), 1, true, 98.0, 0},
        {"third bid quantity without depth-auto", TallCellAt(4, 0), 0, true, 98.0, 0},
        {"second ask quantity", WideCellAt(5, 2, 9), 1, true, 102.0, 23},
        {"fourth bid: not held", WideCellAt(5, 1, 2), 1, false, 0, 0},
        {"fifth bid quantity: not held", TallCellAt(6, 0), 1, false, 0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.cell) << c.what;
        const auto pick = DepthClickPick(book, *c.cell, c.depthAuto);
        ASSERT_EQ(pick.has_value(), c.passes) << c.what;
        if (pick) {
            EXPECT_EQ(pick->price, c.price) << c.what;
            EXPECT_EQ(pick->quantity, c.quantity) << c.what;
        }
    }
}

struct Trade {
    uint32_t direction;
    uint32_t quantity;
    uint64_t secondsAgo;
};

std::unique_ptr<tagTICKERSERIES> seriesOf(const std::vector<Trade> &trades, uint64_t now) {
    auto series = std::make_unique<tagTICKERSERIES>();
    for (const Trade &t : trades) {
        tagTICKERENTRY &e = series->entries.emplace_back();
        e.direction = t.direction;
        e.quantity = t.quantity;
        // Receive times count ten million units to the second. The subtraction is unsigned, so
        // secondsAgo has to stay below the age that now itself represents.
        e.received = now - t.secondsAgo * 10'000'000;
    }
    return series;
}

// In the first case the trade 61 seconds old falls outside the 60, leaving 700 bought and 300 sold
// of 1000, or 70 and 30 percent. With nothing to count both shares are 100 while both quantities
// are 0, so a caller must not expect the shares to add up to 100.
TEST(PriceDepthRules, SharesCountTheTradesOfTheInterval) {
    const uint64_t now = 133'000'000'000'000'000;
    struct Case {
        const char *what;
        std::vector<Trade> trades;
        int interval;
        double buyShare, sellShare;
        uint64_t buyQty, sellQty;
    };
    const Case cases[] = {
        {"700 bought, 300 sold, an older trade outside",
         {{1, 5000, 61}, {1, 400, 50}, {0, 300, 30}, {1, 300, 0}},
         60,
         70.0,
         30.0,
         700,
         300},
        {"no trade within the interval", {{1, 5000, 61}}, 60, 100.0, 100.0, 0, 0},
        {"no series at all", {}, 60, 100.0, 100.0, 0, 0},
        {"an interval of 0 takes every trade", {{1, 100, 10'000}, {0, 100, 1}}, 0, 50.0, 50.0, 100, 100},
        {"a trade stamped after now counts", {{0, 40, 0}}, 60, 0.0, 100.0, 0, 40},
    };
    for (const Case &c : cases) {
        auto series = seriesOf(c.trades, now);
        // secondsAgo is unsigned and cannot place a trade in the future, so this case is stamped
        // by hand, 5 seconds after now. An unsigned now - received would wrap to a huge age here,
        // yet the trade has to count. The std::string makes this a comparison of text and not of
        // pointers.
        if (c.what == std::string("a trade stamped after now counts"))
            series->entries[0].received = now + 50'000'000;
        const DepthShares s = ComputeDepthShares(c.trades.empty() ? nullptr : series.get(), now, c.interval);
        EXPECT_NEAR(s.buyShare, c.buyShare, 1e-4) << c.what;
        EXPECT_NEAR(s.sellShare, c.sellShare, 1e-4) << c.what;
        EXPECT_EQ(s.buyQty, c.buyQty) << c.what;
        EXPECT_EQ(s.sellQty, c.sellQty) << c.what;
    }
}

// The half-point walk the fitting replaces: from the start down by 0.5 while above 6.
int linearFit(int start, int limit, const std::function<int(double)> &widest) {
    // A start of 6 or less skips the loop and gives 6. Adding 0.5 before the cast rounds half
    // sizes up, so a fit found at 11.5 points is returned as 12.
    for (double size = start; size > 6.0; size -= 0.5)
        if (widest(size) < limit)
            return static_cast<int>(size + 0.5);
    return 6;
}

TEST(PriceDepthRules, FontFittingFindsWhatTheHalfPointWalkFinds) {
    // Text widths that grow with the size, unevenly, as rendered text does.
    const auto widest = [](double points) { return static_cast<int>(points * 7.3) + static_cast<int>(points) % 3; };
    for (int start : {-4, 0, 6, 7, 12, 25, 61, 200})
        for (int limit : {-10, 0, 40, 51, 52, 90, 183, 1000, 100000}) {
            // From 200 points the walk can try 388 sizes. The limit of 10 probes holds the fitting
            // to a search that narrows the range, which works because this width does not shrink
            // as the size grows.
            int probes = 0;
            const int fitted = FitFontPoints(start, limit, [&](double p) {
                ++probes;
                return widest(p);
            });
            EXPECT_EQ(fitted, linearFit(start, limit, widest)) << start << " " << limit;
            EXPECT_LE(probes, 10) << start << " " << limit;
        }
}

TEST(PriceDepthRules, FontFitMeasuresOnlyWhatChanged) {
    DepthFontFit fit;
    // The width depends on the length of the text and the size alone. "68510.00" is as long as the
    // price it replaces, so the last call differs from the earlier ones in what has to be measured
    // and not in how wide the texts are.
    const auto measure = [](const std::u16string &text, double points) {
        return static_cast<int>(text.size() * points * 0.6);
    };
    const std::vector<std::u16string> texts = {u"1000.00%", u"68500.00", u"12"};
    const int first = fit.Fit(40, 70, texts, measure);
    const size_t measured = fit.Measured();
    EXPECT_GT(measured, 0u);
    EXPECT_EQ(fit.Fit(40, 70, texts, measure), first);
    EXPECT_EQ(fit.Measured(), measured) << "same size and texts: nothing is measured again";
    std::vector<std::u16string> moved = texts;
    moved[1] = u"68510.00";
    fit.Fit(40, 70, moved, measure);
    EXPECT_LE(fit.Measured() - measured, 10u) << "a new price is measured at the probed sizes only";
}

TEST(PriceDepthRules, FitTextsAreEveryHeldPriceAndQuantityAndTheWidestShare) {
    const std::vector<std::u16string> texts = DepthFitTexts(bookOfThreeBidsFiveAsks());
    for (const char16_t *t : {u"1000.00%", u"98.00", u"30", u"105.00", u"15"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << platform::toUtf8(t);
    // One text for the widest share, then a price and a quantity for each of the 3 bids and 5
    // asks: 1 + 2 * 8 = 17. Levels past the counts add no text.
    EXPECT_EQ(texts.size(), 1u + 2 * (3 + 5));
}

// The border is the frame size less the client size, in both cases 8 wide and 25 high. To the tall
// layout that gives 4 * 69 + 8 = 284 by 7 * 25 + 25 = 200, and to the wide one 23 * 100 + 8 = 2308
// by 3 * 20 + 25 = 85.
TEST(PriceDepthRules, SwitchedSizeComesFromTheGridBeingHidden) {
    // Wide to tall at 5 levels: 4 columns and 7 rows of grid A's first cell, plus the frame's border.
    EXPECT_EQ(SwitchedFrameSize(true, 5, 69, 25, {900, 100}, {892, 75}), (FrameSize{4 * 69 + 8, 7 * 25 + 25}));
    // Tall to wide at 10 levels: 23 columns and 3 rows of grid B's first cell.
    EXPECT_EQ(SwitchedFrameSize(false, 10, 100, 20, {408, 265}, {400, 240}), (FrameSize{2308, 85}));
    EXPECT_EQ(DepthMinimumSize(false), (FrameSize{900, 100}));
    EXPECT_EQ(DepthMinimumSize(true), (FrameSize{400, 200}));
}

using market_test::longDepthRecord;

TEST(LongDepthRecord, GoldenBytesOfOneLevelEachSide) {
    // Two 32-bit counts follow 32 bytes of head, then come the levels at 16 bytes each, bids
    // before asks. A level is an 8-byte price, a 4-byte quantity and 4 bytes that are not read
    // into the book, filled with 9 here. Numbers are little-endian: 0x2A, 1 is 42 + 256 = 298.
    const std::vector<uint8_t> golden = {
        0, 0, 0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, // head
        0, 0, 0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, //
        1, 0, 0, 0, 1, 0,    0,    0,                               // nb 1, na 1
        0, 0, 0, 0, 0, 0x40, 0x59, 0x40, 7,    0, 0, 0, 9, 9, 9, 9, // 101.0 x 7
        0, 0, 0, 0, 0, 0x80, 0x59, 0x40, 0x2A, 1, 0, 0, 9, 9, 9, 9, // 102.0 x 298
    };
    LongDepthBook book;
    ASSERT_TRUE(ReadLongDepthRecord(golden.data(), golden.size(), book));
    ASSERT_EQ(book.bids.size(), 1u);
    ASSERT_EQ(book.asks.size(), 1u);
    EXPECT_EQ(book.bids[0].price, 101.0);
    EXPECT_EQ(book.bids[0].quantity, 7u);
    EXPECT_EQ(book.asks[0].price, 102.0);
    EXPECT_EQ(book.asks[0].quantity, 298u);
}

TEST(LongDepthRecord, ARecordIsKeptOnlyWhenItsCountsFitItsLength) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    // Computed in 32 bits, the length these counts need, 40 + 16 * (nb + na), would wrap to 8, and
    // the 72 bytes given would seem enough. The counts therefore have to be checked without
    // wrapping.
    std::vector<uint8_t> huge = longDepthRecord(0xFFFFFFFFu, 0xFFFFFFFFu, 2);
    const Case cases[] = {
        {"whole", longDepthRecord(7, 4, 11), true},      {"one level short", longDepthRecord(7, 4, 10), false},
        {"counts whose sum wraps 32 bits", huge, false}, {"head cut", std::vector<uint8_t>(39, 0), false},
        {"empty book", longDepthRecord(0, 0, 0), true},
    };
    for (const Case &c : cases) {
        LongDepthBook book;
        book.bids.resize(1); // left as it was when the record is dropped
        EXPECT_EQ(ReadLongDepthRecord(c.bytes.data(), c.bytes.size(), book), c.taken) << c.what;
        if (!c.taken) {
            EXPECT_EQ(book.bids.size(), 1u) << c.what;
        }
    }
}

TEST(LongDepthRecord, SevenBidsFourAsksShowSevenRowsAndClicksPassTheLevel) {
    const std::vector<uint8_t> bytes = longDepthRecord(7, 4, 11);
    LongDepthBook book;
    ASSERT_TRUE(ReadLongDepthRecord(bytes.data(), bytes.size(), book));
    // The longer side sets the number of rows: 7 bids and the caption make 8.
    EXPECT_EQ(LongDepthRowCount(book), 8u);
    EXPECT_EQ(LongDepthCellText(book, 0, 0), u"10");
    EXPECT_EQ(LongDepthCellText(book, 0, 1), u"100.00");
    EXPECT_EQ(LongDepthCellText(book, 3, 2), u"104.00");
    EXPECT_EQ(LongDepthCellText(book, 3, 3), u"53");
    for (size_t level = 4; level < 7; ++level)
        for (int col : {2, 3})
            EXPECT_EQ(LongDepthCellText(book, level, col), u"") << level;
    EXPECT_EQ(LongDepthCellText(book, 6, 0), u"16");

    struct Click {
        int row, col;
        double price;
        uint32_t quantity;
    };
    const Click clicks[] = {
        {2, 3, 102.0, 51}, // A.Qty of row 2: the second ask's price and quantity
        {2, 2, 102.0, 0},  {1, 0, 100.0, 10}, {1, 1, 100.0, 0}, {6, 3, 0.0, 0}, // row 6 has no ask
        {0, 1, 0.0, 0},                                                         // the caption row
    };
    // LongDepthClick takes a grid row with the caption at 0, while LongDepthCellText takes a level
    // from 0, so row 2 is level 1. The quantity is that of the single level, 51 for the second
    // ask, and is not summed as in the price depth window. A click that hits no level gives zeros.
    for (const Click &c : clicks) {
        const DepthPick pick = LongDepthClick(book, c.row, c.col);
        EXPECT_EQ(pick.price, c.price) << c.row << "," << c.col;
        EXPECT_EQ(pick.quantity, c.quantity) << c.row << "," << c.col;
    }
}

// Entries are stored oldest first, so row r shows entry count - r. With 250 entries row 1 is entry
// 249 and row 100 is entry 150, the oldest one shown.
TEST(TickerRows, TheNewestHundredNewestFirst) {
    EXPECT_EQ(TickerRowsShown(0), 0u);
    EXPECT_EQ(TickerRowsShown(1), 1u);
    EXPECT_EQ(TickerRowsShown(250), 100u);
    EXPECT_EQ(TickerEntryOfRow(1, 1), 0u);
    EXPECT_EQ(TickerEntryOfRow(250, 1), 249u);
    EXPECT_EQ(TickerEntryOfRow(250, 100), 150u);

    tagTICKERENTRY e = {};
    e.flag = 0;
    e.direction = 0;
    e.quantity = 3;
    e.price = 68500.5;
    platform::copyField(e.timeText, u"10:31:05");
    const std::u16string expected[kTickerColumns] = {u" ", u"CU2503", u"3", u"68500.50", u"10:31:05", u"Sell"};
    for (int col = 0; col < kTickerColumns; ++col)
        EXPECT_EQ(TickerCellText(e, u"CU2503", col, u"Buy", u"Sell"), expected[col]) << col;
    e.flag = 1;
    e.direction = 1;
    EXPECT_EQ(TickerCellText(e, u"CU2503", 0, u"Buy", u"Sell"), u"*");
    EXPECT_EQ(TickerCellText(e, u"CU2503", 5, u"Buy", u"Sell"), u"Buy");
}

// A zero gives an empty cell and not "0.00", so a flat position shows its code and market price
// alone. Filled cells read quantity@price, and the exchange rate has four decimals where prices
// have two. The third column is empty in both rows.
TEST(TradeStatisticsRows, EmptyWhenZeroAndDayShortNegative) {
    tagPOSITIONRECORD flat = {};
    platform::copyField(flat.code, u"IF2503");
    flat.marketPrice = 3500.0;
    const std::u16string flatRow[kTradeStatisticsColumns] = {u"IF2503", u"",        u"", u"", u"",
                                                             u"",       u"3500.00", u"", u"", u""};
    for (int col = 0; col < kTradeStatisticsColumns; ++col)
        EXPECT_EQ(TradeStatisticsCellText(flat, col), flatRow[col]) << col;

    tagPOSITIONRECORD r = flat;
    r.prevQty = 2;
    r.prevPrice = 3490.0;
    r.dayBuyQty = 3;
    r.dayBuyPrice = 3495.5;
    r.daySellQty = -4;
    r.daySellPrice = 3501.25;
    r.netQty = 1;
    r.avgPrice = 3480.0;
    r.profitLoss = -1250.0;
    r.fxRate = 1.0;
    r.profitLossBase = -1250.0;
    const std::u16string row[kTradeStatisticsColumns] = {u"IF2503",     u"2@3490.00", u"",        u"3@3495.50",
                                                         u"-4@3501.25", u"1@3480.00", u"3500.00", u"-1250.00",
                                                         u"1.0000",     u"-1250.00"};
    for (int col = 0; col < kTradeStatisticsColumns; ++col)
        EXPECT_EQ(TradeStatisticsCellText(r, col), row[col]) << col;
}

// Copies the written bytes out so they can be compared as a vector. Both ends of the range come
// from WriteBlob, so it has to return the same buffer on both calls.
std::vector<uint8_t> blobOf(const CTagValueStore &store) {
    return std::vector<uint8_t>(store.WriteBlob(), store.WriteBlob() + store.WriteSize());
}

// An entry is a 4-byte tag, a 4-byte length and the data, little-endian. "AB" takes 6 bytes: two
// UTF-16 units and the closing zero. The price depth state is the shared pair with tag 101 after
// it, and the ticker keeps its code under 0x012C = 300 instead of 100. Saved desktops hold these
// bytes, so a change of tag or order would make them unreadable.
TEST(ProductWindowState, OwnTagsByteForByte) {
    const std::vector<uint8_t> lockAndCode = {
        6,    0, 0, 0, 4, 0, 0, 0, 1,   0, 0,   0,       // tag 6: locked
        0x64, 0, 0, 0, 6, 0, 0, 0, 'A', 0, 'B', 0, 0, 0, // tag 100: "AB" and its zero
    };
    CTagValueStore longDepth;
    WriteProductWindowState(longDepth, WST_PRODUCT_CODE, 1, u"AB");
    EXPECT_EQ(blobOf(longDepth), lockAndCode);

    CTagValueStore depth;
    WritePriceDepthState(depth, 1, u"AB", 1);
    std::vector<uint8_t> expected = lockAndCode;
    for (uint8_t b : {0x65, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0}) // tag 101: tall
        expected.push_back(b);
    EXPECT_EQ(blobOf(depth), expected);

    CTagValueStore ticker;
    WriteProductWindowState(ticker, WST_TICKER_PRODUCT_CODE, 0, u"AB");
    const std::vector<uint8_t> tickerBlob = {
        6,    0,    0, 0, 4, 0, 0, 0, 0,   0, 0,   0,       // tag 6: not locked
        0x2C, 0x01, 0, 0, 6, 0, 0, 0, 'A', 0, 'B', 0, 0, 0, // tag 300
    };
    EXPECT_EQ(blobOf(ticker), tickerBlob);
}

TEST(ProductWindowState, ReadWholeOrNotAtAll) {
    CTagValueStore written;
    WritePriceDepthState(written, 1, u"CU2503", 1);
    CTagValueStore read;
    // The reading store is given a pointer into the written one, so written has to stay alive and
    // unchanged while read is in use.
    read.SetReadBlob(written.WriteBlob(), written.WriteSize());
    PriceDepthState state;
    ASSERT_TRUE(ReadPriceDepthState(read, state));
    EXPECT_EQ(state.product.locked, 1);
    EXPECT_EQ(state.tall, 1);
    EXPECT_EQ(std::u16string_view(state.product.code.code), u"CU2503");

    // Without tag 101 the price depth state is missing; the other windows' state is whole.
    CTagValueStore noTall;
    WriteProductWindowState(noTall, WST_PRODUCT_CODE, 0, u"X");
    CTagValueStore reread;
    reread.SetReadBlob(noTall.WriteBlob(), noTall.WriteSize());
    PriceDepthState untouched;
    // The 7 is a marker no window would write as its layout. Finding it afterwards shows that a
    // failed read leaves the caller's state as it was.
    untouched.tall = 7;
    EXPECT_FALSE(ReadPriceDepthState(reread, untouched));
    EXPECT_EQ(untouched.tall, 7);
    ProductWindowState product;
    // The same bytes succeed or fail by the tag that is asked for: the code is stored under the
    // product tag, so reading it under the ticker's tag finds nothing.
    EXPECT_TRUE(ReadProductWindowState(reread, WST_PRODUCT_CODE, product));
    EXPECT_FALSE(ReadProductWindowState(reread, WST_TICKER_PRODUCT_CODE, product));
}

} // namespace
