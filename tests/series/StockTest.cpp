// Product record and product object: type and code rules, long codes, series by KType, the
// N-minute series, and what a product change clears.
#include <gtest/gtest.h>

#include <string>

#include "Quorvex/series/Stock.h"

namespace {

// Exercises the product record CStockBaseInfo on its own and then CStock, which holds such a
// record beside its bar series and ticks. The record tests follow the type as it moves between
// new, code set and cleared, since matching and later product changes depend on it. The CStock
// tests fill series through GetKData and check what PrepareKData, ClearData and SetStockInfo
// replace, keep or wipe. Apart from one global object that is only read, each test builds its own
// objects; bar supplies flat bars with volume 1.
tagKLINEDATA bar(uint32_t key, float price) {
    tagKLINEDATA b{};
    b.key = key;
    b.open = b.high = b.low = b.close = price;
    b.volume = 1;
    return b;
}

TEST(StockBaseInfo, NewRecordIsType65AndSetCodeClearsIt) {
    CStockBaseInfo info;
    EXPECT_EQ(info.GetType(), STOCKTYPE_NEW);
    EXPECT_EQ(info.CodeView(), u"");
    EXPECT_EQ(info.SetCode(u"IF0901"), 1);
    EXPECT_EQ(info.GetType(), STOCKTYPE_CODE_SET);
    EXPECT_EQ(info.CodeView(), u"IF0901");
}

// An empty code is a value that can match, here under both types asked for, while a null code
// matches nothing, not even a cleared record.
TEST(StockBaseInfo, ClearedRecordMatchesAnyType) {
    CStockBaseInfo info;
    info.Clear();
    EXPECT_EQ(info.GetType(), STOCKTYPE_CLEARED);
    EXPECT_TRUE(info.Match(u"", 1));
    EXPECT_TRUE(info.Match(u"", 65));
    EXPECT_FALSE(info.Match(u"X", 1));
    EXPECT_FALSE(info.Match(nullptr, 1));
}

// Code and type must both agree. The code is compared exactly, case included; once a code is set,
// types 0, 1 and 85 are accepted and 2 is not.
TEST(StockBaseInfo, MatchNeedsAgreeingTypes) {
    CStockBaseInfo info;
    info.SetCode(u"CU01");
    EXPECT_TRUE(info.Match(u"CU01", 1));
    EXPECT_TRUE(info.Match(u"CU01", 0));
    EXPECT_TRUE(info.Match(u"CU01", 85));
    EXPECT_FALSE(info.Match(u"CU01", 2));
    EXPECT_FALSE(info.Match(u"cu01", 1));
}

TEST(StockBaseInfo, SetCodeKeepsTheRecordForTheSameCode) {
    CStockBaseInfo info;
    info.SetCode(u"IF0901");
    info.SetName(u"name");
    // The name serves as a witness: setting the same code again leaves it, while a different code
    // wipes the record first. A caller therefore has to set the code before the name.
    EXPECT_EQ(info.SetCode(u"IF0901"), 1);
    EXPECT_EQ(std::u16string(info.GetName()), u"name");
    EXPECT_EQ(info.SetCode(u"IF0902"), 1);
    EXPECT_EQ(std::u16string(info.GetName()), u"");
}

TEST(StockBaseInfo, EmptyOrTooLongCodesClearTheRecord) {
    CStockBaseInfo info;
    info.SetCode(u"IF0901");
    // A refused code is not a no-op: 0 is returned and the previous code is gone as well.
    EXPECT_EQ(info.SetCode(u""), 0);
    EXPECT_EQ(info.GetType(), STOCKTYPE_CLEARED);
    // The code is set again so that the null case has something to clear.
    info.SetCode(u"IF0901");
    EXPECT_EQ(info.SetCode(nullptr), 0);
    EXPECT_EQ(info.GetType(), STOCKTYPE_CLEARED);

    const std::u16string longest(kProductCodeMax, u'O'); // option codes are long
    EXPECT_EQ(info.SetCode(longest.c_str()), 1);
    EXPECT_EQ(info.CodeView(), longest);
    // One character past the limit is refused outright, not shortened, since a cut code could name
    // another product.
    const std::u16string tooLong(kProductCodeMax + 1, u'O');
    EXPECT_EQ(info.SetCode(tooLong.c_str()), 0);
    EXPECT_EQ(info.CodeView(), u"");
}

TEST(StockBaseInfo, CopiesAreWhole) {
    CStockBaseInfo info;
    info.SetCode(u"IF0901");
    info.SetName(u"n");
    CStockBaseInfo copy;
    copy = info;
    EXPECT_EQ(copy.GetType(), STOCKTYPE_CODE_SET);
    EXPECT_EQ(copy.CodeView(), u"IF0901");
    EXPECT_EQ(std::u16string(copy.GetName()), u"n");
}

// Unlike a code, a name that is too long is shortened without any error: 40 characters go in and
// the first 31 stay.
TEST(StockBaseInfo, NameIsCutTo31Characters) {
    CStockBaseInfo info;
    const std::u16string name(40, u'n');
    info.SetName(name.c_str());
    EXPECT_EQ(std::u16string(info.GetName()), name.substr(0, 31));
}

TEST(Stock, SeriesCarryTheirKTypes) {
    CStock stock;
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(stock.GetKData(k).GetKType(), k);
    for (int k : {11, 0, 99, -3})
        EXPECT_EQ(&stock.GetKData(k), &stock.GetKData(KTYPE_MIN1)) << k;
    EXPECT_EQ(stock.GetMinutesPerBar(), 0);
    EXPECT_EQ(stock.GetDbContainer(), nullptr);
    EXPECT_EQ(stock.GetStockInfo().GetType(), STOCKTYPE_NEW);
}

TEST(Stock, PrepareKData) {
    CStock stock;
    for (uint32_t i = 0; i < 7; ++i)
        stock.GetKData(KTYPE_MIN1).Add(bar(i, static_cast<float>(i + 1)));
    // This bar is a marker: it must survive as long as the minutes per bar are 0 or 1, because no
    // aggregation takes place then.
    stock.GetKData(KTYPE_MINN).Add(bar(99, 99));
    // For a type that is not built from minutes the result is simply the number of bars held: 7
    // here, and 0 for the empty day series below.
    EXPECT_EQ(stock.PrepareKData(KTYPE_MIN1), 7);
    for (int perBar : {0, 1}) {
        stock.SetMinutesPerBar(perBar);
        EXPECT_EQ(stock.PrepareKData(KTYPE_MINN), 0);
        ASSERT_EQ(stock.GetKData(KTYPE_MINN).GetSize(), 1);
        EXPECT_EQ(stock.GetKData(KTYPE_MINN)[0].key, 99u);
    }
    stock.SetMinutesPerBar(3);
    // Seven minutes in threes make groups of 3, 3 and 1, and these three bars replace the marker.
    EXPECT_EQ(stock.PrepareKData(KTYPE_MINN), 3);
    EXPECT_EQ(stock.GetKData(KTYPE_MINN).GetKType(), KTYPE_MINN);
    EXPECT_EQ(stock.PrepareKData(KTYPE_DAY), 0);
}

TEST(Stock, ClearDataKeepsTheTicks) {
    CStock stock;
    stock.GetStockInfo().SetCode(u"IF0901");
    stock.GetKData(KTYPE_MIN1).Add(bar(1, 1));
    // The wrong type is planted to show that ClearData restores it. CKData::Clear alone falls back
    // to KTYPE_DAY, so a cleared series needs its own type set again.
    stock.GetKData(KTYPE_MIN1).SetKType(77);
    stock.GetTicks().Add(tagTICKITEM{});
    stock.ClearData();
    EXPECT_EQ(stock.GetKData(KTYPE_MIN1).GetSize(), 0);
    EXPECT_EQ(stock.GetKData(KTYPE_MIN1).GetKType(), KTYPE_MIN1);
    EXPECT_EQ(stock.GetStockInfo().GetType(), STOCKTYPE_CLEARED);
    EXPECT_EQ(stock.GetTicks().GetSize(), 1);
}

TEST(Stock, SetStockInfoClearsOnlyForAnotherProduct) {
    CStock stock;
    CStockBaseInfo first;
    first.SetCode(u"IF0901");
    EXPECT_EQ(stock.SetStockInfo(&first), 1);
    stock.GetKData(KTYPE_DAY).Add(bar(20090109, 1));
    // Setting the same product again must not cost the loaded bars; only a different code empties
    // the series.
    EXPECT_EQ(stock.SetStockInfo(&first), 1);
    EXPECT_EQ(stock.GetKData(KTYPE_DAY).GetSize(), 1);

    CStockBaseInfo other;
    other.SetCode(u"IF0902");
    EXPECT_EQ(stock.SetStockInfo(&other), 1);
    EXPECT_EQ(stock.GetKData(KTYPE_DAY).GetSize(), 0);
    EXPECT_EQ(std::u16string(stock.GetStockCode()), u"IF0902");

    // A bar is put back so that the null call has data to remove.
    stock.GetKData(KTYPE_DAY).Add(bar(20090109, 1));
    // The result 0 does not mean nothing happened: passing null drops both the series and the
    // record.
    EXPECT_EQ(stock.SetStockInfo(nullptr), 0);
    EXPECT_EQ(stock.GetKData(KTYPE_DAY).GetSize(), 0);
    EXPECT_EQ(stock.GetStockInfo().GetType(), STOCKTYPE_CLEARED);

    CStockBaseInfo empty;
    // A record without a code counts as no product, so SetStockInfo reports 0 for it too.
    empty.Clear();
    EXPECT_EQ(stock.SetStockInfo(&empty), 0);
}

// Built before main like the program's two global product objects: nothing else is needed.
CStock g_globalStock;

// The object is constructed during static initialisation, so its constructor must not rely on
// anything set up in main. The test only reads it and leaves no state behind.
TEST(Stock, GlobalObjectIsUsableWithoutAProduct) {
    EXPECT_EQ(g_globalStock.GetKData(KTYPE_DAY).GetSize(), 0);
    EXPECT_EQ(g_globalStock.GetTicks().GetSize(), 0);
}

} // namespace
