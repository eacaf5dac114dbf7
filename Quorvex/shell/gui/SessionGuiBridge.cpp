// The session's records and messages through the GUI bridge.
#include "Quorvex/shell/gui/SessionGuiBridge.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include "Quorvex/session/SessionStrings.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

using platform::ui::RegisteredMessage;

// One single-shot timer serves all waiting notices: the first starts it, and its timeout handles
// whatever has gathered by then.
CSessionGuiBridge::CSessionGuiBridge(platform::ui::GuiBridge &bridge) : m_bridge(bridge) {
    m_noticeGrace.setSingleShot(true);
    m_noticeGrace.callOnTimeout([this] { showWaitingNotices(); });
}

// `m_loginDialog` is set under the lock because `hasLoginDialog` may read it from another thread;
// the QPointer stays on the GUI thread and needs none.
void CSessionGuiBridge::SetLoginDialog(ILoginProgressTarget *dialog, QObject *dialogObject) {
    m_loginDialogObject = dialogObject;
    std::lock_guard lock(m_mutex);
    m_loginDialog = dialog;
}

bool CSessionGuiBridge::hasMainFrame() const {
    return m_bridge.hasMainFrame();
}

// The main frame is checked again here because it can go away between the posting of a call and
// its run.
bool CSessionGuiBridge::applyPush(const session::PushRecord &record) {
    if (!m_bridge.hasMainFrame() || !m_pushHandler)
        return false;
    m_pushHandler(record);
    return true;
}

// The records reach the push handler in order; the rest are skipped once the main frame is gone.
void CSessionGuiBridge::applyBatch(const session::PushBatch &batch) {
    // The scope is opened and closed around the whole loop, and the closing call also comes when
    // the loop stops early, so the handler sees true and false in pairs.
    if (m_pushBatchScope)
        m_pushBatchScope(true);
    for (const session::PushBatch::Item &item : batch.items())
        if (!applyPush(item.record))
            break;
    if (m_pushBatchScope)
        m_pushBatchScope(false);
}

// The bridge runs its calls in the order they came, so a send also waits for the batches posted
// before it.
void CSessionGuiBridge::sendPushes(const session::PushBatch &batch) {
    sendBatch(batch);
}

void CSessionGuiBridge::sendBatch(const session::PushBatch &batch) {
    if (batch.empty() || !m_bridge.hasMainFrame())
        return;
    // The batch can be captured by reference because the send returns only after the call has run
    // or been dropped.
    m_bridge.send([this, &batch] { applyBatch(batch); });
}

// A batch posted before and still waiting, with no other call behind it, takes the new records
// (up to kMostRecordsJoined): the GUI thread wakes once for both, and they are applied in the
// same order as apart.
void CSessionGuiBridge::postPushes(session::PushBatch &&batch) {
    if (batch.empty() || !m_bridge.hasMainFrame())
        return;
    const auto join = [&] { m_lastPosted->append(std::move(batch)); };
    // The size is tested before the join, so a batch may end above the limit: one holding 4,095
    // records still takes ten more and reaches 4,105. If the join is declined, `batch` has not
    // been moved from and goes on to the code below.
    if (m_lastPosted && m_lastPosted->size() < kMostRecordsJoined && m_bridge.extendQueued(m_lastPosted.get(), join))
        return;
    // With four batches waiting, the fifth is sent, which blocks this thread until the GUI thread
    // has worked through the queue.
    if (m_postedBatches.load() >= kMostPostedBatches) {
        sendBatch(batch);
        return;
    }
    // Counted before the post, since the GUI thread may run the call and subtract at once; the
    // unsigned counter would otherwise wrap below zero.
    ++m_postedBatches;
    // The queued call shares ownership of the batch. Its address is also the key by which
    // `extendQueued` finds the call, and holding `m_lastPosted` keeps that address from being
    // reused by another batch.
    m_lastPosted = std::make_shared<session::PushBatch>(std::move(batch));
    const bool queued = m_bridge.post(
        [this, posted = m_lastPosted] {
            applyBatch(*posted);
            --m_postedBatches;
        },
        m_lastPosted.get());
    if (!queued)
        --m_postedBatches;
}

// The empty call does nothing itself: calls run in order, so its return means that the batches
// posted before it are applied.
void CSessionGuiBridge::awaitPushes() {
    if (m_postedBatches.load() > 0)
        m_bridge.send([] {});
}

void CSessionGuiBridge::postPush(const session::PushBatch::Item &item) {
    if (!m_bridge.hasMainFrame())
        return;
    // The record is captured by value because the call runs after this method has returned.
    m_bridge.post([this, record = item.record] { applyPush(record); });
}

void CSessionGuiBridge::postRelogin() {
    m_bridge.postToMainFrame(RegisteredMessage::Relogin, 0, 0);
}

void CSessionGuiBridge::postMessageBox(uint32_t stringId) {
    m_bridge.post([this, stringId] { showMessageBox(stringId); });
}

// Only the two connection-loss notices wait, and only once `SetConnectionNoticeGate` has supplied
// its check; everything else is shown at once.
void CSessionGuiBridge::showMessageBox(uint32_t stringId) {
    const bool connectionNotice = stringId == IDS_TRADE_CONNECTION_LOST || stringId == IDS_PRICE_CONNECTION_LOST;
    if (!connectionNotice || !m_mainConnectionStands) {
        platform::ui::messageBoxById(m_boxParent.data(), stringId);
        return;
    }
    m_waitingNotices.push_back(stringId);
    // A running timer is not restarted, so later notices share the first one's deadline: with a
    // grace of 1,000 ms, one arriving 300 ms after the first waits only 700 ms.
    if (!m_noticeGrace.isActive())
        m_noticeGrace.start();
}

void CSessionGuiBridge::SetConnectionNoticeGate(std::function<bool()> mainConnectionStands, int graceMs) {
    m_mainConnectionStands = std::move(mainConnectionStands);
    m_noticeGrace.setInterval(graceMs);
}

void CSessionGuiBridge::DropConnectionNotices() {
    m_noticeGrace.stop();
    m_waitingNotices.clear();
}

void CSessionGuiBridge::showWaitingNotices() {
    std::vector<uint32_t> notices;
    // The list is taken out first because a message box runs its own event loop, in which new
    // notices can arrive or `DropConnectionNotices` can clear the member. The connection is asked
    // about before each box, since it may change while the previous one is open.
    notices.swap(m_waitingNotices);
    for (uint32_t stringId : notices)
        if (m_mainConnectionStands())
            platform::ui::messageBoxById(m_boxParent.data(), stringId);
}

void CSessionGuiBridge::postRequestOutcome(const session::RequestOutcome &outcome) {
    m_bridge.post([this, outcome] {
        if (m_requestOutcome)
            m_requestOutcome(outcome);
    });
}

void CSessionGuiBridge::postRefreshConnectionStatus() {
    m_bridge.post([this] {
        if (m_refreshConnectionStatus)
            m_refreshConnectionStatus();
    });
}

bool CSessionGuiBridge::hasLoginDialog() const {
    std::lock_guard lock(m_mutex);
    return m_loginDialog != nullptr;
}

std::u16string CSessionGuiBridge::lastProgressText() const {
    std::lock_guard lock(m_mutex);
    return m_lastProgress;
}

void CSessionGuiBridge::sendProgressText(std::u16string_view text) {
    {
        // The text is kept even when no login dialog exists, for `lastProgressText`.
        std::lock_guard lock(m_mutex);
        m_lastProgress.assign(text);
    }
    const std::u16string copy(text);
    m_bridge.send([this, &copy] {
        ILoginProgressTarget *dialog = nullptr;
        {
            // The lock covers only the copying of the pointer. `OnProgressText` runs without it,
            // as a dialog that called `hasLoginDialog` or `lastProgressText` from there would
            // deadlock on the non-recursive mutex.
            std::lock_guard lock(m_mutex);
            dialog = m_loginDialog;
        }
        if (dialog != nullptr && !m_loginDialogObject.isNull())
            dialog->OnProgressText(copy);
    });
}

std::u16string CSessionGuiBridge::languageString(uint32_t stringId) const {
    // The resources belong to the GUI thread (a language switch replaces them there).
    std::u16string text;
    auto lookUp = [&text, stringId] {
        if (const char16_t *found = platform::ui::resources().string(stringId))
            text = found;
    };
    // The result stays empty when the number has no text or the send is dropped.
    if (m_bridge.isGuiThread())
        lookUp();
    else
        m_bridge.send(lookUp);
    return text;
}

bool CSessionGuiBridge::sendMessageBox(uint32_t stringId, std::u16string_view text, bool okCancel) {
    const uint32_t type = okCancel ? platform::ui::MB_OKCANCEL : platform::ui::MB_OK;
    const std::u16string copy(text);
    // The answer starts as Cancel, so only a box that was really answered with OK gives true. A
    // non-empty `text` takes precedence over `stringId`.
    int answer = platform::ui::IDCANCEL;
    auto show = [&] {
        answer = copy.empty() ? platform::ui::messageBoxById(m_boxParent.data(), stringId, type)
                              : platform::ui::messageBox(m_boxParent.data(), QString::fromStdU16String(copy), type);
    };
    if (m_bridge.isGuiThread())
        show();
    else if (!m_bridge.send(show))
        return false;
    return answer == platform::ui::IDOK;
}

void CSessionGuiBridge::openAddress(std::u16string_view address) {
    // Only web addresses go to the browser: the text comes from the server.
    const QUrl url(QString::fromStdU16String(std::u16string(address)), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    m_bridge.post([url] { QDesktopServices::openUrl(url); });
}

// Sent rather than posted, so the handler has finished before the caller goes on.
void CSessionGuiBridge::sendLoginSucceeded() {
    m_bridge.send([this] {
        if (m_loginSucceeded)
            m_loginSucceeded();
    });
}
