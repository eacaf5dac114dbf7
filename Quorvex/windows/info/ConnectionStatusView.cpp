/*
 * Fills a grid with the state and server of three connections and reconnects a closed one away
 * from the GUI thread. AppServices binds the view to the session through function objects, and
 * FillGrid takes one snapshot and writes the rows from it. Reconnect picks a job by the focus row
 * and hands it to the shared worker, which runs it and then posts a refill through the bridge.
 */
#include "Quorvex/windows/info/ConnectionStatusView.h"

#include <QPointer>
#include <QVBoxLayout>

#include "Quorvex/session/TradeSession.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridSetup.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/ui/GuiBridge.h"

namespace {

constexpr uint32_t kTemplate = 167;
constexpr uint32_t kGridId = 1000;
constexpr uint32_t kColumnTitles = 11800;
// Row 1 takes text 11810, row 2 takes 11811 and row 3 takes 11812.
constexpr uint32_t kRowTitles = 11809; // + row
constexpr uint32_t kConnected = 6005;
constexpr uint32_t kNotConnected = 6006;

ConnectionState stateOf(const CTradeSession &session, session::Connection which,
                        const CTradeSession::ServerAddress &server) {
    return ConnectionState{session.GetConnection(which) != nullptr, server.host, server.port};
}

} // namespace

bool CReconnectWorker::Start(std::function<void()> job) {
    // exchange sets the flag and returns its old value in one step, so of two callers at once just
    // one goes on.
    if (m_running.exchange(true))
        return false;
    // The previous job has ended, but its thread may still be joinable, and assigning to a
    // joinable std::thread calls std::terminate.
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::thread([this, job = std::move(job)] {
        job();
        m_running = false;
    });
    return true;
}

void CReconnectWorker::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

CReconnectWorker &CReconnectWorker::Program() {
    // Destroyed at program exit, where its destructor waits for a job that is still running.
    static CReconnectWorker worker;
    return worker;
}

CConnectionStatusView::Services CConnectionStatusView::AppServices(CQuorvexApp &app) {
    Services services;
    // The lambdas keep this raw pointer, and gridStyle keeps a reference to the app, so the app
    // must outlive the views and jobs that use them.
    CTradeSession *session = &app.m_session;
    services.snapshot = [session] {
        return ConnectionSnapshot{stateOf(*session, session::Connection::Trade, session->TradeServer()),
                                  stateOf(*session, session::Connection::Price, session->PriceServer()),
                                  stateOf(*session, session::Connection::Main, session->MainServer())};
    };
    services.reconnectTrade = [session] {
        session->SetServerListFilter(2);
        session->ConnectTradeUSS();
    };
    services.reconnectPrice = [session] { session->ReconnectPriceServer(); };
    services.gridStyle = [&app] { return GridStyleOf(app); };
    services.worker = &CReconnectWorker::Program();
    services.bridge = platform::ui::GuiBridge::instance();
    return services;
}

CConnectionStatusView::CConnectionStatusView(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_grid(new CGridCtrl(this)) {
    setObjectName(QString::number(kTemplate));
    m_grid->setObjectName(QString::number(kGridId));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void CConnectionStatusView::OnInitialUpdate() {
    SetupListGrid(*m_grid, m_services.gridStyle(), kColumnTitles, 4);
    m_grid->SetRowCount(kConnectionRows + 1);
    FillGrid();
}

void CConnectionStatusView::FillGrid() {
    const ConnectionSnapshot state = m_services.snapshot();
    const LOGFONTW font = m_services.gridStyle().font;
    for (int row = 1; row <= kConnectionRows; ++row) {
        const ConnectionState &connection = RowConnection(state, row);
        const QString cells[4] = {CurrentMessageText(kRowTitles + static_cast<uint32_t>(row)),
                                  CurrentMessageText(connection.open ? kConnected : kNotConnected), QStringLiteral("0"),
                                  QString::fromStdU16String(ServerText(connection))};
        for (int col = 0; col < 4; ++col)
            m_grid->SetItem(row, col, cells[col], kCaptionFormat, font);
    }
    m_grid->AutoSize();
    m_grid->Refresh();
}

// The worker reaches the view only through the bridge, and only while the view still exists.
void CConnectionStatusView::Reconnect() {
    const ReconnectKind kind = ReconnectChoice(m_services.snapshot(), m_grid->GetFocusCell().row);
    if (kind != ReconnectKind::None && m_services.worker && !m_services.worker->Running()) {
        // A copy, so that the job does not touch m_services from the worker thread; the view may
        // be destroyed while the job runs.
        std::function<void()> reconnect =
            kind == ReconnectKind::Trade ? m_services.reconnectTrade : m_services.reconnectPrice;
        m_services.worker->Start([reconnect, bridge = m_services.bridge, view = QPointer<CConnectionStatusView>(this)] {
            reconnect();
            if (bridge)
                bridge->post([view] {
                    if (view)
                        view->FillGrid();
                });
        });
    }
    // Refills at once, even when nothing was started; the job asks for its own refill after it has
    // finished.
    FillGrid();
}
