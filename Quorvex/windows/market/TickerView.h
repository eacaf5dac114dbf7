// The ticker window's view (template 150): the latest trades of one product from the data
// store's ticker series, newest first, at most 100 of them.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/windows/market/MarketWindowServices.h"

class CGridCtrl;

class CTickerView : public QWidget {
public:
    explicit CTickerView(MarketWindowServices services, QWidget *parent = nullptr);

    // Grid set-up in the ticker font with the caption row, then the fill.
    void SetupGrid();
    // The newest entries of the product's series; the caption row alone without a series.
    void FillGrid();
    // A new code (at most 49 units) makes sure the store has the product, then retitles and
    // refills; the code shown already does nothing.
    void SetProductCode(std::u16string_view code);

    const std::u16string &ProductCode() const { return m_code; }
    int32_t m_locked = 0;
    CGridCtrl *Grid() const { return m_grid; }
    const MarketWindowServices &Services() const { return m_services; }
    // The frame's title follows the code through this.
    void SetTitleChanged(std::function<void()> changed) { m_titleChanged = std::move(changed); }

private:
    MarketWindowServices m_services;
    CGridCtrl *m_grid;
    std::u16string m_code;
    std::function<void()> m_titleChanged;
    store::Subscription m_entries; // the ticker entries of m_code
};
