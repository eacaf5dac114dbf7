// The trading session's view of the GUI, over the GUI bridge: the session's decoded push records
// go to the main frame's push handler on the GUI thread (skipped while no main frame exists), its
// message boxes and refreshes are posted to the GUI thread, and its progress texts go to the
// login dialog.
#pragma once

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Quorvex/session/SessionInterfaces.h"
#include "platform/ui/GuiBridge.h"

class QWidget;

// The login dialog as the session reports to it: a progress text (command 200), on the GUI
// thread.
class ILoginProgressTarget {
public:
    virtual ~ILoginProgressTarget() = default;
    virtual void OnProgressText(const std::u16string &text) = 0;
};

class CSessionGuiBridge : public session::ISessionGui {
public:
    explicit CSessionGuiBridge(platform::ui::GuiBridge &bridge);

    // GUI thread: the login dialog while it exists (null when it closes).
    void SetLoginDialog(ILoginProgressTarget *dialog, QObject *dialogObject);
    // GUI thread: what a connection-status refresh runs (the window manager's).
    void SetConnectionStatusRefresh(std::function<void()> refresh) { m_refreshConnectionStatus = std::move(refresh); }
    // GUI thread: what applies each push record (the main frame's push handlers), set while the
    // main frame's push host exists.
    void SetPushHandler(std::function<void(const session::PushRecord &)> handler) {
        m_pushHandler = std::move(handler);
    }
    // GUI thread: what runs around a batch of pushes (true before it, false after): the window
    // manager's merging of refreshes.
    void SetPushBatchScope(std::function<void(bool)> scope) { m_pushBatchScope = std::move(scope); }
    // The owner of the session's message boxes.
    void SetMessageBoxParent(QWidget *parent) { m_boxParent = parent; }
    // GUI thread: what a successful login runs (the main frame's timer and menu).
    void SetLoginSucceededHandler(std::function<void()> handler) { m_loginSucceeded = std::move(handler); }
    // GUI thread: the trade and price connection-loss notices wait `graceMs` and are shown only
    // when the main connection still stands then. When the server goes away, the main
    // connection's loss may come a moment after the others, and its relogin covers them all.
    void SetConnectionNoticeGate(std::function<bool()> mainConnectionStands, int graceMs);
    // GUI thread: what tells the user of a refused or unanswered request.
    void SetRequestOutcomeHandler(std::function<void(const session::RequestOutcome &)> handler) {
        m_requestOutcome = std::move(handler);
    }
    // GUI thread: the relogin has begun; notices still waiting are dropped.
    void DropConnectionNotices();

    bool hasMainFrame() const override;
    void sendPushes(const session::PushBatch &batch) override;
    void postPushes(session::PushBatch &&batch) override;
    void awaitPushes() override;
    void postPush(const session::PushBatch::Item &item) override;
    void postRelogin() override;
    void postMessageBox(uint32_t stringId) override;
    void postRequestOutcome(const session::RequestOutcome &outcome) override;
    void postRefreshConnectionStatus() override;
    bool hasLoginDialog() const override;
    std::u16string lastProgressText() const override;
    void sendProgressText(std::u16string_view text) override;
    std::u16string languageString(uint32_t stringId) const override;
    bool sendMessageBox(uint32_t stringId, std::u16string_view text, bool okCancel) override;
    void openAddress(std::u16string_view address) override;
    void sendLoginSucceeded() override;

private:
    void showMessageBox(uint32_t stringId);
    void showWaitingNotices();
    // GUI thread: the record to the push handler while the main frame exists; false once it is gone.
    bool applyPush(const session::PushRecord &record);
    void applyBatch(const session::PushBatch &batch);
    // The send itself, apart from the overridable sendPushes, so that a post falling back to a
    // send is not handed over twice to a bridge that watches both (the quote path bench).
    void sendBatch(const session::PushBatch &batch);

    platform::ui::GuiBridge &m_bridge;
    // Batches posted and not yet applied; past kMostPostedBatches a batch is sent instead, so a
    // GUI thread that falls behind holds the dispatcher back rather than a queue growing.
    static constexpr uint32_t kMostPostedBatches = 4;
    std::atomic<uint32_t> m_postedBatches{0};
    // The batch posted last (the posting thread's): records that follow it join it while it waits,
    // until it holds kMostRecordsJoined; then batches count against kMostPostedBatches again.
    std::shared_ptr<session::PushBatch> m_lastPosted;
    static constexpr size_t kMostRecordsJoined = 4096;
    mutable std::mutex m_mutex;
    ILoginProgressTarget *m_loginDialog = nullptr;
    QPointer<QObject> m_loginDialogObject; // read on the GUI thread only
    std::u16string m_lastProgress;
    std::function<void()> m_refreshConnectionStatus;
    QPointer<QWidget> m_boxParent;
    std::function<void()> m_loginSucceeded;
    std::function<bool()> m_mainConnectionStands; // GUI thread, like the two below
    QTimer m_noticeGrace;
    std::vector<uint32_t> m_waitingNotices;
    std::function<void(bool)> m_pushBatchScope;
    std::function<void(const session::PushRecord &)> m_pushHandler;
    std::function<void(const session::RequestOutcome &)> m_requestOutcome;
};
