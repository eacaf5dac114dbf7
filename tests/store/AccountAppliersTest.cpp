// The account replies and pushes: user and accounting information, refreshes, account control,
// rights, banks, bank transfers and the scrolling message.
#include "OrderFixtures.h"

#include <gtest/gtest.h>

using namespace storetest;
using platform::fieldView;

namespace {

// Feeds hand-built reply bodies, with fields placed at fixed byte offsets, to the store's Apply
// methods and checks the account fields, lists and recorded notifications that result. The fixture
// makes U1 both the logged-in user and the current account, and several tests depend on that match
// or break it on purpose. An accepted body returns 1; one that is too short for its fixed size or
// its row count returns 0. Notifications may be posted to the GUI thread, in which case they show
// up only after runPosted().
class AccountAppliers : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::recursive_mutex> g(s.StoreLock());
        platform::copyField(s.ownUserId, u"U1");
        platform::copyField(s.currentAccount, u"U1");
    }
    // The last field is a double at 224, so 232 bytes is the exact size of the reply.
    static std::vector<uint8_t> userInfo(uint32_t usage) {
        Buf b(232);
        b.f64(0, 500).f64(8, 600).u32(16, usage).text16(20, u"user text").text16(120, u"Broker");
        b.u32(220, 1).f64(224, 0.8);
        return b.bytes;
    }
    Harness h;
    // Refers into h, which therefore has to be declared first.
    CTradingDataStore &s = h.store;
};

TEST_F(AccountAppliers, UserInfoFillsTheBlockAndForcesLogoutOfTheOwnAccountOnly) {
    h.mainFrame.onGuiThread = false; // the reply comes on the dispatcher's thread
    auto info = userInfo(2);
    ASSERT_EQ(s.ApplyUserInfo(info.data(), info.size()), 1);
    EXPECT_EQ(s.account.creditLimit, 500.0);
    EXPECT_EQ(s.account.maxMargin, 600.0);
    EXPECT_EQ(fieldView(s.account.brokerName), u"Broker");
    EXPECT_EQ(s.account.online, 1u);
    EXPECT_EQ(s.account.riskLimit, 0.8);
    EXPECT_EQ(h.rec.count("cast10"), 1u);
    // Off the GUI thread, the balance windows wait for it.
    EXPECT_EQ(h.rec.count("balance"), 0u);
    // Runs the posted work here, standing in for the GUI thread; the balance count goes from 0 to
    // 1 only now.
    h.mainFrame.runPosted();
    EXPECT_EQ(h.rec.count("balance"), 1u);

    h.rec.clear();
    // The user is still U1 but now views another account. The same reply, usage value included,
    // must then leave cast10 unsent.
    platform::copyField(s.currentAccount, u"CLIENT");
    s.ApplyUserInfo(info.data(), info.size());
    EXPECT_EQ(h.rec.count("cast10"), 0u);
    // One byte short of the full 232.
    EXPECT_EQ(s.ApplyUserInfo(info.data(), 231), 0);
}

TEST_F(AccountAppliers, AccountingInfoKeepsOnlyAWebHelpAddress) {
    struct Row {
        std::string help;
        std::u16string kept;
    };
    for (const Row &r : {Row{"https://help.example/", u"https://help.example/"}, Row{"HTTP://h/x", u"HTTP://h/x"},
                         Row{"file:///etc/passwd", u""}, Row{"C:\\help", u""}, Row{"http://", u""}}) {
        Buf b(6000);
        b.text8(108, "ACC1").text16(124, u"Name").text16(224, u"CN").text8(644, r.help);
        b.text16(1900, std::u16string(3000, u'x')); // runs past its 2,048 units
        // Written after the long text on purpose: the text field ends at 1900 + 2,048 x 2 = 5996,
        // exactly where this flag begins.
        b.u32(5996, 0);
        ASSERT_EQ(s.ApplyAccountingInfo(b.data(), b.size()), 1);
        EXPECT_EQ(fieldView(s.account.helpBase), r.kept) << r.help;
    }
    EXPECT_EQ(fieldView(s.account.name), u"Name");
    EXPECT_EQ(platform::fieldView8(s.account.accountCode), "ACC1");
    EXPECT_EQ(fieldView(s.account.scrollMessage).size(), 2048u);
}

TEST_F(AccountAppliers, AccountingInfoBrokerTextsOnlyWhenFlagged) {
    Buf b(6150);
    b.u32(5996, 1).text8(6000, "T1").text16(6050, u"T2");
    ASSERT_EQ(s.ApplyAccountingInfo(b.data(), b.size()), 1);
    EXPECT_EQ(fieldView(s.account.brokerText1), u"T1");
    EXPECT_EQ(fieldView(s.account.brokerText2), u"T2");
    // With the flag set, 6,100 bytes reach only halfway through the second text, which starts at
    // 6050 in a body of 6,150.
    EXPECT_EQ(s.ApplyAccountingInfo(b.data(), 6100), 0); // flagged but cut short
}

TEST_F(AccountAppliers, RefreshAndControlApplyToTheCurrentAccountOnly) {
    Buf refresh(72);
    refresh.text8(4, "U1").f64(56, 900).f64(64, 100);
    ASSERT_EQ(s.ApplyAccountRefresh(refresh.data(), refresh.size()), 1);
    EXPECT_EQ(s.account.totalCash, 900.0);
    Buf other(72);
    other.text8(4, "U2").f64(56, 1);
    // A refresh for U2 carries a cash value of 1, and the 900 from U1's refresh must survive it.
    s.ApplyAccountRefresh(other.data(), other.size());
    EXPECT_EQ(s.account.totalCash, 900.0);

    Buf control(200);
    control.text8(4, "U1").f64(56, 11).f64(64, 12).u32(72, 3).text16(76, u"ctl").u32(176, 1).f64(184, 13);
    control.f64(192, 0.5);
    ASSERT_EQ(s.ApplyAccountControl(control.data(), control.size()), 1);
    EXPECT_EQ(s.account.creditLimit, 11.0);
    EXPECT_EQ(s.account.usageLevel, 3u);
    // The control push replaces the total cash of 900 set by the refresh; it does not add to it.
    EXPECT_EQ(s.account.totalCash, 13.0);
    EXPECT_EQ(h.rec.count("cast10"), 1u);
}

TEST_F(AccountAppliers, RightsListsAndOrderAccessInEither) {
    Buf a(100);
    a.text16(0, u"Something");
    ASSERT_EQ(s.ApplyRightsA(a.data(), a.size(), 1), 1);
    EXPECT_EQ(h.rec.count("ordercolour"), 1u);
    EXPECT_EQ(s.HasOrderAccess(), 0);
    Buf b(200);
    // Rights come as rows of 100 bytes. The first list did not grant order access, so finding it
    // in the second alone is enough.
    b.text16(0, u"Account Control").text16(100, u"Order Access");
    ASSERT_EQ(s.ApplyRightsB(b.data(), b.size(), 2), 1);
    EXPECT_EQ(s.HasOrderAccess(), 1);
    EXPECT_EQ(s.HasAccountControl(), 1);
    // Names are compared with case, so the lowercase spelling is not a match.
    EXPECT_EQ(s.HasRight(u"order access"), 0);
    // Three rows would need 300 bytes and only 200 are there. The reply is refused before the
    // stored list is touched, which the count of 2 below confirms.
    EXPECT_EQ(s.ApplyRightsB(b.data(), b.size(), 3), 0);
    EXPECT_EQ(s.adminRightCount, 2u);
}

TEST_F(AccountAppliers, BanksAndBankTransfers) {
    Buf banks(72);
    banks.text8(0, "B01").text16(16, u"Bank");
    ASSERT_EQ(s.ApplyUserBanks(banks.data(), banks.size(), 1), 1);
    EXPECT_EQ(s.bankCount, 1u);
    // Two rows of 72 bytes are claimed and one is present.
    EXPECT_EQ(s.ApplyUserBanks(banks.data(), banks.size(), 2), 0);

    // An 8-byte head with the row count at offset 4, then one row of 400 bytes; 407 bytes at the
    // end of the test is one too few.
    Buf q(8 + 400);
    q.u32(4, 1).text8(8, "B01").text16(24, u"Bank").text16(56, u"CNY").u32(88, 1);
    q.text8(92, "1234567890123456789"); // wider than the row's serial field
    q.f64(112, 250.5).text8(120, "20261217").text8(136, "10:00:00").text16(152, u"ok");
    ASSERT_EQ(s.ApplyBankTransferQuery(q.data(), q.size()), 1);
    ASSERT_EQ(s.bankTransferRowCount, 1u);
    const tagBANKTRANSFERROW &row = s.bankTransferRows[0];
    EXPECT_EQ(fieldView(row.bankName), u"Bank");
    EXPECT_EQ(row.direction, 1u);
    // The 19 digits are cut to the 17 that fit, and the amount after them is still read correctly.
    EXPECT_EQ(fieldView(row.serialNo), u"12345678901234567");
    EXPECT_EQ(row.amount, 250.5);
    EXPECT_EQ(fieldView(row.remark), u"ok");
    EXPECT_EQ(h.rec.count("banktransfer"), 1u);
    EXPECT_EQ(s.ApplyBankTransferQuery(q.data(), 407), 0);
}

TEST_F(AccountAppliers, ScrollMessageRestartsTheBandAndIsBounded) {
    s.SetScrollMessage(std::u16string(5000, u'a'));
    EXPECT_EQ(fieldView(s.account.scrollMessage).size(), 2048u);
    EXPECT_EQ(h.rec.count("scroll"), 1u);
}

TEST_F(AccountAppliers, ParameterReplyShorterThanItsCountIsDropped) {
    auto body = reqexParams({{"IF01", 1, 0, 0, 0, 0}});
    // Raises the count to two while the body holds a single parameter. The one complete entry must
    // not be applied either.
    body[4] = 2;
    EXPECT_EQ(s.ApplyReqexParams(body.data(), body.size()), 0);
    EXPECT_TRUE(s.productParams.empty());
}

} // namespace
