// The small owner-drawn tab strip along the bottom of the professional chart: trapezoid tabs with
// an optional icon and a text, the current tab and the tab under the mouse highlighted, one tooltip
// per tab, and clicks told to the parent. It knows nothing of charts: its owner fills it, sets the
// current tab and reacts to NM_CLICK and NM_RCLICK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QString>
#include <QWidget>

#include "Quorvex/charts/ChartDC.h"
#include "Quorvex/charts/TabStripGeometry.h"
#include "platform/core/Rect.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/ImageList.h"

class CTabWnd;

// Tab item masks and the strip's style bit.
constexpr uint32_t TCIF_IMAGE = 0x2;
constexpr uint32_t TCS_HOTTRACK = 0x40;
// Notification codes.
constexpr int NM_CLICK = -2;
constexpr int NM_RCLICK = -5;
constexpr int kTabTextCapacity = 50; // UTF-16 units with the terminating zero

// A tab as the strip keeps it (124 bytes).
struct tagTTCITEM {
    uint32_t mask;
    uint32_t dwState;
    uint32_t dwStateMask;
    char16_t pszText[kTabTextCapacity];
    int32_t cchTextMax;
    int32_t iImage;
    uint32_t lParam;
};
static_assert(sizeof(tagTTCITEM) == 124);
static_assert(offsetof(tagTTCITEM, pszText) == 12);
static_assert(offsetof(tagTTCITEM, cchTextMax) == 112);

// A tab as the owner hands it: the text is the owner's, zero-terminated, and is copied.
struct TCITEMW {
    uint32_t mask = 0;
    uint32_t dwState = 0;
    uint32_t dwStateMask = 0;
    const char16_t *pszText = nullptr;
    int32_t cchTextMax = 0;
    int32_t iImage = 0;
    uint32_t lParam = 0;
};

struct tagNMHDR {
    CTabWnd *hwndFrom;
    int idFrom;
    int code;
};

// What the strip's parent implements to hear of clicks (sent at once, on the GUI thread).
class CTabNotifyTarget {
public:
    virtual ~CTabNotifyTarget() = default;
    virtual void OnTabNotify(int controlId, const tagNMHDR &header) = 0;
};

class CTabWnd : public QWidget {
public:
    CTabWnd();
    ~CTabWnd() override;

    // Places the strip in its parent at the rectangle and shows it. The parent hears the strip's
    // notifications when it implements CTabNotifyTarget. 1.
    virtual int Create(uint32_t style, const platform::Rect &rect, QWidget *parent, int id);
    // Copies the tab (a text of 50 or more units is cut to 49, never between the two halves of
    // a surrogate pair); an index at or past the end appends. 1.
    int InsertItem(int index, const TCITEMW &item);
    int DeleteAllItems();
    void SetTooltips(const std::vector<QString> &texts);

    void SetChartFont(const platform::ui::Font &font) {
        m_font = font;
        update();
    }
    void SetImageList(const platform::ui::ImageList *images) {
        m_images = images;
        update();
    }
    void SetMinTabWidth(int width) {
        m_minTabWidth = width;
        update();
    }
    void SetCurrentTab(int tab) {
        m_currentTab = tab;
        update();
    }
    int CurrentTab() const { return m_currentTab; }
    int ClickedTab() const { return m_clickedTab; }
    int HoverTab() const { return m_hoverTab; }
    int ControlId() const { return m_id; }
    const std::vector<tagTTCITEM> &Items() const { return m_items; }
    const std::vector<platform::Rect> &TabRects() const { return m_tabRects; }
    // The tooltip the strip shows now (empty: none) and the area it covers.
    const QString &ToolText() const { return m_toolText; }
    const platform::Rect &ToolRect() const { return m_toolRect; }

    // The tabs as the off-screen step of a paint draws them, from the tab x origin on; rebuilds
    // the tab rectangles.
    void DrawTabs(CDC *dc);

    platform::ui::COLORREF normalTextColour = 0x00000000;
    platform::ui::COLORREF currentFillColour = 0x00FFFFFF;
    platform::ui::COLORREF currentTextColour = 0x000000FF;
    platform::ui::COLORREF hoverTextColour = 0x00FF0000;

    static constexpr int kTabOrigin = 32; // the strip's left 32 pixels hold no tab

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    platform::ui::COLORREF FaceColour() const;
    std::vector<tagTABMEASURE> Measure(CDC *dc) const;
    void DrawTab(CDC *dc, int index, const tagTABSHAPE &shape, int height);
    void Notify(int code);
    void UpdateTool();

    uint32_t m_style = 0;
    int m_id = 0;
    int m_hoverTracking = 0;
    int m_hoverTab = -1;
    int m_currentTab = 0;
    int m_clickedTab = 0;
    int m_minTabWidth = 0;
    platform::ui::Font m_font;
    const platform::ui::ImageList *m_images = nullptr;
    std::vector<tagTTCITEM> m_items;
    std::vector<platform::Rect> m_tabRects;
    std::vector<QString> m_tooltips;
    QString m_toolText;
    platform::Rect m_toolRect;
};
