// Pushes by kind: which are applied or handed to the main frame as their record, which reach it
// as a server error, and which are never applied while their error word is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>

#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;

struct PushRow {
    uint16_t kind;
    uint32_t error;
    std::string gui;   // expected main-frame event ("" none)
    uint32_t guiKind;  // its cast or push kind
    bool errorCast;    // also (or only) an error notice
    std::string store; // expected store call ("" none)
};

const PushRow kRows[] = {
    {2, 0, "", 0, false, ""},
    {3, 0, "cast", 3, false, ""},
    {3, 36, "", 0, true, ""},
    {4, 0, "cast", 4, false, ""},
    {4, 36, "", 0, true, ""},
    {5, 0, "", 0, false, ""},
    {5, 36, "", 0, true, ""},
    {6, 0, "", 0, false, ""},
    {8, 0, "", 0, false, ""},
    {8, 0x3003, "", 0, true, ""},
    {9, 0, "", 0, false, "ApplyAdminUserInfo"},
    {9, 5, "", 0, false, ""},
    {10, 0, "post", 10, false, ""},
    {10, 7, "post", 10, false, ""},
    {11, 0, "cast", 11, false, ""},
    {12, 0, "cast", 12, false, ""},
    {12, 36, "", 0, false, ""}, // neither applied nor shown
    {13, 0, "cast", 13, false, ""},
    {16, 0, "cast", 16, false, ""},
    {17, 0, "cast", 17, false, ""},
    {18, 0, "cast", 18, false, ""},
    {20, 0, "", 0, false, ""},
    {21, 0, "cast", 21, false, ""},
    {21, 30, "", 0, false, ""}, // the main frame shows no order-status error
    {22, 0, "cast", 22, false, ""},
    {24, 0, "cast", 24, false, ""},
    {26, 0, "cast", 26, false, ""},
    {26, 1, "", 0, false, ""},
    {27, 0, "", 0, false, ""},
    {27, 0x3005, "", 0, true, ""},
    {28, 0, "", 0, false, ""},
    {29, 0, "cast", 29, false, ""},
    {31, 0, "", 0, false, ""},
    {0x8405, 0, "", 0, false, ""},
};

// The casts whose records keep the push body for the store to read.
constexpr uint16_t kBodyKept[] = {3, 4, 13, 16, 17, 18, 21};

bool keepsBody(uint16_t kind) {
    return std::find(std::begin(kBodyKept), std::end(kBodyKept), kind) != std::end(kBodyKept);
}

class PushRouting : public SessionFixture {
protected:
    // A push that always reaches the main frame, so the test knows the dispatcher has handled
    // what came before.
    void sync(uint32_t marker) {
        const std::vector<uint8_t> body = Bytes().u32(0, 0).u32(4, marker).data();
        engine.deliver(mainConn(), push(PUSH_ADMINUSER, body));
        ASSERT_TRUE(eventually([&] {
            const std::vector<GuiEvent> events = gui.events();
            return !events.empty() && events.back().kind == PUSH_ADMINUSER && events.back().data == body;
        }));
    }
};

TEST_F(PushRouting, EachKindIsRoutedAsItsTableSays) {
    uint32_t marker = 1;
    for (const PushRow &row : kRows) {
        const std::vector<GuiEvent> before = gui.events();
        const size_t storeBefore = store.calls().size();
        // Long enough for every field a record reads.
        const std::vector<uint8_t> body = Bytes().u32(0, row.error).u32(4, 0xABCD).u32(8, row.kind).resize(700).data();
        engine.deliver(mainConn(), push(row.kind, body));
        sync(marker++);

        std::vector<GuiEvent> added = gui.events();
        added.erase(added.begin(), added.begin() + static_cast<long>(before.size()));
        added.pop_back(); // the marker
        size_t expected = (row.gui.empty() ? 0 : 1) + (row.errorCast ? 1 : 0);
        ASSERT_EQ(added.size(), expected) << "push " << row.kind << " error " << row.error;
        size_t at = 0;
        if (row.errorCast) {
            EXPECT_EQ(added[at].what, "error") << row.kind;
            EXPECT_EQ(added[at].kind, row.kind);
            EXPECT_EQ(added[at].data, body); // the notice reads the code from the body
            ++at;
        }
        if (!row.gui.empty()) {
            EXPECT_EQ(added[at].what, row.gui) << row.kind;
            EXPECT_EQ(added[at].kind, row.guiKind) << row.kind;
            if (row.gui == "cast")
                EXPECT_EQ(added[at].data, keepsBody(row.kind) ? body : std::vector<uint8_t>()) << row.kind;
        }
        const std::vector<StoreCall> calls = store.calls();
        if (row.store.empty()) {
            EXPECT_EQ(calls.size(), storeBefore) << row.kind;
        } else {
            ASSERT_EQ(calls.size(), storeBefore + 1) << row.kind;
            EXPECT_EQ(calls.back().what, row.store);
            EXPECT_EQ(calls.back().data, body);
        }
    }
}

TEST_F(PushRouting, BookDataIsDeliveredWhateverItsFirstWordWithItsSubscribedProduct) {
    session->AddQuoteSubscription(SUBSCRIBE_MINUTE, u"IF2501", 77);
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    Bytes body;
    body.u32(0, 77).u8(4, BOOKDATA_MINUTE).u16(6, 5).raw(8, data);
    engine.deliver(priceConn(), push(PUSH_BOOKDATA, body.data()));
    ASSERT_TRUE(eventually([&] { return gui.count("book") == 1; }));
    const GuiEvent book = gui.events()[0];
    EXPECT_EQ(book.text, u"IF2501");
    EXPECT_EQ(book.key.kind, uint32_t{BOOKDATA_MINUTE});
    EXPECT_EQ(book.key.count, 5u);
    EXPECT_EQ(book.data, data);
    EXPECT_EQ(gui.count("error"), 0u);
}

// The subscription is resolved where the push arrives: book data for an id the session has not
// recorded never leaves the dispatcher, broadcast text needs none, and an unknown kind goes nowhere.
TEST_F(PushRouting, BookDataWithoutItsSubscriptionIsDroppedAndBroadcastTextNeedsNone) {
    const uint8_t kinds[] = {BOOKDATA_QUOTE, BOOKDATA_DEPTH, BOOKDATA_LONGDEPTH, BOOKDATA_MINUTE, 6};
    for (uint8_t kind : kinds)
        engine.deliver(priceConn(), push(PUSH_BOOKDATA, Bytes().u32(0, 8).u8(4, kind).resize(8 + 160).data()));
    engine.deliver(mainConn(), push(PUSH_BOOKDATA, Bytes().u32(0, 99).u8(4, BOOKDATA_BROADCAST).u32(8, 1).data()));
    sync(1);
    ASSERT_EQ(gui.events().size(), 2u);
    EXPECT_EQ(gui.events()[0].what, "book");
    EXPECT_EQ(gui.events()[0].key.kind, uint32_t{BOOKDATA_BROADCAST});
    EXPECT_EQ(gui.events()[0].data, Bytes().u32(0, 1).data());
}

TEST_F(PushRouting, APushTooShortForItsHeaderIsDropped) {
    engine.deliver(mainConn(), push(PUSH_BOOKDATA, {1, 2, 3}));
    engine.deliver(mainConn(), push(CLIENTORDER_TRADE, {0, 0}));
    sync(1);
    EXPECT_EQ(gui.events().size(), 1u); // only the marker
}

TEST_F(PushRouting, NothingIsSentWhileThereIsNoMainFrame) {
    gui.close();
    engine.deliver(mainConn(), push(CLIENTORDER_TRADE, Bytes().u32(0, 36).data()));
    engine.deliver(mainConn(), push(PUSH_MESSAGEBOX, Bytes().u32(0, 0).data()));
    engine.deliver(mainConn(), push(PUSH_ADMINFIGURES, Bytes().u32(0, 0).data()));
    // The figures are applied on the dispatcher thread all the same: they show it has run.
    ASSERT_TRUE(eventually([&] { return store.count("ApplyAdminUserInfo") == 1; }));
    EXPECT_TRUE(gui.events().empty());
}

// The dispatcher holds the first push in the main frame while more arrive; then it takes them all.
class PushBatching : public PushRouting {
protected:
    void holdFirstCast() {
        gui.onCast([this](uint32_t) {
            gui.onCast(nullptr);
            held.set_value();
            release.get_future().wait();
        });
        engine.deliver(mainConn(), push(PUSH_ADMINUSER, Bytes().u32(0, 0).data()));
        held.get_future().wait();
    }
    std::promise<void> held;
    std::promise<void> release;
};

TEST_F(PushBatching, PushesWaitingTogetherReachTheMainFrameInOneBatchInArrivalOrder) {
    holdFirstCast();
    session->AddQuoteSubscription(SUBSCRIBE_QUOTE, u"IF2501", 7);
    const std::vector<uint8_t> quote =
        Bytes().u32(0, 7).u8(4, BOOKDATA_QUOTE).u16(6, 1).u32(8, 1).resize(8 + 156).data();
    const std::vector<uint8_t> order = Bytes().u32(0, 0).u32(4, 11).data();
    const std::vector<uint8_t> failed = Bytes().u32(0, 36).u32(4, 12).data();
    engine.deliver(priceConn(), push(PUSH_BOOKDATA, quote));
    engine.deliver(tradeConn(), push(CLIENTORDER_ORDERRECEIVE, order));
    engine.deliver(priceConn(), push(PUSH_BOOKDATA, quote));
    engine.deliver(tradeConn(), push(CLIENTORDER_TRADE, order));
    engine.deliver(tradeConn(), push(CLIENTORDER_ORDERRECEIVE, failed));
    engine.deliver(priceConn(), push(PUSH_BOOKDATA, quote));
    release.set_value();
    ASSERT_TRUE(eventually([&] { return gui.events().size() == 7; }));
    EXPECT_EQ(gui.batchSizes(), (std::vector<size_t>{1, 6}));
    std::vector<std::string> order8;
    for (const GuiEvent &e : gui.events())
        order8.push_back(e.what + std::to_string(e.kind));
    EXPECT_EQ(order8, (std::vector<std::string>{"cast17", "book1", "cast3", "book1", "cast4", "error3", "book1"}));
}

TEST_F(PushBatching, WhatIsAppliedOutsideTheBatchKeepsItsPlace) {
    holdFirstCast();
    const std::vector<uint8_t> order = Bytes().u32(0, 0).u32(4, 11).data();
    engine.deliver(tradeConn(), push(CLIENTORDER_ORDERRECEIVE, order));
    engine.deliver(mainConn(), push(PUSH_ADMINFIGURES, Bytes().u32(0, 0).data()));
    engine.deliver(tradeConn(), push(CLIENTORDER_TRADE, order));
    engine.deliver(mainConn(), push(PUSH_FORCELOGOUT, Bytes().u32(0, 0).data()));
    engine.deliver(tradeConn(), push(CLIENTORDER_TRADE, order));
    release.set_value();
    ASSERT_TRUE(eventually([&] { return gui.events().size() == 5; }));
    // The store's figures and the posted log-out split the run where they came.
    EXPECT_EQ(gui.batchSizes(), (std::vector<size_t>{1, 1, 1, 1}));
    std::vector<std::string> seen;
    for (const GuiEvent &e : gui.events())
        seen.push_back(e.what + std::to_string(e.kind));
    EXPECT_EQ(seen, (std::vector<std::string>{"cast17", "cast3", "cast4", "post10", "cast4"}));
    EXPECT_EQ(store.count("ApplyAdminUserInfo"), 1u);
}

} // namespace
