// Builders of the order pushes (632 bytes), the joined order list and the account replies,
// written byte by byte at the documented offsets.
#pragma once

#include "StoreTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace storetest {

// Holds the values of one push before encoding. The defaults describe a buy of IF01 with a fixed
// id and order number, so two pushes built from them refer to the same order unless a test changes
// the id. Quantity and price start at zero and have to be set by the test.
struct Push {
    std::string id = "11223344-5566-7788-99AA-BBCCDDEEFF00";
    uint32_t quantity = 0;
    double price = 0;
    std::string date = "20261217";
    std::string time = "09:30:00";
    std::u16string initiator = u"U1";
    std::string extOrderNo = "EXT1";
    std::string extra = "x";
    std::string orderNo = "ORD1";
    std::string tradeNo; // the external order number of a trade (its own number)
    std::string code = "IF01";
    std::u16string reference = u"ref";
    uint32_t openFlag = 1;
    uint32_t active = 1;
    uint32_t buy = 1;
    std::string condition;
    char mark = 0;
};

// Each text has to fit in front of the field that follows: extOrderNo, for example, has the 13
// bytes from 140 to 153.
inline std::vector<uint8_t> orderPush(const Push &p) {
    Buf b(632);
    b.u32(0, 0).text8(4, p.id).u32(44, p.quantity).f64(48, p.price).text8(76, p.date).text8(88, p.time);
    b.text16(100, p.initiator).text8(140, p.extOrderNo).text8(153, p.extra).text8(164, p.orderNo);
    b.text8(177, p.tradeNo).text8(320, p.code).text16(386, p.reference).u32(460, p.openFlag);
    // Five consecutive words at 472 to 488 get the different values 100 to 104, so a reader that
    // is off by one word is noticed.
    for (uint32_t i = 0; i < 5; ++i)
        b.u32(472 + 4 * i, 100 + i);
    b.u32(492, p.active).u32(496, p.buy).text8(500, p.condition).u8(564, static_cast<uint8_t>(p.mark));
    return b.bytes;
}

// The 16-byte GUID whose text is "11223344-5566-7788-99AA-BBCCDD" + two more hex digits.
inline std::vector<uint8_t> guidBytes(uint8_t last) {
    // The first three groups of the text are stored with their bytes reversed, so 11223344 becomes
    // 44 33 22 11, while the last eight bytes keep the order of the text.
    return {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, last};
}
// Gives the text form of guidBytes for the same argument, high digit first: 0x1A ends in "1A". A
// push carries the text and the list carries the bytes, so use both with one number to name the
// same order.
inline std::string guidText(uint8_t last) {
    static const char *hex = "0123456789ABCDEF";
    return std::string("11223344-5566-7788-99AA-BBCCDDEEFF") + hex[last >> 4] + hex[last & 15];
}

// Flags in the list are characters, and two of them run opposite to the push: side '0' is a buy
// and '1' a sell, open '0' gives an open flag of 1 and '1' gives 0. The quantity is the original
// one; what is outstanding is the quantity less traded.
struct ListOrder {
    uint8_t guidLast = 0;
    double price = 0;
    uint32_t quantity = 0;
    char side = '0';
    char active = '1';
    std::string condition;
    char mark = 0;
    uint32_t traded = 0;
    std::string extOrderNo = "EXT";
    std::string orderNo = "ORD";
    char open = '0';
    std::string initiator = "U1";
};

// Kind 1 is loaded as the quantity brought forward from the previous day; the load test uses kind
// 2 as one that is ignored.
struct ListPosition {
    double price = 0;
    uint32_t quantity = 0;
    char side = '0';
    uint32_t kind = 1;
};

// The default order number equals that of ListOrder, so a default trade belongs to a default
// order.
struct ListTrade {
    std::string orderNo = "ORD";
    std::string tradeNo;
    char side = '0';
    char open = '0';
    uint32_t quantity = 0;
    double price = 0;
    double orderPrice = 0;
    std::string date = "20261217";
    std::string time = "09:00:00";
};

struct ListGroupSpec {
    std::string code;
    std::vector<ListOrder> orders;
    std::vector<ListPosition> positions;
    std::vector<ListTrade> trades;
};

struct ListHeader {
    double totalCash = 0, creditLimit = 0, maintenanceValue = 0, marginCall = 0, extra = 0, deposits = 0;
    uint32_t maintenanceMode = 0, marginCallFlag = 0;
};

// Lays out a 128-byte header and then, for each group, 96 bytes followed by 344 per order, 32 per
// position and 176 per trade. One group with a single order takes 128 + 96 + 344 = 568 bytes. The
// counts come from the vectors, so they agree with the records that follow.
inline std::vector<uint8_t> orderList(const ListHeader &h, const std::vector<ListGroupSpec> &groups) {
    Buf b(128);
    b.f64(16, h.totalCash).f64(24, h.creditLimit).u32(48, h.maintenanceMode).f64(56, h.maintenanceValue);
    b.f64(64, h.marginCall).f64(72, h.extra).f64(104, h.deposits).u32(112, h.marginCallFlag);
    b.u32(120, static_cast<uint32_t>(groups.size()));
    size_t at = 128;
    for (const auto &g : groups) {
        b.text8(at, g.code).u32(at + 80, static_cast<uint32_t>(g.orders.size()));
        b.u32(at + 84, static_cast<uint32_t>(g.positions.size())).u32(at + 88, static_cast<uint32_t>(g.trades.size()));
        // Writing the last byte brings the group to its full 96 bytes; orders and trades end the
        // same way, at 343 and 175.
        b.u8(at + 95, 0);
        at += 96;
        for (const auto &o : g.orders) {
            b.raw(at, guidBytes(o.guidLast)).text8(at + 16, "20261217").text8(at + 25, "08:59:00");
            b.f64(at + 40, o.price).u32(at + 48, o.quantity).u8(at + 52, o.side).text16(at + 54, u"lref");
            b.u8(at + 118, o.active).text8(at + 119, o.condition).u8(at + 183, o.mark).u32(at + 248, o.traded);
            b.text8(at + 256, o.extOrderNo).text8(at + 270, o.orderNo).u8(at + 322, o.open);
            b.text8(at + 332, o.initiator).u8(at + 343, 0);
            at += 344;
        }
        for (const auto &p : g.positions) {
            b.f64(at + 8, p.price).u32(at + 16, p.quantity).u8(at + 20, p.side).u32(at + 24, p.kind).u32(at + 28, 0);
            at += 32;
        }
        for (const auto &t : g.trades) {
            b.text8(at, t.orderNo).text8(at + 26, t.tradeNo).u8(at + 56, t.side).u8(at + 57, t.open);
            b.u32(at + 60, t.quantity).f64(at + 64, t.price).f64(at + 72, t.orderPrice).text8(at + 80, t.date);
            b.text8(at + 89, t.time).text8(at + 98, "U1").text16(at + 108, u"tref").u8(at + 175, 0);
            at += 176;
        }
    }
    return b.bytes;
}

struct Param {
    std::string code;
    double multiplier = 1;
    uint32_t marginMode = 0;
    double marginRate = 0;
    uint32_t feeMode = 0;
    double feeRate = 0;
};

// The number of records is at offset 4 and they start at 8, each 168 bytes long, so the second
// begins at 176.
inline std::vector<uint8_t> reqexParams(const std::vector<Param> &params) {
    Buf b(8 + params.size() * 168);
    b.u32(4, static_cast<uint32_t>(params.size()));
    for (size_t i = 0; i < params.size(); ++i) {
        const size_t at = 8 + i * 168;
        b.text8(at, params[i].code).f64(at + 72, params[i].multiplier).u32(at + 104, params[i].marginMode);
        b.f64(at + 112, params[i].marginRate).u32(at + 152, params[i].feeMode).f64(at + 160, params[i].feeRate);
    }
    return b.bytes;
}

} // namespace storetest
