// The data store's calls to the main frame.
#include "Quorvex/shell/gui/StoreMainFrameLink.h"

#include <QWidget>

#include "platform/ui/MessageBoxes.h"

enum : uint32_t { CAST_FORCED_LOGOUT = 10 };

void CStoreMainFrameLink::ShowTradeNotice(const tagORDERPUSH &push, int mode) {
    // The store calls this on the GUI thread (it applies order pushes there), after unlocking.
    if (m_notices)
        m_notices(push, mode);
}

void CStoreMainFrameLink::ShowStringMessage(uint32_t stringId) {
    // A box blocks its caller; on the GUI thread it shows at once, elsewhere it waits its turn.
    RunOnGuiThread([this, stringId] { platform::ui::messageBoxById(m_boxParent.data(), stringId); });
}

void CStoreMainFrameLink::PostForcedLogout() {
    m_bridge.postToMainFrame(platform::ui::RegisteredMessage::Cast, CAST_FORCED_LOGOUT, 0);
}

void CStoreMainFrameLink::PostToGuiThread(std::function<void()> call) {
    m_bridge.post(std::move(call));
}

void CStoreMainFrameLink::RunOnGuiThread(std::function<void()> call) {
    if (m_bridge.isGuiThread())
        call();
    else
        m_bridge.post(std::move(call));
}
