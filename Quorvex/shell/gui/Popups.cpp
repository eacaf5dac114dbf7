// Popups and sounds of the notices.
#include "Quorvex/shell/gui/Popups.h"

#include <algorithm>

#include "Quorvex/shell/gui/MessageDLG.h"
#include "platform/core/Utf16.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Sounds.h"

namespace notices {
namespace {

// An id the module does not have yields an empty text instead of a null pointer.
std::u16string moduleText(uint32_t id) {
    const char16_t *text = platform::ui::resources().string(id);
    return text ? std::u16string(text) : std::u16string();
}

QString toQString(const std::u16string &text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Popup and sound are independent: a decision may ask for either, both or neither, and null is
// returned when only a sound was due. The caller does not own the popup, which deletes itself on
// closing, so the pointer must not be kept without a QPointer.
CMessageDLG *ShowDecision(const NoticeDecision &decision, const PopupHost &host) {
    CMessageDLG *popup = nullptr;
    if (decision.popup) {
        popup = new CMessageDLG(host.parent);
        popup->SetBackColor(decision.colour);
        popup->SetText(toQString(shelltext::FormatText(moduleText(decision.stringId), decision.args)));
        popup->show();
        popup->raise();
    }
    if (!decision.sound.empty())
        platform::ui::soundPlayer().play(decision.sound);
    if (popup && host.list) {
        // Entries of popups already gone are dropped as the list grows.
        auto &list = *host.list;
        list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<QWidget> &p) { return p.isNull(); }),
                   list.end());
        list.emplace_back(popup);
    }
    return popup;
}

CMessageDLG *ShowTradeNotice(std::span<const uint8_t> body, int mode, std::u16string_view ownUserId,
                             const tagGENERALSETTINGS &settings, const PopupHost &host) {
    return ShowDecision(DecideTradeNotice(body, mode, ownUserId, settings), host);
}

CMessageDLG *ShowErrorPopup(std::span<const uint8_t> body, const PopupHost &host) {
    return ShowDecision(DecideErrorPopup(body), host);
}

// The list is emptied by the swap before anything is deleted, so code that runs during a popup's
// destruction never meets a list that is being walked. The QPointers in the local vector turn null
// if deleting one popup takes another with it.
void CloseAllPopups(std::vector<QPointer<QWidget>> &list) {
    std::vector<QPointer<QWidget>> popups;
    popups.swap(list);
    for (const QPointer<QWidget> &popup : popups)
        delete popup.data(); // null for a popup already gone
}

} // namespace notices
