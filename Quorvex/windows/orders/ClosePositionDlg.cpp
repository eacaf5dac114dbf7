/*
 * Runs a modal form that closes one position with a single order. The caller fills m_values and
 * then calls DoModal, which copies them into the edits and leaves one of the two side buttons
 * visible. The spin buttons read the edits into m_values, step and write them back, while a side
 * button reads the edits afresh, runs the checks and hands a request to the send callback. A
 * refused check or a failed send leaves the dialog open for another try.
 */
#include "Quorvex/windows/orders/ClosePositionDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <optional>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SpinButtons.h"

using platform::ui::control;

namespace {

constexpr uint32_t kTemplate = 166;
enum : uint32_t {
    IDC_CLOSE_CODE = 1114,
    IDC_CLOSE_PRICE = 1115,
    IDC_CLOSE_QUANTITY = 1116,
    IDC_CLOSE_PRICE_SPIN = 1051,
    IDC_CLOSE_QUANTITY_SPIN = 1052,
    IDC_CLOSE_BUY = 1042,
    IDC_CLOSE_SELL = 1043,
};
// The close-position dialog's own buy shade differs from the order windows' sell colour.
constexpr uint32_t kCloseSellColour = 0xCD98FF;

QString priceText(double price) {
    return QString::asprintf("%0.2f", price);
}

// The price edit's value when it is a decimal text the order may carry.
std::optional<double> typedPrice(const QWidget *host) {
    const auto *edit = control<QLineEdit>(host, IDC_CLOSE_PRICE);
    const QString text = edit ? edit->text().trimmed() : QString();
    double price = 0;
    // IsDecimalText lets the empty text through, so emptiness is tested separately. It also keeps
    // out signs, exponents and a third decimal, which a number parser alone might take.
    if (text.isEmpty() || !IsDecimalText(text.toStdU16String()) || !platform::ui::parseDouble(text, price))
        return std::nullopt;
    return price;
}

std::optional<uint32_t> typedQuantity(const QWidget *host) {
    const auto *edit = control<QLineEdit>(host, IDC_CLOSE_QUANTITY);
    bool ok = false;
    // Read as 64 bits so that 4294967296 is refused below instead of wrapping to 0 in the 32-bit
    // result. A missing edit leaves ok false and gives no value.
    const qulonglong quantity = edit ? edit->text().trimmed().toULongLong(&ok) : 0;
    if (!ok || quantity > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(quantity);
}

} // namespace

tagORDERREQUEST FillClosePositionRecord(const ClosePositionValues &values, const OrderIdentity &identity, int side) {
    // Starts from zeros, so the fields not assigned here, such as auction and validity, stay 0
    // unless one of the Set helpers writes them.
    tagORDERREQUEST request{};
    SetOrderIdentity(request, identity);
    SetOrderCode(request, values.productCode);
    request.quantity = values.quantity;
    request.price = values.price;
    request.openClose = 0; // the order closes a position
    request.active = 1;
    request.side = static_cast<uint32_t>(side);
    SetOrderCondition(request, ConditionLetter('L'));
    return request;
}

CClosePositionDlg::CClosePositionDlg(CTradingDataStore &store, SendOrder send, QWidget *parent)
    : QDialog(parent), m_store(store), m_send(std::move(send)) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    setAutoFillBackground(true);
    // The init-capture copies side for each button; a structured binding cannot be captured by its
    // plain name in C++17. Connecting by control id means a layout without one of the buttons is
    // simply skipped.
    for (const auto &[id, side] : {std::pair{IDC_CLOSE_SELL, 0}, std::pair{IDC_CLOSE_BUY, 1}})
        if (auto *button = control<QPushButton>(this, id))
            connect(button, &QPushButton::clicked, this, [this, side = side] { OnSide(side); });
    platform::ui::onSpinStep(this, IDC_CLOSE_PRICE_SPIN, [this](int direction) { OnPriceSpin(direction); });
    platform::ui::onSpinStep(this, IDC_CLOSE_QUANTITY_SPIN, [this](int direction) { OnQuantitySpin(direction); });
}

int CClosePositionDlg::OnInitDialog() {
    PushValues();
    if (auto *buy = control<QPushButton>(this, IDC_CLOSE_BUY)) {
        // Exactly one side is offered, taken from closeByBuy, and that button is also the default
        // so that Enter presses it.
        buy->setVisible(m_values.closeByBuy != 0);
        buy->setDefault(m_values.closeByBuy != 0);
    }
    if (auto *sell = control<QPushButton>(this, IDC_CLOSE_SELL)) {
        sell->setVisible(m_values.closeByBuy == 0);
        sell->setDefault(m_values.closeByBuy == 0);
    }
    ApplyBackground();
    return 1;
}

int CClosePositionDlg::DoModal() {
    // The form is filled on every call, so m_values has to be set before DoModal; later changes do
    // not reach the edits until PushValues runs again.
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}

void CClosePositionDlg::ApplyBackground() {
    QPalette shade = palette();
    // Takes the same closeByBuy test as the buttons, so the colour agrees with the side on offer.
    shade.setColor(QPalette::Window, platform::ui::colourFromRef(m_values.closeByBuy ? kBuyColour : kCloseSellColour));
    setPalette(shade);
}

void CClosePositionDlg::PushValues() {
    if (auto *code = control<QLineEdit>(this, IDC_CLOSE_CODE))
        code->setText(QString::fromStdU16String(m_values.productCode));
    if (auto *price = control<QLineEdit>(this, IDC_CLOSE_PRICE))
        price->setText(priceText(m_values.price));
    if (auto *quantity = control<QLineEdit>(this, IDC_CLOSE_QUANTITY))
        quantity->setText(QString::number(m_values.quantity));
}

void CClosePositionDlg::ReadEdits() {
    // Text that does not parse leaves the earlier value in place, so a spin step after a typing
    // slip continues from the last good number.
    if (const auto price = typedPrice(this))
        m_values.price = *price;
    if (const auto quantity = typedQuantity(this))
        m_values.quantity = *quantity;
}

// Steps start from what the edits show; a step never leaves a price below 0 or a quantity below 1.
void CClosePositionDlg::OnPriceSpin(int direction) {
    ReadEdits();
    // Stepping down from 1.00 would reach 0 and gives 1.00 again; from 0.50 it would reach -0.50,
    // so neither branch applies and 0.50 stays.
    const double stepped = m_values.price + direction * 1.0;
    if (stepped == 0)
        m_values.price = 1.0;
    else if (stepped > 0)
        m_values.price = stepped;
    PushValues();
}

void CClosePositionDlg::OnQuantitySpin(int direction) {
    ReadEdits();
    // Widened to a signed 64-bit value because an unsigned 0 stepped down would wrap to
    // 4294967295; here it becomes -1 and is clamped to 1.
    const int64_t stepped = static_cast<int64_t>(m_values.quantity) + direction;
    m_values.quantity = static_cast<uint32_t>(std::clamp<int64_t>(stepped, 1, INT32_MAX));
    PushValues();
}

void CClosePositionDlg::OnSide(int side) {
    // Account rights and the product's state come before the typed values, so a user who may not
    // trade is told that first. The first refusal shows its box and ends the attempt.
    if (!PassesCheck(this, OrderRightRefusal(m_store)))
        return;
    if (!PassesCheck(this, TradingStateRefusal(m_store.GetProductState(m_values.productCode))))
        return;
    // Taken straight from the edit rather than through ReadEdits, which would hide bad text behind
    // the previous value.
    const auto price = typedPrice(this);
    if (!PassesCheck(this, price ? 0u : uint32_t{IDS_BAD_PRICE}))
        return;
    const auto quantity = typedQuantity(this);
    if (!PassesCheck(this, quantity && QuantityInRange(*quantity) ? 0u : uint32_t{IDS_BAD_QUANTITY}))
        return;
    // A close never turns into an opening on the other side: it is capped by what is held.
    const uint32_t held = HeldToClose(m_store, m_values.productCode, side);
    // With nothing held the cap is 0, and since the quantity is at least 1 here, the order is
    // refused. Closing 5 of 3 held shows the text followed by 3.
    if (*quantity > held) {
        platform::ui::messageBox(this, CurrentMessageText(kOverCloseText) + u' ' + QString::number(held));
        return;
    }
    // m_values changes only after the checks have passed, and the request is built from it, so
    // what is sent is what was checked.
    m_values.price = *price;
    m_values.quantity = *quantity;
    const tagORDERREQUEST request = FillClosePositionRecord(m_values, CurrentOrderIdentity(m_store), side);
    // Only a result of 1 closes the dialog; an empty callback or another result keeps it open with
    // the values as typed.
    if (m_send && m_send(request) == 1)
        accept();
}
