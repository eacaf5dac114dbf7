// Clear leaves nothing of the previous user: lists, tables, transfers, subscriptions, columns.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace storetest;
using platform::fieldView;

namespace {

// No Harness here: a bare store has no texts attached, so the titles are empty although every
// position checked is already its index. The load flags start at 1, and Clear has to bring this
// same state back.
TEST(StoreClear, ConstructorLeavesColumnTitlesForTheShell) {
    CTradingDataStore s;
    EXPECT_EQ(fieldView(s.columns[0].title), u"");
    EXPECT_EQ(s.columns[28].position, 28);
    EXPECT_EQ(s.ordersLoaded.load(), 1u);
    EXPECT_EQ(s.accountDataOk.load(), 1u);
    EXPECT_EQ(s.accountDataDone.load(), 1u);
    EXPECT_EQ(s.statementText, u"结算单");
}

TEST(StoreClear, LoadColumnTitlesShowsAllColumnsInCatalogueOrder) {
    Harness h;
    // The fake texts answer an empty string for this id. Column i takes text 10000 + i, so only
    // column 5 loses its title and the later ones do not shift: column 28 still reads T10028.
    h.texts.missing = 10005;
    // A position of -1 must not survive the load, which puts column 3 back at position 3.
    h.store.columns[3].position = -1;
    h.store.LoadColumnTitles();
    EXPECT_EQ(fieldView(h.store.columns[0].title), u"T10000");
    EXPECT_EQ(fieldView(h.store.columns[28].title), u"T10028");
    EXPECT_EQ(fieldView(h.store.columns[5].title), u"");
    EXPECT_EQ(h.store.columns[3].position, 3);
}

TEST(StoreClear, EmptiesEverythingOfThePreviousUser) {
    Harness h;
    CTradingDataStore &s = h.store;
    auto table = validProductEntry(u"IF01", u"CFE");
    s.ApplyValidProducts(table.data(), table.size(), 1);
    // One zero-filled buffer with "G" at offset 0 serves both calls below: first as a group of
    // market CFE, then as a product listed under group G.
    Buf names(100);
    names.text16(0, u"G");
    s.ApplyProductGroups(u"CFE", 1, names.data(), names.size());
    s.ApplyGroupProducts(u"G", 1, names.data(), names.size());
    s.ApplyQuote(quote(u"IF01", 1.0, 1));
    s.UpdateDepthSubscription(1, u"IF01");
    s.UpdateLongDepthSubscription(u"IF01");
    auto md = minuteData({{20261217, 93000, 1.0, 1}});
    s.ApplyMinuteData(u"IF01", md.data(), md.size(), 1);
    Buf b(3);
    b.u16(0, 1).text8(2, "x");
    s.AddBroadcastMessage(b.data(), b.size());
    // The list holds a raw pointer to a record that the products container owns, so Clear has to
    // empty the lists together with the products or this pointer would dangle.
    s.priceLists[0].products.push_back(s.products[0].get());
    platform::copyField(s.priceLists[0].name, u"mine");
    s.columns[0].position = -1;
    s.loggedIn = 1;
    platform::copyField(s.currentAccount, u"U1");
    s.account.totalCash = 5;
    s.bankTransferRows = std::make_unique<tagBANKTRANSFERROW[]>(2);
    s.bankTransferRowCount = 2;
    platform::copyField(s.marginCheckGroup, u"G1");
    // Set to 0 because the reset value is 1; without this the check after Clear would pass even if
    // the flag were left alone.
    s.ordersLoaded = 0;
    s.statementText = u"old";

    s.Clear();
    EXPECT_TRUE(s.products.empty());
    EXPECT_TRUE(s.productGroups.empty());
    EXPECT_TRUE(s.groupProducts.empty());
    EXPECT_TRUE(s.marketNames.empty());
    EXPECT_EQ(s.validProductCount, 0u);
    EXPECT_TRUE(s.tickerSeries.empty());
    EXPECT_TRUE(s.chartSeries.empty());
    EXPECT_TRUE(s.depthBooks.empty());
    EXPECT_TRUE(s.broadcastMessages.empty());
    EXPECT_EQ(s.depthSubscriptionCount, 0u);
    EXPECT_EQ(s.longDepthSubscriptionCount, 0u);
    EXPECT_EQ(s.bankTransferRowCount, 0u);
    EXPECT_EQ(s.bankTransferRows, nullptr);
    EXPECT_EQ(fieldView(s.marginCheckGroup), u"");
    EXPECT_EQ(s.account.totalCash, 0.0);
    EXPECT_EQ(s.loggedIn, 0u);
    EXPECT_EQ(fieldView(s.currentAccount), u"");
    // Back to 1 as in a newly constructed store, not to 0 like the login flag.
    EXPECT_EQ(s.ordersLoaded.load(), 1u);
    EXPECT_EQ(s.positionSummaryCount, 0u);
    EXPECT_EQ(s.statementText, u"结算单");
    for (size_t i = 0; i < kPriceListCount; ++i) {
        // The digit is computed from the index: 0 gives "1" and 8 gives "9". Index 9 would give
        // the character after '9', so "10" is spelled out.
        EXPECT_EQ(fieldView(s.priceLists[i].name), std::u16string(i == 9 ? u"10" : std::u16string(1, u'1' + i)));
        EXPECT_TRUE(s.priceLists[i].products.empty());
    }
    // Clear also loads the column titles again through the attached texts, which is why a title is
    // expected here and not the empty one of a bare store.
    EXPECT_EQ(s.columns[0].position, 0);
    EXPECT_EQ(fieldView(s.columns[0].title), u"T10000");
    EXPECT_EQ(s.FindProduct(u"IF01"), 0);

    // The next login subscribes depth and long depth again.
    h.rec.clear();
    // These are the same two calls as before Clear. The recorder was emptied just above, so the
    // expected lines can only come from requests made now.
    s.UpdateDepthSubscription(1, u"IF01");
    s.UpdateLongDepthSubscription(u"IF01");
    EXPECT_EQ(h.rec.lines(), (std::vector<std::string>{"subdepth IF01", "sublongdepth IF01"}));
}

TEST(StoreClear, PriceListsAndColumnsAreReplacedByTheCallersCopies) {
    Harness h;
    tagPRODUCTRECORD *p = h.store.AddProduct(u"A");
    tagPRICELIST lists[kPriceListCount] = {};
    tagCOLUMNINFO cols[kColumnCount] = {};
    platform::copyField(lists[2].name, u"Mine");
    // The record stays owned by the store. The check below compares pointers, so the list must
    // refer to this very record and not to a duplicate of it.
    lists[2].products = {p};
    platform::copyField(cols[4].title, u"Bid");
    cols[4].position = -1;
    h.store.SetPriceListsAndColumns(lists, cols);
    EXPECT_EQ(fieldView(h.store.priceLists[2].name), u"Mine");
    EXPECT_EQ(h.store.priceLists[2].products, std::vector<tagPRODUCTRECORD *>{p});
    EXPECT_EQ(h.store.columns[4].position, -1);
    EXPECT_EQ(fieldView(h.store.columns[4].title), u"Bid");
}

} // namespace
