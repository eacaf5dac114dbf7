// The order entry window's frame: a fixed frame around the form, its help button, and the saved
// state of the form's product and lock (tags 6 and 200).
#pragma once

#include "Quorvex/shell/gui/FrameCommands.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/shell/core/WindowStateRecord.h"

class COrderView;
class CQuorvexApp;

class COrderFrm : public CMDIChildFrame, public IOrderEntryFrame {
public:
    explicit COrderFrm(CWindowManager &manager);

    COrderView *View() const { return m_view; }

    void SetProductCode(const char16_t *code) override;
    void UpdateTitle() override;
    void ApplyDisplaySettings() override;
    void SetProductAndPrice(const std::u16string &code, uint32_t quantity, double price) override;
    void LoadOrder(const tagORDERRECORD &order) override;

protected:
    void SaveOwnState(CTagValueStore &store) const override;
    bool ReadOwnState(const CTagValueStore &store) override;
    void ApplyOwnState() override;

private:
    CQuorvexApp &App() const;

    COrderView *m_view;
    // What LoadWindowState read, applied once the whole record proved whole.
    int32_t m_pendingLock = 0;
    StateProductCode m_pendingCode;
};
