// The bank-transfer check window (type 20, one at a time): two dates and a button send the
// bank-transfer query; the reply's rows fill the grid. The pickers and the button stay disabled
// while a query is out, and come back with its reply, its error or after the request time-out.
#pragma once

#include <QDate>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/windows/grid/GridSetup.h"

class CGridCtrl;
class CQuorvexApp;

class CCheckBankTransferView : public QWidget {
public:
    static constexpr uint32_t kTemplate = 192;
    enum : uint32_t { IDC_FIRST_DATE = 1218, IDC_LAST_DATE = 1219, IDC_QUERY = 1 };

    struct Services {
        std::function<GridStyle()> gridStyle;
        std::function<GridStyle()> captionStyle; // the captions are in the ticker font
        std::function<std::vector<tagBANKTRANSFERROW>()> rows;
        // Sends the query; 0 when it could not be sent.
        std::function<int(uint32_t firstDate, uint32_t lastDate)> query;
        int replyTimeoutMs = 0; // after this long without a reply the controls come back
        std::function<QDate()> today;
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CCheckBankTransferView(Services services, QWidget *parent = nullptr);

    void SetupGrid();
    // The rows of the last reply; the controls come back.
    void FillGrid();
    void OnOK();
    // The reply (or its error) arrived: the pickers and the button come back.
    void EnableAfterReply() { enableControls(true); }
    CGridCtrl *Grid() const { return m_grid; }
    bool QueryOut() const { return m_replyTimer.isActive(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void enableControls(bool enable);

    Services m_services;
    CGridCtrl *m_grid;
    QTimer m_replyTimer;
};

class CCheckBankTransferFrm : public CMDIChildFrame {
public:
    explicit CCheckBankTransferFrm(CWindowManager &manager);

    CCheckBankTransferView *View() const { return m_view; }
    void UpdateTitle() override;
    // The store's rows of a query answered (or failed): refilled, the controls enabled again.
    void RefreshBankTransferCheck();
    void ApplyDisplaySettings() override;

private:
    CCheckBankTransferView *m_view;
    store::Subscription m_rows;
};
