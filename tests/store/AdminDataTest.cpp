// The administrator's directory, figures, login states, pushes 17, 18, 24 and 25, the users'
// sort and the predefined messages. Bodies are written at the documented offsets.
#include "OrderFixtures.h"

#include "platform/core/Gbk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace storetest;
using platform::fieldView;

namespace {

// In these tests an entry of kind 0 becomes a sub-group, while kinds 1 and 2 become users and kind
// 2 also sets the user's isKind2.
struct DirEntry {
    std::u16string name;
    uint32_t kind;
    std::u16string description;
};

// Directory entries of 204 bytes: name at 0, kind at 100, description at 104.
std::vector<uint8_t> directory(const std::vector<DirEntry> &entries) {
    // Exactly 204 bytes per entry with nothing after the last, so handing over one byte less
    // already cuts the last entry.
    Buf b(entries.size() * 204);
    for (size_t i = 0; i < entries.size(); ++i)
        b.text16(i * 204, entries[i].name)
            .u32(i * 204 + 100, entries[i].kind)
            .text16(i * 204 + 104, entries[i].description);
    return b.bytes;
}

// isShort turns the sign of the profit: 0 gains when the price rises, 1 when it falls.
struct Position {
    std::string code;
    uint32_t quantity;
    uint32_t isShort;
    double openPrice;
};

// The figures body: id at 8, currency at 18, nine doubles from 40, four from 112, risk limit 144,
// flag 152, counts 156 and 160, N at 164, N entries of 32 bytes from 168.
std::vector<uint8_t> figures(const std::string &id, double basePL, const std::vector<Position> &positions,
                             uint32_t statedCount = UINT32_MAX) {
    // Sized by the positions really given, not by statedCount, so a test can state more positions
    // than the body holds. Two positions make 168 + 64 = 232 bytes.
    Buf b(168 + positions.size() * 32);
    b.text8(8, id).text8(18, "CNY");
    // Each double gets its own value, so a field read from the wrong offset shows up as a wrong
    // number: 1000.0 at 40, 1001.0 at 48, up to 1008.0 at 104.
    for (int i = 0; i < 9; ++i)
        b.f64(40 + 8 * i, 1000.0 + i); // marginLevel .. netEquity, then basePL
    // Must come after the loop, whose last pass (i = 8) left 1008.0 at this same offset, 40 + 64.
    b.f64(104, basePL);
    b.f64(112, 7.0).f64(120, 2000.0).f64(128, 3000.0).f64(136, 4000.0).f64(144, 0.8);
    b.u32(152, 1).u32(156, 3).u32(160, 4);
    // UINT32_MAX stands for "state the true count", so that value itself can't be written as a
    // false count; a test that wants a huge one passes 0xFFFFFFFF - 1.
    b.u32(164, statedCount == UINT32_MAX ? static_cast<uint32_t>(positions.size()) : statedCount);
    for (size_t i = 0; i < positions.size(); ++i) {
        // Within an entry the code is at 0, the quantity at 16, the short flag at 20 and the open
        // price at 24; the second entry starts at 200.
        const size_t at = 168 + i * 32;
        b.text8(at, positions[i].code).u32(at + 16, positions[i].quantity).u32(at + 20, positions[i].isShort);
        b.f64(at + 24, positions[i].openPrice);
    }
    return b.bytes;
}

struct Online {
    std::string id, address, phone;
    double riskLimit;
};

// The online reply: count at 4, entries of 136 bytes from 8 (address 50, phone 100, limit 128).
std::vector<uint8_t> online(const std::vector<Online> &entries, uint32_t statedCount = UINT32_MAX) {
    Buf b(8 + entries.size() * 136);
    // As in figures(), the default states the true count, and any other value is written as given
    // while the buffer keeps its real size.
    b.u32(4, statedCount == UINT32_MAX ? static_cast<uint32_t>(entries.size()) : statedCount);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 8 + i * 136;
        b.text8(at, entries[i].id).text8(at + 50, entries[i].address).text8(at + 100, entries[i].phone);
        b.f64(at + 128, entries[i].riskLimit);
    }
    return b.bytes;
}

class AdminData : public ::testing::Test {
protected:
    // Both fields hold the same id, so each test starts with the administrator viewing the own
    // account. The spelling "Admin" differs from the "ADMIN" that tree() lists, so leaving out the
    // own user works only if case is ignored.
    void SetUp() override {
        std::lock_guard<std::recursive_mutex> g(s.StoreLock());
        platform::copyField(s.ownUserId, u"Admin");
        platform::copyField(s.currentAccount, u"Admin");
    }
    // The stated count matches the entries here; tests of a false count call ApplyAdminDirectory
    // themselves. A failed ASSERT returns from this helper only, and the calling test goes on.
    void apply(std::u16string_view group, const std::vector<DirEntry> &entries) {
        const auto bytes = directory(entries);
        ASSERT_EQ(s.ApplyAdminDirectory(group, static_cast<uint32_t>(entries.size()), bytes.data(), bytes.size()), 1);
    }
    // CLIENTS with two sub-groups; EAST holds C1, C2 (kind 2) and the own user in other case.
    void tree() {
        // The root has to exist first: a directory for a group the store doesn't know adds
        // nothing. The calls below then name the groups in another case than they were stored in.
        s.ApplyAdminGroups(u"CLIENTS", u"全部客户");
        apply(u"clients", {{u"EAST", 0, u"East"}, {u"WEST", 0, u"West"}});
        apply(u"East", {{u"C1", 1, u"one"}, {u"C2", 2, u"two"}, {u"ADMIN", 1, u"me"}});
    }
    // The lock is held over the count and the reads together, so an index that passed the count
    // still fits when the user is fetched. The ids are copied out, and the result stays valid
    // after the lock is released.
    std::vector<std::string> usersOf(std::u16string_view group) {
        std::lock_guard<std::recursive_mutex> g(s.StoreLock());
        std::vector<std::string> ids;
        for (uint32_t i = 0; i < s.CountUsersOfGroup(group); ++i)
            ids.push_back(narrow(std::u16string(fieldView(s.GetUserOfGroup(group, i)->userId))));
        return ids;
    }
    // Compares the id exactly, unlike the store, so pass it as the directory spelled it: "C1",
    // even if the body under test said "c1". An unknown id throws and ends the test instead of
    // giving a null to dereference. The reference points into the store, so don't keep it past a
    // call that empties the list.
    const tagADMINUSER &user(std::u16string_view id) {
        for (const auto &u : s.adminUsers)
            if (fieldView(u->userId) == id)
                return *u;
        throw std::runtime_error("no such user");
    }
    // A return of 1 means the body was long enough to read, not that a user was found: the test
    // with "NOBODY" passes through here too.
    void applyFigures(const std::vector<uint8_t> &body) {
        ASSERT_EQ(s.ApplyAdminUserInfo(body.data(), body.size()), 1);
    }
    Harness h;
    // h has to be declared before s, because members are initialised in the order of their
    // declaration and s binds to a part of h.
    CTradingDataStore &s = h.store;
};

TEST_F(AdminData, DirectoryBuildsGroupsAndUsersOnceIgnoringCase) {
    tree();
    // Listed again under another parent, in another case: not added.
    apply(u"WEST", {{u"east", 0, u"again"}, {u"c1", 1, u"again"}});
    // CLIENTS, EAST and WEST; the second listing of "east" must not make a fourth.
    ASSERT_EQ(s.adminGroups.size(), 3u);
    // Index 1 is EAST, as groups stand in the order they arrived. It keeps its first parent and
    // description, and the parent has the stored spelling "CLIENTS", not the "clients" passed to
    // the call.
    EXPECT_EQ(fieldView(s.adminGroups[1]->parent), u"CLIENTS");
    EXPECT_EQ(fieldView(s.adminGroups[1]->description), u"East");
    EXPECT_EQ(s.CountChildGroups(u"clients"), 2u);
    // The name returned for display is the description "West", not the stored name "WEST". Index 1
    // is the last child, so index 2 below is the first one out of range.
    EXPECT_EQ(s.GetChildGroupName(u"CLIENTS", 1), u"West");
    EXPECT_EQ(s.GetChildGroupName(u"CLIENTS", 2), u"");
    EXPECT_EQ(s.GetChildGroup(u"CLIENTS", 2), nullptr);
    EXPECT_EQ(s.CountChildGroups(u""), 1u);
    // The own user is never listed, whatever its case; kind 2 is marked.
    EXPECT_EQ(usersOf(u"east"), (std::vector<std::string>{"C1", "C2"}));
    EXPECT_EQ(usersOf(u"WEST"), std::vector<std::string>{});
    EXPECT_EQ(user(u"C2").isKind2, 1u);
    EXPECT_EQ(user(u"C1").isKind2, 0u);
    EXPECT_EQ(fieldView(user(u"C1").group), u"EAST");
}

TEST_F(AdminData, GroupFlagAndDirectoryOfAnUnknownGroup) {
    s.ApplyAdminGroups(u"CLIENTS", u"all");
    EXPECT_EQ(s.GetAdminGroupFlag(u"clients"), 0u);
    EXPECT_EQ(s.GetAdminGroupFlag(u"NOPE"), 1u); // no request is made for it
    apply(u"NOPE", {{u"X", 0, u"x"}});
    EXPECT_EQ(s.adminGroups.size(), 1u);
    // An empty directory still counts as received: the flag goes from 0 to 1 although nothing was
    // added.
    apply(u"CLIENTS", {});
    EXPECT_EQ(s.GetAdminGroupFlag(u"CLIENTS"), 1u);
    // The name is already there in another case, so the number of groups stays at one.
    s.ApplyAdminGroups(u"clients", u"twice");
    EXPECT_EQ(s.adminGroups.size(), 1u);
}

TEST_F(AdminData, DirectoryCountLargerThanItsBytesKeepsTheEntriesThatFit) {
    s.ApplyAdminGroups(u"CLIENTS", u"all");
    const auto bytes = directory({{u"C1", 1, u""}, {u"C2", 1, u""}});
    // Two entries take 408 bytes and 407 are passed, so only the first, bytes 0 to 203, is whole.
    // The stated 1000 is no error: the call still returns 1.
    ASSERT_EQ(s.ApplyAdminDirectory(u"CLIENTS", 1000, bytes.data(), bytes.size() - 1), 1);
    EXPECT_EQ(usersOf(u"CLIENTS"), std::vector<std::string>{"C1"});
    // With no bytes at all no entry fits, which is again a success and not a failure.
    EXPECT_EQ(s.ApplyAdminDirectory(u"CLIENTS", 5, nullptr, 0), 1);
}

TEST_F(AdminData, FiguresAtTheirOffsetsAndProfitFromThePrices) {
    tree();
    // The profit needs all three steps: the product, its multiplier of 10 from the parameters, and
    // a last price of 103.0 from the quote.
    s.AddProduct(u"IF01");
    const auto params = reqexParams({{"IF01", 10}});
    ASSERT_EQ(s.ApplyReqexParams(params.data(), params.size()), 1);
    s.ApplyQuote(quote(u"IF01", 103.0, 1));
    // The lower-case id has to find the user listed as "C1".
    applyFigures(figures("c1", 5.0, {{"IF01", 2, 0, 100.0}, {"ZZ01", 9, 0, 1.0}}));
    const tagADMINUSER &u = user(u"C1");
    EXPECT_EQ(fieldView(u.currency), u"CNY");
    EXPECT_DOUBLE_EQ(u.marginLevel, 1000.0);
    EXPECT_DOUBLE_EQ(u.marginCall, 1001.0);
    EXPECT_DOUBLE_EQ(u.initialMargin, 1003.0);
    EXPECT_DOUBLE_EQ(u.maintenanceMargin, 1004.0);
    EXPECT_DOUBLE_EQ(u.cash, 1005.0);
    EXPECT_DOUBLE_EQ(u.creditLimit, 1006.0);
    EXPECT_DOUBLE_EQ(u.basePL, 5.0);
    EXPECT_DOUBLE_EQ(u.fee, 7.0);
    EXPECT_DOUBLE_EQ(u.totalEquity, 2000.0);
    EXPECT_DOUBLE_EQ(u.marketValue, 3000.0);
    EXPECT_DOUBLE_EQ(u.maxMargin, 4000.0);
    EXPECT_DOUBLE_EQ(u.riskLimit, 0.8);
    EXPECT_EQ(u.marginCallFlag, 1u);
    EXPECT_EQ(u.count1, 3u);
    EXPECT_EQ(u.count2, 4u);
    ASSERT_EQ(u.positionCount, 2u);
    EXPECT_EQ(fieldView(u.positions[1].code), u"ZZ01");
    // Long 2 at 100.0, last 103.0, multiplier 10, base 5.0; ZZ01 has no parameters: adds 0.
    EXPECT_DOUBLE_EQ(u.profitLoss, 65.0);
    // Computed, not taken from the body, which carried 1007.0 at offset 96. Here it is 65 + 1005 -
    // 7 = 1063, and the buying power below is 1006 + 1005 + 65 - 1003 - 7 = 1066.
    EXPECT_DOUBLE_EQ(u.netEquity, 65.0 + 1005.0 - 7.0);
    EXPECT_DOUBLE_EQ(u.buyingPower, 1006.0 + 1005.0 + 65.0 - 1003.0 - 7.0);
    // Every quote recomputes; a short position gains when the price falls.
    applyFigures(figures("C1", 0.0, {{"IF01", 2, 1, 100.0}}));
    // The new figures replaced the old positions and set the base to 0, so only the short one
    // counts: (100.0 - 99.0) * 2 * 10 = 20. No further figures arrive; the quote alone brings the
    // new result.
    s.ApplyQuote(quote(u"IF01", 99.0, 1));
    EXPECT_DOUBLE_EQ(user(u"C1").profitLoss, 20.0);
}

TEST_F(AdminData, FiguresOfAnUnknownUserOrTooShortChangeNothing) {
    tree();
    applyFigures(figures("NOBODY", 5.0, {}));
    auto body = figures("C1", 5.0, {});
    // One byte short of the 168 that come before the positions, so the body is refused and basePL
    // stays at 0.
    EXPECT_EQ(s.ApplyAdminUserInfo(body.data(), 167), 0);
    EXPECT_DOUBLE_EQ(user(u"C1").basePL, 0.0);
    // A count beyond the body keeps the positions that fit.
    applyFigures(figures("C1", 0.0, {{"IF01", 1, 0, 1.0}}, 0xFFFFFFFF - 1));
    // The stated count was 0xFFFFFFFE, and times 32 that no longer fits in 32 bits. The stored
    // count is the one position that the body really holds.
    EXPECT_EQ(user(u"C1").positionCount, 1u);
}

TEST_F(AdminData, OnlineReplyAndPush17) {
    tree();
    applyFigures(figures("C2", 0.0, {})); // risk limit 0.8
    // States three entries but holds two; both are still used.
    auto reply = online({{"c1", "10.0.0.7", "13800000001", 0.5}, {"C2", "", "13800000002", 0.6}}, 3);
    ASSERT_EQ(s.ApplyUserOnlineInfo(reply.data(), reply.size()), 1);
    EXPECT_EQ(user(u"C1").online, 1u);
    EXPECT_EQ(fieldView(user(u"C1").address), u"10.0.0.7");
    EXPECT_EQ(fieldView(user(u"C1").onlineText), u"13800000001");
    EXPECT_DOUBLE_EQ(user(u"C1").riskLimit, 0.5);
    // Being listed in the reply isn't enough to be online, yet C2's risk limit is taken from it
    // and replaces the 0.8 of the figures.
    EXPECT_EQ(user(u"C2").online, 0u);
    EXPECT_DOUBLE_EQ(user(u"C2").riskLimit, 0.6);
    // Seven bytes end before the count at 4 to 7 is complete.
    EXPECT_EQ(s.ApplyUserOnlineInfo(reply.data(), 7), 0);

    // 108 bytes is the least this push may have, since its last field takes 104 to 107; the call
    // with 107 below returns 0.
    Buf push(108);
    // The number at 104 works the other way round from the online field: 1 takes the user offline
    // and clears the address, even though the push carries one, and 0 stores the address.
    push.text8(4, "C1").text8(54, "10.0.0.9").u32(104, 1);
    ASSERT_EQ(s.UpdateUserFromPush(push.data(), push.size()), 1);
    EXPECT_EQ(user(u"C1").online, 0u);
    EXPECT_EQ(fieldView(user(u"C1").address), u"");
    push.u32(104, 0);
    s.UpdateUserFromPush(push.data(), push.size());
    EXPECT_EQ(fieldView(user(u"C1").address), u"10.0.0.9");
    EXPECT_EQ(s.UpdateUserFromPush(push.data(), 107), 0);
    // A new reply takes every user offline first.
    auto none = online({});
    s.ApplyUserOnlineInfo(none.data(), none.size());
    EXPECT_EQ(user(u"C1").online, 0u);
}

TEST_F(AdminData, Push18ForAnotherUserSetsItsRiskLimit) {
    tree();
    Buf b(200);
    // The id is not the current account, so only the user's row may change. The 0.75 at 192 is
    // what must arrive there.
    b.text8(4, "c1").f64(56, 1.0).f64(184, 99.0).f64(192, 0.75);
    ASSERT_EQ(s.ApplyAccountControl(b.data(), b.size()), 1);
    EXPECT_DOUBLE_EQ(user(u"C1").riskLimit, 0.75);
    EXPECT_DOUBLE_EQ(s.account.creditLimit, 0.0); // the own account is untouched
    // A push for another user asks for the margin check but not for a new balance display; compare
    // push 24 below, which records both for the viewed account.
    EXPECT_EQ(h.rec.count("margincheck"), 1u);
    EXPECT_EQ(h.rec.count("balance"), 0u);
}

TEST_F(AdminData, Push24SetsTheUsersFlagAndTheCurrentAccounts) {
    tree();
    s.SetAdminUserValue(u"c1", 1);
    EXPECT_EQ(user(u"C1").marginCallFlag, 1u);
    EXPECT_EQ(h.rec.lines(), std::vector<std::string>{"margincheck"});
    // The recorder is compared as a whole list, so the first call's line has to go before the
    // second call.
    h.rec.clear();
    {
        std::lock_guard<std::recursive_mutex> g(s.StoreLock());
        platform::copyField(s.currentAccount, u"C2");
    }
    // C2 is now the viewed account, so the flag reaches the account record as well, and "balance"
    // has to be recorded before "margincheck".
    s.SetAdminUserValue(u"C2", 1);
    EXPECT_EQ(s.account.marginCallFlag, 1u);
    EXPECT_EQ(h.rec.lines(), (std::vector<std::string>{"balance", "margincheck"}));
}

TEST_F(AdminData, Push25MatchesTheGroupByItsCutEightBitName) {
    s.ApplyAdminGroups(u"CLIENTS", u"all");
    // 13 characters of two GBK bytes each: the 24-byte field holds 11 of them.
    const std::u16string longName = u"华东华东华东华东华东华东华";
    s.ApplyAdminGroups(longName, u"long");
    s.SetAdminGroupValue(u"clients", 1);
    EXPECT_EQ(s.adminGroups[0]->value, 1u);
    // Eleven characters are 22 bytes; a twelfth would make 24 and not fit. The pushed text is
    // therefore a true prefix of the stored name, accepted only because it is cut exactly where
    // the field ends.
    const std::u16string pushed = longName.substr(0, 11);
    s.SetAdminGroupValue(pushed, 1);
    EXPECT_EQ(s.adminGroups[1]->value, 1u);
    s.SetAdminGroupValue(u"OTHER", 1); // no group: the window is still told
    EXPECT_EQ(h.rec.count("marknode OTHER 1"), 1u);
    EXPECT_EQ(h.rec.count("marknode clients 1"), 1u);
}

// The cut keeps 23 bytes. Of 26 letters the first 23 match and 22 don't, as a shorter prefix may
// be another group's name. Two-byte characters are never split: 11 of them give 22 bytes, and "A"
// with 11 more gives the full 23.
TEST(AdminGroupMatches, WholeOrCutNameIgnoringCase) {
    struct Case {
        std::u16string stored, pushed;
        bool matches;
    } cases[] = {
        {u"East", u"EAST", true},
        {u"East", u"Eas", false},
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"abcdefghijklmnopqrstuvw", true},
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"abcdefghijklmnopqrstuv", false},
        {u"华东华东华东华东华东华东华", u"华东华东华东华东华东华", true},
        {u"A华东华东华东华东华东华东", u"A华东华东华东华东华东华", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store::AdminGroupMatches(c.stored, c.pushed), c.matches) << narrow(c.pushed);
}

TEST_F(AdminData, SortByColumnAndFlag) {
    s.ApplyAdminGroups(u"G", u"g");
    apply(u"G", {{u"B", 1, u""}, {u"A", 2, u""}, {u"C", 1, u""}});
    const auto order = [&] {
        std::string ids;
        for (const auto &u : s.adminUsers)
            ids += narrow(std::u16string(fieldView(u->userId)));
        return ids;
    };
    auto cash = [&](std::u16string_view id, double value) {
        for (const auto &u : s.adminUsers)
            if (fieldView(u->userId) == id)
                u->cash = value;
    };
    cash(u"A", 5);
    cash(u"B", 9);
    cash(u"C", 1);
    // The steps build on each other, as each sort starts from the order the last one left. After
    // cash ascending gives CAB, column 3 leaves it alone, and column 0 moves A (kind 2) to the end
    // while C stays before B: CBA. That last result needs a stable sort.
    struct Step {
        uint32_t column, flag;
        const char *order;
    } steps[] = {
        {1, 0, "ABC"},                // text ascending
        {1, 1, "CBA"}, {9, 0, "BAC"}, // number descending
        {9, 1, "CAB"}, {3, 0, "CAB"}, // a "-" column keeps the order
        {0, 1, "CBA"},                // kind 2 last, ties in their order
    };
    for (const Step &st : steps) {
        s.SortAdminUsers(st.column, st.flag);
        EXPECT_EQ(order(), st.order) << st.column << "/" << st.flag;
    }
}

TEST_F(AdminData, ClearAdminDataAndClearEmptyEverything) {
    tree();
    s.userMessages = {u"hello"};
    s.ClearAdminData();
    EXPECT_TRUE(s.adminGroups.empty());
    EXPECT_TRUE(s.adminUsers.empty());
    EXPECT_TRUE(s.userMessages.empty());
    // Filled again, because checking Clear() on lists that are already empty would prove nothing.
    tree();
    s.Clear();
    EXPECT_TRUE(s.adminGroups.empty());
    EXPECT_TRUE(s.adminUsers.empty());
}

TEST_F(AdminData, AccountSwitchAskedForAndRefused) {
    // The use button has sent the request: the switch is pending.
    s.accountDataDone.store(0);
    // Sets the done flag back to 1, so a switch that was asked for and refused is no longer
    // pending.
    s.AccountSwitchFailed();
    EXPECT_EQ(s.accountDataDone.load(), 1u);
    // A pending switch does not refuse the switch that the reply starts.
    s.accountDataDone.store(0);
    // A done flag of 0 alone must not refuse a switch; the refusal would record "string 703".
    ASSERT_EQ(s.SwitchToAccount(u"C1"), 1);
    EXPECT_EQ(h.rec.count("string 703"), 0u);
    // The flag was 0 before the switch, so the loop can't end early on an old 1; it ends once the
    // loader reports that it is done.
    while (s.accountDataDone.load() == 0)
        std::this_thread::yield();
    EXPECT_EQ(fieldView(s.currentAccount), u"C1");
}

// --- predefined messages ---

TEST(UserMessages, CountWithAMissingKeyGivesAnEmptyMessage) {
    // The old entry shows that reading replaces the list and doesn't append to it.
    std::vector<std::u16string> messages{u"old"};
    ASSERT_TRUE(store::ReadUserMessages("[USEDEFMSG]\nMsgCount=2\nMsg1=保证金不足\n", messages));
    EXPECT_EQ(messages, (std::vector<std::u16string>{u"保证金不足", u""}));
    // Section and key are found in any case, and a negative count gives no messages.
    ASSERT_TRUE(store::ReadUserMessages("[usedefmsg]\nmsgcount=-4\n", messages));
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(store::ReadUserMessages("", messages));
    EXPECT_TRUE(messages.empty());
}

TEST(UserMessages, GoldenTextAndRoundTripOfLineBreaks) {
    const std::vector<std::u16string> messages{u"请追加保证金", u"two\nlines \\ here"};
    const std::string text = store::WriteUserMessages(messages);
    // Each message has to stay on one line of the file, so a line break is written as backslash
    // and n, and a backslash is doubled to keep the two apart. Other text is written as UTF-8
    // bytes.
    EXPECT_EQ(text, "[USEDEFMSG]\nMsg1=\xE8\xAF\xB7\xE8\xBF\xBD\xE5\x8A\xA0\xE4\xBF\x9D\xE8\xAF\x81\xE9\x87\x91\n"
                    "Msg2=two\\nlines \\\\ here\nMsgCount=2\n\n");
    std::vector<std::u16string> back;
    ASSERT_TRUE(store::ReadUserMessages(text, back));
    EXPECT_EQ(back, messages);
}

TEST(UserMessages, CapsCountAndLength) {
    std::vector<std::u16string> back;
    ASSERT_TRUE(store::ReadUserMessages(
        "[USEDEFMSG]\nMsgCount=5000\nMsg1=" + std::string(store::kUserMessageMaxChars + 10, 'x') + "\n", back));
    // The count is cut to the maximum, not refused, and the numbers without a key become empty
    // messages. The text, ten characters too long, is cut as well.
    ASSERT_EQ(back.size(), store::kUserMessagesMax);
    EXPECT_EQ(back[0].size(), store::kUserMessageMaxChars);
    // One more than the maximum, so writing and reading back must lose exactly one message.
    const std::vector<std::u16string> many(store::kUserMessagesMax + 1, u"m");
    ASSERT_TRUE(store::ReadUserMessages(store::WriteUserMessages(many), back));
    EXPECT_EQ(back.size(), store::kUserMessagesMax);
}

TEST(UserMessages, LoadAndSaveFiles) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qx-usermsg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Harness h;
    h.store.userMessages = {u"stale"};
    // A missing file is a success with no messages, and the stale entry must go.
    EXPECT_EQ(h.store.LoadUserDefinedMessages(folder / "missing.ini"), 1);
    EXPECT_TRUE(h.store.userMessages.empty());
    h.store.userMessages = {u"a", u"b"};
    ASSERT_EQ(h.store.SaveUserDefinedMessages(folder / "UserDefMsg.ini"), 1);
    // Emptied so that the messages compared below can only come from the file.
    h.store.userMessages.clear();
    ASSERT_EQ(h.store.LoadUserDefinedMessages(folder / "UserDefMsg.ini"), 1);
    EXPECT_EQ(h.store.userMessages, (std::vector<std::u16string>{u"a", u"b"}));
    // A file the reader refuses gives no messages and says so.
    std::ofstream(folder / "bad.ini") << "[USEDEFMSG]\nMsg1=" << std::string(store::kUserMessageMaxChars * 4, 'x');
    // The stream above was a temporary, so the file is already written and closed here. A value
    // ten characters too long is cut, but one of four times the maximum is refused.
    EXPECT_EQ(h.store.LoadUserDefinedMessages(folder / "bad.ini"), 0);
    EXPECT_TRUE(h.store.userMessages.empty());
    std::filesystem::remove_all(folder);
}

} // namespace
