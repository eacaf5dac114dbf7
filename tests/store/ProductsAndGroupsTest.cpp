// Products, the valid-product table, markets and groups: what is created, subscribed and found.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace storetest;
using platform::fieldView;

namespace {

// Feeds tables built by the test helpers to a store and checks two things: the records it keeps
// and the feed requests it makes, which the harness logs as text lines. Products enter through
// ApplyValidProducts or AddProduct, groups through ApplyProductGroups and then ApplyGroupProducts,
// and the lookups are then asked about them by code, name or index. Each test runs on a fixture
// object of its own, so no product or logged line carries over. The harness is declared ahead of
// the reference to its store because the reference binds to it.
class ProductsAndGroups : public ::testing::Test {
protected:
    Harness h;
    CTradingDataStore &s = h.store;
};

TEST_F(ProductsAndGroups, ValidProductLoadCreatesEachProductOnceAndSubscribesEachMarketOnce) {
    auto table = concat(
        {validProductEntry(u"IF01", u"CFE"), validProductEntry(u"IF02", u"CFE"), validProductEntry(u"CU01", u"SHF")});
    ASSERT_EQ(s.ApplyValidProducts(table.data(), table.size(), 3), 1);
    ASSERT_EQ(s.products.size(), 3u);
    EXPECT_EQ(s.marketNames, (std::vector<std::u16string>{u"CFE", u"SHF"}));
    // IF01 and IF02 share CFE, so its market line comes once, after the first product that names
    // it; SHF gets its own after CU01.
    EXPECT_EQ(h.rec.lines(),
              (std::vector<std::string>{"subquote IF01", "subdepth IF01", "submarket CFE", "subquote IF02",
                                        "subdepth IF02", "subquote CU01", "subdepth CU01", "submarket SHF"}));
    const tagPRODUCTRECORD &p = *s.products[0];
    EXPECT_EQ(fieldView(p.nameSimplified), u"SIF01");
    EXPECT_EQ(fieldView(p.market), u"CFE");
    EXPECT_EQ(p.lotSize, 10u);
    EXPECT_EQ(p.contractValue, 100.0);
    EXPECT_EQ(p.tradingState, 2u);

    // Listed again: no second record, no second subscription.
    h.rec.clear();
    auto again = validProductEntry(u"IF01", u"CFE");
    s.ApplyValidProducts(again.data(), again.size(), 1);
    // The size stays 3 although this table lists one product: a load adds to the list and does not
    // replace it.
    EXPECT_EQ(s.products.size(), 3u);
    EXPECT_EQ(h.rec.count("subquote IF01"), 0u);
}

TEST_F(ProductsAndGroups, ValidProductTableShorterThanItsCountIsDropped) {
    auto table = validProductEntry(u"IF01", u"CFE");
    // One entry is present where the count claims two. Nothing is kept, not even the entry that
    // did fit.
    EXPECT_EQ(s.ApplyValidProducts(table.data(), table.size(), 2), 0);
    EXPECT_TRUE(s.products.empty());
    EXPECT_EQ(s.validProductCount, 0u);
}

TEST_F(ProductsAndGroups, UnknownCodeMakesAnEmptyRecordThatIsStillSubscribed) {
    tagPRODUCTRECORD *p = s.AddProduct(u"ZZ99");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fieldView(p->nameEnglish), u"");
    EXPECT_EQ(p->lotSize, 0u);
    EXPECT_EQ(h.rec.lines(), (std::vector<std::string>{"subquote ZZ99", "subdepth ZZ99"}));
    // A repeated add hands back the record already there, so the pointer stays the same.
    EXPECT_EQ(s.AddProduct(u"ZZ99"), p);
}

TEST_F(ProductsAndGroups, FindProductIsCaseSensitive) {
    s.AddProduct(u"cu01");
    EXPECT_EQ(s.FindProduct(u"cu01"), 1);
    EXPECT_EQ(s.FindProduct(u"CU01"), 0);
}

TEST_F(ProductsAndGroups, NameFollowsTheLanguage) {
    auto table = validProductEntry(u"IF01", u"CFE");
    s.ApplyValidProducts(table.data(), table.size(), 1);
    struct Row {
        uint32_t language;
        std::u16string name;
    };
    // 1041 gets the same name as 2052: a language without a name of its own falls back to the
    // simplified one.
    for (const Row &r : {Row{2052, u"SIF01"}, Row{1028, u"TIF01"}, Row{1033, u"EIF01"}, Row{1041, u"SIF01"}}) {
        h.texts.language = r.language;
        EXPECT_EQ(s.GetProductName(u"IF01"), r.name) << r.language;
    }
    EXPECT_EQ(s.GetProductName(u"XX"), u"");
}

TEST_F(ProductsAndGroups, ProductStateComesBackWithTheValidEntry) {
    auto table = validProductEntry(u"IF01", u"CFE", 2);
    s.ApplyValidProducts(table.data(), table.size(), 1);
    // Spoiled by hand, so that finding CFE again below proves SetProductState copies the valid
    // entry over the record instead of changing the state alone.
    platform::copyField(s.products[0]->market, u"changed");
    h.rec.clear();
    s.SetProductState(u"IF01", 6);
    EXPECT_EQ(s.GetProductState(u"IF01"), 6u);
    EXPECT_EQ(fieldView(s.products[0]->market), u"CFE");
    EXPECT_EQ(s.validProducts[0].tradingState, 6u);
    // The log was cleared after the load, so this single line shows that a state change asks for
    // the quote and does not subscribe again.
    EXPECT_EQ(h.rec.lines(), (std::vector<std::string>{"quote IF01"}));
    s.SetProductState(u"NONE", 1);
    EXPECT_EQ(s.GetProductState(u"NONE"), 0u);
}

TEST_F(ProductsAndGroups, ValidProductLookupsGiveClassAndMarket) {
    auto table = validProductEntry(u"IF01", u"CFE");
    s.ApplyValidProducts(table.data(), table.size(), 1);
    uint32_t a = 0, b = 0;
    std::u16string text, market;
    ASSERT_EQ(s.FindValidProduct(u"IF01", a, b, text), 1);
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 8u);
    EXPECT_EQ(text, u"CLS");
    ASSERT_EQ(s.FindValidProductInfo(u"IF01", market), 1);
    EXPECT_EQ(market, u"CFE");
    // The valid table is searched by exact case too, as the product list is.
    EXPECT_EQ(s.FindValidProduct(u"if01", a, b, text), 0);
}

TEST_F(ProductsAndGroups, GroupsAndTheirCodesInArrivalOrder) {
    // A name takes 100 bytes, or 50 UTF-16 units, so two names need 200 and the second starts at
    // byte 100.
    Buf names(200);
    names.text16(0, u"Metals").text16(100, u"Energy");
    ASSERT_EQ(s.ApplyProductGroups(u"SHF", 2, names.data(), names.size()), 1);
    Buf codes(100);
    codes.text16(0, u"CU01");
    ASSERT_EQ(s.ApplyGroupProducts(u"Metals", 1, codes.data(), codes.size()), 1);

    std::u16string out;
    EXPECT_EQ(s.CountGroupsOfMarket(u"SHF"), 2u);
    ASSERT_EQ(s.GetGroupOfMarket(u"SHF", 1, out), 1);
    EXPECT_EQ(out, u"Energy");
    // Indexes run from 0, so with two groups index 2 is already past the end and gives 0.
    EXPECT_EQ(s.GetGroupOfMarket(u"SHF", 2, out), 0);
    EXPECT_EQ(s.CountProductsOfGroup(u"Metals"), 1u);
    ASSERT_EQ(s.GetProductOfGroup(u"Metals", 0, out), 1);
    EXPECT_EQ(out, u"CU01");
    // Three codes would need 300 bytes and the buffer has 100, so the list is refused.
    EXPECT_EQ(s.ApplyGroupProducts(u"Metals", 3, codes.data(), codes.size()), 0);
}

TEST_F(ProductsAndGroups, GroupMarketHoldsFiftyCharacters) {
    // 49 characters and a terminator make 50 units; a shorter field would cut the name and fail
    // the comparison.
    const std::u16string market(49, u'M');
    Buf names(100);
    names.text16(0, u"G");
    s.ApplyProductGroups(market, 1, names.data(), names.size());
    EXPECT_EQ(fieldView(s.productGroups[0]->market), market);
}

} // namespace
