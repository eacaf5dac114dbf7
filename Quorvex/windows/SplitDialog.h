// A dialog that arranges its child windows in a tree of panes: each node splits its space in two,
// stacked (a horizontal bar between) or side by side (a vertical bar), with 5-pixel bars the user
// drags to share the space. The owner builds the tree with CreateNode and attaches its windows
// to the nodes; the dialog owns the nodes, never the windows. GUI thread only.
#pragma once

#include <QDialog>
#include <QPointer>

class QRubberBand;

// A rectangle as the platform keeps it: right and bottom are one past the last pixel.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const RECT &) const = default;
};

enum SplitChildKind : int { SPLIT_NONE = 0, SPLIT_NODE = 1, SPLIT_WINDOW = 2 };
enum SplitOrientation : int { SPLIT_STACKED = 0, SPLIT_SIDE_BY_SIDE = 1 };
// The cursors a bar asks for.
enum SplitCursor : int { IDC_SIZEWE = 32644, IDC_SIZENS = 32645 };
// The edge being dragged while the dialog is resized.
enum SizingEdge : int {
    WMSZ_LEFT = 1,
    WMSZ_RIGHT = 2,
    WMSZ_TOP = 3,
    WMSZ_TOPLEFT = 4,
    WMSZ_TOPRIGHT = 5,
    WMSZ_BOTTOM = 6,
    WMSZ_BOTTOMLEFT = 7,
    WMSZ_BOTTOMRIGHT = 8,
};

inline constexpr int kSplitBarSize = 5;

struct tagSPLITNODE {
    union Child {
        tagSPLITNODE *node; // kind 1, owned by the tree
        QWidget *window;    // kind 2, the owner's
    };
    Child first{nullptr};
    Child second{nullptr};
    int firstKind = SPLIT_NONE;
    int secondKind = SPLIT_NONE;
    int orientation = SPLIT_STACKED;
    int cx = 0; // size and corner of the last layout
    int cy = 0;
    int firstMinWidth = 0; // minimum sizes of window children
    int firstMinHeight = 0;
    int secondMinWidth = 0;
    int secondMinHeight = 0;
    int x = 0;
    int y = 0;
    int visible = 1; // as a child of its parent
    int firstVisible = 1;
    int secondVisible = 1;
    RECT bar; // empty when there is none to hit
    int barEnabled = 1;
};

class CSplitDialog : public QDialog {
public:
    explicit CSplitDialog(QWidget *parent = nullptr);
    ~CSplitDialog() override;

    // Without a parent the node becomes the root (margins 0, laid out over the client area, an
    // earlier tree deleted); with one it becomes the parent's first child.
    tagSPLITNODE *CreateNode(int orientation, tagSPLITNODE *parent);
    int MinWidth(const tagSPLITNODE *node) const;
    int MinHeight(const tagSPLITNODE *node) const;
    // The current size of the window at the end of the node's chain of first children; 0 when
    // the chain ends without one.
    int FirstPaneWidth(const tagSPLITNODE *node) const;
    int FirstPaneHeight(const tagSPLITNODE *node) const;
    void SetFirstPaneWidth(tagSPLITNODE *node, int width);
    void SetFirstPaneHeight(tagSPLITNODE *node, int height);
    // The cursor of the bar under (x, y) and its node; 0 when no bar is there.
    int HitTest(tagSPLITNODE *node, int x, int y, tagSPLITNODE **hit) const;
    void Layout(tagSPLITNODE *node, int x, int y, int cx, int cy);
    // The node's bar to (x, y), kept clear of both sides' minimum sizes.
    void MoveSplitter(tagSPLITNODE *node, int x, int y);
    // The panes fill `rect` of the client area; the rest are margins kept on resizing.
    void SetPaneArea(const RECT &rect);
    // A proposed window rectangle while the edge `edge` is dragged: the dragged edge is pushed
    // back so that the tree and the margins fit.
    void OnSizing(int edge, RECT &rect) const;

    tagSPLITNODE *root = nullptr;
    int dragging = 0;
    tagSPLITNODE *dragNode = nullptr;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    RECT lastDragRect;
    RECT dragRect;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawDragBar(int x, int y);
    void updateMinimumSize();
    int childMinWidth(const tagSPLITNODE *node, bool second) const;
    int childMinHeight(const tagSPLITNODE *node, bool second) const;
    bool childVisible(const tagSPLITNODE *node, bool second) const;
    void layOutChild(tagSPLITNODE *node, bool second, int x, int y, int cx, int cy);

    QRubberBand *m_dragBar;
};
