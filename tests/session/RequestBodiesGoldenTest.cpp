// Golden bytes of every request record of the catalogue, the order requests and the
// subscriptions: each expected record is written byte by byte at the documented offsets (record
// offset = 16 + body offset), with the documented length, and compared whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Quorvex/session/RequestBodies.h"
#include "platform/core/Guid.h"
#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session::requests;
using session::RequestRecord;
using session_test::Bytes;

// Checks the request builders against records laid out by hand. header() starts an expected record
// with its type at 0 and its length at 4, and a golden row then adds its fields at offsets counted
// from the start of the record, not of the body. One test runs through the rows, and the others
// read single fields back from built records to check cuts, the choice of quantity and the message
// cap.
Bytes header(uint16_t type, uint32_t length) {
    return Bytes(length).u16(0, type).u32(4, length);
}

// The braces zero the whole struct first, and the code depends on it: std::copy writes no
// terminator, so the wide texts end at the zeros already there. Fields not set here stay zero as
// well, and the whole-record comparison covers them.
tagORDERREQUEST sampleOrder() {
    tagORDERREQUEST order{};
    std::u16string_view account = u"acct01", own = u"alice", reference = u"ref";
    std::copy(account.begin(), account.end(), order.account);
    std::copy(own.begin(), own.end(), order.ownUserId);
    std::strcpy(order.modifiedOrderNo, "N123");
    std::strcpy(order.code, "IF2501");
    std::strcpy(order.accountCode, "AC9");
    std::copy(reference.begin(), reference.end(), order.reference);
    order.quantity = 3;
    order.auction = 1;
    order.openClose = 1;
    order.price = 4012.5;
    order.validity = 2;
    order.active = 1;
    order.side = 1;
    std::strcpy(order.condition, "O(1,12.5,13)");
    return order;
}

// The SetOrderActive row expects this value as it lies in memory, with the first three groups in
// little-endian order: 6B29FC40 becomes 40 FC 29 6B and CA47 becomes 47 CA, while the last eight
// bytes keep their written order.
platform::GUID sampleGuid() {
    platform::GUID guid{};
    platform::parseGuid("6B29FC40-CA47-1067-B31D-00DD010662DA", guid);
    return guid;
}

// A row holds a function rather than a finished record, so the record is built when the test
// reaches the row. std::function lets lambdas with and without captures share one table.
struct GoldenRow {
    const char *name;
    std::function<RequestRecord()> build;
    Bytes expected;
};

std::vector<GoldenRow> goldenRows() {
    // Captured by value in the rows below, because the lambdas run after this function has
    // returned. Three users take 100 bytes each from offset 120, giving length 420. A viewed
    // account that matches the requester or a listed user, ignoring case, adds nothing; "zed" adds
    // a fourth name and makes it 520, yet the count at 116 stays 3.
    const std::vector<std::u16string> three = {u"bob", u"carol", u"dave"};
    // The last three values are the buy quantity, the sell quantity and the price: 0 and 4 put 4
    // at offset 304, and 99.5 goes to 312. The GUID travels as text here, unlike in
    // SetOrderActive. The text expected at 237 is not among these fields, so the builder supplies
    // it.
    OrderCancelFields cancel{u"alice", u"L", u"E77", u"O55", "6B29FC40-CA47-1067-B31D-00DD010662DA", 0, 4, 99.5};
    // Some rows also pin down conversions. "withdraw" is cut to "wit", as its field has four bytes
    // with the terminator. The ten-character admin message has count 11, terminator included, so
    // its length is 124 + 2 * 11 = 146. Gaps count too, such as the four bytes between the
    // quantity at 304 and the price at 312 in CancelOrder.
    return {
        {"GetUserInfo", [] { return userInfo(u"alice"); }, header(0x8404, 116).text16(16, u"alice")},
        {"GetUserAccountingInfo", [] { return accountingInfo(u"alice"); }, header(0x840B, 56).text16(16, u"alice")},
        {"RequestAccountRefresh", [] { return accountRefresh(u"acct01", u"alice"); },
         header(0x8412, 116).text8(16, "acct01").text8(66, "alice")},
        {"RequestViewUserAccount", [] { return viewUserAccount(u"alice", u"bob"); },
         header(0x8410, 216).text16(16, u"alice").text16(116, u"bob")},
        {"RequestLeaveUserAccount", [] { return leaveUserAccount(u"alice"); },
         header(0x8411, 116).text16(16, u"alice")},
        {"RequestRights", [] { return rights(u"group7"); }, header(0x840F, 116).text16(16, u"group7")},
        {"GetReqexParams", [] { return reqexParams(u"alice"); }, header(0x840A, 26).text8(16, "alice")},
        {"GetOrders", [] { return orders(u"alice", u"bob"); }, header(0x8409, 36).text8(16, "alice").text8(26, "bob")},
        {"GetUserBank (GBK)", [] { return userBank(u"张三"); }, header(0x8414, 66).text8(16, "\xD5\xC5\xC8\xFD")},
        {"RequestStatement", [] { return statement(u"alice", 20240101, 20240131); },
         header(0x8419, 76).text8(16, "alice").u32(68, 20240101).u32(72, 20240131)},
        {"ConfirmStatement", [] { return statementConfirm(u"alice"); }, header(0x841A, 66).text8(16, "alice")},
        {"ChangePassWord", [] { return changePassword(u"alice", u"old1", u"new2"); },
         header(0x8408, 196).text16(16, u"alice").text16(116, u"old1").text16(156, u"new2")},
        {"QueryBankTransfer", [] { return bankTransferQuery(u"acct01", 20240101, 20240102); },
         header(0x8416, 76).text8(16, "acct01").u32(68, 20240101).u32(72, 20240102)},
        {"BankTransfer", [] { return bankTransfer(u"acct01", u"alice", u"B01", u"fund", u"bank", -12.5); },
         header(0x8415, 184)
             .text8(16, "acct01")
             .text8(66, "alice")
             .text8(116, "B01")
             .text8(132, "fund")
             .text8(152, "bank")
             .f64(176, -12.5)},
        {"RequestAdminDirectory", [] { return adminDirectory(u"g1"); }, header(0x840C, 116).text16(16, u"g1")},
        {"RequestAdminGroupUsers", [] { return adminGroupUsers(u"g1"); }, header(0x840D, 116).text16(16, u"g1")},
        {"RequestMarginCheckDir", [] { return marginCheckDir(u"g1"); }, header(0x8418, 40).text8(16, "g1")},
        {"RequestMarginCheckUsers, viewing the own account",
         [three] { return marginCheckUsers(u"alice", three, u"ALICE"); },
         header(0x8406, 420)
             .text16(16, u"alice")
             .u32(116, 3)
             .text16(120, u"bob")
             .text16(220, u"carol")
             .text16(320, u"dave")},
        {"RequestMarginCheckUsers, viewing one of the users",
         [three] { return marginCheckUsers(u"alice", three, u"Carol"); },
         header(0x8406, 420)
             .text16(16, u"alice")
             .u32(116, 3)
             .text16(120, u"bob")
             .text16(220, u"carol")
             .text16(320, u"dave")},
        {"RequestMarginCheckUsers, viewing another account",
         [three] { return marginCheckUsers(u"alice", three, u"zed"); },
         header(0x8406, 520)
             .text16(16, u"alice")
             .u32(116, 3)
             .text16(120, u"bob")
             .text16(220, u"carol")
             .text16(320, u"dave")
             .text16(420, u"zed")},
        {"RequestMarginCheckSelf", [] { return marginCheckSelf(u"alice"); }, header(0x8407, 116).text16(16, u"alice")},
        {"GetAdminUserInfo", [] { return adminUserInfo(u"bob"); }, header(0x8702, 26).text8(16, "bob")},
        {"GetAdminUserOnlineInfo", [] { return adminUserOnline(u"g1"); }, header(0x8706, 96).text16(16, u"g1")},
        {"SetAccountControl", [] { return accountControl(u"bob", u"alice", 2); },
         header(0x8701, 220).text16(16, u"bob").text16(116, u"alice").u32(216, 2)},
        {"SetAccountLimit", [] { return accountLimit(u"acct01", u"alice", u"withdraw", u"CNY", 2, 100.25); },
         header(0x8705, 104)
             .text8(16, "acct01")
             .text8(26, "alice")
             .text8(36, "wit")
             .text16(40, u"CNY")
             .u32(88, 2)
             .f64(96, 100.25)},
        {"KickUser", [] { return kickUser(u"bob", u"alice"); },
         header(0x8703, 116).text8(16, "bob").text8(66, "alice")},
        {"SendAdminMessage", [] { return adminMessage(u"bob", u"alice", u"0123456789"); },
         header(0x8704, 146).u32(20, 11).text8(24, "bob").text8(74, "alice").text16(124, u"0123456789")},
        {"SendShortMessage", [] { return shortMessage(u"13800000000", u"hi"); },
         header(0x8417, 368).text8(16, "13800000000").text16(40, u"hi")},
        {"SubscribeQuote", [] { return subscribe(u"IF2501", 1); }, header(0x8806, 70).text8(16, "IF2501").u8(66, 1)},
        {"SubscribeMinuteData", [] { return subscribe(u"IF2501", 4); },
         header(0x8806, 70).text8(16, "IF2501").u8(66, 4)},
        {"SubscribeQuoteOnMain", [] { return subscribe(u"CFFEX", 5); },
         header(0x880A, 70).text8(16, "CFFEX").u8(66, 5)},
        {"SendNewOrder", [] { return newOrder(sampleOrder()); },
         header(0x8402, 448)
             .text16(16, u"acct01")
             .text16(56, u"alice")
             .text8(96, "N123")
             .text8(136, "IF2501")
             .text8(186, "AC9")
             .text16(202, u"ref")
             .u32(268, 3)
             .u32(272, 1)
             .u32(276, 1)
             .f64(280, 4012.5)
             .u32(288, 2)
             .u32(308, 1)
             .u32(312, 1)
             .text8(316, "O(1,12.5,13)")},
        {"CancelOrder", [cancel] { return cancelOrder(u"alice", cancel); },
         header(0x8403, 320)
             .text16(16, u"alice")
             .text16(56, u"alice")
             .text8(96, "L")
             .text8(224, "E77")
             .text8(237, "10009001")
             .text8(248, "O55")
             .text8(264, "6B29FC40-CA47-1067-B31D-00DD010662DA")
             .u32(304, 4)
             .f64(312, 99.5)},
        {"SetOrderActive", [] { return activateOrder(u"acct01", u"alice", u"IF2501", sampleGuid(), true); },
         header(0x8413, 72)
             .text8(16, "acct01")
             .text8(26, "alice")
             .text8(36, "IF2501")
             .raw(52, {0x40, 0xFC, 0x29, 0x6B, 0x47, 0xCA, 0x67, 0x10, 0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA})
             .u32(68, 1)},
    };
}

TEST(RequestBodiesGolden, EveryRecordHasItsDocumentedBytes) {
    for (const GoldenRow &row : goldenRows()) {
        const RequestRecord record = row.build();
        const std::vector<uint8_t> actual(record.bytes().begin(), record.bytes().end());
        // The size is checked on its own so that a wrong length shows up plainly, apart from the
        // byte dump. Neither check stops the loop, so one run reports the mismatches of the other
        // rows too.
        EXPECT_EQ(actual.size(), row.expected.size()) << row.name;
        EXPECT_EQ(actual, row.expected.data()) << row.name;
    }
}

// The field has ten bytes, offsets 16 to 25. Sixteen letters are cut to nine, "abcdefghi", and
// byte 25 stays zero, so the record keeps its length of 26.
TEST(RequestBodiesGolden, TextsLongerThanTheirFieldKeepTheTerminator) {
    const RequestRecord record = reqexParams(u"abcdefghijklmnop");
    EXPECT_EQ(record.bytes().size(), 26u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(record.bytes().data()) + 16, 9), "abcdefghi");
    EXPECT_EQ(record.bytes()[25], 0);
    // A cut never splits a double-byte character: four of them do not fit ten bytes with the
    // terminator, so the fifth starts nowhere.
    const RequestRecord chinese = reqexParams(u"张三张三张三");
    // In GBK each of these characters takes two bytes. Four fill field bytes 0 to 7; a fifth would
    // take bytes 8 and 9 and leave no room for the terminator, so the text ends at byte 8.
    EXPECT_EQ(chinese.bytes()[16 + 8], 0);
}

// The record has one quantity field, at 304, for both sides. Quantities 5 and 0 send 5, and 0 and
// 7 send 7; an order with both set is not covered here.
TEST(RequestBodiesGolden, CancellingASellOrderSendsItsSellQuantity) {
    OrderCancelFields buy{u"alice", u"L", u"", u"", "", 5, 0, 1.0};
    OrderCancelFields sell{u"alice", u"L", u"", u"", "", 0, 7, 1.0};
    uint32_t quantity = 0;
    // The temporary record lives until the end of this statement, so its bytes must be copied out
    // here and no pointer to them kept.
    std::memcpy(&quantity, cancelOrder(u"alice", buy).bytes().data() + 304, 4);
    EXPECT_EQ(quantity, 5u);
    std::memcpy(&quantity, cancelOrder(u"alice", sell).bytes().data() + 304, 4);
    EXPECT_EQ(quantity, 7u);
}

TEST(RequestBodiesGolden, AdminMessageTextIsCappedBelowTheReceiversLimit) {
    // Far beyond the cap: uncut, this text would need 124 + 2 * 40001 = 80126 bytes.
    const std::u16string longText(40000, u'x');
    const RequestRecord record = adminMessage(u"bob", u"alice", longText);
    // The count field includes the terminator, hence the one added to the cap.
    const uint32_t units = static_cast<uint32_t>(kAdminMessageMaxChars + 1);
    uint32_t count = 0;
    std::memcpy(&count, record.bytes().data() + 20, 4);
    EXPECT_EQ(count, units);
    EXPECT_EQ(record.length(), 124 + 2 * units);
    // The additions come to 76 bytes, so the record may be at most 65459 bytes long. With 124
    // bytes before the text and two per unit, that leaves room for 32667 units; raising
    // kAdminMessageMaxChars above 32666 fails here.
    EXPECT_LT(record.length() + 12 + 64, 65536u); // frame header and cipher overhead included
    // The terminator is one two-byte unit. The high byte of an 'x' is zero as well, so it is the
    // next check, on the low byte, that would catch a text cut without its terminator.
    EXPECT_EQ(record.bytes()[record.length() - 1], 0);
    EXPECT_EQ(record.bytes()[record.length() - 2], 0);
}

} // namespace
