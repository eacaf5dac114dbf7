// The session's view of the store: replies reach the store and bad ones are reported back.
#include "Quorvex/session/SessionStoreAdapter.h"
#include "OrderFixtures.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

// Passes replies through the adapter and reads the results back from the store behind it, so each
// call is checked for its true or false answer and the accepted ones for their effect.
TEST(SessionStoreAdapter, ForwardsRepliesAndReportsBadOnes) {
    Harness h;
    store::SessionStoreAdapter adapter(h.store);
    auto table = validProductEntry(u"IF01", u"CFE");
    EXPECT_TRUE(adapter.ApplyValidProducts(table, 1));
    // 500 bytes are less than the one entry counted. The refusal leaves the product loaded just
    // before in place.
    EXPECT_FALSE(adapter.ApplyValidProducts(session::ByteSpan(table).first(500), 1));
    EXPECT_EQ(h.store.FindProduct(u"IF01"), 1);
    auto params = reqexParams({{"IF01", 10, 0, 0.1, 0, 0}});
    EXPECT_TRUE(adapter.ApplyReqexParams(params));
    EXPECT_FALSE(adapter.ApplyUserInfo(session::ByteSpan(params).first(10)));
    auto list = orderList({}, {});
    EXPECT_TRUE(adapter.ApplyOrderParts(list));
    EXPECT_FALSE(adapter.ApplyOrderParts(session::ByteSpan(list).first(100)));
    EXPECT_FALSE(adapter.ApplyStatementText({}));

    // A notice that is too long is cut to 23 characters, not refused.
    adapter.SetLoginNotice(std::string(40, 'n'));
    EXPECT_EQ(platform::fieldView8(h.store.loginNotice), std::string(23, 'n'));
    {
        std::lock_guard<std::recursive_mutex> g(h.store.StoreLock());
        platform::copyField(h.store.ownUserId, u"U1");
    }
    EXPECT_EQ(adapter.ownUserId(), u"U1");
    adapter.Clear();
    EXPECT_EQ(h.store.FindProduct(u"IF01"), 0);
}

} // namespace
