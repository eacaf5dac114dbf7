// A close-position order for one position, opened from the positions summary page: a sell closes
// a long position, a buy a short one. The dialog checks and sends the order itself.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/windows/orders/OrderRequest.h"

class CTradingDataStore;

// The values of the form: the position's product, the order's price and quantity, and the side.
struct ClosePositionValues {
    std::u16string productCode;
    double price = 0.0;
    uint32_t quantity = 0;
    int32_t closeByBuy = 0; // 1: a short position closed by buying
};

// Message-table text refusing a close larger than the position; the quantity held follows it.
inline constexpr uint32_t kOverCloseText = 12482;

// The request a close-position order sends: no condition beyond "L", open flag 0, active.
tagORDERREQUEST FillClosePositionRecord(const ClosePositionValues &values, const OrderIdentity &identity, int side);

class CClosePositionDlg : public QDialog {
public:
    using SendOrder = std::function<int(const tagORDERREQUEST &)>;

    // `send` hands the request to the trading session (1 when sent).
    CClosePositionDlg(CTradingDataStore &store, SendOrder send, QWidget *parent = nullptr);

    ClosePositionValues m_values;

    int OnInitDialog();
    // IDOK once an order was sent, IDCANCEL otherwise.
    int DoModal();
    // Sell (side 0) or Buy (side 1): the checks, then the order; the dialog ends when it was sent.
    void OnSide(int side);
    void OnPriceSpin(int direction);
    void OnQuantitySpin(int direction);

private:
    void PushValues();
    // The edits into the values, each only when it holds a number.
    void ReadEdits();
    void ApplyBackground();

    CTradingDataStore &m_store;
    SendOrder m_send;
};
