// The GUI bridge: sends from a worker run on the GUI thread, sends on the GUI thread run in
// place, the named messages go nowhere without a main frame, and closing frees waiting workers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ui/GuiBridge.h"

using namespace platform::ui;

namespace {

// Turns the GUI thread's event loop until `done` (bounded by turns, not by time).
void pumpUntil(const std::atomic<bool> &done) {
    for (int turn = 0; turn < 200000 && !done; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::yield();
    }
}

struct RecordingFrame : IMessageTarget {
    intptr_t onRegisteredMessage(RegisteredMessage message, uintptr_t wParam, intptr_t lParam) override {
        last = message;
        lastW = wParam;
        lastL = lParam;
        thread = QThread::currentThread();
        ++calls;
        return 77;
    }
    RegisteredMessage last{};
    uintptr_t lastW = 0;
    intptr_t lastL = 0;
    QThread *thread = nullptr;
    int calls = 0;
};

} // namespace

TEST(GuiBridge, SendFromAWorkerRunsOnTheGuiThreadAndWaits) {
    GuiBridge bridge;
    QThread *ranOn = nullptr;
    std::atomic<bool> done{false};
    bool sent = false;
    std::thread worker([&] {
        sent = bridge.send([&] { ranOn = QThread::currentThread(); });
        done = true;
    });
    pumpUntil(done);
    worker.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(ranOn, QThread::currentThread());
}

TEST(GuiBridge, SendOnTheGuiThreadRunsDirectly) {
    GuiBridge bridge;
    bool ran = false;
    EXPECT_TRUE(bridge.send([&] { ran = true; }));
    EXPECT_TRUE(ran); // no event loop turned
}

TEST(GuiBridge, PostQueuesForTheNextTurn) {
    GuiBridge bridge;
    int order = 0;
    int postedAt = 0;
    bridge.post([&] { postedAt = ++order; });
    EXPECT_EQ(postedAt, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(postedAt, 1);
}

TEST(GuiBridge, ATurnRunsWhatWasQueuedAndLetsLaterEventsGoBeforeLaterCalls) {
    GuiBridge bridge;
    QObject target;
    std::vector<char> order;
    bridge.post([&] {
        order.push_back('A');
        QMetaObject::invokeMethod(
            &target, [&] { order.push_back('X'); }, Qt::QueuedConnection);
        bridge.post([&] { order.push_back('C'); });
    });
    bridge.post([&] { order.push_back('B'); });
    for (int turn = 0; turn < 100 && order.size() < 4; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<char>{'A', 'B', 'X', 'C'}));
}

// A call that runs an event loop of its own (a modal dialog) still has the calls after it served:
// the one queued before it began and one queued while its loop runs.
TEST(GuiBridge, ACallsOwnEventLoopServesTheCallsAfterIt) {
    GuiBridge bridge;
    std::vector<char> order;
    bridge.post([&] {
        order.push_back('A');
        bridge.post([&] { order.push_back('C'); });
        QEventLoop loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit); // a safety net only
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (order.size() == 3)
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        order.push_back('a');
    });
    bridge.post([&] { order.push_back('B'); });
    for (int turn = 0; turn < 1000 && order.size() < 4; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(order, (std::vector<char>{'A', 'B', 'C', 'a'}));
}

TEST(GuiBridge, CloseReleasesAWorkerWaitingInASend) {
    GuiBridge bridge;
    std::atomic<bool> queued{false};
    std::atomic<bool> done{false};
    bool sent = true;
    bool ran = false;
    std::thread worker([&] {
        queued = true;
        sent = bridge.send([&] { ran = true; });
        done = true;
    });
    while (!queued)
        std::this_thread::yield();
    // The GUI thread never turns its loop here: without close() the join would hang.
    bridge.close();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(sent);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(bridge.post([] {}));
}

TEST(GuiBridge, NamedMessagesAreNoOpsWithoutAMainFrame) {
    GuiBridge bridge;
    EXPECT_FALSE(bridge.hasMainFrame());
    std::atomic<intptr_t> result{-1};
    std::thread worker([&] { result = bridge.sendToMainFrame(RegisteredMessage::ErrorCast, 3, 0); });
    worker.join(); // returns without the GUI thread's help
    EXPECT_EQ(result, 0);
    bridge.postToMainFrame(RegisteredMessage::Relogin, 0, 0);
    QCoreApplication::processEvents();
}

TEST(GuiBridge, NamedMessagesReachTheMainFrameOnTheGuiThread) {
    GuiBridge bridge;
    RecordingFrame frame;
    QObject frameObject;
    bridge.setMainFrame(&frame, &frameObject);
    std::atomic<bool> done{false};
    intptr_t result = 0;
    std::thread worker([&] {
        result = bridge.sendToMainFrame(RegisteredMessage::Cast, 12, 34);
        done = true;
    });
    pumpUntil(done);
    worker.join();
    EXPECT_EQ(result, 77);
    EXPECT_EQ(frame.last, RegisteredMessage::Cast);
    EXPECT_EQ(frame.lastW, 12u);
    EXPECT_EQ(frame.lastL, 34);
    EXPECT_EQ(frame.thread, QThread::currentThread());
}

TEST(GuiBridge, AFrameGoneBeforeItsPostIsSkipped) {
    GuiBridge bridge;
    RecordingFrame frame;
    auto frameObject = std::make_unique<QObject>();
    bridge.setMainFrame(&frame, frameObject.get());
    bridge.postToMainFrame(RegisteredMessage::Relogin, 0, 0);
    bridge.postTo(frameObject.get(), &frame, RegisteredMessage::SetTitle, 0, 0);
    frameObject.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.calls, 0);
}

TEST(GuiBridge, RegisteredNamesAreTheProgramsOwn) {
    EXPECT_STREQ(registeredMessageName(RegisteredMessage::Cast), "WM_REG_CAST");
    EXPECT_STREQ(registeredMessageName(RegisteredMessage::HitCaptionButton),
                 "WMU_HITCAPBUTTON--{46CB2AA1-EB38-48ab-A4EC-D7C1D5D15648}");
    EXPECT_STREQ(registeredMessageName(RegisteredMessage::GridRButtonUp), "WDG_RBUTTONUP");
}

TEST(GuiBridge, SendsAreServedWhileAModalDialogRuns) {
    GuiBridge bridge;
    QDialog dialog;
    std::atomic<bool> served{false};
    // A safety net only: the worker's own send ends the dialog when the bridge works.
    QTimer::singleShot(60000, &dialog, &QDialog::reject);
    std::thread worker([&] {
        bridge.send([&] {
            served = true;
            dialog.accept();
        });
    });
    const int result = dialog.exec();
    worker.join();
    EXPECT_TRUE(served);
    EXPECT_EQ(result, QDialog::Accepted);
}
