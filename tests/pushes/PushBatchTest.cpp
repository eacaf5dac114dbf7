// A batch of push records as the session hands it to the main frame: one call onto the GUI
// thread, in which every record reaches the handlers in arrival order (quotes, an order push, a trade and an
// error notice among them) between the start and the end of the window manager's batch.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>

#include "PushRecorders.h"
#include "Quorvex/shell/gui/SessionGuiBridge.h"

using namespace pushtest;
using platform::ui::RegisteredMessage;

namespace {

Body quoteData() {
    Body b(160);
    b.at<double>(0, 104).at<double>(16, 100).text8(144, "10:15:30");
    return b;
}

// The main frame as the GUI bridge knows it; the records go to the push handlers.
struct MainFrame : platform::ui::IMessageTarget {
    intptr_t onRegisteredMessage(RegisteredMessage, uintptr_t, intptr_t) override { return 0; }
};

struct Rig : RecordingRig {
    MainFrame mainFrame;
    QObject frameObject;
    platform::ui::GuiBridge bridge;
    CSessionGuiBridge gui{bridge};

    Rig() {
        bridge.setMainFrame(&mainFrame, &frameObject);
        gui.SetPushHandler([this](const session::PushRecord &record) { pushes::Apply(ctx, record); });
        gui.SetPushBatchScope([this](bool begin) { log.push_back(begin ? "batch begins" : "batch ends"); });
    }
    ~Rig() { bridge.clearMainFrame(); }
};

session::PushBatch mixedBatch() {
    const Body quote = quoteData();
    const Body order(632);
    const tagBOOKDATAKEY key{7, BOOKDATA_QUOTE, 1};
    const auto quoteRecord = [&] { return *session::DecodeBookData(key, u"HSIZ6", quote.span()); };
    session::PushBatch batch;
    batch.add(BOOKDATA_QUOTE, quoteRecord());
    batch.add(CLIENTORDER_ORDERRECEIVE, *session::DecodeCast(CLIENTORDER_ORDERRECEIVE, order.span()));
    batch.add(BOOKDATA_QUOTE, quoteRecord());
    batch.add(CLIENTORDER_TRADE, *session::DecodeCast(CLIENTORDER_TRADE, order.span()));
    batch.add(CLIENTORDER_TRADE, *session::DecodeErrorCast(CLIENTORDER_TRADE, order.span()));
    batch.add(BOOKDATA_QUOTE, quoteRecord());
    return batch;
}

const std::vector<std::string> kApplied = {"batch begins",         "ApplyQuote:HSIZ6", "ApplyOrderReceived:632",
                                           "ApplyQuote:HSIZ6",     "ApplyTrade:632",
                                           "ShowTradeNotice2:632", // the error notice
                                           "ApplyQuote:HSIZ6",     "batch ends"};

TEST(PushBatch, AppliesEveryPushInArrivalOrderWithinOneBatch) {
    Rig rig;
    rig.gui.sendPushes(mixedBatch());
    EXPECT_EQ(rig.log, kApplied);
}

TEST(PushBatch, FromTheDispatcherThreadIsOneCallOntoTheGuiThread) {
    Rig rig;
    const session::PushBatch batch = mixedBatch();
    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        rig.gui.sendPushes(batch);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    dispatcher.join();
    EXPECT_EQ(rig.log, kApplied); // one begin and one end: the pushes ran in one call
}

// The log of `batches` applied one after the other, `joined` to a call each or each in its own.
std::vector<std::string> appliedLog(int batches, int copies, bool joined) {
    std::vector<std::string> log;
    for (int b = 0; b < batches; ++b) {
        if (!joined || b == 0)
            log.push_back("batch begins");
        for (int c = 0; c < copies; ++c)
            log.insert(log.end(), kApplied.begin() + 1, kApplied.end() - 1);
        if (!joined || b == batches - 1)
            log.push_back("batch ends");
    }
    return log;
}

session::PushBatch copiesOf(int copies) {
    session::PushBatch batch;
    for (int c = 0; c < copies; ++c)
        batch.append(mixedBatch());
    return batch;
}

// Waits for the batches posted (what the dispatcher does before a reply) from a thread of its
// own, after `post` there, while the GUI thread runs.
void awaitAfter(Rig &rig, const std::function<void()> &post) {
    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        post();
        rig.gui.awaitPushes();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    dispatcher.join();
}

// Posting returns before the GUI thread applies the batch; batches posted while one still waits
// join it, so the GUI thread wakes once for them, and a wait after the posts returns once every
// record is applied, in order.
TEST(PushBatch, PostedBatchesJoinTheOneWaitingAndAreAppliedInOrderBeforeTheWaitReturns) {
    Rig rig;
    std::thread poster([&] {
        for (int i = 0; i < 8; ++i)
            rig.gui.postPushes(mixedBatch());
    });
    poster.join(); // the GUI thread has served nothing yet
    EXPECT_TRUE(rig.log.empty());
    awaitAfter(rig, [] {});
    EXPECT_EQ(rig.log, appliedLog(8, 1, true));
}

// Past the records a waiting batch takes, batches are posted apart, and past the bound on
// batches posted and not yet applied one is sent, so a GUI thread that falls behind holds the
// dispatcher back; nothing changes place either way.
TEST(PushBatch, LargeBatchesArePostedApartAndBoundedInOrder) {
    Rig rig;
    awaitAfter(rig, [&] {
        for (int i = 0; i < 6; ++i)
            rig.gui.postPushes(copiesOf(700)); // 4,200 records each
    });
    EXPECT_EQ(rig.log, appliedLog(6, 700, false));
}

// A batch never joins one that another call was queued behind: that call keeps its place.
TEST(PushBatch, ABatchDoesNotJoinOneThatAnotherCallWaitsBehind) {
    Rig rig;
    std::thread poster([&] {
        rig.gui.postPushes(mixedBatch());
        rig.bridge.post([&] { rig.log.push_back("another call"); });
        rig.gui.postPushes(mixedBatch());
    });
    poster.join();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    std::vector<std::string> expected = kApplied;
    expected.push_back("another call");
    expected.insert(expected.end(), kApplied.begin(), kApplied.end());
    EXPECT_EQ(rig.log, expected);
}

TEST(PushBatch, WithoutAMainFrameNothingIsApplied) {
    Rig rig;
    rig.bridge.clearMainFrame();
    rig.gui.sendPushes(mixedBatch());
    rig.gui.postPushes(mixedBatch());
    EXPECT_TRUE(rig.log.empty());
}

} // namespace
