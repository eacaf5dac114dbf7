// The store's change subscriptions: who is told of a change, in what order, and what a batch of
// pushes merges. No display needed.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Quorvex/session/StoreChanges.h"
#include "tests/store/StoreTestSupport.h"

namespace {

using store::Change;
using store::ChangeHub;
using store::Subscription;
using store::Topic;

// Subscribers that write "<name>:<code>" into one log.
struct Log {
    // One list for all subscribers, so that their order among each other can be checked too.
    std::vector<std::string> lines;
    // The handler points back to this Log, so the Log has to outlive the subscriptions; the tests
    // declare it ahead of their tokens.
    ChangeHub::Handler as(std::string name) {
        return
            [this, name](const Change &c) { lines.push_back(name + ":" + storetest::narrow(std::u16string(c.code))); };
    }
};

struct DeliveryCase {
    const char *name;
    Topic topic;
    std::u16string code;
    std::vector<std::string> expected;
};

// a: quotes of IF01; b: quotes of every product; c: depth of IF01; d: quotes of IF01 and AL01.
TEST(StoreChanges, AChangeReachesExactlyItsSubscribersOldestFirst) {
    const DeliveryCase cases[] = {
        {"own product", Topic::Quote, u"IF01", {"a:IF01", "b:IF01", "d:IF01"}},
        {"other product", Topic::Quote, u"AL01", {"b:AL01", "d:AL01"}},
        {"product of nobody", Topic::Quote, u"CU01", {"b:CU01"}},
        {"other topic", Topic::Depth, u"IF01", {"c:IF01"}},
        {"topic nobody takes", Topic::Ticker, u"IF01", {}},
    };
    for (const DeliveryCase &c : cases) {
        SCOPED_TRACE(c.name);
        ChangeHub hub;
        Log log;
        Subscription a = hub.Subscribe(Topic::Quote, u"IF01", log.as("a"));
        // An empty code in Subscribe means every product.
        Subscription b = hub.Subscribe(Topic::Quote, {}, log.as("b"));
        Subscription cs = hub.Subscribe(Topic::Depth, u"IF01", log.as("c"));
        // One token that follows two products; it is told once for each change of either.
        Subscription d = hub.SubscribeProducts(Topic::Quote, {u"IF01", u"AL01"}, log.as("d"));
        hub.Publish(Change(c.topic, c.code));
        EXPECT_EQ(log.lines, c.expected);
        // HasSubscriber must agree with the delivery: false exactly where no line is expected, as
        // for CU01 under any topic but Quote.
        EXPECT_EQ(hub.HasSubscriber(c.topic, c.code), !c.expected.empty());
    }
}

TEST(StoreChanges, ADestroyedOrResetTokenGetsNothing) {
    ChangeHub hub;
    Log log;
    Subscription kept = hub.Subscribe(Topic::Quote, u"IF01", log.as("kept"));
    {
        Subscription gone = hub.Subscribe(Topic::Quote, u"IF01", log.as("gone"));
        Subscription moved = hub.Subscribe(Topic::Quote, {}, log.as("moved"));
        // The subscription passes to the new token and stays a single one: the publish below logs
        // "moved" once, and it ends when owner goes out of scope.
        Subscription owner = std::move(moved);
        Subscription reset = hub.Subscribe(Topic::Quote, {}, log.as("reset"));
        reset.Reset();
        EXPECT_FALSE(reset);
        hub.Publish(Change(Topic::Quote, u"IF01"));
    }
    hub.Publish(Change(Topic::Quote, u"IF01"));
    // The first three lines come from the publish inside the block, where the reset token is
    // already silent. The second publish finds only the token declared outside it.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"kept:IF01", "gone:IF01", "moved:IF01", "kept:IF01"}));
    EXPECT_TRUE(hub.Wanted(Topic::Quote));
    kept.Reset();
    EXPECT_FALSE(hub.HasSubscriber(Topic::Quote, u"IF01"));
    EXPECT_FALSE(hub.Wanted(Topic::Quote)); // what the store asks before it prepares a change
}

TEST(StoreChanges, AFollowingTokenKeepsItsPlace) {
    ChangeHub hub;
    Log log;
    Subscription first = hub.Subscribe(Topic::Quote, u"AL01", log.as("first"));
    Subscription second = hub.Subscribe(Topic::Quote, u"IF01", log.as("second"));
    // From here on the change for AL01 reaches nobody. For IF01 this token is still told ahead of
    // the second one, although it came to that product later: order goes by when the token was
    // made.
    first.SetProduct(u"IF01");
    hub.Publish(Change(Topic::Quote, u"AL01"));
    hub.Publish(Change(Topic::Quote, u"IF01"));
    first.SetAllProducts();
    hub.Publish(Change(Topic::Quote, u"CU01"));
    // Unlike in Subscribe, an empty code here stands for no product at all; SetAllProducts is the
    // way to follow every one.
    second.SetProduct({}); // none
    hub.Publish(Change(Topic::Quote, u"IF01"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"first:IF01", "second:IF01", "first:CU01", "first:IF01"}));
    // Following other products (or none) neither adds nor ends a subscription.
    first.Reset();
    EXPECT_TRUE(hub.Wanted(Topic::Quote));
    second.Reset();
    EXPECT_FALSE(hub.Wanted(Topic::Quote));
}

TEST(StoreChanges, AHandlerMayEndSubscriptionsWhileAChangeIsDelivered) {
    ChangeHub hub;
    Log log;
    Subscription later;
    Subscription self;
    // Both tokens are declared empty beforehand because the handler captures them by reference,
    // and later is subscribed second so that its turn is still to come when the handler ends it.
    self = hub.Subscribe(Topic::Orders, {}, [&](const Change &) {
        log.lines.push_back("self");
        // The next statement still uses a captured reference, so the hub has to keep a running
        // handler alive after its own subscription has ended.
        self.Reset();
        later.Reset();
    });
    later = hub.Subscribe(Topic::Orders, {}, log.as("later"));
    hub.Publish(Change(Topic::Orders));
    hub.Publish(Change(Topic::Orders));
    // One line for two publishes: later is skipped within the first, and the second finds no
    // subscriber.
    EXPECT_EQ(log.lines, std::vector<std::string>{"self"});
}

TEST(StoreChanges, ATokenOutlivingItsHubDoesNothing) {
    Subscription token;
    {
        ChangeHub hub;
        token = hub.Subscribe(Topic::Quote, {}, [](const Change &) {});
    }
    // The token must notice that its hub is gone, as both calls would otherwise reach into a
    // destroyed object.
    token.SetProduct(u"IF01");
    token.Reset();
    EXPECT_FALSE(token);
}

// Within a batch the merged topics go out once each at its end, first-asked first, newest data;
// the others keep their place.
TEST(StoreChanges, ABatchMergesRefreshesAndKeepsTheOthersInPlace) {
    ChangeHub hub;
    std::vector<std::string> lines;
    // Writes only what a change carries, so the lines tell a book, a record, a text and a bare
    // refresh apart.
    auto record = [&](const Change &c) {
        std::string line = storetest::narrow(std::u16string(c.code));
        if (c.book)
            line += " bid " + std::to_string(c.book->bidCount);
        if (c.hasRecord)
            line += " record " + std::to_string(c.record.size());
        if (!c.text.empty())
            line += " " + storetest::narrow(std::u16string(c.text));
        lines.push_back(line);
    };
    // The tokens have to be kept: dropping the returned vector would end the subscriptions at
    // once.
    std::vector<Subscription> tokens =
        hub.SubscribeAll({Topic::Quote, Topic::Depth, Topic::LongDepth, Topic::AdminGroup, Topic::Orders}, {}, record);
    tagDEPTHBOOK older{}, newer{};
    older.bidCount = 1;
    newer.bidCount = 2;
    const uint8_t bytes[3] = {1, 2, 3};
    hub.BeginBatch();
    hub.Publish(Change(Topic::Quote, u"IF01"));
    hub.Publish(Change::Book(u"IF01", older));
    hub.Publish(Change::LongDepthRecord(u"IF01", bytes));
    // Not a merged topic, so it goes out in the middle of the batch. It has a text but no code,
    // which gives the line " G1".
    hub.Publish(Change::Text(Topic::AdminGroup, u"G1", 1));
    hub.Publish(Change(Topic::Quote, u"AL01"));
    hub.Publish(Change(Topic::LongDepth, u"IF01")); // a repaint is not a record
    // Takes the place of the older book for IF01, so only bid 2 is delivered, in the position the
    // first book had.
    hub.Publish(Change::Book(u"IF01", newer));
    hub.Publish(Change(Topic::Quote, u"IF01"));
    hub.Publish(Change(Topic::Orders));
    hub.BeginBatch(); // nested: nothing goes out until the outer batch ends
    hub.EndBatch();
    EXPECT_EQ(lines, std::vector<std::string>{" G1"});
    newer.bidCount = 9; // the held change kept its own copy
    hub.EndBatch();
    // IF01 stays ahead of AL01 although its quote was asked for again near the end. The last
    // "IF01" is the long depth repaint, held apart from the record, and the empty line is the
    // orders change, which has no code.
    EXPECT_EQ(lines, (std::vector<std::string>{" G1", "IF01", "IF01 bid 2", "IF01 record 3", "AL01", "IF01", ""}));
}

// Moved from the window manager's refresh merger: the same rows, now the hub's.
struct Ask {
    Topic topic;
    const char16_t *code;
    const char *label; // what the subscriber records when told
};

// A row lists what is told while the batch is still open and what is told at its end. Without a
// batch the second list is empty, since nothing was held back.
struct MergeRow {
    const char *name;
    bool batch;
    std::vector<Ask> asks;
    std::vector<std::string> toldBeforeEnd;
    std::vector<std::string> toldAfterEnd;
};

TEST(StoreChanges, MergesWhatABatchAsksFor) {
    const MergeRow rows[] = {
        {"outside a batch each is told at once",
         false,
         {{Topic::Quote, u"A", "a1"}, {Topic::Quote, u"A", "a2"}},
         {"a1", "a2"},
         {}},
        {"one product asked three times is told once, newest",
         true,
         {{Topic::Quote, u"A", "a1"}, {Topic::Quote, u"A", "a2"}, {Topic::Quote, u"A", "a3"}},
         {},
         {"a3"}},
        {"products and kinds apart, in first-asked order",
         true,
         {{Topic::Quote, u"A", "qa"},
          {Topic::Quote, u"B", "qb"},
          {Topic::Ticker, u"A", "da"},
          {Topic::Quote, u"A", "qa2"},
          {Topic::Orders, u"", "all"}},
         {},
         {"qa2", "qb", "da", "all"}},
    };
    for (const MergeRow &row : rows) {
        SCOPED_TRACE(row.name);
        ChangeHub hub;
        std::vector<std::string> told;
        std::vector<Subscription> tokens =
            hub.SubscribeAll({Topic::Quote, Topic::Ticker, Topic::Orders}, {},
                             [&](const Change &c) { told.push_back(storetest::narrow(std::u16string(c.text))); });
        if (row.batch)
            hub.BeginBatch();
        for (const Ask &ask : row.asks) {
            // Widens the label unit by unit, which is right for plain ASCII only.
            const std::u16string label(ask.label, ask.label + std::char_traits<char>::length(ask.label));
            // The label travels as the text, which plays no part in merging, and so shows which
            // ask survived: a1, a2 and a3 share topic and code, and a3 is told. The local string
            // is gone before EndBatch, so a held change needs a text of its own.
            Change change = Change::Text(ask.topic, label);
            change.code = ask.code;
            hub.Publish(change);
        }
        EXPECT_EQ(told, row.toldBeforeEnd);
        // Emptied so that the second check sees only what the end of the batch delivers.
        told.clear();
        if (row.batch)
            hub.EndBatch();
        EXPECT_EQ(told, row.toldAfterEnd);
    }
}

TEST(StoreChanges, OneEndTooManyChangesNothing) {
    ChangeHub hub;
    int told = 0;
    Subscription token = hub.Subscribe(Topic::Quote, {}, [&](const Change &) { ++told; });
    hub.BeginBatch();
    hub.Publish(Change(Topic::Quote, u"A"));
    hub.EndBatch();
    EXPECT_EQ(told, 1);
    // With no batch open this end delivers nothing again and leaves the hub unbatched: the publish
    // after it is told at once and the count goes from 1 to 2.
    hub.EndBatch();
    hub.Publish(Change(Topic::Quote, u"A"));
    EXPECT_EQ(told, 2);
}

// Topic and code are the same for any label, so two of these in one batch would merge; the label
// tells which one arrived.
Change quoteOfA(std::u16string_view label) {
    Change change = Change::Text(Topic::Quote, label);
    change.code = u"A";
    return change;
}

TEST(StoreChanges, ASubscriberThatPublishesAgainAtTheEndIsToldAtOnce) {
    ChangeHub hub;
    std::vector<std::string> told;
    Subscription token = hub.Subscribe(Topic::Quote, {}, [&](const Change &c) {
        told.push_back(storetest::narrow(std::u16string(c.text)));
        // Only the outer change publishes again; without this condition the handler would call
        // itself without end.
        if (c.text == u"outer")
            hub.Publish(quoteOfA(u"inner"));
    });
    hub.BeginBatch();
    hub.Publish(quoteOfA(u"outer"));
    // Held changes go out when the batch is already over, so the inner one is delivered straight
    // from the outer one's handler and not held for an end that would never come.
    hub.EndBatch();
    EXPECT_EQ(told, (std::vector<std::string>{"outer", "inner"}));
}

TEST(StoreChanges, ABatchHoldsNothingNobodyTakes) {
    ChangeHub hub;
    std::vector<std::string> lines;
    Subscription token = hub.Subscribe(
        Topic::Quote, u"IF01", [&](const Change &c) { lines.push_back(storetest::narrow(std::u16string(c.code))); });
    hub.BeginBatch();
    // Nobody follows AL01 at this moment, so the change is dropped and not held. The subscriber
    // that joins next hears nothing of it when the batch ends.
    hub.Publish(Change(Topic::Quote, u"AL01"));
    Subscription late = hub.Subscribe(Topic::Quote, u"AL01", [&](const Change &) { lines.push_back("late"); });
    hub.Publish(Change(Topic::Quote, u"IF01"));
    token.Reset(); // closed before the batch ended: told nothing
    hub.EndBatch();
    EXPECT_TRUE(lines.empty());
}

// The store publishes its changes after unlocking; its subscribers may read it again at once.
TEST(StoreChanges, TheStoreTellsItsSubscribersAfterUnlocking) {
    storetest::Harness h;
    h.store.AddProduct(u"IF01");
    // No price used here is negative, so a handler that is never called fails the final check.
    double seen = -1;
    // The read runs on a second thread because the store's mutex is recursive: the applying thread
    // could lock it again even while holding it and would prove nothing. If the lock were still
    // held, the join would never return.
    Subscription token = h.store.Subscribe(Topic::Quote, u"IF01", [&](const Change &) {
        // Another thread could take the lock now: the applier has let go of it.
        std::thread([&] { seen = h.store.GetLastPrice(u"IF01"); }).join();
    });
    tagPRODUCTRECORD quote{};
    platform::copyField(quote.code, u"IF01");
    quote.last = 4123.5;
    h.store.ApplyQuote(quote);
    EXPECT_EQ(seen, 4123.5);
}

} // namespace
