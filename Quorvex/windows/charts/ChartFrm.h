// The frames of the three chart windows, on one common base: the view fills the frame, the
// caption buttons are help (1) and product (2), the title is the view's, and the window state is
// the chart record (placement, the view's lock flag and product code). The frames keep no product
// of their own: code and lock belong to the view. GUI thread only.
#pragma once

#include <cstdint>

#include "Quorvex/shell/gui/MDIChildFrame.h"

class CChartView;
class CGraphView;
class CSimpleGraphView;
class CTickGraphView;

class CChartFrm : public CMDIChildFrame {
public:
    ~CChartFrm() override;

    CChartView *View() const { return m_view; }

    void UpdateTitle() override;
    // The product broadcast and the shell's openers; locked views are left alone by the
    // broadcast, not here.
    void SetProductCode(const char16_t *code) override;
    bool IsProductLocked() const override;
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override;
    // The product box: a trimmed, non-empty code with the box's lock flag, then the minute data
    // of that product is subscribed.
    void OnProductButton();

    // The eight entries of the chart record.
    void SaveWindowState(CTagValueStore &store) override;
    // All or nothing; a product the data store does not know leaves the view without one, the
    // rest still applies.
    void LoadWindowState(const CTagValueStore &store) override;

protected:
    // Takes the view (made by the derived frame), puts it in, connects and starts its engine.
    CChartFrm(CWindowManager &manager, uint32_t type, CChartView *view);

    // A right press on the title bar opens the chart's context menu, as one on the view does.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ShowProduct(const std::u16string &code);

    CChartView *m_view; // owned by the frame as its widget
};

class CGraphFrm : public CChartFrm {
public:
    explicit CGraphFrm(CWindowManager &manager);
    CGraphView *GraphView() const;
};

class CSimpleGraphFrm : public CChartFrm {
public:
    explicit CSimpleGraphFrm(CWindowManager &manager);
    CSimpleGraphView *GraphView() const;
};

class CTickGraphFrm : public CChartFrm {
public:
    explicit CTickGraphFrm(CWindowManager &manager);
    CTickGraphView *GraphView() const;
};
