// The left column of the account information window: the balance summary (13 account figures
// under a background that turns red when the margin is at risk) and the position summary (the
// positions summed per product and side, sorted by a caption click). Both take what they reach
// outside themselves as services, so tests run them on their own.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/grid/GridSetup.h"
#include "platform/ui/GuiBridge.h"

class CGridCtrl;
class CQuorvexApp;

class CAccountBalanceSummaryView : public QWidget, public platform::ui::IMessageTarget {
public:
    struct Services {
        std::function<tagACCOUNTBLOCK()> account;
        std::function<GridStyle()> gridStyle;
        std::function<void()> requestUserInfo; // not waited for
        // Whether the user holds "Account Control" and views another account.
        std::function<bool()> administersViewedAccount;
        // Runs the administration dialog of balance row 8-11 modally.
        std::function<void(int row)> openAdminDialog;
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CAccountBalanceSummaryView(Services services, QWidget *parent = nullptr);

    void SetupGrid();
    void FillGrid();
    // A double click: the administration dialog of the focus row where one applies, then the
    // figures are asked for again.
    void OnGridDblHit();
    CGridCtrl *Grid() const { return m_grid; }
    // The width that shows both columns whole.
    int WholeWidth() const;
    intptr_t onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t, intptr_t) override;

private:
    Services m_services;
    CGridCtrl *m_grid;
};

class CAccountPositionSummaryView : public QWidget, public platform::ui::IMessageTarget {
public:
    struct Services {
        std::function<std::vector<tagPOSITIONSUMMARYROW>()> rows;
        std::function<void(uint32_t column, uint32_t flag)> sort;
        std::function<GridStyle()> gridStyle;
        // Links `code` when the settings let this kind of click act.
        std::function<void(GridClick click, const std::u16string &code)> linkProduct;
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CAccountPositionSummaryView(Services services, QWidget *parent = nullptr);

    void SetupGrid();
    void FillGrid();
    void OnGridHit() { link(GridClick::Single); }
    void OnGridDblHit() { link(GridClick::Double); }
    void OnGridHitCaption();
    CGridCtrl *Grid() const { return m_grid; }
    intptr_t onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t, intptr_t) override;
    int SortColumn() const { return m_sortColumn; }
    int SortFlag() const { return m_sortFlag; }

private:
    void link(GridClick click);

    Services m_services;
    CGridCtrl *m_grid;
    int m_sortColumn = -1;
    int m_sortFlag = 1;
    std::vector<tagPOSITIONSUMMARYROW> m_rows; // as last shown, for the clicks
};
