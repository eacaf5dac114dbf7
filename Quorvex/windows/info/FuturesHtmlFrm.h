// The help window's frame: one window, reused for every help page.
#pragma once

#include <string_view>

#include "Quorvex/shell/gui/FrameCommands.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"

class CFuturesHtmlView;

class CFuturesHtmlFrm : public CMDIChildFrame, public ILocalPageFrame {
public:
    explicit CFuturesHtmlFrm(CWindowManager &manager);

    CFuturesHtmlView *View() const { return m_view; }
    void UpdateTitle() override;
    void ShowLocalPage(const QUrl &page) override;
    // The help page of this name, through the window manager (which reuses this window).
    void OpenHelpPage(std::u16string_view page);

private:
    CFuturesHtmlView *m_view;
};
