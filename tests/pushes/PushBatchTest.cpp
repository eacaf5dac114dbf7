// A batch of pushes as the session hands it to the main frame: one call onto the GUI thread, in
// which every push reaches the handlers in arrival order (quotes, an order push, a trade and an
// error notice among them) between the start and the end of the window manager's batch.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QWidget>
#include <atomic>
#include <thread>

#include "PushRecorders.h"
#include "Quorvex/shell/SessionGuiBridge.h"

using namespace pushtest;
using platform::ui::RegisteredMessage;

namespace {

Body quoteData() {
    Body b(160);
    b.at<double>(0, 104).at<double>(16, 100).text8(144, "10:15:30");
    return b;
}

// The main frame's handler as the push host wires it: each message to its push handler.
struct HandlerFrame : platform::ui::IMessageTarget {
    explicit HandlerFrame(pushes::PushContext &c) : ctx(c) {}
    intptr_t onRegisteredMessage(RegisteredMessage message, uintptr_t wParam, intptr_t lParam) override {
        const auto *span = reinterpret_cast<const session::ByteSpan *>(lParam);
        const pushes::Bytes data(span->data(), span->size());
        if (message == RegisteredMessage::Cast)
            return pushes::OnCast(ctx, static_cast<uint32_t>(wParam), data);
        if (message == RegisteredMessage::RecvBookData)
            return pushes::OnRecvBookData(ctx, reinterpret_cast<const tagBOOKDATAKEY *>(wParam), &data);
        return pushes::OnErrorCast(ctx, static_cast<uint32_t>(wParam), data);
    }
    pushes::PushContext &ctx;
};

struct Rig : RecordingRig {
    HandlerFrame handler{ctx};
    QObject frameObject;
    platform::ui::GuiBridge bridge;
    CSessionGuiBridge gui{bridge};

    Rig() {
        frame.subscriptions[7] = u"HSIZ6";
        bridge.setMainFrame(&handler, &frameObject);
        gui.SetPushBatchScope([this](bool begin) { log.push_back(begin ? "batch begins" : "batch ends"); });
    }
    ~Rig() { bridge.clearMainFrame(); }
};

session::PushBatch mixedBatch() {
    const Body quote = quoteData();
    const Body order(632);
    const tagBOOKDATAKEY key{7, BOOKDATA_QUOTE, 1};
    session::PushBatch batch;
    batch.add(session::PushBatch::Kind::BookData, 0, key, quote.span());
    batch.add(session::PushBatch::Kind::Cast, CLIENTORDER_ORDERRECEIVE, {}, order.span());
    batch.add(session::PushBatch::Kind::BookData, 0, key, quote.span());
    batch.add(session::PushBatch::Kind::Cast, CLIENTORDER_TRADE, {}, order.span());
    batch.add(session::PushBatch::Kind::ErrorCast, CLIENTORDER_TRADE, {}, order.span());
    batch.add(session::PushBatch::Kind::BookData, 0, key, quote.span());
    return batch;
}

const std::vector<std::string> kApplied = {"batch begins",         "ApplyQuote:HSIZ6", "ApplyOrderReceived:632",
                                           "ApplyQuote:HSIZ6",     "ApplyTrade:632",
                                           "ShowTradeNotice2:632", // the error notice
                                           "ApplyQuote:HSIZ6",     "batch ends"};

TEST(PushBatch, AppliesEveryPushInArrivalOrderWithinOneBatch) {
    Rig rig;
    rig.gui.sendPushBatch(mixedBatch());
    EXPECT_EQ(rig.log, kApplied);
}

TEST(PushBatch, FromTheDispatcherThreadIsOneCallOntoTheGuiThread) {
    Rig rig;
    const session::PushBatch batch = mixedBatch();
    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        rig.gui.sendPushBatch(batch);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    dispatcher.join();
    EXPECT_EQ(rig.log, kApplied); // one begin and one end: the pushes ran in one call
}

TEST(PushBatch, WithoutAMainFrameNothingIsApplied) {
    Rig rig;
    rig.bridge.clearMainFrame();
    rig.gui.sendPushBatch(mixedBatch());
    EXPECT_TRUE(rig.log.empty());
}

} // namespace
