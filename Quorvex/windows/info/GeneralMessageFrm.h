// The general-message window's frame: the help button and the layout-only saved state.
#pragma once

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"

class CGeneralMessageView;

class CGeneralMessageFrm : public CMDIChildFrame {
public:
    explicit CGeneralMessageFrm(CWindowManager &manager);

    CGeneralMessageView *View() const { return m_view; }
    void UpdateTitle() override;

private:
    CGeneralMessageView *m_view;
    store::Subscription m_broadcasts;
};
