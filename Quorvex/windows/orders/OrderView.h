// The order entry form: a product, a price, a quantity and a condition, sent with Buy or Sell;
// opened on a working order it modifies or deletes that order. The values live in an
// OrderFormValues; the form moves them to and from its controls, and the panel logic decides
// which controls the chosen condition shows.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/orders/OrderForm.h"

class CQuorvexApp;
class CTradingDataStore;
struct tagGENERALSETTINGS;

class COrderView : public QWidget {
public:
    // What the form reaches outside itself; AppServices wires an application object's.
    struct Services {
        CTradingDataStore *store = nullptr;
        const tagGENERALSETTINGS *settings = nullptr;
        std::function<int(const tagORDERREQUEST &)> sendOrder;
        std::function<int(const tagORDERRECORD &)> cancelOrder;
        std::function<uint32_t()> orderColour; // the order-entry display colour
        std::function<void()> closeWindow;     // Modify and Delete end the window
        std::function<void()> titleChanged;    // the frame rebuilds its title
    };
    static Services AppServices(CQuorvexApp &app);

    COrderView(Services services, QWidget *parent = nullptr);

    void OnInitialUpdate();
    void InitOrderCombos();
    void UpdateOrderPanels();
    void UpdateBullBearPrices(double last);
    int32_t SelectConditionByTextId(uint32_t textId);
    // 1 to go on with an order of that side (1 buy, 0 sell), 0 when a check stopped it.
    int ValidateOrderEntry(int side);
    int FillOrderRecord(tagORDERREQUEST &request);
    void OnBuyClicked();
    void OnSellClicked();
    void ModifyOrderFromEntry();
    void CancelOrderFromEntry();
    void LoadOrder(const tagORDERRECORD &order);
    void SetProductCode(std::u16string_view code);
    void SetProductAndPrice(std::u16string_view code, uint32_t quantity, double price);
    void ResetOrderForm();
    void ApplyOrderColour();
    // The account list shows the account the program now views.
    void ShowCurrentAccount();
    // The title's product: the code text.
    std::u16string TitleCode() const { return m_form.productCodeText; }

    // Controls to values; with `report` a text that does not parse is reported and fails.
    bool ReadForm(bool report);
    // Values to controls.
    void PushForm();

    // The condition's side buttons (Enhanced Stop 1142/1143, OCO 1104/1105, bull/bear 1137/1138).
    void OnPanelSide(int32_t condition, PanelSide side);
    void OnConditionChosen();

    OrderFormValues m_form;
    // The form as the last ValidateOrderEntry checked it: what SendNewOrder sends.
    OrderFormValues m_checkedForm;
    std::u16string m_formProductCode; // what SetProductCode last put into the form (tag 200)
    int32_t m_orderLoaded = 0;
    tagORDERRECORD m_loadedOrder{};
    tagORDERRECORD m_editOrder{};
    int32_t m_codeEdited = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void Connect();
    void SendNewOrder(int side);
    bool HandleKey(int key);
    // The side buttons a hot key may press: visible and enabled.
    bool CanPress(uint32_t buttonId) const;
    void ApplyColours();
    void ShowTitle();
    double LastPriceOf(std::u16string_view code, bool &known) const;
    // The form's product, whose quotes the view follows.
    void setFormProduct(std::u16string_view code);
    void subscribe();

    Services m_services;
    store::Subscription m_quote;   // Bull & Bear prices follow the form product's last price
    store::Subscription m_account; // the account viewed
    store::Subscription m_rights;  // the order-entry colour
};
