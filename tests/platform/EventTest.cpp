/*
 * Checks both reset modes of Event, waking across threads, the table of waiters and the system
 * error texts. In the table a request adds a waiter under its sequence number; the reply takes it
 * out, fills in the status and sets its event.
 */
#include "platform/core/Event.h"
#include "platform/core/SystemError.h"

#include <gtest/gtest.h>
#include <thread>

using namespace platform;

TEST(Event, ManualResetStaysSetUntilReset) {
    Event e;
    EXPECT_FALSE(e.wait(0));
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_TRUE(e.wait(0));
    e.reset();
    EXPECT_FALSE(e.wait(1));
}

TEST(Event, AutoResetReleasesOneWait) {
    // False selects auto reset: the first successful wait consumes the signal.
    Event e(false);
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(0));
}

TEST(Event, SetFromAnotherThreadWakesTheWaiter) {
    Event e;
    std::thread t([&] { e.set(); });
    // Passes in either order of the threads, because the event stays set.
    EXPECT_TRUE(e.wait(kInfinite));
    t.join();
}

TEST(WaiterTable, AReplyCompletesOnlyTheWaiterOfItsOwnSequence) {
    WaiterTable table;
    auto old = table.add(7);
    table.remove(7); // timed out and abandoned
    auto fresh = table.add(8);
    EXPECT_EQ(table.take(7), nullptr) << "the late reply finds no waiter";
    EXPECT_FALSE(fresh->done.isSet());
    auto found = table.take(8);
    ASSERT_EQ(found, fresh);
    found->status = 1;
    // Set after the status, so a woken waiter finds the result in place.
    found->done.set();
    EXPECT_TRUE(fresh->done.wait(0));
    EXPECT_EQ(table.size(), 0u);
}

TEST(WaiterTable, CancelAllFailsEveryPendingRequest) {
    WaiterTable table;
    auto a = table.add(1);
    auto b = table.add(2);
    // A success value, so that the reset to 0 by cancelAll is visible.
    a->status = 1;
    table.cancelAll();
    EXPECT_TRUE(a->done.isSet());
    EXPECT_TRUE(b->done.isSet());
    EXPECT_EQ(a->status, 0);
    EXPECT_EQ(table.size(), 0u);
}

TEST(SystemError, TextsComeFromTheSystemAndCode87IsNamed) {
    EXPECT_EQ(ERROR_INVALID_PARAMETER, 87);
    EXPECT_FALSE(systemErrorText(ECONNREFUSED).empty());
    EXPECT_EQ(systemErrorText(ERROR_INVALID_PARAMETER), "The parameter is incorrect.");
}
