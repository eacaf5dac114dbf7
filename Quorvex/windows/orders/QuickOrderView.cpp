/*
 * Keeps the controls, m_form and m_bases in step, and turns clicks and function keys into orders.
 * Handlers read the controls into the form, change the form, push it back and then rebuild the
 * captions; a change made without reading first would overwrite what the user typed. Quote and
 * depth changes from the store refresh m_bases, which price the four buttons, while function keys
 * take their price straight from the stored book. Both kinds of order pass ValidateQuickOrder
 * before Send.
 */
#include "Quorvex/windows/orders/QuickOrderView.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <climits>
#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/ColorBtn.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SpinButtons.h"

using platform::ui::control;

namespace {

enum : uint32_t {
    IDD_QUICK_ORDER = 138,
    IDC_QUICK_CODE_LABEL = 1117,
    IDC_QUICK_CODE = 1118,
    IDC_QUICK_LOCK = 1119,
    IDC_QUICK_LOTS_LABEL = 1134,
    IDC_QUICK_LOTS = 1121,
    IDC_QUICK_LOTS_SPIN = 1122,
    IDC_QUICK_OPEN = 1047,
    IDC_QUICK_HOTKEYS = 1048,
    IDC_QUICK_HIT_LABEL = 1123,
    IDC_QUICK_HIT_POINTS = 1124,
    IDC_QUICK_HIT_SPIN = 1125,
    IDC_QUICK_HIT_LEVEL = 1192,
    IDC_QUICK_JOIN_LABEL = 1129,
    IDC_QUICK_JOIN_POINTS = 1130,
    IDC_QUICK_JOIN_SPIN = 1131,
    IDC_QUICK_JOIN_LEVEL = 1193,
    IDC_QUICK_KEY_F1 = 1126,
    IDC_QUICK_KEY_F12 = 1133,
};

enum : uint32_t {
    IDS_LEVEL_CURRENT = 758,
    IDS_HIT_LEVEL_TITLE = 775,
    IDS_HIT_LEVEL_CAPTION = 776,
    IDS_JOIN_LEVEL_TITLE = 777,
    IDS_JOIN_LEVEL_CAPTION = 778,
};

// What needs a product: enabled only while the code is not empty.
constexpr uint32_t kProductControls[] = {
    IDC_QUICK_LOTS_LABEL, IDC_QUICK_LOTS,       IDC_QUICK_LOTS_SPIN,   IDC_QUICK_LOCK,      IDC_QUICK_HIT_LABEL,
    IDC_QUICK_HIT_POINTS, IDC_QUICK_HIT_SPIN,   IDC_QUICK_HIT_BUY,     IDC_QUICK_HIT_SELL,  IDC_QUICK_JOIN_BUY,
    IDC_QUICK_JOIN_SELL,  IDC_QUICK_JOIN_LABEL, IDC_QUICK_JOIN_POINTS, IDC_QUICK_JOIN_SPIN,
};

// The number edits and the checks of the form.
struct IntField {
    uint32_t id;
    int32_t QuickOrderForm::*value;
};
// ReadForm and PushForm both walk these tables, so a field added here is read and written without
// further code.
constexpr IntField kNumberFields[] = {
    {IDC_QUICK_LOTS, &QuickOrderForm::lots},
    {IDC_QUICK_HIT_POINTS, &QuickOrderForm::hitPoints},
    {IDC_QUICK_JOIN_POINTS, &QuickOrderForm::joinPoints},
};
constexpr IntField kCheckFields[] = {
    {IDC_QUICK_LOCK, &QuickOrderForm::locked},
    {IDC_QUICK_OPEN, &QuickOrderForm::autoOpen},
    {IDC_QUICK_HOTKEYS, &QuickOrderForm::hotKeys},
};

constexpr char16_t kAutoOpenRight[] = u"Auto Open";

// Equal text is left alone because setText would move the cursor of an edit the user is typing in.
void setEditText(QWidget *host, uint32_t id, const QString &text) {
    if (auto *edit = control<QLineEdit>(host, id); edit && edit->text() != text)
        edit->setText(text);
}

// A Qt function key as the platform's virtual key; 0 for any other key.
uint32_t virtualFunctionKey(int key) {
    // Qt numbers its function keys consecutively, as the virtual keys are, so F3 gives 0x70 + 2 =
    // 0x72.
    return key >= Qt::Key_F1 && key <= Qt::Key_F10 ? kVkF1 + static_cast<uint32_t>(key - Qt::Key_F1) : 0;
}

} // namespace

QuickOrderContext AppQuickOrderContext(CQuorvexApp &app) {
    // The context refers to the application's own objects and both callbacks capture it by
    // reference, so it must outlive the view. The colour is looked up at each call, so a changed
    // setting shows at the next ApplyDisplaySettings.
    return {app.m_store, app.m_generalSettings,
            [&app](const tagORDERREQUEST &request) { return app.m_session.SendNewOrder(request); },
            [&app] { return app.m_colours[COLOUR_ORDER_ENTRY]; }};
}

CQuickOrderView::CQuickOrderView(QuickOrderContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_levelDialog(this) {
    setObjectName(platform::ui::idName(IDD_QUICK_ORDER));
    if (const QxResDialog *layout = platform::ui::resources().dialog(IDD_QUICK_ORDER))
        platform::ui::buildControls(this, *layout);
    setMinimumSize(0, 0);
    // The colour buttons must exist before connectControls, which finds them by id and skips an id
    // with no button.
    for (const tagQUICKBUTTON &button : kQuickButtons)
        platform::ui::fillPlaceholder(this, button.id, new CColorBtn(this));
    connectControls();
    // Installed on the application, the filter also sees events meant for other windows;
    // eventFilter and HotKeyPress narrow them down.
    qApp->installEventFilter(this);
    subscribe();
    OnInitialUpdate();
}

void CQuickOrderView::subscribe() {
    store::ChangeHub &changes = m_context.store.Changes();
    // Both product callbacks compare the change's code with the form's, so a book or quote of
    // another product is dropped here.
    m_quote = changes.SubscribeProducts(store::Topic::Quote, {}, [this](const store::Change &change) {
        if (change.code == m_form.code)
            UpdateHitJoinCaptions();
    });
    m_depth = changes.SubscribeProducts(store::Topic::Depth, {}, [this](const store::Change &change) {
        if (change.code == m_form.code)
            SetDepthPrices(*change.book);
    });
    m_rights = changes.Subscribe(store::Topic::Rights, {}, [this](const store::Change &) { ApplyDisplaySettings(); });
}

void CQuickOrderView::followProduct() {
    // ReadForm calls this from nearly every handler, so the subscriptions are moved only when the
    // code differs from the one they were last set to.
    if (m_form.code == m_followed)
        return;
    m_followed = m_form.code;
    m_quote.SetProduct(m_followed);
    m_depth.SetProduct(m_followed);
}

void CQuickOrderView::connectControls() {
    if (auto *code = control<QLineEdit>(this, IDC_QUICK_CODE)) {
        // Typing moves the subscriptions, the enabling and the title along with the text. Clearing
        // the old bases waits until the edit loses focus.
        connect(code, &QLineEdit::textChanged, this, [this] {
            UpdateControls();
            UpdateTitle();
        });
    }
    // The clicked signal comes from the user only; setChecked in PushForm does not raise it, so
    // pushing the form does not come back here.
    for (uint32_t id : {IDC_QUICK_LOCK, IDC_QUICK_HOTKEYS, IDC_QUICK_OPEN})
        if (auto *box = control<QCheckBox>(this, id))
            connect(box, &QCheckBox::clicked, this, [this] {
                ReadForm(false);
                UpdateControls();
            });
    for (const tagQUICKBUTTON &button : kQuickButtons)
        if (auto *push = control<QPushButton>(this, button.id))
            connect(push, &QPushButton::clicked, this, [this, id = button.id] { OnQuickOrder(id); });
    if (auto *hit = control<QPushButton>(this, IDC_QUICK_HIT_LEVEL))
        connect(hit, &QPushButton::clicked, this, [this] { OnLevelButton(true); });
    if (auto *join = control<QPushButton>(this, IDC_QUICK_JOIN_LEVEL))
        connect(join, &QPushButton::clicked, this, [this] { OnLevelButton(false); });
    // The captions show the price a click sends, so they follow the typed points.
    for (uint32_t id : {IDC_QUICK_HIT_POINTS, IDC_QUICK_JOIN_POINTS})
        if (auto *edit = control<QLineEdit>(this, id))
            connect(edit, &QLineEdit::textEdited, this, [this] {
                // Nothing is pushed back here, since that would replace a half-typed number with
                // the last one that parsed. setText does not raise textEdited, so PushForm does
                // not end up here either.
                ReadForm(false);
                UpdateHitJoinCaptions();
            });
    platform::ui::onSpinStep(this, IDC_QUICK_LOTS_SPIN, [this](int direction) { OnLotsSpin(direction); });
    platform::ui::onSpinStep(this, IDC_QUICK_HIT_SPIN, [this](int direction) { OnPointsSpin(true, direction); });
    platform::ui::onSpinStep(this, IDC_QUICK_JOIN_SPIN, [this](int direction) { OnPointsSpin(false, direction); });
}

void CQuickOrderView::OnInitialUpdate() {
    // The form goes out first because UpdateControls begins by reading the controls: an open box
    // still unchecked would turn the default autoOpen of 1 into 0.
    PushForm();
    UpdateControls();
    for (const tagQUICKBUTTON &button : kQuickButtons)
        if (auto *push = dynamic_cast<CColorBtn *>(platform::ui::findControl(this, button.id)))
            push->SetFaceColour(button.side == 1 ? kBuyColour : kSellColour);
    ApplyDisplaySettings();
    UpdateHitJoinCaptions();
}

// --- the form ---

void CQuickOrderView::PushForm() {
    {
        // Pushing is not typing: the caller runs what a new code needs.
        const QSignalBlocker quiet(platform::ui::findControl(this, IDC_QUICK_CODE));
        // With signals on, a changed code would run UpdateControls, whose ReadForm would overwrite
        // the form's numbers and checks before the loops below have pushed them.
        setEditText(this, IDC_QUICK_CODE, QString::fromStdU16String(m_form.code));
    }
    for (const IntField &field : kNumberFields)
        setEditText(this, field.id, QString::number(m_form.*field.value));
    for (const IntField &field : kCheckFields)
        if (auto *box = control<QCheckBox>(this, field.id))
            box->setChecked(m_form.*field.value != 0);
}

bool CQuickOrderView::ReadForm(bool report) {
    if (auto *code = control<QLineEdit>(this, IDC_QUICK_CODE)) {
        m_form.code = code->text().toStdU16String();
        // The code may have been typed since the last read, so the subscriptions are brought into
        // line before anything else uses it.
        followProduct();
    }
    for (const IntField &field : kCheckFields)
        if (auto *box = control<QCheckBox>(this, field.id))
            m_form.*field.value = box->isChecked() ? 1 : 0;
    // The code and checks are already taken by now, so a false return still leaves them changed in
    // m_form.
    if (report) {
        platform::ui::DataExchange exchange(this, true);
        for (const IntField &field : kNumberFields)
            exchange.text(field.id, m_form.*field.value);
        return !exchange.failed();
    }
    for (const IntField &field : kNumberFields) {
        int32_t value = 0;
        if (auto *edit = control<QLineEdit>(this, field.id); edit && platform::ui::parseInt(edit->text(), value))
            m_form.*field.value = value;
    }
    return true;
}

void CQuickOrderView::UpdateControls() {
    // A code, number or check changed only in m_form is overwritten here, so callers push it
    // first. The two levels are not read from any control and survive.
    ReadForm(false);
    const bool hasCode = !m_form.code.empty();
    for (uint32_t id : kProductControls)
        if (QWidget *widget = platform::ui::findControl(this, id))
            widget->setEnabled(hasCode);
    if (QWidget *code = platform::ui::findControl(this, IDC_QUICK_CODE))
        code->setEnabled(m_form.locked == 0);
    const std::u16string current = LoadResString(IDS_LEVEL_CURRENT);
    if (auto *hit = control<QPushButton>(this, IDC_QUICK_HIT_LEVEL))
        hit->setText(QString::fromStdU16String(HitJoinLevelName(m_form.hitLevel, current)));
    if (auto *join = control<QPushButton>(this, IDC_QUICK_JOIN_LEVEL))
        join->setText(QString::fromStdU16String(HitJoinLevelName(m_form.joinLevel, current)));
    for (uint32_t id : {IDC_QUICK_KEY_F1, IDC_QUICK_KEY_F12})
        if (QWidget *label = platform::ui::findControl(this, id))
            label->setVisible(m_form.hotKeys != 0);
    if (QWidget *open = platform::ui::findControl(this, IDC_QUICK_OPEN))
        open->setVisible(!m_context.store.HasRight(kAutoOpenRight));
    // This also puts the last good number back over text that did not parse.
    PushForm();
}

void CQuickOrderView::ApplyDisplaySettings() {
    QPalette shade = palette();
    shade.setColor(QPalette::Window,
                   platform::ui::colourFromRef(m_context.orderColour ? m_context.orderColour() : COLORREF{0xFFFFFF}));
    setPalette(shade);
    // Without this Qt does not paint a child widget's own background, and the shade would not
    // show.
    setAutoFillBackground(true);
    update();
    // The rights subscription runs this method too, and the open box's visibility depends on a
    // right.
    UpdateControls();
}

void CQuickOrderView::UpdateTitle() {
    if (m_titleChanged)
        m_titleChanged();
}

// --- the product and its prices ---

void CQuickOrderView::SetQuickProduct(std::u16string_view code) {
    // The view may point into m_form.code itself, as it does when eventFilter calls, so the text
    // is copied into a temporary before the assignment.
    m_form.code = std::u16string(code);
    followProduct();
    // The old product's prices must not be offered under the new code; a base of 0 makes the order
    // price 0, which is refused.
    m_bases = {};
    PushForm();
    UpdateControls();
    UpdateTitle();
    UpdateHitJoinCaptions();
}

void CQuickOrderView::SetDepthPrices(const tagDEPTHBOOK &book) {
    TakeBookBases(m_bases, m_form, book);
    UpdateHitJoinCaptions();
}

void CQuickOrderView::TakeStoreBook() {
    // Zeroed, so that without a stored book a group set to a level gets bases of 0 instead of
    // keeping the prices of its former level.
    tagDEPTHBOOK book{};
    m_context.store.CopyDepthBook(m_form.code, book); // none: no levels
    TakeBookBases(m_bases, m_form, book);
}

void CQuickOrderView::UpdateHitJoinCaptions() {
    tagPRODUCTRECORD product{};
    // A product the store does not know leaves the bases as they were.
    if (m_context.store.CopyProduct(m_form.code, product))
        TakeQuoteBases(m_bases, m_form, product);
    for (const tagQUICKBUTTON &button : kQuickButtons) {
        auto *push = dynamic_cast<CColorBtn *>(platform::ui::findControl(this, button.id));
        if (!push)
            continue;
        // The price comes from the same QuickOrderPrice call that OnQuickOrder makes, so caption
        // and order use one calculation.
        const QuickCaption caption = QuickButtonCaption(CurrentMessageText(button.nameText).toStdU16String(),
                                                        CurrentMessageText(button.toText).toStdU16String(),
                                                        m_bases.*button.base, QuickOrderPrice(button, m_bases, m_form));
        push->SetSingleLine(caption.singleLine);
        push->setText(QString::fromStdU16String(caption.text));
    }
}

// --- the orders ---

void CQuickOrderView::OnQuickOrder(uint32_t buttonId) {
    const tagQUICKBUTTON *button = FindQuickButton(buttonId);
    if (!button || !ReadForm(true))
        return;
    // The price is fixed once and handed to both the checks and Send, so a quote arriving during
    // the questions does not change the price already confirmed.
    const double price = QuickOrderPrice(*button, m_bases, m_form);
    if (ValidateQuickOrder(button->side, price))
        Send(button->side, price);
}

bool CQuickOrderView::ValidateQuickOrder(int side, double price) {
    // A function key gets here after a lenient read, so this is where a number that does not parse
    // is reported and stops its order.
    if (!ReadForm(true))
        return false;
    CTradingDataStore &store = m_context.store;
    QuickOrderFacts facts{OrderRightRefusal(store), store.GetProductState(m_form.code), false, price, m_form.lots};
    tagPRODUCTRECORD product{};
    facts.productKnown = store.CopyProduct(m_form.code, product);
    const double last = facts.productKnown ? product.last : 0.0;
    if (!PassesCheck(this, QuickOrderRefusal(facts)))
        return false;
    // A negative count would wrap, -1 becoming 4294967295, so the conversion waits until
    // QuickOrderRefusal has been given the signed value.
    const auto lots = static_cast<uint32_t>(m_form.lots);
    if (!RunLimitQuestions(this, m_context.settings, lots, price, last))
        return false;
    const OrderIdentity identity = CurrentOrderIdentity(store);
    return RunOrderConfirmation(this, m_context.settings, side, identity.account, m_form.code, price, lots);
}

void CQuickOrderView::Send(int side, double price) {
    // A user with the right does not see the open box, so its value must not decide the flag.
    const int32_t openFlag = m_context.store.HasRight(kAutoOpenRight) ? 1 : m_form.autoOpen;
    tagORDERREQUEST request = FillQuickOrderRecord(m_form, CurrentOrderIdentity(m_context.store), price, openFlag);
    request.side = static_cast<uint32_t>(side);
    if (m_context.send)
        m_context.send(request);
}

void CQuickOrderView::PlaceDepthLevelOrder(int side, uint32_t index) {
    ReadForm(false);
    // Starts out as a refusal, so a product without a stored book stops at PassesCheck, before any
    // question is asked.
    DepthKeyPrice found{0.0, IDS_UNKNOWN_PRODUCT};
    tagDEPTHBOOK book{};
    if (m_context.store.CopyDepthBook(m_form.code, book))
        found = DepthKeyPriceOf(&book, DepthKeyOrder{side, index});
    if (!PassesCheck(this, found.refusal))
        return;
    // The points play no part here: a key order goes at the book level's own price.
    if (ValidateQuickOrder(side, found.price))
        Send(side, found.price);
}

// --- keys ---

int CQuickOrderView::OnHotKey(uint32_t lParam) {
    // The low word is dropped: 0x00790000 gives 0x79, F10, which sells at ask level 5, index 4.
    const std::optional<DepthKeyOrder> order = DepthKeyFor(lParam >> 16);
    if (!order)
        return 0;
    ReadForm(false);
    if (m_form.hotKeys == 0)
        return 0;
    PlaceDepthLevelOrder(order->side, order->index);
    return 1;
}

bool CQuickOrderView::HotKeyPress(QObject *watched, QEvent *event) {
    auto *widget = qobject_cast<QWidget *>(watched);
    // Qt passes a key press through the window object before the focus widget, and taking widgets
    // only keeps that first pass from ordering. isAncestorOf stops at window borders, so a dialog
    // opened over the form keeps its keys.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<DepthKeyOrder> order = DepthKeyFor(virtualFunctionKey(key->key()));
    // Alt+F4 would otherwise buy at bid level 4.
    if (!order || key->modifiers() != Qt::NoModifier)
        return false;
    ReadForm(false);
    if (m_form.hotKeys == 0)
        return false;
    PlaceDepthLevelOrder(order->side, order->index);
    // The press must be consumed: an ignored key event moves on to the parent widget, where this
    // filter would see it again and order twice.
    return true;
}

bool CQuickOrderView::eventFilter(QObject *watched, QEvent *event) {
    // F10 is also the main frame's application-wide hot key: Qt hands a press either to that
    // shortcut (which reaches OnHotKey) or to the focus widget, never to both.
    if (event->type() == QEvent::KeyPress)
        return HotKeyPress(watched, event);
    if (event->type() == QEvent::FocusOut && watched == platform::ui::findControl(this, IDC_QUICK_CODE)) {
        ReadForm(false);
        PushForm();
        SetQuickProduct(m_form.code);
    }
    // The edit still needs its own focus event, so it is passed on.
    return false;
}

// --- the level chooser and the spins ---

void CQuickOrderView::OnLevelButton(bool hit) {
    ReadForm(false);
    HitJoinLevel &level = hit ? m_form.hitLevel : m_form.joinLevel;
    m_levelDialog.Setup(level,
                        QString::fromStdU16String(LoadResString(hit ? IDS_HIT_LEVEL_CAPTION : IDS_JOIN_LEVEL_CAPTION)),
                        QString::fromStdU16String(LoadResString(hit ? IDS_HIT_LEVEL_TITLE : IDS_JOIN_LEVEL_TITLE)));
    if (m_levelDialog.DoModal() != platform::ui::IDOK)
        return;
    // Written only after OK, so cancelling leaves level, points and bases alone.
    level = m_levelDialog.m_level;
    // Level 0 keeps the typed points and gets its bases from the quote, in UpdateHitJoinCaptions
    // below.
    if (level != 0) {
        (hit ? m_form.hitPoints : m_form.joinPoints) = 0;
        // The group's bases come from the book now held, not from the level it had before.
        TakeStoreBook();
    }
    // Pushed before UpdateControls reads the edits, or the old points would replace the 0 just
    // set.
    PushForm();
    UpdateControls();
    UpdateHitJoinCaptions();
}

void CQuickOrderView::OnLotsSpin(int direction) {
    ReadForm(false);
    // 64 bits keep a step up from INT32_MAX from overflowing. A step down from 1 gives 0, which
    // the clamp returns to 1.
    const int64_t stepped = static_cast<int64_t>(m_form.lots) + direction;
    m_form.lots = static_cast<int32_t>(std::clamp<int64_t>(stepped, 1, INT32_MAX));
    PushForm();
}

void CQuickOrderView::OnPointsSpin(bool hit, int direction) {
    ReadForm(false);
    int32_t &points = hit ? m_form.hitPoints : m_form.joinPoints;
    // Points may go below zero, where they work the other way: -2 hit points lower the hit buy
    // price and raise the hit sell price.
    const int64_t stepped = static_cast<int64_t>(points) + direction;
    points = static_cast<int32_t>(std::clamp<int64_t>(stepped, INT32_MIN, INT32_MAX));
    PushForm();
    // PushForm does not raise textEdited, so the captions have to be refreshed here.
    UpdateHitJoinCaptions();
}
