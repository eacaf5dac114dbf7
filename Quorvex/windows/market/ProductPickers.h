// The two dialogs that name a product: the input box (template 164) that the trading windows
// open to change their product, with an optional product-lock box, and the code tree (template
// 170) its "..." button runs. The caller decides what the code and the lock mean; neither dialog
// checks the code against the data store.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

#include "Quorvex/windows/market/ProductTree.h"

class CTradingDataStore;
class QTreeWidget;

// The store's groups, markets in the store's order and each market's groups in its order, with
// each product's kind, option type and underlying from the valid-product list.
std::vector<ProductTreeGroup> ProductTreeGroupsOf(const CTradingDataStore &store);
// The groups of one market in the store's order, appended.
void AppendProductTreeGroups(const CTradingDataStore &store, std::u16string_view market,
                             std::vector<ProductTreeGroup> &groups);

class CSelCode : public QDialog {
public:
    explicit CSelCode(const CTradingDataStore &store, QWidget *parent = nullptr);

    // Builds the tree.
    int OnInitDialog();
    // IDOK with m_selectedCode set, or IDCANCEL.
    int DoModal();
    // Ends with OK only on a product item; any other selection leaves the dialog open.
    void OnOK();

    QTreeWidget *Tree() const;

    QString m_selectedCode;

private:
    const CTradingDataStore &m_store;
};

class CInputProductDlg : public QDialog {
public:
    explicit CInputProductDlg(const CTradingDataStore &store, QWidget *parent = nullptr);

    // Fields in, then controls; the lock box is hidden while m_showLock is 0.
    int OnInitDialog();
    // IDOK or IDCANCEL; after IDOK the caller reads m_code and m_lock.
    int DoModal();
    // "...": the code tree; its code replaces the typed one.
    void OnBrowse();
    // Controls into the fields, the code upper-cased, then close with OK.
    void OnOK();

    int32_t m_showLock = 1;
    QString m_code;
    int32_t m_lock = 0;

private:
    void PushValues();

    const CTradingDataStore &m_store;
};
