// The broker's own wire records, checked byte by byte at the offsets the client reads them at.
#include "tools/brokersim/BrokerWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace brokersim::wire;

// Copies the record as it lies in memory, padding included, so an index into the result equals a
// member's offset. T has to be trivially copyable for the memcpy to be valid.
template <class T> std::vector<uint8_t> bytesOf(const T &record) {
    std::vector<uint8_t> out(sizeof record);
    std::memcpy(out.data(), &record, sizeof record);
    return out;
}
// Goes through memcpy because an offset need not be aligned for V. There is no bounds check:
// offset plus sizeof(V) has to stay within the record.
template <class V> V at(const std::vector<uint8_t> &bytes, size_t offset) {
    V v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}
// Reads narrow text up to its first zero byte. The terminator is there because the tests start
// each record with {} and strcpy adds its own.
std::string textAt(const std::vector<uint8_t> &bytes, size_t offset) {
    return std::string(reinterpret_cast<const char *>(bytes.data() + offset));
}

// The columns lie one after another: bid prices, ask prices, bid quantities, ask quantities. The
// spacing fits five levels, 5 x 8 = 40 bytes for a price column and 5 x 4 = 20 for a quantity
// column.
TEST(BrokerWire, DepthColumnsSitWhereTheStoreReadsTheBestLevels) {
    DepthWire d{};
    d.bidPrice[0] = 99.5;
    d.askPrice[0] = 100.5;
    d.bidQty[0] = 7;
    d.askQty[0] = 9;
    auto b = bytesOf(d);
    EXPECT_EQ(at<double>(b, 0), 99.5);
    EXPECT_EQ(at<double>(b, 40), 100.5);
    EXPECT_EQ(at<uint32_t>(b, 80), 7u);
    EXPECT_EQ(at<uint32_t>(b, 100), 9u);
}

TEST(BrokerWire, LongDepthCountsAndMinuteLengthWord) {
    LongDepthHead l{};
    l.bidCount = 3;
    l.askCount = 4;
    auto lb = bytesOf(l);
    EXPECT_EQ(at<uint32_t>(lb, 32), 3u);
    EXPECT_EQ(at<uint32_t>(lb, 36), 4u);
    // Filled by position, so swapping members of the struct would move 101.0 and 12 away from
    // offsets 0 and 8.
    LongDepthLevel level{101.0, 12, 2};
    auto vb = bytesOf(level);
    EXPECT_EQ(at<double>(vb, 0), 101.0);
    EXPECT_EQ(at<uint32_t>(vb, 8), 12u);
    // The length word covers bytes 52 to 55, and the data begins at 58, two bytes after the word's
    // end.
    MinuteHead m{};
    m.compressedLength = 321;
    EXPECT_EQ(at<uint32_t>(bytesOf(m), 52), 321u);
    EXPECT_EQ(kMinuteWireDataOffset, 58u);
}

TEST(BrokerWire, AccountPushesCarryTheirFieldsAtTheHandlersOffsets) {
    MessageBoxPush box{};
    EXPECT_EQ(sizeof box, 58u); // the text follows at 58

    CashFigurePush cash{};
    std::strcpy(cash.account, "trader");
    cash.selector = 2;
    cash.value = 1234.5;
    auto cb = bytesOf(cash);
    EXPECT_EQ(textAt(cb, 8), "trader");
    EXPECT_EQ(at<uint32_t>(cb, 80), 2u);
    EXPECT_EQ(at<double>(cb, 96), 1234.5);

    // The two amounts differ in sign and size, so exchanging the neighbouring doubles at 96 and
    // 104 would fail the test.
    FundTransferPush fund{};
    std::strcpy(fund.account, "trader");
    std::strcpy(fund.notice, "done");
    fund.status = 0x3200;
    fund.amount = -50.0;
    fund.totalCash = 950.0;
    auto fb = bytesOf(fund);
    EXPECT_EQ(textAt(fb, 8), "trader");
    EXPECT_EQ(textAt(fb, 44), "done");
    EXPECT_EQ(at<uint32_t>(fb, 92), 0x3200u);
    EXPECT_EQ(at<double>(fb, 96), -50.0);
    EXPECT_EQ(at<double>(fb, 104), 950.0);

    // The id starts at 4 and the address at 54, 50 bytes later; another 50 bytes lead to the flag
    // at 104.
    AdminUserPush user{};
    std::strcpy(user.userId, "u1");
    std::strcpy(user.address, "127.0.0.1");
    user.offline = 1;
    auto ub = bytesOf(user);
    EXPECT_EQ(textAt(ub, 4), "u1");
    EXPECT_EQ(textAt(ub, 54), "127.0.0.1");
    EXPECT_EQ(at<uint32_t>(ub, 104), 1u);

    // The temporary vector from bytesOf lives to the end of the full expression, and textAt
    // returns its own string, so nothing dangles here.
    AdminUserValuePush value{};
    std::strcpy(value.userId, "u2");
    value.value = 5;
    EXPECT_EQ(textAt(bytesOf(value), 8), "u2");
    EXPECT_EQ(at<uint32_t>(bytesOf(value), 20), 5u);
    AdminGroupValuePush group{};
    std::strcpy(group.groupId, "G");
    group.value = 6;
    EXPECT_EQ(textAt(bytesOf(group), 8), "G");
    EXPECT_EQ(at<uint32_t>(bytesOf(group), 32), 6u);
    // This reply sits four bytes lower than the group push above: text at 4 instead of 8, value at
    // 28 instead of 32.
    MarginCheckDirReply dir{};
    std::strcpy(dir.groupId, "H");
    dir.value = 7;
    EXPECT_EQ(textAt(bytesOf(dir), 4), "H");
    EXPECT_EQ(at<uint32_t>(bytesOf(dir), 28), 7u);
    ProductStatePush state{};
    std::strcpy(state.code, "AA");
    state.state = 7;
    EXPECT_EQ(textAt(bytesOf(state), 4), "AA");
    EXPECT_EQ(at<uint32_t>(bytesOf(state), 56), 7u);
}

TEST(BrokerWire, TransferAndLimitRepliesCarryTheirCodes) {
    // Positional initialisation ties the values to member order: the second word is the code at 4,
    // and the double follows at 8.
    BankTransferReply transfer{0, 0x3200, 25.0};
    auto tb = bytesOf(transfer);
    EXPECT_EQ(at<uint32_t>(tb, 4), 0x3200u);
    EXPECT_EQ(at<double>(tb, 8), 25.0);
    // The code is the third 32-bit word, hence offset 8.
    AccountLimitReply limit{0, 0, 0x3202, 2};
    EXPECT_EQ(at<uint32_t>(bytesOf(limit), 8), 0x3202u);
}

TEST(BrokerWire, AdministratorFiguresAndOnlineEntries) {
    AdminFigures f{};
    std::strcpy(f.userId, "trader");
    std::strcpy(f.currency, "CNY");
    // Each double is given its own place in the run that starts at 40. The ninth lies at 40 + 8 x
    // 8 = 104 and holds 9.0, the fourteenth at 40 + 13 x 8 = 144 and holds 14.0. A member inserted
    // or dropped in between shows up as a wrong number.
    f.marginLevel = 1.0;
    f.basePL = 9.0;
    f.fee = 10.0;
    f.maxMargin = 13.0;
    f.riskLimit = 14.0;
    // Four 32-bit words follow the doubles from 152 on; the last ends at 168, which is also the
    // size of the record, so no padding comes before the positions.
    f.marginCallFlag = 1;
    f.count1 = 2;
    f.count2 = 3;
    f.positionCount = 4;
    auto b = bytesOf(f);
    EXPECT_EQ(textAt(b, 8), "trader");
    EXPECT_EQ(textAt(b, 18), "CNY");
    EXPECT_EQ(at<double>(b, 40), 1.0);
    EXPECT_EQ(at<double>(b, 104), 9.0);
    EXPECT_EQ(at<double>(b, 112), 10.0);
    EXPECT_EQ(at<double>(b, 136), 13.0);
    EXPECT_EQ(at<double>(b, 144), 14.0);
    EXPECT_EQ(at<uint32_t>(b, 152), 1u);
    EXPECT_EQ(at<uint32_t>(b, 156), 2u);
    EXPECT_EQ(at<uint32_t>(b, 160), 3u);
    EXPECT_EQ(at<uint32_t>(b, 164), 4u);
    EXPECT_EQ(sizeof f, 168u); // the positions follow at 168
    AdminPosition p{};
    std::strcpy(p.code, "AA");
    p.quantity = 5;
    p.isShort = 1;
    p.openPrice = 99.0;
    auto pb = bytesOf(p);
    EXPECT_EQ(at<uint32_t>(pb, 16), 5u);
    EXPECT_EQ(at<uint32_t>(pb, 20), 1u);
    EXPECT_EQ(at<double>(pb, 24), 99.0);

    OnlineEntry e{};
    std::strcpy(e.userId, "trader");
    std::strcpy(e.address, "127.0.0.2");
    std::strcpy(e.phone, "138");
    e.riskLimit = 0.8;
    auto eb = bytesOf(e);
    EXPECT_EQ(textAt(eb, 50), "127.0.0.2");
    EXPECT_EQ(textAt(eb, 100), "138");
    EXPECT_EQ(at<double>(eb, 128), 0.8);
}

TEST(BrokerWire, StatementRecordLayout) {
    StatementHead h{};
    std::strcpy(h.customerNo, "10001");
    std::strcpy(h.firstDate, "20261217");
    std::strcpy(h.lastDate, "20261218");
    // The name is UTF-16, unlike the narrow texts before it, so it is checked by its first 16-bit
    // unit and not through textAt.
    h.customerName[0] = u'甲';
    // The same numbering as in the administrator's figures: the eleventh double lies at 152 + 10 x
    // 8 = 232 and holds 11.0. The counts follow directly at 240.
    h.previousEquity = 1.0;
    h.pledged = 11.0;
    h.tradeCount = 1;
    h.closingCount = 2;
    h.positionCount = 3;
    auto b = bytesOf(h);
    EXPECT_EQ(textAt(b, 50), "10001");
    EXPECT_EQ(textAt(b, 74), "20261217");
    EXPECT_EQ(textAt(b, 90), "20261218");
    EXPECT_EQ(at<char16_t>(b, 106), u'甲');
    EXPECT_EQ(at<double>(b, 152), 1.0);
    EXPECT_EQ(at<double>(b, 232), 11.0);
    EXPECT_EQ(at<uint32_t>(b, 240), 1u);
    EXPECT_EQ(at<uint32_t>(b, 244), 2u);
    EXPECT_EQ(at<uint32_t>(b, 248), 3u);

    StatementTrade t{};
    std::strcpy(t.product, "AA");
    // The exchange is UTF-16 as well and starts at 66, 50 bytes after the product code at 16.
    t.exchange[0] = u'M';
    t.quantity = 4;
    t.buy = 1;
    t.open = 1;
    t.price = 100.0;
    t.amount = 4000.0;
    t.fee = 8.0;
    auto tb = bytesOf(t);
    EXPECT_EQ(textAt(tb, 16), "AA");
    EXPECT_EQ(at<char16_t>(tb, 66), u'M');
    EXPECT_EQ(at<uint32_t>(tb, 84), 4u);
    EXPECT_EQ(at<uint32_t>(tb, 88), 1u);
    EXPECT_EQ(at<uint32_t>(tb, 92), 1u);
    EXPECT_EQ(at<double>(tb, 96), 100.0);
    EXPECT_EQ(at<double>(tb, 104), 4000.0);
    EXPECT_EQ(at<double>(tb, 112), 8.0);

    StatementClosing c{};
    std::strcpy(c.tradeDate, "20261217");
    std::strcpy(c.product, "BB");
    c.quantity = 2;
    c.closePrice = 50.5;
    c.floatingProfit = 3.0;
    auto cb = bytesOf(c);
    EXPECT_EQ(textAt(cb, 16), "20261217");
    EXPECT_EQ(textAt(cb, 32), "BB");
    EXPECT_EQ(at<uint32_t>(cb, 84), 2u);
    EXPECT_EQ(at<double>(cb, 96), 50.5);
    EXPECT_EQ(at<double>(cb, 128), 3.0);

    // The product code opens this record at 0, whereas the trade has it at 16 and the closing at
    // 32, so the three records cannot share one reader for their first fields.
    StatementPosition p{};
    std::strcpy(p.product, "AA");
    p.quantity = 6;
    p.settlement = 101.0;
    p.margin = 600.0;
    auto pb = bytesOf(p);
    EXPECT_EQ(textAt(pb, 0), "AA");
    EXPECT_EQ(at<uint32_t>(pb, 52), 6u);
    EXPECT_EQ(at<double>(pb, 64), 101.0);
    EXPECT_EQ(at<double>(pb, 96), 600.0);
}

} // namespace
