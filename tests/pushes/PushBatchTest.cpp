// A batch of push records as the session hands it to the main frame: one call onto the GUI
// thread, in which every record reaches the handlers in arrival order (quotes, an order push, a trade and an
// error notice among them) between the start and the end of the window manager's batch.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QWidget>
#include <atomic>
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

// Posting returns before the GUI thread applies the batch; a wait after posts (what the dispatcher
// does before a reply) returns once every batch posted is applied, in order, past the bound on
// batches posted and not yet applied as well.
TEST(PushBatch, PostedBatchesAreAppliedInOrderBeforeTheWaitReturns) {
    Rig rig;
    std::thread poster([&] { rig.gui.postPushes(mixedBatch()); });
    poster.join(); // the GUI thread has served nothing yet
    EXPECT_TRUE(rig.log.empty());

    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        for (int i = 0; i < 7; ++i)
            rig.gui.postPushes(mixedBatch());
        rig.gui.awaitPushes();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    dispatcher.join();
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i)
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
