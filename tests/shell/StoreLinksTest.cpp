// How the data store reaches the session and the main frame: account and subscription calls go
// to the application's session, string messages show in the current language, and the forced
// log-out is posted to the main frame (and dropped while there is none).
#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QWidget>

#include "Quorvex/session/StoreWire.h"
#include "Quorvex/shell/gui/StoreMainFrameLink.h"
#include "Quorvex/shell/gui/StoreSessionLink.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

using namespace platform::ui;

namespace {

struct RecordingFrame : IMessageTarget {
    intptr_t onRegisteredMessage(RegisteredMessage message, uintptr_t wParam, intptr_t) override {
        messages.push_back({message, wParam});
        return 0;
    }
    std::vector<std::pair<RegisteredMessage, uintptr_t>> messages;
};

} // namespace

TEST(StoreSessionLink, TheAccountGoesToTheSession) {
    CTradeSession session;
    CStoreSessionLink link(session);
    link.SetAccount(u"C1024");
    EXPECT_EQ(session.Account(), u"C1024");
}

TEST(StoreMainFrameLink, ForcedLogoutIsPostedToTheMainFrame) {
    GuiBridge bridge;
    CStoreMainFrameLink link(bridge);
    link.PostForcedLogout(); // no main frame yet: dropped
    RecordingFrame frame;
    QObject frameObject;
    bridge.setMainFrame(&frame, &frameObject);
    link.PostForcedLogout();
    EXPECT_TRUE(frame.messages.empty()); // posted, not run in place
    QCoreApplication::processEvents();
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0].first, RegisteredMessage::Cast);
    EXPECT_EQ(frame.messages[0].second, 10u);
}

TEST(StoreMainFrameLink, StringMessagesShowOnTheGuiThreadAndCallsQueue) {
    GuiBridge bridge;
    CStoreMainFrameLink link(bridge);
    RecordingMessageBoxes boxes;
    setMessageBoxes(&boxes);
    static const QxResString strings[] = {{703, u"still loading"}};
    QxResourceTable table{};
    table.version = kQxResourceVersion;
    table.strings = strings;
    table.stringCount = 1;
    resources().setLanguage(&table);
    link.ShowStringMessage(703);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "still loading");
    bool ran = false;
    link.PostToGuiThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    resources().setLanguage(nullptr);
    setMessageBoxes(nullptr);
}

TEST(StoreMainFrameLink, TradeNoticesGoToTheirHandler) {
    GuiBridge bridge;
    CStoreMainFrameLink link(bridge);
    tagORDERPUSH push{};
    link.ShowTradeNotice(push, store::TRADE_NOTICE_TRADE); // no handler yet: nothing
    int mode = 0;
    link.SetNoticeHandler([&](const tagORDERPUSH &, int m) { mode = m; });
    link.ShowTradeNotice(push, store::TRADE_NOTICE_ACCEPTED);
    EXPECT_EQ(mode, store::TRADE_NOTICE_ACCEPTED);
}
