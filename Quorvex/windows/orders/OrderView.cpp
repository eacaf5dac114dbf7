/*
 * Runs the order entry form: it builds the widgets from a dialog template, mirrors their values in
 * m_form and turns them into order requests. ReadForm copies the widgets into m_form and PushForm
 * copies it back, so a handler reads, changes fields, pushes, and then calls UpdateOrderPanels to
 * show and enable controls. UpdateOrderPanels reads again, so a change that was not pushed is lost
 * there. Buy and sell pass through ValidateOrderEntry, which leaves the values the user confirmed
 * in m_checkedForm for SendNewOrder. Store subscriptions keep the Bull & Bear prices, the account
 * and the colours current.
 */
#include "Quorvex/windows/orders/OrderView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <algorithm>
#include <mutex>

#include "Quorvex/res/ComboLists.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/ColorBtn.h"
#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SpinButtons.h"

using platform::ui::control;
using platform::ui::DataExchange;

namespace {

constexpr uint32_t kTemplate = 132;
constexpr uint32_t kMenu = 178;
constexpr uint32_t kDepthToggleCommand = 32837;
// The price and quantity spins are drawn this many pixels wider and taller than their template
// places them, so their arrows are easier to hit.
constexpr int kMainSpinGrowth = 5;

// Ids of the template's controls. The lookups below skip an id that has no widget, so a wrong
// number shows up as a control that does nothing, not as an error.
enum OrderControl : uint32_t {
    IDC_ACCOUNT = 1065,
    IDC_CODE = 1066,
    IDC_LOCK = 1059,
    IDC_PRICE = 1067,
    IDC_PRICE_SPIN = 1069,
    IDC_QUANTITY = 1068,
    IDC_QUANTITY_SPIN = 1070,
    IDC_AUCTION = 1061,
    IDC_LIMIT = 1085,
    IDC_OPEN = 1222,
    IDC_CLOSE = 1223,
    IDC_BUY = 1042,
    IDC_SELL = 1043,
    IDC_MODIFY = 1049,
    IDC_DELETE = 1190,
    IDC_CONDITION = 1074,
    IDC_REFERENCE = 1077,
    IDC_INACTIVE = 1084,
    IDC_VALIDITY_KIND = 1075,
    IDC_VALIDITY_LOCK = 1080,
    IDC_VALIDITY_DATE = 1072,
    IDC_TRIGGER = 1169,
    IDC_TRIGGER_TYPE = 1073,
    IDC_TRIGGER_PRICE = 1076,
    IDC_TRIGGER_SPIN = 1071,
    IDC_ES_BUY = 1142,
    IDC_ES_SELL = 1143,
    IDC_ES_STOP = 1147,
    IDC_ES_STOP_SPIN = 1053,
    IDC_ES_CHASE = 1148,
    IDC_ES_CHASE_SPIN = 1152,
    IDC_ES_TRAILING = 1149,
    IDC_ES_STEP = 1151,
    IDC_ES_STEP_SPIN = 1153,
    IDC_OCO_BUY = 1104,
    IDC_OCO_SELL = 1105,
    IDC_OCO_STOP = 1158,
    IDC_OCO_STOP_SPIN = 1055,
    IDC_OCO_CHASE = 1050,
    IDC_OCO_CHASE_SPIN = 1054,
    IDC_OCO_LIMIT_PRICE = 1194,
    IDC_BULL = 1137,
    IDC_BEAR = 1138,
    IDC_BB_PROFIT = 1166,
    IDC_BB_PROFIT_SPIN = 1139,
    IDC_BB_LOSS = 1167,
    IDC_BB_LOSS_SPIN = 1140,
    IDC_BB_CHASE = 1168,
    IDC_BB_CHASE_SPIN = 1141,
    IDC_BB_PROFIT_PRICE = 1191,
    IDC_BB_LOSS_PRICE = 1192,
    IDC_BB_CHASE_PRICE = 1193,
    IDC_SEND_DATE = 1135,
    IDC_SEND_TIME = 1136,
};

// The condition list's texts; a condition's index is its text's place in the run.
constexpr FixedComboList kConditionList = *FindFixedComboList(kTemplate, IDC_CONDITION);

// The buy and sell buttons of each condition's panel.
struct SidePair {
    int32_t condition;
    uint32_t buy, sell;
    PanelSide OrderFormValues::*side;
};
// Normal and Time to Send have no side buttons and so no row here. ReadForm, PushForm, Connect and
// OnPanelSide all walk this table.
const SidePair kSidePairs[] = {
    {COND_ENHANCED_STOP, IDC_ES_BUY, IDC_ES_SELL, &OrderFormValues::esSide},
    {COND_OCO, IDC_OCO_BUY, IDC_OCO_SELL, &OrderFormValues::ocoSide},
    {COND_BULL_BEAR, IDC_BULL, IDC_BEAR, &OrderFormValues::bbSide},
};

// Ties an edit to the form member it shows. ReadForm and PushForm walk the same rows, so an edit
// added to the table is exchanged in both directions.
struct DoubleField {
    uint32_t id;
    double OrderFormValues::*value;
};
const DoubleField kDoubleFields[] = {{IDC_PRICE, &OrderFormValues::price},
                                     {IDC_TRIGGER_PRICE, &OrderFormValues::triggerPrice},
                                     {IDC_ES_STOP, &OrderFormValues::esStopPrice},
                                     {IDC_OCO_STOP, &OrderFormValues::ocoStopPrice}};

struct IntField {
    uint32_t id;
    int32_t OrderFormValues::*value;
};
const IntField kIntFields[] = {
    {IDC_ES_CHASE, &OrderFormValues::esChase},   {IDC_ES_STEP, &OrderFormValues::esStep},
    {IDC_OCO_CHASE, &OrderFormValues::ocoChase}, {IDC_BB_PROFIT, &OrderFormValues::bbTakeProfit},
    {IDC_BB_LOSS, &OrderFormValues::bbStopLoss}, {IDC_BB_CHASE, &OrderFormValues::bbStopChase}};
// Open and Close are left out because they share one member, openFlag, which ReadForm and PushForm
// handle themselves.
const IntField kChecks[] = {{IDC_LOCK, &OrderFormValues::locked},
                            {IDC_INACTIVE, &OrderFormValues::inactive},
                            {IDC_TRIGGER, &OrderFormValues::trigger},
                            {IDC_ES_TRAILING, &OrderFormValues::esTrailing},
                            {IDC_VALIDITY_LOCK, &OrderFormValues::validityLock},
                            {IDC_AUCTION, &OrderFormValues::auction},
                            {IDC_LIMIT, &OrderFormValues::limitFlag}};

// Spins that step one whole-number value, with the least it may reach.
struct IntSpin {
    uint32_t spin;
    int32_t OrderFormValues::*value;
    int32_t least;
};
// A chase may go down to 0, while the trailing step and the take profit and stop loss distances
// stop at 1. These floors bind the spins; ReadForm applies none to typed numbers.
const IntSpin kIntSpins[] = {
    {IDC_ES_CHASE_SPIN, &OrderFormValues::esChase, 0},   {IDC_ES_STEP_SPIN, &OrderFormValues::esStep, 1},
    {IDC_OCO_CHASE_SPIN, &OrderFormValues::ocoChase, 0}, {IDC_BB_PROFIT_SPIN, &OrderFormValues::bbTakeProfit, 1},
    {IDC_BB_LOSS_SPIN, &OrderFormValues::bbStopLoss, 1}, {IDC_BB_CHASE_SPIN, &OrderFormValues::bbStopChase, 0}};

// Spins that step a price, with their step.
struct PriceSpin {
    uint32_t spin;
    double OrderFormValues::*value;
    double step;
};
// The steps are fixed per spin and do not follow the product's own price step.
const PriceSpin kPriceSpins[] = {{IDC_PRICE_SPIN, &OrderFormValues::price, 0.2},
                                 {IDC_TRIGGER_SPIN, &OrderFormValues::triggerPrice, 0.2},
                                 {IDC_ES_STOP_SPIN, &OrderFormValues::esStopPrice, 1.0},
                                 {IDC_OCO_STOP_SPIN, &OrderFormValues::ocoStopPrice, 1.0}};

// The length is passed along, so the view need not end in a zero character, and the QString holds
// its own copy.
QString qs(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString price2(double value) {
    return QString::asprintf("%0.2f", value);
}

std::u16string messageText(uint32_t number) {
    std::u16string text;
    LoadCurrentMessageText(number, text);
    return text;
}

bool checked(const QWidget *host, uint32_t id) {
    const auto *button = control<QAbstractButton>(host, id);
    return button && button->isChecked();
}

void setChecked(QWidget *host, uint32_t id, bool on) {
    if (auto *button = control<QAbstractButton>(host, id))
        button->setChecked(on);
}

// Price steps keep a price of at least 1.00, rounded to the cent.
double steppedPrice(double value, int direction, double step) {
    // With a step of 0.2, 10.00 goes up to 10.20, while 1.10 going down would reach 0.90 and is
    // held at 1.00. An empty price of 0 also jumps to 1.00 on its first step.
    return RoundToCent(std::max(1.0, value + direction * step));
}

} // namespace

// The pointers and lambdas refer to the application object itself, so it must outlive the view.
// closeWindow and titleChanged stay unset for the owner to supply, and their callers test them
// before use.
COrderView::Services COrderView::AppServices(CQuorvexApp &app) {
    Services services;
    services.store = &app.m_store;
    services.settings = &app.m_generalSettings;
    services.sendOrder = [&app](const tagORDERREQUEST &request) { return app.m_session.SendNewOrder(request); };
    services.cancelOrder = [&app](const tagORDERRECORD &order) { return app.m_session.CancelOrder(order); };
    services.orderColour = [&app] { return app.m_colours[COLOUR_ORDER_ENTRY]; };
    return services;
}

COrderView::COrderView(Services services, QWidget *parent) : QWidget(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    // Each of the four order buttons gives way to a CColorBtn that takes over its text. The swap
    // has to come before Connect, which finds buttons by id and would otherwise wire the clicks to
    // the replaced ones.
    for (uint32_t id : {IDC_BUY, IDC_SELL, IDC_MODIFY, IDC_DELETE}) {
        auto *button = new CColorBtn(this);
        if (auto *place = control<QAbstractButton>(this, id))
            button->setText(place->text());
        platform::ui::fillPlaceholder(this, id, button);
    }
    Connect();
    subscribe();
}

void COrderView::subscribe() {
    if (!m_services.store)
        return;
    store::ChangeHub &changes = m_services.store->Changes();
    // The subscription starts without a product; setFormProduct names it later. Only Bull & Bear
    // follows the market, so under the other conditions a quote leaves the entered price alone.
    m_quote = changes.SubscribeProducts(store::Topic::Quote, {}, [this](const store::Change &change) {
        if (m_form.conditionIndex == COND_BULL_BEAR)
            UpdateBullBearPrices(m_services.store->GetLastPrice(change.code));
    });
    m_account = changes.Subscribe(store::Topic::Account, {}, [this](const store::Change &) { ShowCurrentAccount(); });
    m_rights = changes.Subscribe(store::Topic::Rights, {}, [this](const store::Change &) { ApplyOrderColour(); });
}

// m_formProductCode is the product the form was last given, while m_form.productCodeText follows
// whatever is being typed. Setting both the code and the quote subscription here keeps them on the
// same product.
void COrderView::setFormProduct(std::u16string_view code) {
    m_formProductCode = std::u16string(code);
    m_quote.SetProduct(m_formProductCode);
}

// The list holds just the current account, so a change of account replaces its single item. 1065
// is IDC_ACCOUNT.
void COrderView::ShowCurrentAccount() {
    auto *account = control<QComboBox>(this, 1065);
    if (!account || !m_services.store)
        return;
    account->clear();
    account->addItem(QString::fromStdU16String(m_services.store->CurrentAccountId()));
    account->setCurrentIndex(0);
}

// The open/close pair and the panels' side pairs are set by their handlers, never by a group.
void COrderView::Connect() {
    for (uint32_t id : {IDC_OPEN, IDC_CLOSE, IDC_ES_BUY, IDC_ES_SELL, IDC_OCO_BUY, IDC_OCO_SELL, IDC_BULL, IDC_BEAR})
        if (auto *radio = control<QRadioButton>(this, id)) {
            // Qt refuses to uncheck the checked button of an exclusive group, so a pair could
            // never show PanelSide::None. Auto-exclusive radios with the same parent would also
            // uncheck each other across pairs. Leaving the group and clearing the flag removes
            // both effects.
            if (radio->group())
                radio->group()->removeButton(radio);
            radio->setAutoExclusive(false);
        }
    // The clicked signal comes from the user and not from setChecked, so PushForm can set the
    // buttons without running these handlers again.
    auto onClick = [this](uint32_t id, auto handler) {
        if (auto *button = control<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_BUY, [this] { OnBuyClicked(); });
    onClick(IDC_SELL, [this] { OnSellClicked(); });
    onClick(IDC_MODIFY, [this] { ModifyOrderFromEntry(); });
    onClick(IDC_DELETE, [this] { CancelOrderFromEntry(); });
    // These boxes change which controls are usable. UpdateOrderPanels reads the form itself, so
    // the handler has nothing else to do.
    for (uint32_t id : {IDC_LOCK, IDC_AUCTION, IDC_ES_TRAILING})
        onClick(id, [this] { UpdateOrderPanels(); });
    // The pair acts as one radio group: the clicked one decides, whatever the other still shows.
    for (const auto &[id, open] : {std::pair{IDC_OPEN, 1}, std::pair{IDC_CLOSE, 0}})
        onClick(id, [this, open = open] {
            // When Close is clicked while Open is checked, both show checked and ReadForm settles
            // on openFlag 1. The assignment after it makes that 0, and PushForm then unchecks
            // Open.
            ReadForm(false);
            m_form.openFlag = open;
            PushForm();
            UpdateOrderPanels();
        });
    onClick(IDC_TRIGGER, [this] {
        ReadForm(false);
        // Each click on the trigger box, on or off, restarts the trigger price from the order
        // price. This has to follow ReadForm, which would overwrite it with the edit's text.
        m_form.triggerPrice = m_form.price;
        PushForm();
        UpdateOrderPanels();
    });
    for (const SidePair &pair : kSidePairs) {
        onClick(pair.buy, [this, c = pair.condition] { OnPanelSide(c, PanelSide::Buy); });
        onClick(pair.sell, [this, c = pair.condition] { OnPanelSide(c, PanelSide::Sell); });
    }
    // The activated signal fires for a user's choice and not for setCurrentIndex.
    // SelectConditionByTextId and ResetOrderForm can therefore move the list without
    // OnConditionChosen resetting the stop prices.
    if (auto *list = control<QComboBox>(this, IDC_CONDITION))
        connect(list, &QComboBox::activated, this, [this] { OnConditionChosen(); });
    if (auto *kind = control<QComboBox>(this, IDC_VALIDITY_KIND))
        connect(kind, &QComboBox::activated, this, [this] { UpdateOrderPanels(); });
    if (auto *code = control<QLineEdit>(this, IDC_CODE)) {
        // The textEdited signal ignores setText, so only typing marks the code as edited and not a
        // PushForm. The mark tells eventFilter to load the product once the edit loses the focus.
        connect(code, &QLineEdit::textEdited, this, [this] {
            UpdateOrderPanels();
            ShowTitle();
            m_codeEdited = 1;
        });
    }
    // The filter lets eventFilter see keys whichever child has the focus. It covers the children
    // that exist now, so this must run after the order buttons were swapped in; a widget added
    // later needs its own call.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    for (const PriceSpin &spin : kPriceSpins)
        platform::ui::onSpinStep(this, spin.spin, [this, spin](int direction) {
            // Reading first makes the step start from what the user has typed, not from the value
            // last stored.
            ReadForm(false);
            m_form.*spin.value = steppedPrice(m_form.*spin.value, direction, spin.step);
            PushForm();
            // The stop price feeds a derived price, so the side is applied again unchanged.
            // OnPanelSide then recomputes the order price for an enhanced stop, or the limit label
            // for an OCO.
            if (spin.spin == IDC_ES_STOP_SPIN)
                OnPanelSide(COND_ENHANCED_STOP, m_form.esSide);
            if (spin.spin == IDC_OCO_STOP_SPIN)
                OnPanelSide(COND_OCO, m_form.ocoSide);
        });
    for (const IntSpin &spin : kIntSpins)
        platform::ui::onSpinStep(this, spin.spin, [this, spin](int direction) {
            ReadForm(false);
            // The floor is applied after the step: a take profit of 1 stepped down would be 0 and
            // stays 1.
            m_form.*spin.value = std::max(spin.least, m_form.*spin.value + direction);
            PushForm();
            if (spin.spin == IDC_ES_CHASE_SPIN)
                OnPanelSide(COND_ENHANCED_STOP, m_form.esSide);
            if (spin.spin == IDC_OCO_CHASE_SPIN)
                OnPanelSide(COND_OCO, m_form.ocoSide);
        });
    platform::ui::onSpinStep(this, IDC_QUANTITY_SPIN, [this](int direction) {
        ReadForm(false);
        const int64_t maximum = m_services.settings->maxQuantity;
        // The sum is made in 64 bits so that stepping down from 0 cannot wrap the unsigned
        // quantity. With a maximum of 50, 50 stepped up gives 51 and is cut to 50; a maximum of 0
        // or less sets no cap. The last limit is INT32_MAX because the edit is exchanged as a
        // 32-bit signed number.
        int64_t quantity = std::max<int64_t>(1, int64_t{m_form.quantity} + direction);
        if (maximum > 0)
            quantity = std::min(quantity, maximum);
        m_form.quantity = static_cast<uint32_t>(std::min<int64_t>(quantity, INT32_MAX));
        PushForm();
    });
}

// Needs the store and settings, and is meant to run once: a second call would append the key hints
// and enlarge the two main spins again. InitOrderCombos comes first because it sets the quantity
// to 1, which the default quantity may then replace.
void COrderView::OnInitialUpdate() {
    InitOrderCombos();
    UpdateOrderPanels();
    const tagGENERALSETTINGS &settings = *m_services.settings;
    if (settings.tradeHotKeys) {
        if (auto *sell = control<QAbstractButton>(this, IDC_SELL))
            sell->setText(sell->text() + QStringLiteral("(-)"));
        if (auto *buy = control<QAbstractButton>(this, IDC_BUY))
            buy->setText(buy->text() + QStringLiteral("(+)"));
    }
    // A default of 0 means none is set, and the quantity stays 1. The PushForm below has to come
    // before the last UpdateOrderPanels, whose read would otherwise bring back the old quantity.
    if (settings.defaultQuantity != 0)
        m_form.quantity = static_cast<uint32_t>(settings.defaultQuantity);
    for (uint32_t id : {IDC_PRICE_SPIN, IDC_QUANTITY_SPIN})
        if (QWidget *spin = platform::ui::findControl(this, id))
            spin->resize(spin->width() + kMainSpinGrowth, spin->height() + kMainSpinGrowth);
    PushForm();
    ApplyColours();
    UpdateOrderPanels();
}

// The conditions the user holds the rights of, each with its index as item data.
void COrderView::InitOrderCombos() {
    // Indexed by condition. Normal needs no right, and the test in the loop short-circuits before
    // its null entry could reach HasRight.
    static const char16_t *const kConditionRights[COND_COUNT] = {nullptr, u"Enhanced Stop", u"Order OCO", u"Bull Bear",
                                                                 u"Time to Send"};
    // The loop takes a condition's text as firstText plus its index, so the list and the enum must
    // have the same length.
    static_assert(kConditionList.count == COND_COUNT);
    if (auto *list = control<QComboBox>(this, IDC_CONDITION)) {
        // Rows and condition indexes differ when a right is missing: without "Enhanced Stop", OCO
        // sits in row 1 but carries the data 2. Code that needs the condition must use the item
        // data. Row 0 is safe to select, as Normal is added first for every user.
        list->clear();
        for (int32_t k = 0; k < COND_COUNT; ++k)
            if (k == COND_NORMAL || m_services.store->HasRight(kConditionRights[k]))
                list->addItem(qs(messageText(kConditionList.firstText + static_cast<uint32_t>(k))), k);
        list->setCurrentIndex(0);
    }
    if (auto *account = control<QComboBox>(this, IDC_ACCOUNT)) {
        account->clear();
        // currentAccount is a buffer inside the store, so the lock is held until its text has been
        // copied into the combo.
        std::lock_guard<std::recursive_mutex> lock(m_services.store->StoreLock());
        account->addItem(qs(platform::fieldView(m_services.store->currentAccount)));
        account->setCurrentIndex(0);
    }
    for (uint32_t id : {IDC_VALIDITY_KIND, IDC_TRIGGER_TYPE})
        if (auto *list = control<QComboBox>(this, id); list && FindFixedComboList(kTemplate, id)) {
            const FixedComboList &texts = *FindFixedComboList(kTemplate, id);
            list->clear();
            // The texts are added in number order because validityKind and triggerType are
            // exchanged as plain row numbers; another order would change their meaning.
            for (uint32_t text = texts.firstText; text < texts.firstText + texts.count; ++text)
                list->addItem(qs(messageText(text)));
            list->setCurrentIndex(0);
        }
    const QDateTime now = QDateTime::currentDateTime();
    for (uint32_t id : {IDC_VALIDITY_DATE, IDC_SEND_DATE, IDC_SEND_TIME})
        if (auto *picker = control<QDateTimeEdit>(this, id))
            picker->setDateTime(now);
    if (auto *date = control<QDateTimeEdit>(this, IDC_SEND_DATE))
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (auto *date = control<QDateTimeEdit>(this, IDC_VALIDITY_DATE))
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (auto *time = control<QDateTimeEdit>(this, IDC_SEND_TIME))
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_form.quantity = 1;
    m_form.openFlag = 1;
    // Time to Send starts at the present moment.
    m_form.sendDate = {now.date().year(), now.date().month(), now.date().day()};
    m_form.sendTime = {now.time().hour(), now.time().minute(), now.time().second()};
    PushForm();
}

// Copies the widgets into m_form and returns false if the exchange failed. Handlers pass false and
// ignore the result; validation passes true and stops on it. The chosen condition is not read
// here: conditionIndex changes only through OnConditionChosen, SelectConditionByTextId and
// ResetOrderForm.
bool COrderView::ReadForm(bool report) {
    DataExchange dx(this, true, report ? DataExchange::Report : DataExchange::Quiet);
    if (const auto *account = control<QComboBox>(this, IDC_ACCOUNT))
        m_form.accountText = account->currentText().toStdU16String();
    QString text;
    if (const auto *code = control<QLineEdit>(this, IDC_CODE))
        m_form.productCodeText = code->text().toStdU16String();
    // The price step belongs to the product, so it is looked up after the code has been read.
    m_form.priceStep = m_services.store->GetPriceStep(m_form.productCodeText);
    for (const DoubleField &field : kDoubleFields)
        dx.text(field.id, m_form.*field.value);
    // The edit is exchanged through a signed number, with larger quantities held at INT32_MAX. A
    // typed -5 becomes 0 and does not wrap to a huge unsigned value. After a failed exchange,
    // which includes the price edits above, the old quantity stays.
    int32_t quantity = static_cast<int32_t>(std::min<uint32_t>(m_form.quantity, INT32_MAX));
    dx.text(IDC_QUANTITY, quantity);
    if (!dx.failed())
        m_form.quantity = quantity < 0 ? 0u : static_cast<uint32_t>(quantity);
    for (const IntField &field : kIntFields)
        dx.text(field.id, m_form.*field.value);
    for (const IntField &field : kChecks)
        dx.check(field.id, m_form.*field.value);
    if (const auto *reference = control<QLineEdit>(this, IDC_REFERENCE))
        m_form.referenceText = reference->text().toStdU16String();
    // With neither button checked the flag keeps its value, and with both checked Open wins.
    if (checked(this, IDC_OPEN) || checked(this, IDC_CLOSE))
        m_form.openFlag = checked(this, IDC_OPEN) ? 1 : 0;
    dx.comboIndex(IDC_VALIDITY_KIND, m_form.validityKind);
    dx.comboIndex(IDC_TRIGGER_TYPE, m_form.triggerType);
    // Buy wins when both buttons of a pair are checked, which happens just after a click on Sell
    // while Buy is still set. That is why OnPanelSide assigns the clicked side after its read.
    for (const SidePair &pair : kSidePairs)
        m_form.*pair.side = checked(this, pair.buy)    ? PanelSide::Buy
                            : checked(this, pair.sell) ? PanelSide::Sell
                                                       : PanelSide::None;
    auto dateOf = [this](uint32_t id, CalendarDate &out) {
        if (const auto *picker = control<QDateTimeEdit>(this, id)) {
            const QDate d = picker->date();
            out = {d.year(), d.month(), d.day()};
        }
    };
    dateOf(IDC_VALIDITY_DATE, m_form.validityDate);
    dateOf(IDC_SEND_DATE, m_form.sendDate);
    if (const auto *picker = control<QDateTimeEdit>(this, IDC_SEND_TIME)) {
        const QTime t = picker->time();
        m_form.sendTime = {t.hour(), t.minute(), t.second()};
    }
    return !dx.failed();
}

// Writes m_form to the widgets. The account and the condition list are not touched here; they are
// set by the methods that fill or move those lists.
void COrderView::PushForm() {
    DataExchange dx(this, false);
    if (auto *code = control<QLineEdit>(this, IDC_CODE))
        code->setText(qs(m_form.productCodeText));
    for (const DoubleField &field : kDoubleFields)
        dx.text(field.id, m_form.*field.value);
    int32_t quantity = static_cast<int32_t>(std::min<uint32_t>(m_form.quantity, INT32_MAX));
    dx.text(IDC_QUANTITY, quantity);
    for (const IntField &field : kIntFields)
        dx.text(field.id, m_form.*field.value);
    for (const IntField &field : kChecks)
        dx.check(field.id, m_form.*field.value);
    if (auto *reference = control<QLineEdit>(this, IDC_REFERENCE))
        reference->setText(qs(m_form.referenceText));
    dx.comboIndex(IDC_VALIDITY_KIND, m_form.validityKind);
    dx.comboIndex(IDC_TRIGGER_TYPE, m_form.triggerType);
    for (const SidePair &pair : kSidePairs) {
        setChecked(this, pair.buy, m_form.*pair.side == PanelSide::Buy);
        setChecked(this, pair.sell, m_form.*pair.side == PanelSide::Sell);
    }
    // Any flag other than 1 shows as Close, so exactly one of the two is checked after a push.
    setChecked(this, IDC_OPEN, m_form.openFlag == 1);
    setChecked(this, IDC_CLOSE, m_form.openFlag != 1);
    if (auto *picker = control<QDateTimeEdit>(this, IDC_SEND_DATE))
        picker->setDate(QDate(m_form.sendDate.year, m_form.sendDate.month, m_form.sendDate.day));
    if (auto *picker = control<QDateTimeEdit>(this, IDC_SEND_TIME))
        picker->setTime(QTime(m_form.sendTime.hour, m_form.sendTime.minute, m_form.sendTime.second));
}

// Lets OrderPanelStates decide from the current widget values, the loaded-order flag and the "Auto
// Open" right, then applies the result by control id. It reads the widgets first, so callers must
// push their own changes to m_form before calling it.
void COrderView::UpdateOrderPanels() {
    ReadForm(false);
    const bool autoOpen = m_services.store->HasRight(u"Auto Open");
    for (const auto &[id, state] : OrderPanelStates({&m_form, m_orderLoaded != 0, autoOpen}))
        if (QWidget *widget = platform::ui::findControl(this, id)) {
            widget->setVisible(state.shown);
            widget->setEnabled(state.enabled);
        }
    // Puts the pair back to one checked button in case the read found both or neither set.
    setChecked(this, IDC_OPEN, m_form.openFlag == 1);
    setChecked(this, IDC_CLOSE, m_form.openFlag != 1);
}

void COrderView::OnPanelSide(int32_t condition, PanelSide side) {
    ReadForm(false);
    for (const SidePair &pair : kSidePairs)
        if (pair.condition == condition) {
            // The side goes into the buttons as well as the form, because UpdateOrderPanels at the
            // end reads the buttons back.
            m_form.*pair.side = side;
            setChecked(this, pair.buy, side == PanelSide::Buy);
            setChecked(this, pair.sell, side == PanelSide::Sell);
        }
    // A buy chases upwards and a sell downwards. No side also yields -1 here, but both uses below
    // test for PanelSide::None first.
    const double sign = side == PanelSide::Buy ? 1.0 : -1.0;
    if (condition == COND_ENHANCED_STOP && side != PanelSide::None) {
        // The enhanced stop's order price is its stop moved by the chase: a stop of 100 with a
        // chase of 3 gives 103 for a buy and 97 for a sell. It replaces whatever the price edit
        // held.
        m_form.price = m_form.esStopPrice + sign * m_form.esChase;
        PushForm();
    }
    // An OCO leaves the order price alone and shows its stop limit in a label: a stop of 100 with
    // a chase of 2 reads 102.00 for a buy and 98.00 for a sell. Without a side the label is blank.
    if (condition == COND_OCO)
        if (auto *limit = control<QLabel>(this, IDC_OCO_LIMIT_PRICE))
            limit->setText(side == PanelSide::None ? QString() : price2(m_form.ocoStopPrice + sign * m_form.ocoChase));
    UpdateOrderPanels();
}

void COrderView::OnConditionChosen() {
    ReadForm(false);
    // Both stops start again from the order price on each choice, so a stop entered earlier is
    // replaced even when the same condition is picked again.
    m_form.esStopPrice = m_form.price;
    m_form.ocoStopPrice = m_form.price;
    if (const auto *list = control<QComboBox>(this, IDC_CONDITION); list && list->currentIndex() >= 0)
        m_form.conditionIndex = list->currentData().toInt();
    PushForm();
    UpdateOrderPanels();
}

// The index is the text's distance from the start of the run: if the run starts at 10200, text
// 10202 gives 2, COND_OCO. The caller must pass a text of that run, as the range is not checked.
int32_t COrderView::SelectConditionByTextId(uint32_t textId) {
    const int32_t index = static_cast<int32_t>(textId - kConditionList.firstText);
    if (auto *list = control<QComboBox>(this, IDC_CONDITION)) {
        // The row is found by item data. When the user lacks the right, the condition has no row
        // and the list stays put, but the form still takes the index, so the panels follow the
        // loaded order.
        const int row = list->findData(index);
        if (row >= 0)
            list->setCurrentIndex(row);
    }
    m_form.conditionIndex = index;
    return index;
}

void COrderView::UpdateBullBearPrices(double last) {
    auto show = [this](uint32_t id, const QString &text) {
        if (auto *label = control<QLabel>(this, id))
            label->setText(text);
    };
    // The buttons are asked directly because a quote can arrive at any moment without a ReadForm
    // before it.
    const bool bull = checked(this, IDC_BULL);
    const bool bear = checked(this, IDC_BEAR);
    if (!bull && !bear) {
        for (uint32_t id : {IDC_BB_PROFIT_PRICE, IDC_BB_LOSS_PRICE, IDC_BB_CHASE_PRICE})
            show(id, QString());
        return;
    }
    // The distances count price steps, so the figures are prices the product can trade at.
    const double sign = bull ? 1.0 : -1.0;
    const double step = m_services.store->GetPriceStep(m_form.productCodeText);
    // Only the edit's text changes here; m_form.price follows at the next ReadForm.
    if (auto *price = control<QLineEdit>(this, IDC_PRICE))
        price->setText(price2(last));
    // For a bull at 20000 with a price step of 1, a take profit of 50, a stop loss of 30 and a
    // chase of 5, the labels read 20050.00, 19970.00 and 19965.00. A bear mirrors them to
    // 19950.00, 20030.00 and 20035.00. The chase is counted on from the stop loss, not from the
    // last price.
    show(IDC_BB_PROFIT_PRICE, price2(last + sign * m_form.bbTakeProfit * step));
    show(IDC_BB_LOSS_PRICE, price2(last - sign * m_form.bbStopLoss * step));
    show(IDC_BB_CHASE_PRICE, price2(last - sign * (m_form.bbStopLoss + m_form.bbStopChase) * step));
}

// `known` separates a product the store does not hold from one whose last price is 0.
double COrderView::LastPriceOf(std::u16string_view code, bool &known) const {
    known = m_services.store->FindProduct(code) != 0;
    return known ? m_services.store->GetLastPrice(code) : 0.0;
}

// Returns 1 only when every check passes and the user confirms. The refusals come first and the
// questions last, so nobody is asked about an order that would be refused anyway. On success
// m_checkedForm holds the values the user was asked about.
int COrderView::ValidateOrderEntry(int side) {
    CTradingDataStore &store = *m_services.store;
    const tagGENERALSETTINGS &settings = *m_services.settings;
    if (!PassesCheck(this, OrderRightRefusal(store)))
        return 0;
    const auto *priceEdit = control<QLineEdit>(this, IDC_PRICE);
    // The price text is tested before ReadForm(true), so a text that is no number gets the price
    // refusal and never reaches the exchange. PassesCheck takes 0 as nothing to refuse.
    if (!PassesCheck(this, priceEdit && !IsDecimalText(priceEdit->text().toStdU16String()) ? IDS_BAD_PRICE : 0u))
        return 0;
    if (!ReadForm(true))
        return 0;
    bool known = false;
    // This one last price serves both the condition check and the limit questions, so they judge
    // the order against the same figure.
    const double last = LastPriceOf(m_form.productCodeText, known);
    if (!PassesCheck(this, known ? 0u : uint32_t{IDS_UNKNOWN_PRODUCT}))
        return 0;
    if (!PassesCheck(this, TradingStateRefusal(store.GetProductState(m_form.productCodeText))))
        return 0;
    if (!PassesCheck(this, QuantityInRange(m_form.quantity) ? 0u : uint32_t{IDS_BAD_QUANTITY}))
        return 0;
    if (!PassesCheck(this, m_form.price < 0 ? uint32_t{IDS_BAD_PRICE} : 0u))
        return 0;
    if (!PassesCheck(this, ConditionRefusal(m_form, side, last)))
        return 0;
    // The clock is read now, not when the form was opened, because a send time that lay ahead then
    // may have passed since.
    const QDateTime now = QDateTime::currentDateTime();
    if (SendTimeHasPassed(m_form, {now.date().year(), now.date().month(), now.date().day()},
                          {now.time().hour(), now.time().minute(), now.time().second()})) {
        platform::ui::messageBox(this, CurrentMessageText(kSendTimePassedText));
        return 0;
    }
    // What the user confirms is what goes out: quotes arriving while the questions are open
    // rewrite the Bull & Bear price edit, not the checked form.
    m_checkedForm = m_form;
    const OrderFormValues &form = m_checkedForm;
    if (!RunLimitQuestions(this, settings, form.quantity, form.price, last))
        return 0;
    return RunOrderConfirmation(this, settings, side, form.accountText, form.productCodeText, form.price, form.quantity)
               ? 1
               : 0;
}

int COrderView::FillOrderRecord(tagORDERREQUEST &request) {
    ReadForm(false);
    // The leading :: picks the free function of OrderForm.h, which the member of the same name
    // hides. The side is left for the caller to set.
    request = ::FillOrderRecord(m_form, CurrentOrderIdentity(*m_services.store),
                                m_services.store->HasRight(u"Auto Open") != 0);
    return 1;
}

void COrderView::SendNewOrder(int side) {
    if (!ValidateOrderEntry(side))
        return;
    // Built from m_checkedForm and not from a fresh read, since the widgets may have changed while
    // the questions were open.
    tagORDERREQUEST request = ::FillOrderRecord(m_checkedForm, CurrentOrderIdentity(*m_services.store),
                                                m_services.store->HasRight(u"Auto Open") != 0);
    request.side = static_cast<uint32_t>(side);
    if (m_services.sendOrder)
        m_services.sendOrder(request); // a request that cannot be sent shows as a lost connection
    // The reset depends on the setting alone, not on whether the request went out.
    if (m_services.settings->resetAfterSend)
        ResetOrderForm();
}

void COrderView::OnBuyClicked() {
    SendNewOrder(1);
}

void COrderView::OnSellClicked() {
    SendNewOrder(0);
}

void COrderView::ModifyOrderFromEntry() {
    if (!ReadForm(true))
        return;
    int side = 0;
    uint32_t outstanding = 0;
    // The side and the limit come from the loaded order, not from the form. With 5 outstanding, a
    // quantity of 5 passes and 6 is refused; with nothing outstanding on either side the limit is
    // 0 and any quantity above it is refused.
    if (m_loadedOrder.sellOutstanding != 0)
        outstanding = m_loadedOrder.sellOutstanding;
    else if (m_loadedOrder.buyOutstanding != 0)
        side = 1, outstanding = m_loadedOrder.buyOutstanding;
    if (!PassesCheck(this, m_form.quantity > outstanding ? uint32_t{IDS_OVER_OUTSTANDING} : 0u))
        return;
    if (!ValidateOrderEntry(side))
        return;
    tagORDERREQUEST request{};
    if (!FillOrderRecord(request))
        return;
    // The order number and side go in after FillOrderRecord, which assigns the whole request and
    // would wipe them.
    platform::copyField8(request.modifiedOrderNo, platform::fieldView8(m_loadedOrder.orderId));
    request.side = static_cast<uint32_t>(side);
    if (m_services.sendOrder)
        m_services.sendOrder(request);
    // Closing comes last because the callback closes the frame that holds this view.
    if (m_services.closeWindow)
        m_services.closeWindow();
}

// Deleting needs "Order Access" like every other order request; an order the store no longer
// holds sends nothing, and the window closes either way.
void COrderView::CancelOrderFromEntry() {
    if (!PassesCheck(this, m_services.store->HasOrderAccess() ? 0u : uint32_t{IDS_NO_ORDER_ACCESS}))
        return;
    if (m_services.store->HasOrder(platform::fieldView8(m_loadedOrder.orderId)) && m_services.cancelOrder)
        m_services.cancelOrder(m_loadedOrder);
    if (m_services.closeWindow)
        m_services.closeWindow();
}

void COrderView::LoadOrder(const tagORDERRECORD &order) {
    m_loadedOrder = order;
    m_editOrder = order;
    // From here on SetProductCode and SetProductAndPrice leave the form alone, and Escape no
    // longer clears the sides.
    m_orderLoaded = 1;
    // Reading before the order's values go in keeps what the user entered in fields the order does
    // not supply.
    ReadForm(false);
    const bool buy = IsBuyOrder(order);
    const uint32_t colour = buy ? kBuyColour : kSellColour;
    if (auto *modify = dynamic_cast<CColorBtn *>(platform::ui::findControl(this, IDC_MODIFY))) {
        modify->setText(qs(LoadResString(buy ? IDS_MODIFY_BUY : IDS_MODIFY_SELL)));
        modify->SetFaceColour(colour);
    }
    if (auto *remove = dynamic_cast<CColorBtn *>(platform::ui::findControl(this, IDC_DELETE)))
        remove->SetFaceColour(colour);
    // The quantity offered is what is still outstanding on the order's side, which is also the
    // most ModifyOrderFromEntry accepts.
    m_form.quantity = buy ? order.buyOutstanding : order.sellOutstanding;
    m_form.productCodeText = std::u16string(platform::fieldView(order.code));
    m_form.price = RoundToCent(order.price);
    m_form.referenceText = std::u16string(platform::fieldView(order.reference));
    m_form.openFlag = order.openFlag == 0 ? 0 : 1;
    m_form.inactive = order.status == 1 ? 1 : 0;
    // This writes the panel values into m_form, so it has to precede PushForm. An unknown letter
    // leaves the condition and its list as they were.
    const LoadedCondition condition = ApplyLoadedCondition(order, m_form);
    if (condition.known)
        SelectConditionByTextId(condition.conditionTextId);
    PushForm();
    if (auto *price = control<QLineEdit>(this, IDC_PRICE))
        price->setText(price2(m_form.price)); // a working order's price shows its cents
    UpdateOrderPanels();
    ShowTitle();
}

void COrderView::SetProductCode(std::u16string_view code) {
    ReadForm(false);
    if (m_orderLoaded)
        return;
    // A locked form turns away only a different code. The same code passes on and takes the last
    // price again.
    if (m_form.locked && code != m_formProductCode) {
        PushForm();
        UpdateOrderPanels();
        ShowTitle();
        return;
    }
    setFormProduct(code);
    m_form.productCodeText = m_formProductCode;
    bool known = false;
    const double last = LastPriceOf(code, known);
    // An unknown product still becomes the form's product, but the price, stops and quantity stay
    // as they were.
    if (known) {
        m_form.price = RoundToCent(last);
        m_form.esStopPrice = m_form.price;
        m_form.ocoStopPrice = m_form.price;
        if (m_services.settings->defaultQuantity != 0)
            m_form.quantity = static_cast<uint32_t>(m_services.settings->defaultQuantity);
    }
    PushForm();
    UpdateOrderPanels();
    ShowTitle();
}

void COrderView::SetProductAndPrice(std::u16string_view code, uint32_t quantity, double price) {
    ReadForm(false);
    // Writing the test as !(price > 0) turns away zero, negative and not-a-number prices alike.
    if (m_orderLoaded || (m_form.locked && code != m_form.productCodeText) || !(price > 0) ||
        !m_services.store->FindProduct(code))
        return;
    const tagGENERALSETTINGS &settings = *m_services.settings;
    setFormProduct(code);
    m_form.productCodeText = m_formProductCode;
    m_form.price = RoundToCent(price);
    // With the setting on, the passed quantity is used up to the maximum: 80 with a maximum of 50
    // gives 50, and a maximum of 0 sets no cap. Otherwise the default quantity applies, and when
    // that is 0 the quantity already in the form stays.
    if (settings.depthAuto && quantity != 0) {
        m_form.quantity =
            settings.maxQuantity != 0 ? std::min(quantity, static_cast<uint32_t>(settings.maxQuantity)) : quantity;
    } else if (settings.defaultQuantity != 0) {
        m_form.quantity = static_cast<uint32_t>(settings.defaultQuantity);
    }
    PushForm();
    UpdateOrderPanels();
    ShowTitle();
}

void COrderView::ResetOrderForm() {
    ReadForm(false);
    m_form.productCodeText.clear();
    m_form.price = 0.0;
    // A default of 0 or less leaves the quantity at 0.
    m_form.quantity = static_cast<uint32_t>(std::max(0, m_services.settings->defaultQuantity));
    m_form.conditionIndex = COND_NORMAL;
    // Moving the list does not run OnConditionChosen, so conditionIndex is set by hand above. Row
    // 0 is Normal, which keeps the two in step. Fields not reset here, such as the reference and
    // the lock, keep their values.
    if (auto *list = control<QComboBox>(this, IDC_CONDITION))
        list->setCurrentIndex(0);
    PushForm();
    UpdateOrderPanels();
    ShowTitle();
}

void COrderView::ApplyColours() {
    const uint32_t background = m_services.orderColour ? m_services.orderColour() : 0xFFFFFF;
    QPalette shade = palette();
    shade.setColor(QPalette::Window, platform::ui::colourFromRef(background));
    setPalette(shade);
    // A plain child widget does not paint its palette's window colour unless this is on.
    setAutoFillBackground(true);
    if (auto *buy = dynamic_cast<CColorBtn *>(platform::ui::findControl(this, IDC_BUY)))
        buy->SetFaceColour(kBuyColour);
    if (auto *sell = dynamic_cast<CColorBtn *>(platform::ui::findControl(this, IDC_SELL)))
        sell->SetFaceColour(kSellColour);
}

// Also runs when the user's rights change, which is why the panels are worked out again: "Auto
// Open" decides some of their states.
void COrderView::ApplyOrderColour() {
    ApplyColours();
    UpdateOrderPanels();
    update();
}

void COrderView::ShowTitle() {
    if (m_services.titleChanged)
        m_services.titleChanged();
}

bool COrderView::CanPress(uint32_t buttonId) const {
    const QWidget *button = platform::ui::findControl(this, buttonId);
    // isVisibleTo asks whether the button is hidden within the form, whatever the state of the
    // window around it. A hot key therefore cannot press a button that UpdateOrderPanels has
    // hidden or disabled.
    return button && button->isVisibleTo(this) && button->isEnabled();
}

// Escape and the main keyboard's plus and minus keys belong to the form, whichever control has the
// focus; the keypad's keys are ordinary keys.
bool COrderView::HandleKey(int key) {
    // Returning true swallows the key. Plus and minus are swallowed even when the hot keys are off
    // or the button cannot be pressed, so they never reach an edit.
    const bool hotKeys = m_services.settings->tradeHotKeys != 0;
    switch (key) {
    case Qt::Key_Escape:
        // Clears the enhanced stop and OCO sides, but not the Bull & Bear side. With an order
        // loaded the key is swallowed and changes nothing.
        if (!m_orderLoaded) {
            ReadForm(false);
            m_form.esSide = PanelSide::None;
            m_form.ocoSide = PanelSide::None;
            PushForm();
            UpdateOrderPanels();
        }
        return true;
    case Qt::Key_Plus:
    // On many keyboards the plus shares its key with the equals sign, so accepting both spares the
    // user the Shift key.
    case Qt::Key_Equal:
        if (hotKeys && CanPress(IDC_BUY))
            OnBuyClicked();
        return true;
    case Qt::Key_Minus:
        if (hotKeys && CanPress(IDC_SELL))
            OnSellClicked();
        return true;
    default:
        return false;
    }
}

bool COrderView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & Qt::KeypadModifier) && HandleKey(key->key()))
            return true;
    }
    if (watched == platform::ui::findControl(this, IDC_CODE)) {
        // The mark covers one stay in the edit. Tabbing through without typing leaves it at 0, so
        // the entered price is not replaced by the last price on the way out.
        if (event->type() == QEvent::FocusIn)
            m_codeEdited = 0;
        if (event->type() == QEvent::FocusOut) {
            ReadForm(false);
            PushForm();
            const QWidget *price = platform::ui::findControl(this, IDC_PRICE);
            // A code typed by the user loads its product only while the price can be edited.
            if (m_codeEdited && price && price->isEnabled())
                SetProductCode(m_form.productCodeText);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void COrderView::contextMenuEvent(QContextMenuEvent *event) {
    // The menu belongs to this call and is destroyed on return, so nothing may keep its actions.
    std::unique_ptr<QMenu> menu = platform::ui::createPopupMenu(kMenu, 0, this);
    if (!menu)
        return;
    if (QAction *toggle = platform::ui::findCommand(*menu, kDepthToggleCommand))
        toggle->setEnabled(false); // the command has no effect
    platform::ui::trackPopupMenu(*menu, event->globalPos());
}
