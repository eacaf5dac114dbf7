// The subscription table: one entry per id and per kind and code, a new id for a known kind
// and code replaces the old one, and the table holds at most 1,024 entries.
#include <gtest/gtest.h>

#include <string>

#include "Quorvex/session/QuoteSubscriptions.h"

namespace {

using session::QuoteSubscriptionTable;

TEST(QuoteSubscriptionTable, RecordsOneEntryPerIdAndPerKindAndCode) {
    QuoteSubscriptionTable table;
    EXPECT_TRUE(table.add(1, u"IF2501", 7));
    EXPECT_FALSE(table.add(1, u"IF2501", 7)); // the same reply twice
    EXPECT_FALSE(table.add(2, u"CU2502", 7)); // an id already held
    EXPECT_TRUE(table.add(2, u"IF2501", 8));  // another kind of the same product
    EXPECT_EQ(table.count(), 2u);
    EXPECT_EQ(table.find(7), u"IF2501");
    EXPECT_EQ(table.find(8), u"IF2501");
    EXPECT_FALSE(table.find(9).has_value());
}

TEST(QuoteSubscriptionTable, TakesTheNewIdOfAKnownKindAndCode) {
    QuoteSubscriptionTable table;
    table.add(1, u"IF2501", 7);
    table.add(4, u"IF2501", 8);
    EXPECT_TRUE(table.add(1, u"IF2501", 70)); // after a price reconnection
    EXPECT_EQ(table.count(), 2u);
    EXPECT_FALSE(table.find(7).has_value());
    EXPECT_EQ(table.find(70), u"IF2501");
    const std::vector<tagQUOTESUBSCRIPTION> entries = table.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 70u);
    EXPECT_EQ(entries[0].kind, 1u);
}

TEST(QuoteSubscriptionTable, AnIdHeldTwiceFindsTheFirstEntry) {
    QuoteSubscriptionTable table;
    table.add(1, u"IF2501", 7);
    table.add(1, u"IF2502", 8);
    EXPECT_TRUE(table.add(1, u"IF2501", 8)); // the server reused an id another entry still holds
    EXPECT_EQ(table.find(8), u"IF2501");
    EXPECT_FALSE(table.find(7).has_value());
    table.clear();
    EXPECT_FALSE(table.find(8).has_value());
}

TEST(QuoteSubscriptionTable, StopsRecordingAtOneThousandTwentyFourEntries) {
    QuoteSubscriptionTable table;
    for (uint32_t i = 0; i < QuoteSubscriptionTable::kCapacity; ++i)
        ASSERT_TRUE(
            table.add(1, u"P" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(i / 26 + 1, u'x'), i + 1));
    EXPECT_FALSE(table.add(1, u"ONEMORE", 5000));
    EXPECT_EQ(table.count(), QuoteSubscriptionTable::kCapacity);
    EXPECT_FALSE(table.find(5000).has_value());
    EXPECT_TRUE(table.find(QuoteSubscriptionTable::kCapacity).has_value());
}

TEST(QuoteSubscriptionTable, ClearEmptiesEveryEntry) {
    QuoteSubscriptionTable table;
    table.add(3, u"IF2501", 1);
    table.clear();
    EXPECT_EQ(table.count(), 0u);
    EXPECT_FALSE(table.find(1).has_value());
    EXPECT_TRUE(table.add(3, u"IF2501", 1));
}

TEST(QuoteSubscriptionTable, CutsACodeLongerThanItsField) {
    QuoteSubscriptionTable table;
    table.add(1, std::u16string(300, u'C'), 1);
    EXPECT_EQ(table.find(1)->size(), 255u);
}

} // namespace
