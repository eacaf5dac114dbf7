// The product input box and the code tree under the offscreen platform: the tree built from the
// store, OK only on a product, "..." taking the tree's code, the upper-cased code and the hidden
// lock box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "Quorvex/windows/market/ProductPickers.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/windows/PickerStore.h"

using platform::ui::control;

namespace {

// Each test gets a fresh fixture and so its own store: one future in the first group, and in the
// second a call and a put on HS300 together with HS300 itself as a product of the underlying kind.
class ProductPickerTest : public testing::Test {
protected:
    void SetUp() override {
        picker_test::fillStore(store_, {
                                           {u"Metals", u"Metals-CU", u"CU2503", PRODUCT_FUTURE, 0, ""},
                                           {u"Index", u"Index-IO", u"IO-C-1", PRODUCT_OPTION, OPTION_CALL, "HS300"},
                                           {u"Index", u"Index-IO", u"IO-P-1", PRODUCT_OPTION, OPTION_PUT, "HS300"},
                                           {u"Index", u"Index-IO", u"HS300", PRODUCT_UNDERLYING, 0, ""},
                                       });
    }
    // Searches all depths for the exact text and returns the first match, or null when there is
    // none. A text may occur more than once: HS300 stands under both Call and Put, and only one of
    // the two comes back.
    static QTreeWidgetItem *find(QTreeWidget *tree, const QString &text) {
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.front();
    }
    CTradingDataStore store_;
};

} // namespace

TEST_F(ProductPickerTest, TreeShowsTheStoresGroupsByKind) {
    CSelCode dialog(store_);
    // The dialog is initialised directly and never shown or run, so the test needs no event loop.
    dialog.OnInitDialog();
    QTreeWidget *tree = dialog.Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Metals-CU");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Index-IO");
    // The only child of the option group is Options. Below it child 0 is Call and child 1 is Put,
    // so child(1)->child(0) is the underlying's node on the put side.
    QTreeWidgetItem *options = tree->topLevelItem(1)->child(0);
    ASSERT_EQ(options->text(0), "Options");
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 1) << "no Futures or Spreads under the option group";
    ASSERT_EQ(options->childCount(), 2);
    EXPECT_EQ(options->child(1)->child(0)->text(0), "HS300") << "the put's underlying has a node under Put";
    // One child means the call and the put do not share an underlying node. A shared one would
    // hold both products.
    EXPECT_EQ(find(tree, "HS300")->childCount(), 1);
    // The two matches are the nodes under Call and Put. The store also lists HS300 as a product of
    // its own, which would make a third.
    EXPECT_EQ(tree->findItems("HS300", Qt::MatchExactly | Qt::MatchRecursive).size(), 2)
        << "the underlying product itself is not listed";
}

// A fresh dialog's result is 0, so a result still at 0 after OnOK means the dialog did not accept.
// The same dialog is used throughout, which also shows that refused attempts do not stop a later
// valid choice.
TEST_F(ProductPickerTest, OkTakesOnlyAProduct) {
    CSelCode dialog(store_);
    dialog.OnInitDialog();
    QTreeWidget *tree = dialog.Tree();
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), 0) << "no selection";
    // Covers each level above a product: group, kind, option side and underlying. HS300 is refused
    // although the store has a product with that code, because the selected node stands for the
    // underlying.
    for (const char *node : {"Metals-CU", "Futures", "Options", "Call", "HS300"}) {
        tree->setCurrentItem(find(tree, node));
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), 0) << node;
        EXPECT_TRUE(dialog.m_selectedCode.isEmpty()) << node;
    }
    tree->setCurrentItem(find(tree, "IO-P-1"));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_selectedCode, "IO-P-1");
}

TEST_F(ProductPickerTest, InputBoxUpperCasesTheCodeAndKeepsAHiddenLock) {
    struct Case {
        int32_t showLock;
        int32_t lockIn;
        bool tick;
        int32_t lockOut;
    };
    // Clicking toggles the box from the value loaded into it: lock 1 with a click gives 0, lock 0
    // gives 1. With the box hidden and untouched, the incoming lock has to come back unchanged, as
    // in the third case where 1 stays 1.
    for (const Case &c : {Case{1, 0, true, 1}, Case{1, 1, true, 0}, Case{0, 1, false, 1}, Case{0, 0, false, 0}}) {
        CInputProductDlg dialog(store_);
        // The fields are set before OnInitDialog because that is where the controls take their
        // starting values.
        dialog.m_showLock = c.showLock;
        dialog.m_lock = c.lockIn;
        dialog.m_code = "CU2503";
        dialog.OnInitDialog();
        auto *lock = control<QCheckBox>(&dialog, 1047);
        // The dialog is never shown, so isVisible would be false in every case. isVisibleTo tells
        // whether the box would appear if the dialog were shown.
        EXPECT_EQ(lock->isVisibleTo(&dialog), c.showLock != 0);
        if (c.tick)
            lock->click();
        // The text is set without key strokes, so what is checked is the code after OK, in both
        // the field and the edit box.
        control<QLineEdit>(&dialog, 1112)->setText("sr2505");
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_code, "SR2505");
        EXPECT_EQ(control<QLineEdit>(&dialog, 1112)->text(), "SR2505");
        EXPECT_EQ(dialog.m_lock, c.lockOut) << c.showLock << c.lockIn;
    }
}

// Both controls are changed before Cancel, so the old code and a lock of 0 show that edits reach
// the fields only through OK.
TEST_F(ProductPickerTest, CancelKeepsTheFields) {
    CInputProductDlg dialog(store_);
    dialog.m_code = "CU2503";
    dialog.OnInitDialog();
    control<QLineEdit>(&dialog, 1112)->setText("AL2505");
    control<QCheckBox>(&dialog, 1047)->click();
    control<QPushButton>(&dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.m_code, "CU2503");
    EXPECT_EQ(dialog.m_lock, 0);
}

TEST_F(ProductPickerTest, BrowseTakesTheTreesCode) {
    CInputProductDlg dialog(store_);
    dialog.m_code = "CU2503";
    dialog.OnInitDialog();
    // The tree runs modally: pick a product in it once it shows.
    QTimer::singleShot(0, [] {
        auto *select = dynamic_cast<CSelCode *>(QApplication::activeModalWidget());
        ASSERT_NE(select, nullptr);
        QTreeWidget *tree = select->Tree();
        tree->setCurrentItem(tree->findItems("IO-C-1", Qt::MatchExactly | Qt::MatchRecursive).front());
        control<QPushButton>(select, 1)->click();
    });
    control<QPushButton>(&dialog, 1049)->click();
    EXPECT_EQ(control<QLineEdit>(&dialog, 1112)->text(), "IO-C-1");
    // A cancelled tree leaves the code alone.
    QTimer::singleShot(0, [] {
        if (QWidget *select = QApplication::activeModalWidget())
            control<QPushButton>(select, 2)->click();
    });
    control<QPushButton>(&dialog, 1049)->click();
    EXPECT_EQ(control<QLineEdit>(&dialog, 1112)->text(), "IO-C-1");
}

// No OK is pressed here: the letters must already be upper case in the box while they are typed.
TEST_F(ProductPickerTest, TypedLettersShowInUpperCase) {
    CInputProductDlg dialog(store_);
    dialog.OnInitDialog();
    auto *code = control<QLineEdit>(&dialog, 1112);
    code->setFocus();
    QTest::keyClicks(code, "cu25");
    EXPECT_EQ(code->text(), "CU25");
}
