/*
 * Lets the user ask for the bank transfers between two dates and shows the stored rows in a
 * seven-column grid. The button disables the controls and sends the query; the store's
 * bank-transfer notice then makes the frame refill the grid and enable them again, and a
 * single-shot timer does so if no notice comes. The view reaches the store and the session only
 * through its Services functions.
 */
#include "Quorvex/windows/account/CheckBankTransfer.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include <mutex>

#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/account/AccountRules.h"
#include "Quorvex/windows/account/BankTransferRules.h"
#include "Quorvex/windows/grid/ColumnTitleBase.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr uint32_t kGridId = 1000;
constexpr int kGridTop = 50;
constexpr int kColumns = 7;
constexpr uint32_t IDS_BANK_TO_FUTURES = 625;
constexpr uint32_t IDS_FUTURES_TO_BANK = 626;

QString field(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}

using BankCell = QString (*)(const tagBANKTRANSFERROW &);
// One function per grid column, in column order. FillGrid uses the column number as the index
// here, so moving an entry moves the content without its caption.
const BankCell kBankCells[] = {
    [](const tagBANKTRANSFERROW &r) { return field(platform::fieldView(r.bankName)); },
    [](const tagBANKTRANSFERROW &r) { return field(platform::fieldView(r.bankCode)); },
    [](const tagBANKTRANSFERROW &r) { return field(platform::fieldView(r.currency)); },
    [](const tagBANKTRANSFERROW &r) {
        // 0 is bank to futures and 1 futures to bank; a direction above 1 leaves the cell empty
        // rather than showing a wrong one.
        return r.direction <= 1 ? field(LoadResString(r.direction == 0 ? IDS_BANK_TO_FUTURES : IDS_FUTURES_TO_BANK))
                                : QString();
    },
    [](const tagBANKTRANSFERROW &r) { return field(platform::fieldView(r.serialNo)); },
    [](const tagBANKTRANSFERROW &r) { return QString::fromStdU16String(FormatMoney(r.amount)); },
    [](const tagBANKTRANSFERROW &r) {
        return field(platform::fieldView(r.date)) + QLatin1Char(' ') + field(platform::fieldView(r.time));
    },
};
static_assert(std::size(kBankCells) == kColumns);

// The picker's date as one number: 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 = 20240305.
// Without the picker the QDate is null, its parts are 0 and so is the result.
uint32_t dateOf(const QWidget *view, uint32_t id) {
    const auto *picker = platform::ui::control<QDateTimeEdit>(view, id);
    const QDate date = picker ? picker->date() : QDate();
    return BankQueryDate(date.year(), date.month(), date.day());
}

} // namespace

// The functions keep references into the application, so it must outlive the view. The time-out is
// read once, here: a later change does not reach a view already made.
CCheckBankTransferView::Services CCheckBankTransferView::AppServices(CQuorvexApp &app) {
    Services services;
    services.gridStyle = [&app] { return GridStyleOf(app); };
    services.captionStyle = [&app] { return GridStyleOf(app, true); };
    services.rows = [store = &app.m_store] {
        // Held over the pointer, the count and the copy, so a writer taking the same lock cannot
        // change one between the reads. The grid then works on the copy.
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        const tagBANKTRANSFERROW *rows = store->bankTransferRows.get();
        return rows ? std::vector<tagBANKTRANSFERROW>(rows, rows + store->bankTransferRowCount)
                    : std::vector<tagBANKTRANSFERROW>{};
    };
    services.query = [&app](uint32_t first, uint32_t last) { return app.m_session.QueryBankTransfer(first, last); };
    services.replyTimeoutMs = static_cast<int>(app.m_session.RequestTimeout());
    services.today = [] { return QDate::currentDate(); };
    return services;
}

// gridStyle, captionStyle and rows must be set beforehand: SetupGrid calls them from here without
// a test, and an empty std::function throws. today may be empty and falls back to the system date.
CCheckBankTransferView::CCheckBankTransferView(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    for (uint32_t id : {IDC_FIRST_DATE, IDC_LAST_DATE})
        if (auto *picker = platform::ui::control<QDateTimeEdit>(this, id)) {
            picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            picker->setCalendarPopup(true);
            picker->setDate(m_services.today ? m_services.today() : QDate::currentDate());
        }
    if (auto *query = platform::ui::control<QPushButton>(this, IDC_QUERY))
        connect(query, &QPushButton::clicked, this, [this] { OnOK(); });
    m_grid = new CGridCtrl(this);
    m_grid->setObjectName(platform::ui::idName(kGridId));
    m_grid->setGeometry(0, kGridTop, std::max(width(), 1), std::max(height() - kGridTop, 1));
    m_replyTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, [this] { enableControls(true); });
    SetupGrid();
}

void CCheckBankTransferView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_grid->setGeometry(0, kGridTop, width(), std::max(0, height() - kGridTop));
}

void CCheckBankTransferView::SetupGrid() {
    // The captions in the ticker font, the rows in the grid's own.
    SetupListGrid(*m_grid, m_services.captionStyle(), CTB_BANK_TRANSFER_CHECK, kColumns);
    FillGrid();
}

void CCheckBankTransferView::FillGrid() {
    const std::vector<tagBANKTRANSFERROW> rows = m_services.rows();
    FillListGrid(*m_grid, m_services.gridStyle(), rows.size(),
                 [&](size_t entry, int col) { return kBankCells[col](rows[entry]); });
}

// The controls go off before the send, so a second click cannot start another query meanwhile. The
// timer starts only after a successful send, and a time-out of 0 or less becomes 1 ms.
void CCheckBankTransferView::OnOK() {
    enableControls(false);
    const uint32_t first = dateOf(this, IDC_FIRST_DATE);
    const uint32_t last = dateOf(this, IDC_LAST_DATE);
    if (!m_services.query(first, last)) {
        enableControls(true); // nothing left: nothing will answer
        return;
    }
    // A reply that never comes must not leave the window unusable.
    m_replyTimer.start(std::max(m_services.replyTimeoutMs, 1));
}

void CCheckBankTransferView::enableControls(bool enable) {
    if (enable)
        m_replyTimer.stop();
    for (uint32_t id : {IDC_LAST_DATE, IDC_FIRST_DATE, IDC_QUERY})
        if (QWidget *control = platform::ui::findControl(this, id))
            control->setEnabled(enable);
}

CCheckBankTransferFrm::CCheckBankTransferFrm(CWindowManager &manager)
    : CMDIChildFrame(manager, WT_CHECKBANKTRANSFER),
      m_view(new CCheckBankTransferView(CCheckBankTransferView::AppServices(*manager.Application()))) {
    setWidget(m_view);
    m_rows = manager.Application()->m_store.Subscribe(store::Topic::BankTransfer, {},
                                                      [this](const store::Change &) { RefreshBankTransferCheck(); });
}

void CCheckBankTransferFrm::UpdateTitle() {
    UpdateWindowTitle(*this);
}

// FillGrid leaves the controls as they are, so enabling them is a step of its own. It also stops
// the reply timer, after which QueryOut is false.
void CCheckBankTransferFrm::RefreshBankTransferCheck() {
    m_view->FillGrid();
    m_view->EnableAfterReply();
}

void CCheckBankTransferFrm::ApplyDisplaySettings() {
    m_view->SetupGrid();
}
