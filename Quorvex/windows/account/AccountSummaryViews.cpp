/*
 * Two grid views fed through their Services: AppServices binds these to the store, the session and
 * the window manager, and the views reach the rest of the program through them alone. SetupGrid
 * shapes a grid, makes the view its notify target and ends in FillGrid, so it has to run once
 * before a later FillGrid can refresh the figures. Clicks come back through onRegisteredMessage
 * and act on the grid's focus cell. The balance view reads the account anew for each fill, while
 * the position view keeps the rows it last showed, so that a click resolves against what is on
 * screen.
 */
#include "Quorvex/windows/account/AccountSummaryViews.h"

#include <QVBoxLayout>
#include <mutex>

#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/account/AccountRules.h"
// The administration dialogs of balance rows 8-11.
#include "Quorvex/shell/gui/QtLogFont.h"
#include "Quorvex/windows/admin/AccountControlDlg.h"
#include "Quorvex/windows/admin/ChangeCreditLimitDlg.h"
#include "Quorvex/windows/admin/ChangeMaxMarginDlg.h"
#include "Quorvex/windows/account/ClientWithdrawalRequestDlg.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridDelegate.h"
#include "Quorvex/windows/account/MoneyAmount.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"

namespace {

constexpr uint32_t kGridId = 1000;
constexpr uint32_t kSummaryTitles = 11610;
constexpr int kSummaryColumns = 5;
constexpr uint32_t IDS_LONG = 756;
constexpr uint32_t IDS_SHORT = 757;

// The grid is a child of the view and goes with it. The layout has no margins, so the grid covers
// the whole view, and WholeWidth has only the grid's own frame to add to the columns.
CGridCtrl *makeGrid(QWidget *view) {
    auto *grid = new CGridCtrl(view);
    grid->setObjectName(QString::number(kGridId));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    return grid;
}

// A side other than 1 reads as short, and a column past 3 gives the previous count, so a sixth
// column would need its own case here.
QString summaryCell(const tagPOSITIONSUMMARYROW &row, int col) {
    switch (col) {
    case 0:
        return QString::fromStdU16String(std::u16string(platform::fieldView(row.code)));
    case 1:
        return QString::fromStdU16String(LoadResString(row.side == 1 ? IDS_LONG : IDS_SHORT));
    case 2:
        return QString::number(static_cast<int32_t>(row.total));
    case 3:
        return QString::number(static_cast<int32_t>(row.today));
    default:
        return QString::number(static_cast<int32_t>(row.previous));
    }
}

// Rows 8-11: total cash, credit limit, maximum margin and control level.
using AdminDialogRunner = void (*)(CQuorvexApp &, QWidget *);
// Indexed by row minus kFirstAdminRow, so the order must follow the balance rows: row 9 takes
// entry 1, the credit limit. The constants set the size; widening the range without adding an
// entry leaves a null pointer at the end.
constexpr AdminDialogRunner kAdminRowDialogs[kLastAdminRow - kFirstAdminRow + 1] = {
    &RunAccountDialog<CClientWithdrawalRequestDlg>,
    &RunAccountDialog<CChangeCreditLimitDlg>,
    &RunAccountDialog<CChangeMaxMarginDlg>,
    &RunAccountDialog<CAccountControlDlg>,
};

} // namespace

// The lambdas hold the store's address and a reference to the application, so the application must
// outlive each view that uses them.
CAccountBalanceSummaryView::Services CAccountBalanceSummaryView::AppServices(CQuorvexApp &app) {
    Services services;
    CTradingDataStore *store = &app.m_store;
    // The block is copied out before the guard lets go, so the caller works on it without the
    // lock.
    services.account = [store] {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        return store->account;
    };
    services.gridStyle = [&app] { return GridStyleOf(app); };
    services.requestUserInfo = [&app] { app.m_session.RequestUserInfo(); };
    // Both account names and the right are read under one hold of the lock, so the answer
    // describes a single state of the store. Someone viewing their own account gets false even
    // with the right.
    services.administersViewedAccount = [store] {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        return platform::fieldView(store->currentAccount) != platform::fieldView(store->ownUserId) &&
               store->HasRight(u"Account Control") != 0;
    };
    // The range test keeps the table index valid; a row outside 8-11 opens nothing.
    services.openAdminDialog = [&app](int row) {
        if (row >= kFirstAdminRow && row <= kLastAdminRow)
            kAdminRowDialogs[row - kFirstAdminRow](app, app.MainFrame());
    };
    return services;
}

CAccountBalanceSummaryView::CAccountBalanceSummaryView(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_grid(makeGrid(this)) {}

// The grid has no header row, so grid row n is balance row n and the focus row needs no offset.
// The captions in column 0 are written here only, row 3 taking kBalanceCaptionBase + 3; later
// fills touch just the value column.
void CAccountBalanceSummaryView::SetupGrid() {
    const GridStyle style = m_services.gridStyle();
    m_grid->SetEditable(false);
    ResetGridSelection(m_grid);
    m_grid->SetFixedBkColor(kFixedCellColour);
    m_grid->SetBkColor(kBalanceNormalColour);
    m_grid->SetRowCount(kBalanceRows);
    m_grid->SetFixedRowCount(0);
    m_grid->SetColumnCount(2);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetNotifyWnd(this);
    for (int row = 0; row < kBalanceRows; ++row)
        m_grid->SetItem(row, 0, CurrentMessageText(kBalanceCaptionBase + static_cast<uint32_t>(row)), kCaptionFormat,
                        style.font);
    FillGrid();
}

void CAccountBalanceSummaryView::FillGrid() {
    const GridStyle style = m_services.gridStyle();
    // One copy serves the whole fill, so the background and all the figures belong to the same
    // moment.
    const tagACCOUNTBLOCK account = m_services.account();
    const COLORREF background = BalanceBackground(account);
    for (int row = 0; row < kBalanceRows; ++row) {
        const BalanceCell cell = BalanceRowValue(account, row);
        // A non-zero messageId takes precedence over the cell's own text.
        const QString text = cell.messageId ? CurrentMessageText(cell.messageId) : QString::fromStdU16String(cell.text);
        m_grid->SetItem(row, 1, text, kListCellFormat, style.font, background,
                        kBalanceRowTable[row].blue ? kBalanceBlueText : style.dataText);
    }
    m_grid->AutoSize();
    // The value column is never narrower than the largest amount an administrator may set, so
    // such a figure, and every shorter text beside it, shows whole.
    const QSize largest =
        CellExtent(QString::fromStdU16String(FormatMoney(kMoneyAmountLimit)), shell::fontFromLogFont(style.font));
    // This has to follow AutoSize, whose width it may only raise: with 150 for the largest amount,
    // a column of 120 becomes 150 and one of 180 stays.
    m_grid->SetColumnWidth(1, std::max(m_grid->GetColumnWidth(1), largest.width()));
    m_grid->Refresh();
}

// Takes the widths as they stand, so it is meaningful only after a fill. Columns of 90 and 150 in
// a frame 1 pixel wide give 242.
int CAccountBalanceSummaryView::WholeWidth() const {
    return m_grid->GetColumnWidth(0) + m_grid->GetColumnWidth(1) + 2 * m_grid->frameWidth();
}

intptr_t CAccountBalanceSummaryView::onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t, intptr_t) {
    if (message == platform::ui::RegisteredMessage::GridDblHit)
        OnGridDblHit();
    return 0;
}

// A service that isn't set is skipped, and without administersViewedAccount the user counts as not
// administering. The request goes out whichever row was hit and whether or not a dialog opened.
// Nothing is redrawn here: the answer isn't waited for, so the new figures need a later FillGrid.
void CAccountBalanceSummaryView::OnGridDblHit() {
    const int row = m_grid->GetFocusCell().row;
    const bool administers = m_services.administersViewedAccount && m_services.administersViewedAccount();
    if (BalanceRowOpensAdminDialog(row, administers, administers) && m_services.openAdminDialog)
        m_services.openAdminDialog(row);
    if (m_services.requestUserInfo)
        m_services.requestUserInfo();
}

CAccountPositionSummaryView::Services CAccountPositionSummaryView::AppServices(CQuorvexApp &app) {
    Services services;
    CTradingDataStore *store = &app.m_store;
    // The list may not exist yet; a null pointer gives no rows, whatever the count says.
    services.rows = [store] {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        const tagPOSITIONSUMMARYROW *rows = store->positionSummary.get();
        return rows ? std::vector<tagPOSITIONSUMMARYROW>(rows, rows + store->positionSummaryCount)
                    : std::vector<tagPOSITIONSUMMARYROW>{};
    };
    services.sort = [store](uint32_t column, uint32_t flag) { store->SortPositionSummary(column, flag); };
    services.gridStyle = [&app] { return GridStyleOf(app); };
    // The settings are read at each click, so a changed choice counts from the next click on.
    services.linkProduct = [&app](GridClick click, const std::u16string &code) {
        const tagGENERALSETTINGS &settings = app.m_generalSettings;
        if (ClickLinksProduct(click, settings.singleClickChoice, settings.doubleClickChoice))
            app.m_windowManager.BroadcastProduct(code);
    };
    return services;
}

CAccountPositionSummaryView::CAccountPositionSummaryView(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_grid(makeGrid(this)) {}

void CAccountPositionSummaryView::SetupGrid() {
    SetupListGrid(*m_grid, m_services.gridStyle(), kSummaryTitles, kSummaryColumns);
    m_grid->SetNotifyWnd(this);
    FillGrid();
}

// Row 0 holds the captions, which are written again on each fill before the sort column is
// coloured; m_sortColumn is -1 until a caption has been clicked. m_rows must be replaced before
// FillListGrid, since the cell callback reads its texts from there by entry index.
void CAccountPositionSummaryView::FillGrid() {
    const GridStyle style = m_services.gridStyle();
    for (int col = 0; col < kSummaryColumns; ++col)
        m_grid->SetItem(0, col, CurrentMessageText(kSummaryTitles + static_cast<uint32_t>(col)), kCaptionFormat,
                        style.font);
    ColourSortCaptions(*m_grid, m_sortColumn, m_sortFlag);
    m_rows = m_services.rows();
    FillListGrid(*m_grid, style, m_rows.size(),
                 [this](size_t entry, int col) { return summaryCell(m_rows[entry], col); });
}

intptr_t CAccountPositionSummaryView::onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t,
                                                          intptr_t) {
    using platform::ui::RegisteredMessage;
    if (message == RegisteredMessage::GridHit)
        OnGridHit();
    else if (message == RegisteredMessage::GridDblHit)
        OnGridDblHit();
    else if (message == RegisteredMessage::GridHitCaption)
        OnGridHitCaption();
    return 0;
}

// The service sorts at the source and returns nothing, so the fill that follows fetches the rows
// again in their new order. When AdvanceSortState declines the click, neither sort nor fill
// happens.
void CAccountPositionSummaryView::OnGridHitCaption() {
    if (!AdvanceSortState(m_grid->GetFocusCell().col, m_sortColumn, m_sortFlag))
        return;
    m_services.sort(static_cast<uint32_t>(m_sortColumn), static_cast<uint32_t>(m_sortFlag));
    FillGrid();
}

// The row is looked up in m_rows and not in the store, so the click links the product the user
// sees even if the store's list has changed since the last fill. A focus row that stands for no
// entry gives none and links nothing.
void CAccountPositionSummaryView::link(GridClick click) {
    const std::optional<size_t> entry = EntryOfFocusRow(m_grid->GetFocusCell().row, m_rows.size());
    if (entry && m_services.linkProduct)
        m_services.linkProduct(click, std::u16string(platform::fieldView(m_rows[*entry].code)));
}
