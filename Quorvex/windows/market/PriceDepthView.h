// The price depth window's view (template 134): the best bid and ask levels of one product's
// book with the buy and sell shares of its recent trades, in two layouts of the same data (grid
// A, a wide one-row ladder; grid B, a tall four-column table), with fonts fitted to the size. A
// click on a level hands the product, the level's price and, on a quantity cell, the summed
// quantity to the order windows.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/shell/core/LogFont.h"
#include "Quorvex/windows/grid/GridFocus.h"
#include "Quorvex/windows/market/MarketWindowServices.h"
#include "Quorvex/windows/market/PriceDepthRules.h"

class CGridCtrl;
class CWindowManager;

class CPriceDepthView : public QWidget {
public:
    CPriceDepthView(CWindowManager &windows, MarketWindowServices services, QWidget *parent = nullptr);
    ~CPriceDepthView() override;

    // A new code moves one use of the depth subscription from the old code to it and drops the
    // old product's book; every call refills and retitles.
    void SetProductCode(std::u16string_view code);
    // A new book of the window's product (the window manager's fan-out).
    void SetBook(const tagDEPTHBOOK &book);
    // Fonts, both grids, the level cells and the share cells.
    void FillGrid();
    // Shift+Home: 5 or 10 levels a side.
    void ToggleLevels();
    // Shows the other grid (the frame sizes itself around it first).
    void ShowLayout(bool vertical);
    // The interval dialog's choice: the shares again and the title.
    void SetIntervalSeconds(int seconds);
    void OnGridClick(GridClick click);

    const std::u16string &ProductCode() const { return m_code; }
    bool HasBook() const { return m_hasBook != 0; }
    int Levels() const { return m_levels; }
    bool Vertical() const { return m_vertical != 0; }
    int IntervalSeconds() const { return m_intervalSeconds; }
    CGridCtrl *WideGrid() const { return m_gridA; }
    CGridCtrl *TallGrid() const { return m_gridB; }
    CGridCtrl *ShownGrid() const { return m_vertical ? m_gridB : m_gridA; }
    // The fitted point sizes of grids A and B.
    int WidePoints() const { return m_pointsA; }
    int TallPoints() const { return m_pointsB; }
    const MarketWindowServices &Services() const { return m_services; }
    void SetTitleChanged(std::function<void()> changed) { m_titleChanged = std::move(changed); }

    int32_t m_locked = 0;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitFonts();
    // What the grids' layout follows from and what it gave: the view's size, the levels, the
    // fitted fonts, each grid's viewport and its column widths and row heights.
    std::vector<int> layoutState() const;
    void layoutGrids();
    void writeCaptions();
    void writeLevels();
    void writeLevel(const DepthCell &cell, const QString &text, COLORREF background);
    void writeShares();
    void setCounts();

    CWindowManager &m_windows;
    MarketWindowServices m_services;
    CGridCtrl *m_gridA;
    CGridCtrl *m_gridB;
    std::u16string m_code;
    store::Subscription m_books; // the books of m_code
    int m_levels = kDepthLevelsFew;
    int32_t m_vertical = 0;
    int m_intervalSeconds = 60;
    std::unique_ptr<tagDEPTHBOOK> m_book;
    int32_t m_hasBook = 0;
    int m_screenDpi = 96;
    DepthFontFit m_fitA;
    DepthFontFit m_fitB;
    int m_pointsA = 6;
    int m_pointsB = 6;
    LOGFONTW m_fontA{};
    LOGFONTW m_fontB{};
    std::vector<int> m_laidOut; // layoutState() after the last layout
    std::function<void()> m_titleChanged;
};
