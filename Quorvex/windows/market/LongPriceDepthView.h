// The long price depth window's view (template 135): every bid and ask level of one product's
// last pushed long-depth record, one level per row; a click hands the level's price (and, on a
// quantity cell, its quantity) to the order windows.
#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/windows/grid/GridFocus.h"
#include "Quorvex/windows/market/LongDepthRecord.h"
#include "Quorvex/windows/market/MarketWindowServices.h"

class CGridCtrl;
class CWindowManager;

class CLongPriceDepthView : public QWidget {
public:
    CLongPriceDepthView(CWindowManager &windows, MarketWindowServices services, QWidget *parent = nullptr);

    // Keeps the record's levels and refills, but only a record whose counts fit its length; any
    // other keeps the previous one.
    void SetBookData(const void *record, size_t size);
    // A new code: one more use of its long-depth subscription, the kept record dropped, refill.
    // The code shown already does nothing. The frame retitles.
    bool SetProductCode(std::u16string_view code);
    // Grid set-up, then the columns of the display mode with the fill.
    void SetupGrid();
    void SetupColumns(int mode);
    void FillGrid();
    void OnGridClick(GridClick click);

    const std::u16string &ProductCode() const { return m_code; }
    bool HasRecord() const { return m_book != nullptr; }
    int32_t m_locked = 0;
    int32_t m_displayMode = 0;
    CGridCtrl *Grid() const { return m_grid; }
    const MarketWindowServices &Services() const { return m_services; }

private:
    CWindowManager &m_windows;
    MarketWindowServices m_services;
    CGridCtrl *m_grid;
    std::u16string m_code;
    std::unique_ptr<LongDepthBook> m_book;
    store::Subscription m_records; // the long-depth records of m_code
};
