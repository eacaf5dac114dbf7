// The trade notices, the error popup and the popup list: what the decisions of TradeNotice.h
// become on screen. GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/gui/TradeNotice.h"

class CMessageDLG;

namespace notices {

// Where the popups go and what they read.
struct PopupHost {
    QWidget *parent = nullptr;                      // the main window
    std::vector<QPointer<QWidget>> *list = nullptr; // the application's popup list
};

// Shows what a decision asks for: the popup (text from the current module, formatted with the
// decision's arguments) and the sound. The popup made, or null.
CMessageDLG *ShowDecision(const NoticeDecision &decision, const PopupHost &host);

// An order notice of mode 1 to 3 for the logged-in user `ownUserId`.
CMessageDLG *ShowTradeNotice(std::span<const uint8_t> body, int mode, std::u16string_view ownUserId,
                             const tagGENERALSETTINGS &settings, const PopupHost &host);
// Push 27.
CMessageDLG *ShowErrorPopup(std::span<const uint8_t> body, const PopupHost &host);

// Destroys every popup of the list, each once; the list is then empty.
void CloseAllPopups(std::vector<QPointer<QWidget>> &list);

} // namespace notices
