// The wire records a simulated broker writes from the same definitions: filled through the
// structs, they give exactly the bytes written field by field at the documented offsets.
#include "OrderFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace storetest;

namespace {

// Copies the whole object, including any padding, so T must be trivially copyable and laid out
// without gaps. A wrong record size also shows, since vectors of different length are unequal.
template <class T> std::vector<uint8_t> bytesOf(const T &record) {
    std::vector<uint8_t> out(sizeof(T));
    std::memcpy(out.data(), &record, sizeof(T));
    return out;
}

TEST(WireRecords, OrderPushMatchesTheDocumentedOffsets) {
    // The same push is described twice. Fields not set here keep the fixture's defaults, and most
    // of them are copied from p below so that both sides agree.
    Push p;
    p.quantity = 7;
    p.price = 3001.5;
    p.tradeNo = "T1";
    p.condition = "S>1";
    p.mark = '0';
    p.active = 0;
    tagORDERPUSH r = {};
    platform::copyField8(r.orderId, p.id);
    r.quantity = 7;
    r.price = 3001.5;
    platform::copyField8(r.date, p.date);
    platform::copyField8(r.time, p.time);
    platform::copyField(r.initiator, p.initiator);
    platform::copyField8(r.extOrderNo, p.extOrderNo);
    platform::copyField8(r.extraText, p.extra);
    platform::copyField8(r.orderNo, p.orderNo);
    platform::copyField8(r.tradeExtOrderNo, p.tradeNo);
    platform::copyField8(r.code, p.code);
    platform::copyField(r.reference, p.reference);
    // Written as a literal, like the push values and the side below, so it has to match what the
    // fixture writes by default.
    r.openFlag = 1;
    // Gives 100, 101, 102, 103 and 104. Five different values make a swapped or shifted element
    // visible.
    for (uint32_t i = 0; i < 5; ++i)
        r.pushValues[i] = 100 + i;
    r.activeWord = 0;
    r.side = 1;
    platform::copyField8(r.condition, p.condition);
    r.waitingMark = '0';
    EXPECT_EQ(bytesOf(r), orderPush(p));
}

TEST(WireRecords, ValidProductMatchesTheDocumentedOffsets) {
    // Zeroed first because some fields are not set below, and the builder writes zeros at those
    // offsets.
    tagVALIDPRODUCT v = {};
    platform::copyField(v.code, u"IF01");
    // The prefixes follow validProductEntry, which puts E, T and S before the code. Exchanging two
    // of the name fields would make the bytes differ.
    platform::copyField(v.nameEnglish, u"EIF01");
    platform::copyField(v.nameTraditional, u"TIF01");
    platform::copyField(v.nameSimplified, u"SIF01");
    platform::copyField(v.market, u"CFE");
    v.lotSize = 10;
    v.contractValue = 100.0;
    platform::copyField(v.expiry, u"202612");
    v.tradingState = 2;
    v.classA = 7;
    v.classB = 8;
    platform::copyField8(v.classText, "CLS");
    EXPECT_EQ(bytesOf(v), validProductEntry(u"IF01", u"CFE"));
}

TEST(WireRecords, OrderListMatchesTheDocumentedOffsets) {
    store::OrderListHeader head = {};
    head.totalCash = 10;
    // One group follows the header and, by its own count, one trade follows the group. These
    // counts have to agree with the single specification passed to orderList.
    head.groupCount = 1;
    store::OrderListGroup group = {};
    platform::copyField8(group.code, "IF01");
    group.tradeCount = 1;
    store::OrderListTrade trade = {};
    platform::copyField8(trade.orderNo, "ORD");
    platform::copyField8(trade.tradeNo, "T1");
    // The side, mark, date, time, initiator and reference are not set on the fixture's trade
    // below, so these values must equal its defaults.
    trade.side = '0';
    trade.openMark = '0';
    trade.quantity = 3;
    trade.tradePrice = 5;
    trade.orderPrice = 6;
    platform::copyField8(trade.date, "20261217");
    platform::copyField8(trade.time, "09:00:00");
    platform::copyField8(trade.initiator, "U1");
    platform::copyField(trade.reference, u"tref");
    ListHeader h;
    h.totalCash = 10;
    ListTrade t;
    t.tradeNo = "T1";
    t.quantity = 3;
    t.price = 5;
    t.orderPrice = 6;
    // The records are joined without separators, in the order header, group, trade. A wrong size
    // in an earlier one would shift everything after it.
    EXPECT_EQ(concat({bytesOf(head), bytesOf(group), bytesOf(trade)}),
              orderList(h, {ListGroupSpec{"IF01", {}, {}, {t}}}));
}

} // namespace
