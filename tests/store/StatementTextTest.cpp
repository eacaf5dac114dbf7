// The settlement statement: records built byte by byte at the documented offsets are read and
// laid out as text (compared with checked-in golden files byte for byte), records that do not fit
// are refused, and the store keeps its previous text when one is.
#include "Quorvex/session/StatementText.h"
#include "Quorvex/session/SessionStoreAdapter.h"
#include "StoreTestSupport.h"
#include "platform/core/Utf16.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

using storetest::Buf;

namespace {

// Builds statement records as raw bytes, has ReadStatementRecord parse them and BuildStatementText
// lay them out, and compares the text with files or searches it for phrases. A Fixture holds the
// row values; record() turns it into bytes and textOf() runs those through reader and builder. The
// sizes here are the head and the length of one row of each kind. Rows follow the head without
// gaps as trades, closings and positions, so a wrong length shifts everything behind it. The last
// test sends the same bytes through the session adapter into a store.
constexpr size_t kHead = 256, kTrade = 120, kClosing = 136, kPosition = 104;
// Spelled out as bytes because the record's 8-bit texts carry GBK, while a plain literal would
// follow the compiler's character set.
const std::string kCopperGbk = "\xcd\xad"; // 铜 in GBK

// The type of a text tells how record() writes it: std::string byte by byte, std::u16string in
// two-byte units.
struct TradeRow {
    std::string date, product;
    std::u16string exchange;
    uint32_t quantity, buy, open;
    double price, amount, fee;
};
struct ClosingRow {
    std::string openDate, tradeDate, product;
    uint32_t quantity, buy;
    double close, open, previous, profit, floating;
};
struct PositionRow {
    std::string product;
    uint32_t quantity, side;
    double settlement, previous, open, profit, margin;
};
struct Fixture {
    // Just above the limit of 100, so a fixture that leaves it alone, as both golden cases do,
    // gets the two notices.
    double riskRate = 100.01;
    std::vector<TradeRow> trades;
    std::vector<ClosingRow> closings;
    std::vector<PositionRow> positions;
};

std::vector<uint8_t> record(const Fixture &f) {
    Buf b(kHead);
    b.text8(0, "TRADER").text8(50, "880001").text8(74, "20261205").text8(90, "20261207");
    b.text16(106, u"张三");
    // Eleven doubles from offset 152 end at 240, exactly where the counts begin. The risk rate has
    // index 8, so it lands at 152 + 64 = 216.
    const double funds[] = {100000, 5000, -1250.5, 320, 36.8, 104032.7, 88000, 16032.7, f.riskRate, 0, 0};
    for (size_t i = 0; i < std::size(funds); ++i)
        b.f64(152 + 8 * i, funds[i]);
    // The reader has only these counts to tell where one kind of row ends and the next begins, so
    // they must match the rows written below.
    b.u32(240, uint32_t(f.trades.size())).u32(244, uint32_t(f.closings.size())).u32(248, uint32_t(f.positions.size()));
    size_t at = kHead;
    for (const TradeRow &t : f.trades) {
        b.text8(at, t.date).text8(at + 16, t.product).text16(at + 66, t.exchange);
        b.u32(at + 84, t.quantity).u32(at + 88, t.buy).u32(at + 92, t.open);
        b.f64(at + 96, t.price).f64(at + 104, t.amount).f64(at + 112, t.fee);
        at += kTrade;
    }
    for (const ClosingRow &c : f.closings) {
        b.text8(at, c.openDate).text8(at + 16, c.tradeDate).text8(at + 32, c.product);
        b.u32(at + 84, c.quantity).u32(at + 88, c.buy);
        b.f64(at + 96, c.close).f64(at + 104, c.open).f64(at + 112, c.previous);
        b.f64(at + 120, c.profit).f64(at + 128, c.floating);
        at += kClosing;
    }
    for (const PositionRow &p : f.positions) {
        // The side ends at byte 60 of the row and the doubles start at 64, so four bytes between
        // them stay unset.
        b.text8(at, p.product).u32(at + 52, p.quantity).u32(at + 56, p.side);
        b.f64(at + 64, p.settlement).f64(at + 72, p.previous).f64(at + 80, p.open);
        b.f64(at + 88, p.profit).f64(at + 96, p.margin);
        at += kPosition;
    }
    // Ends the buffer exactly behind the last row. The full fixture gives 256 + 2 x 120 + 136 + 2
    // x 104 = 840 bytes, and the tests that cut off one byte rely on there being no slack.
    b.bytes.resize(at);
    return b.bytes;
}

Fixture fullFixture() {
    Fixture f;
    // The two trades take both values of the buy and open flags, and the two positions both sides,
    // so the golden text covers each wording.
    f.trades = {{"20261205", "IF2612", u"中金所", 2, 1, 1, 3850.2, 2310120, 23.1},
                {"20261207", "cu" + kCopperGbk, u"上期所", 1, 0, 0, 71230, 356150, 13.7}};
    f.closings = {{"20261205", "20261207", "cu" + kCopperGbk, 1, 0, 71230, 70910, 71000, 1150, 1600}};
    f.positions = {{"IF2612", 2, 1, 3845, 3850, 3850.2, -624, 69210},
                   {"cu" + kCopperGbk, 3, 0, 71100, 71000, 70950, -2250, 18790}};
    return f;
}

std::u16string textOf(const Fixture &f) {
    const std::vector<uint8_t> bytes = record(f);
    StatementRecord r;
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(ReadStatementRecord(bytes.data(), bytes.size(), r));
    return BuildStatementText(r);
}

std::string golden(const std::string &name) {
    // Opened as binary so that the \r\n line ends are not translated. A missing file reads as an
    // empty string, which then fails the comparison.
    std::ifstream in(std::string(STATEMENT_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StatementText, MatchesTheGoldenTextsByteForByte) {
    struct Case {
        const char *file;
        Fixture fixture;
    } cases[] = {{"statement-full.txt", fullFixture()}, {"statement-empty.txt", Fixture{}}};
    for (const Case &c : cases)
        EXPECT_EQ(platform::toUtf8(textOf(c.fixture)), golden(c.file)) << c.file;
}

TEST(StatementText, NoticesOnlyAboveARiskRateOf100) {
    struct Case {
        double rate;
        bool notices;
    } cases[] = {{100.0, false}, {100.01, true}, {99.5, false}, {250, true}};
    for (const Case &c : cases) {
        Fixture f;
        f.riskRate = c.rate;
        const std::u16string text = textOf(f);
        // Compared with the expected flag and not just asserted, so a notice that appears at 100.0
        // or 99.5 fails as surely as one missing at 100.01.
        EXPECT_EQ(text.find(u"追保通知:张三请及时追加保证金") != std::u16string::npos, c.notices) << c.rate;
        EXPECT_EQ(text.find(u"强平警告:") != std::u16string::npos, c.notices) << c.rate;
        // The note on objections and the signature line close the statement at any risk rate.
        EXPECT_NE(text.find(u"注：张三若有异议"), std::u16string::npos);
        EXPECT_TRUE(text.ends_with(u"签字:      \r\n"));
    }
}

TEST(StatementText, AValueWiderThanItsColumnPushesTheLineRight) {
    Fixture f;
    // 1e12 prints as 1000000000000.00, 16 characters for a column of 14, and the product has 30
    // for 11. Neither is cut, and the next value follows without a space.
    f.positions = {{std::string(30, 'P'), 123456789, 1, 1e12, 0, 0, 0, 0}};
    const std::u16string text = textOf(f);
    // The product (11) and the settlement price (14) are wider than their columns.
    const std::u16string line =
        std::u16string(30, u'P') + u" 123456789" + std::u16string(6, u' ') + u"买入" + u"1000000000000.00";
    EXPECT_NE(text.find(line), std::u16string::npos);
}

TEST(StatementRecordReader, RefusesWhatDoesNotFitAndReadsTextsOnlyUpToTheirFields) {
    const std::vector<uint8_t> full = record(fullFixture());
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"empty", {}},
        {"head cut short", std::vector<uint8_t>(full.begin(), full.begin() + 255)},
        {"last position cut short", std::vector<uint8_t>(full.begin(), full.end() - 1)},
        {"counts beyond 32 bits",
         [&] {
             // These counts ask for (120 + 136 + 104) x 4,294,967,295 bytes of rows, about 1.5 x
             // 10^12, so the needed size has to be summed in 64 bits.
             Buf b(kHead);
             b.u32(240, 0xFFFFFFFF).u32(244, 0xFFFFFFFF).u32(248, 0xFFFFFFFF);
             return b.bytes;
         }()},
        {"count wrapping to a small size in 32 bits",
         [&] {
             // 120 x 35791395 + 256 = 2^32 + 360: a 32-bit sum would wrap to 360 and say it fits.
             Buf b(kHead + 200);
             // The buffer has 456 bytes, more than the wrapped 360, so only an unwrapped sum
             // refuses it before millions of trades are read past its end.
             b.u32(240, 35791395);
             return b.bytes;
         }()},
    };
    for (const Case &c : refused) {
        StatementRecord r;
        // A marker to show that a refused record leaves the caller's output as it was.
        r.customerNo = u"kept";
        EXPECT_FALSE(ReadStatementRecord(c.bytes.data(), c.bytes.size(), r)) << c.what;
        EXPECT_EQ(r.customerNo, u"kept") << c.what;
    }

    // Fields filled to their last unit, with no terminator: each text stops at its own field.
    Buf b(kHead + kTrade);
    // Number, first date and last date touch at 74 and 90, so a reader that looked only for a
    // terminator would return all three as one text.
    b.text8(50, std::string(24, 'N')).text8(74, std::string(16, '1')).text8(90, std::string(16, '2'));
    b.text16(106, std::u16string(23, u'名')).u32(240, 1);
    // The row's texts touch as well: the date ends at 16, the product at 66 and the exchange at 66
    // + 9 x 2 = 84, where the quantity follows.
    b.text8(kHead, std::string(16, 'D'))
        .text8(kHead + 16, std::string(50, 'X'))
        .text16(kHead + 66, std::u16string(9, u'E'));
    b.u32(kHead + 84, 7);
    StatementRecord r;
    ASSERT_TRUE(ReadStatementRecord(b.data(), b.size(), r));
    EXPECT_EQ(r.customerNo, std::u16string(24, u'N'));
    EXPECT_EQ(r.firstDate, std::u16string(16, u'1'));
    EXPECT_EQ(r.lastDate, std::u16string(16, u'2'));
    EXPECT_EQ(r.customerName, std::u16string(23, u'名'));
    ASSERT_EQ(r.trades.size(), 1u);
    EXPECT_EQ(r.trades[0].date, std::u16string(16, u'D'));
    EXPECT_EQ(r.trades[0].product, std::u16string(50, u'X'));
    EXPECT_EQ(r.trades[0].exchange, std::u16string(9, u'E'));
    EXPECT_EQ(r.trades[0].quantity, 7u);
}

TEST(StatementRecordReader, PercentSignsInTextsAreNeverFormats) {
    Buf b(kHead);
    // Used as a printf format, %n would write through an argument that is not there, so these
    // texts may only be inserted as data.
    b.text8(50, "%s%n%d").text16(106, u"%s%n");
    StatementRecord r;
    ASSERT_TRUE(ReadStatementRecord(b.data(), b.size(), r));
    const std::u16string text = BuildStatementText(r);
    EXPECT_NE(text.find(u"客户号:%s%n%d"), std::u16string::npos);
    EXPECT_NE(text.find(u"注：%s%n若有异议"), std::u16string::npos);
}

TEST(StatementStore, TheTextFollowsTheLastRecordThatFitsAndClearResetsIt) {
    storetest::Harness h;
    store::SessionStoreAdapter adapter(h.store);
    // Returns a copy made under the lock, so a text kept from one call does not change with later
    // records.
    const auto text = [&] {
        std::lock_guard<std::recursive_mutex> g(h.store.StoreLock());
        return h.store.statementText;
    };
    // A store without a statement holds just this title, and Clear brings it back.
    EXPECT_EQ(text(), u"结算单");
    const std::vector<uint8_t> full = record(fullFixture());
    EXPECT_TRUE(adapter.ApplyStatementText(full));
    const std::u16string applied = text();
    EXPECT_EQ(applied, textOf(fullFixture()));
    EXPECT_FALSE(adapter.ApplyStatementText(session::ByteSpan(full).first(full.size() - 1)));
    EXPECT_EQ(text(), applied);
    h.store.Clear();
    EXPECT_EQ(text(), u"结算单");
}

} // namespace
