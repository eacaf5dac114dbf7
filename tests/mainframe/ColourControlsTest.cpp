// The colour button (focus outline, dotted inner rectangle, pressed text offset) and the
// coloured tree (own colour unless selected with the focus; items without a colour untouched).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QtTest/QTest>

#include "Quorvex/shell/gui/ColorBtn.h"
#include "Quorvex/shell/gui/QtLogFont.h"
#include "Quorvex/shell/gui/TreeCtrlEx.h"

namespace {

// Puts each control in a shown host widget, grabs it into an image and judges the drawing by its
// pixels, since colours and outlines cannot be read from the widget's state. Checks that need the
// keyboard focus run only where the window system really grants it.
TEST(ColorBtn, FaceFocusAndPressedText) {
    QWidget host;
    auto *button = new CColorBtn(&host);
    button->setGeometry(0, 0, 100, 30);
    button->setText(QStringLiteral("Buy"));
    button->SetFaceColour(0xFFC890);
    host.show();
    QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 4), shell::colourFromRef(0xFFC890));
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::white)); // raised edge
    EXPECT_EQ(button->TextRect(true), button->TextRect(false).translated(1, 1));

    button->setFocus();
    QApplication::processEvents();
    // Without an active window setFocus has no effect, so the outline is checked only when the
    // focus arrived.
    if (button->hasFocus()) {
        image = button->grab().toImage();
        EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::black)); // the outline
        int dots = 0;                                          // the dotted rectangle inset by 3
        // Column 3 is the rectangle's left side, and rows 3 to 26 span it in a button 30 high.
        // Only some of these 24 pixels are dots, so the count is compared with a low bound instead
        // of an exact pattern.
        for (int y = 3; y < 27; ++y)
            dots += image.pixelColor(3, y) == QColor(150, 150, 150);
        EXPECT_GT(dots, 3);
    }
    EXPECT_EQ(button->FaceColour(), 0xFFC890u);
}

TEST(TreeCtrlEx, ColouredItemsShowTheirColourUnlessSelectedWithFocus) {
    QWidget host;
    auto *tree = new CTreeCtrlEx(&host);
    // This field exists only to take the focus away from the tree later.
    auto *other = new QLineEdit(&host);
    tree->setGeometry(0, 0, 200, 120);
    other->setGeometry(0, 130, 100, 20);
    tree->setHeaderHidden(true);
    auto *red = new QTreeWidgetItem(tree, QStringList{QStringLiteral("██████")});
    auto *plain = new QTreeWidgetItem(tree, QStringList{QStringLiteral("██████")});
    tree->SetItemColor(red, RGBColour(255, 0, 0));
    EXPECT_NE(tree->ItemRecord(red), nullptr);
    // Only an item given a colour gets a record; its empty face name means that no font was set
    // along with the colour.
    EXPECT_EQ(tree->ItemRecord(plain), nullptr);
    EXPECT_EQ(tree->ItemRecord(red)->font.lfFaceName[0], u'\0');
    host.show();

    // Smoothed text blends into the background at its edges, so one nearly pure red pixel is
    // enough. The item's rectangle is in viewport coordinates, which is why the viewport is
    // grabbed and not the tree.
    const auto hasRed = [&](QTreeWidgetItem *item) {
        const QImage image = tree->viewport()->grab().toImage();
        const QRect r = tree->visualItemRect(item);
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(hasRed(red));
    EXPECT_FALSE(hasRed(plain));
    tree->setCurrentItem(red);
    tree->setFocus();
    QApplication::processEvents();
    if (tree->hasFocus()) {
        EXPECT_FALSE(hasRed(red));
    }
    other->setFocus();
    QApplication::processEvents();
    // The item is still the current one; losing the focus alone brings its colour back.
    EXPECT_TRUE(hasRed(red));
}

} // namespace
