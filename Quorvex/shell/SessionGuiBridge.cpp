// The session's messages through the GUI bridge.
#include "Quorvex/shell/SessionGuiBridge.h"

#include <QWidget>

#include "platform/ui/MessageBoxes.h"

using platform::ui::RegisteredMessage;

// Carries session events to the main frame and the login dialog through m_bridge. The calls that
// send data pass addresses of their own arguments, so a receiver may use them only until the call
// returns. The posted ones carry plain numbers or a callback that refers to no local variable. The
// dialog pointer and the last progress text are shared state, read and written under m_mutex.
void CSessionGuiBridge::SetLoginDialog(ILoginProgressTarget *dialog, QObject *dialogObject) {
    m_loginDialogObject = dialogObject;
    std::lock_guard lock(m_mutex);
    m_loginDialog = dialog;
}

bool CSessionGuiBridge::hasMainFrame() const {
    return m_bridge.hasMainFrame();
}

void CSessionGuiBridge::sendCast(uint32_t castKind, session::ByteSpan data) {
    m_bridge.sendToMainFrame(RegisteredMessage::Cast, castKind, reinterpret_cast<intptr_t>(&data));
}

void CSessionGuiBridge::postCast(uint32_t castKind) {
    m_bridge.postToMainFrame(RegisteredMessage::Cast, castKind, 0);
}

void CSessionGuiBridge::sendBookData(const tagBOOKDATAKEY &key, session::ByteSpan data) {
    m_bridge.sendToMainFrame(RegisteredMessage::RecvBookData, reinterpret_cast<uintptr_t>(&key),
                             reinterpret_cast<intptr_t>(&data));
}

void CSessionGuiBridge::sendErrorCast(uint32_t pushKind, session::ByteSpan body) {
    m_bridge.sendToMainFrame(RegisteredMessage::ErrorCast, pushKind, reinterpret_cast<intptr_t>(&body));
}

void CSessionGuiBridge::postRelogin() {
    m_bridge.postToMainFrame(RegisteredMessage::Relogin, 0, 0);
}

void CSessionGuiBridge::postMessageBox(uint32_t stringId) {
    m_bridge.post([this, stringId] { platform::ui::messageBoxById(m_boxParent.data(), stringId); });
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
        // The text is stored whether or not a dialog is set, so lastProgressText returns it in
        // both cases.
        std::lock_guard lock(m_mutex);
        m_lastProgress.assign(text);
    }
    const std::u16string copy(text);
    // The callback refers to `copy` on this stack frame, so it must have run before send returns.
    m_bridge.send([this, &copy] {
        ILoginProgressTarget *dialog = nullptr;
        {
            // The pointer is copied out so that the lock is not held while the dialog's own code
            // runs.
            std::lock_guard lock(m_mutex);
            dialog = m_loginDialog;
        }
        if (dialog != nullptr && !m_loginDialogObject.isNull())
            dialog->OnProgressText(copy);
    });
}
