// The main frame as the data store asks for it, over the GUI bridge: message boxes by string
// id, the posted forced log-out (cast 10), calls queued for the GUI thread, and the trade
// notices, which go to whatever shows them (nothing until the notices are set).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "Quorvex/session/StoreInterfaces.h"
#include "platform/ui/GuiBridge.h"

class QWidget;

class CStoreMainFrameLink : public store::IStoreMainFrame {
public:
    using NoticeHandler = std::function<void(const tagORDERPUSH &push, int mode)>;

    explicit CStoreMainFrameLink(platform::ui::GuiBridge &bridge) : m_bridge(bridge) {}

    // GUI thread, at start-up: who shows the trade notices, and the owner of the boxes.
    void SetNoticeHandler(NoticeHandler handler) { m_notices = std::move(handler); }
    void SetMessageBoxParent(QWidget *parent) { m_boxParent = parent; }

    void ShowTradeNotice(const tagORDERPUSH &push, int mode) override;
    void ShowStringMessage(uint32_t stringId) override;
    void PostForcedLogout() override;
    void PostToGuiThread(std::function<void()> call) override;
    void RunOnGuiThread(std::function<void()> call) override;

private:
    platform::ui::GuiBridge &m_bridge;
    NoticeHandler m_notices;
    QPointer<QWidget> m_boxParent;
};
