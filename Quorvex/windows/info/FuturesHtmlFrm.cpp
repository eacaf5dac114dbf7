/*
 * Hosts the help page view and ties it to the window manager: web links clicked in the view and
 * help pages asked for by name go to the manager, while a local page goes straight to the view.
 */
#include "Quorvex/windows/info/FuturesHtmlFrm.h"

#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/info/FuturesHtmlView.h"
#include "Quorvex/windows/WindowTitle.h"

CFuturesHtmlFrm::CFuturesHtmlFrm(CWindowManager &manager) : CMDIChildFrame(manager, WT_HTML) {
    m_view =
        new CFuturesHtmlView([&manager](const QUrl &url) { manager.OpenHtmlPage(url.toString(QUrl::FullyEncoded)); });
    setWidget(m_view);
}

void CFuturesHtmlFrm::UpdateTitle() {
    UpdateWindowTitle(*this);
}

void CFuturesHtmlFrm::ShowLocalPage(const QUrl &page) {
    m_view->ShowLocalPage(page);
}

void CFuturesHtmlFrm::OpenHelpPage(std::u16string_view page) {
    Manager().OpenHelpPage(page);
}
