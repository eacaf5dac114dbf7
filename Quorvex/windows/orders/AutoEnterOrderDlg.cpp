/*
 * Sends a series of new orders by itself, either a fixed number at once or at a set rate for a set
 * time. A start goes through accept(), which the schedule timer also calls: it reads the fields,
 * runs the checks and hands the chosen mode to beginRun. From there sendOne builds and sends the
 * orders until endRun unlocks the inputs. m_running spans the run and keeps a second one from
 * starting. The store, clocks and sending function come in through Services.
 */
#include "Quorvex/windows/orders/AutoEnterOrderDlg.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TextFormat.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "Quorvex/windows/orders/OrderRequest.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr uint32_t kTemplate = 189;
constexpr uint32_t IDC_CODE = 1205, IDC_RATE = 1206, IDC_COUNT = 1207, IDC_SECONDS = 1048, IDC_FILL = 1049,
                   IDC_HIGH = 1050, IDC_LOW = 1051;
constexpr uint32_t IDC_BEGAN = 1208, IDC_ENDED = 1183, IDC_PLACED = 1209, IDC_TRADED = 1210, IDC_SENT = 1211;
constexpr uint32_t IDC_SCHEDULE = 1212, IDC_SET_SCHEDULE = 1213, IDC_CANCEL_SCHEDULE = 4, IDC_START = 1;
constexpr uint32_t kInputs[] = {IDC_CODE, IDC_RATE, IDC_COUNT, IDC_SECONDS, IDC_FILL, IDC_HIGH, IDC_LOW, IDC_SCHEDULE};

QString number(double value) {
    // Up to 15 significant digits without trailing zeros: 0.5 gives "0.5" and 250.0 gives "250".
    return QString::number(value, 'g', 15);
}

} // namespace

// The services hold pointers into the app, so the app must outlive a dialog built from them.
CAutoEnterOrderDlg::Services CAutoEnterOrderDlg::AppServices(CQuorvexApp &app) {
    Services services;
    services.store = &app.m_store;
    services.settings = &app.m_generalSettings;
    services.sendOrder = [session = &app.m_session](const tagORDERREQUEST &request) {
        return session->SendNewOrder(request);
    };
    // Run length is measured on the steady clock, which a change of the system time does not move;
    // timeOfDay below is the wall clock, for the labels and the schedule.
    services.monotonicMs = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    services.timeOfDay = [] { return QTime::currentTime(); };
    return services;
}

CAutoEnterOrderDlg::CAutoEnterOrderDlg(Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    setFixedSize(size());
    const std::pair<uint32_t, QString> defaults[] = {
        {IDC_CODE, QString::fromStdU16String(m_fields.code)},
        {IDC_RATE, number(m_fields.rate)},
        {IDC_COUNT, QString::number(m_fields.count)},
        {IDC_SECONDS, QString::number(m_fields.seconds)},
        {IDC_FILL, number(m_fields.fillRate)},
        {IDC_HIGH, number(m_fields.high)},
        {IDC_LOW, number(m_fields.low)},
    };
    for (const auto &[id, text] : defaults)
        if (auto *edit = platform::ui::control<QLineEdit>(this, id))
            edit->setText(text);
    if (auto *picker = platform::ui::control<QDateTimeEdit>(this, IDC_SCHEDULE)) {
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        picker->setTime(QTime(0, 0));
    }
    const auto [orders, trades] = m_services.store->OrderAndTradeCounts();
    if (const char16_t *caption = platform::ui::resources().string(IDS_AUTO_CAPTION))
        setWindowTitle(QString::fromStdU16String(
            shelltext::FormatText(caption, {static_cast<uint64_t>(orders), static_cast<uint64_t>(trades)})));
    m_scheduleTimer.setInterval(1000);
    connect(&m_sendingTimer, &QTimer::timeout, this, &CAutoEnterOrderDlg::OnSendingTimer);
    connect(&m_scheduleTimer, &QTimer::timeout, this, &CAutoEnterOrderDlg::OnScheduleTimer);
    if (auto *set = platform::ui::control<QPushButton>(this, IDC_SET_SCHEDULE))
        connect(set, &QPushButton::clicked, this, &CAutoEnterOrderDlg::OnSetSchedule);
    if (auto *cancel = platform::ui::control<QPushButton>(this, IDC_CANCEL_SCHEDULE)) {
        connect(cancel, &QPushButton::clicked, this, &CAutoEnterOrderDlg::OnCancelSchedule);
        cancel->setEnabled(false);
    }
}

// The numbers are read with the class library's checks; the limits keep a run finite.
bool CAutoEnterOrderDlg::readFields() {
    // Values go straight into m_fields before their ranges are checked, so after a false return
    // m_fields can hold a mix of new and old values and must not be used for a run.
    platform::ui::DataExchange dx(this, true);
    QString code;
    dx.text(IDC_CODE, code);
    dx.text(IDC_RATE, m_fields.rate);
    dx.minMax(IDC_RATE, m_fields.rate, 0.0, kAutoMaxRate);
    dx.text(IDC_COUNT, m_fields.count);
    dx.minMax(IDC_COUNT, m_fields.count, 0, kAutoMaxCount);
    dx.text(IDC_SECONDS, m_fields.seconds);
    dx.minMax(IDC_SECONDS, m_fields.seconds, 0, kAutoMaxSeconds);
    dx.text(IDC_FILL, m_fields.fillRate);
    dx.text(IDC_HIGH, m_fields.high);
    dx.text(IDC_LOW, m_fields.low);
    m_fields.code = code.toStdU16String();
    return !dx.failed();
}

// The order window's checks, once per run: rights and usage level, the product's trading state,
// and the limit questions for both prices.
bool CAutoEnterOrderDlg::passesOrderChecks() {
    const CTradingDataStore &store = *m_services.store;
    if (!PassesCheck(this, OrderRightRefusal(store)))
        return false;
    if (!PassesCheck(this, TradingStateRefusal(store.GetProductState(m_fields.code))))
        return false;
    // Both prices are measured against one reading of the last price; a refusal at the low price
    // ends the loop before the high one is asked about.
    const double last = store.GetLastPrice(m_fields.code);
    for (double price : {m_fields.low, m_fields.high})
        if (!RunLimitQuestions(this, *m_services.settings, 1, price, last))
            return false;
    return true;
}

// Does not call QDialog::accept, so the dialog stays open during the run and after it. The field
// check comes before the order checks, so no limit question is asked about fields that are refused
// anyway.
void CAutoEnterOrderDlg::accept() {
    if (m_running || !readFields())
        return;
    const bool known = m_services.store->FindProduct(m_fields.code) >= 0;
    const AutoOrderCheck check = CheckAutoOrderFields(m_fields, known);
    if (!PassesCheck(this, check.refusal) || !passesOrderChecks())
        return;
    beginRun(check.mode);
}

// Locks or unlocks the whole form, so that during a run the boxes keep showing the values it was
// started with.
void CAutoEnterOrderDlg::enableInputs(bool enable) {
    for (uint32_t id : kInputs)
        if (QWidget *input = platform::ui::findControl(this, id))
            input->setEnabled(enable);
    for (uint32_t id : {IDC_START, IDC_SET_SCHEDULE, IDC_CANCEL_SCHEDULE})
        if (QWidget *button = platform::ui::findControl(this, id))
            button->setEnabled(enable);
}

void CAutoEnterOrderDlg::setStatic(uint32_t id, const QString &text) {
    if (auto *label = platform::ui::control<QLabel>(this, id))
        label->setText(text);
}

QString CAutoEnterOrderDlg::timeText() const {
    return m_services.timeOfDay().toString(QStringLiteral("HH:mm:ss"));
}

void CAutoEnterOrderDlg::beginRun(AutoOrderMode mode) {
    m_running = true;
    enableInputs(false);
    // Taken before showCounts, which subtracts these totals: with 40 orders now and 43 later,
    // IDC_PLACED shows 3.
    std::tie(m_ordersAtStart, m_tradesAtStart) = m_services.store->OrderAndTradeCounts();
    m_sent = 0;
    setStatic(IDC_ENDED, QString());
    showCounts();
    setStatic(IDC_BEGAN, timeText());
    m_startMs = m_services.monotonicMs();
    // A timed run returns with the timer going and ends in OnSendingTimer; the other mode sends
    // its whole count inside this call and ends here.
    if (mode == AutoOrderMode::Timed) {
        const SendingPace pace = PaceOf(m_fields.rate);
        m_perTick = pace.perTick;
        m_sendingTimer.start(static_cast<int>(pace.intervalMs));
        return;
    }
    // The loop counts attempts: with a count of 5 and one failed send it still stops after 5, and
    // m_sent is 4.
    for (int i = 0; i < m_fields.count; ++i)
        sendOne();
    endRun();
}

void CAutoEnterOrderDlg::OnSendingTimer() {
    if (!m_running)
        return;
    for (uint32_t i = 0; i < m_perTick; ++i)
        sendOne();
    // Whole seconds, compared with greater than: with 10 seconds set, 10999 ms gives 10 and the
    // run goes on, while the first tick at 11000 ms or later ends it, after that tick's own
    // orders.
    const int64_t elapsedSeconds = (m_services.monotonicMs() - m_startMs) / 1000;
    if (elapsedSeconds > m_fields.seconds) {
        m_sendingTimer.stop();
        endRun();
    }
}

// Only an order that left counts; the next one keeps its side and price.
void CAutoEnterOrderDlg::sendOne() {
    const tagORDERREQUEST request = AutoOrderRequest(CurrentOrderIdentity(*m_services.store), m_fields, m_sent);
    if (m_services.sendOrder && m_services.sendOrder(request))
        ++m_sent;
    showCounts();
}

void CAutoEnterOrderDlg::showCounts() {
    // These are totals of the whole store, so other orders that enter it during the run are
    // counted too. Signed subtraction lets a total that has dropped show as negative: 3 against a
    // start of 5 gives -2, not a huge number.
    const auto [orders, trades] = m_services.store->OrderAndTradeCounts();
    setStatic(IDC_PLACED, QString::number(static_cast<long long>(orders) - static_cast<long long>(m_ordersAtStart)));
    setStatic(IDC_TRADED, QString::number(static_cast<long long>(trades) - static_cast<long long>(m_tradesAtStart)));
    setStatic(IDC_SENT, QString::number(m_sent));
}

void CAutoEnterOrderDlg::endRun() {
    m_running = false;
    enableInputs(true);
    setStatic(IDC_ENDED, timeText());
    showCounts();
}

void CAutoEnterOrderDlg::OnSetSchedule() {
    // A timeout is delivered only from the event loop, so m_schedule is set before the first one
    // arrives.
    m_scheduleTimer.start();
    if (auto *picker = platform::ui::control<QDateTimeEdit>(this, IDC_SCHEDULE))
        m_schedule = picker->time();
    if (QWidget *set = platform::ui::findControl(this, IDC_SET_SCHEDULE))
        set->setEnabled(false);
    if (QWidget *cancel = platform::ui::findControl(this, IDC_CANCEL_SCHEDULE))
        cancel->setEnabled(true);
}

void CAutoEnterOrderDlg::OnCancelSchedule() {
    m_scheduleTimer.stop();
    if (QWidget *set = platform::ui::findControl(this, IDC_SET_SCHEDULE))
        set->setEnabled(true);
    if (QWidget *cancel = platform::ui::findControl(this, IDC_CANCEL_SCHEDULE))
        cancel->setEnabled(false);
}

void CAutoEnterOrderDlg::OnScheduleTimer() {
    const QTime now = m_services.timeOfDay();
    if (!ScheduleDue(now.hour(), now.minute(), now.second(), m_schedule.hour(), m_schedule.minute(),
                     m_schedule.second()))
        return;
    // Stopped first, so one schedule makes one attempt: if accept() refuses the fields or a check
    // fails, the timer does not try again.
    m_scheduleTimer.stop();
    accept();
}
