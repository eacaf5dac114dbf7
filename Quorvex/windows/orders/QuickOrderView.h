// The quick order window's form (template 138): one product, a lot count, and four buttons that
// send a plain order with one click at a price taken from the bid and ask or from a chosen level
// of the book, moved by points; with the hot keys on, F1-F5 buy at the bid levels and F6-F10 sell
// at the ask levels.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/core/LogFont.h"
#include "Quorvex/windows/orders/HitJoinSelectDlg.h"
#include "Quorvex/windows/orders/QuickOrderRules.h"

class CQuorvexApp;
class CTradingDataStore;
struct tagDEPTHBOOK;

// What the window works with: the store, the general settings, the session's order sending and
// the order-entry colour (the application's in the program; tests give their own).
struct QuickOrderContext {
    CTradingDataStore &store;
    const tagGENERALSETTINGS &settings;
    std::function<int(const tagORDERREQUEST &)> send;
    std::function<COLORREF()> orderColour;
};
QuickOrderContext AppQuickOrderContext(CQuorvexApp &app);

class CQuickOrderView : public QWidget {
public:
    explicit CQuickOrderView(QuickOrderContext context, QWidget *parent = nullptr);

    void OnInitialUpdate();
    // Enabling, the lock, the level names, the key labels and the open box, then the values.
    void UpdateControls();
    // A new product: its code, base prices cleared, controls, title and captions.
    void SetQuickProduct(std::u16string_view code);
    // A new book of the window's product: the bases of the groups that work from a book level.
    void SetDepthPrices(const tagDEPTHBOOK &book);
    // The bases of the groups at the current price from the quote, then the four captions.
    void UpdateHitJoinCaptions();
    // The hit or join level chooser.
    void OnLevelButton(bool hit);
    // One of the four order buttons.
    void OnQuickOrder(uint32_t buttonId);
    // The checks, questions and confirmation of an order; true to send it.
    bool ValidateQuickOrder(int side, double price);
    // An order at book index `index` (0 = best): a buy at the bid, a sell at the ask.
    void PlaceDepthLevelOrder(int side, uint32_t index);
    // The hot-key message's second parameter (the virtual key in its high word); 1 when handled.
    int OnHotKey(uint32_t lParam);
    void OnLotsSpin(int direction);
    void OnPointsSpin(bool hit, int direction);
    // The order-entry colour changed.
    void ApplyDisplaySettings();
    void UpdateTitle();

    // The frame's title follows the code through this.
    void SetTitleChanged(std::function<void()> changed) { m_titleChanged = std::move(changed); }

    const QuickOrderForm &Form() const { return m_form; }
    QuickOrderForm &Form() { return m_form; }
    const QuickBases &Bases() const { return m_bases; }
    // The values into the controls.
    void PushForm();
    // The controls into the values; `report` shows the class library's box for a number that
    // does not parse and fails, otherwise such a number keeps its last value.
    bool ReadForm(bool report);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectControls();
    bool HotKeyPress(QObject *watched, QEvent *event);
    void TakeStoreBook();
    void Send(int side, double price);
    void subscribe();
    // The quotes and books of the form's product, followed whenever the code may have changed.
    void followProduct();

    QuickOrderContext m_context;
    QuickOrderForm m_form;
    QuickBases m_bases;
    CHitJoinSelectDlg m_levelDialog;
    std::function<void()> m_titleChanged;
    std::u16string m_followed;
    store::Subscription m_quote;
    store::Subscription m_depth;
    store::Subscription m_rights; // the order-entry colour
};
