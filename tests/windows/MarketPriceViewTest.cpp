// The market price window's panes under the offscreen platform against a filled data store: the
// lists and their tabs, a quote rewriting only its product's changed cells, the clicks with the
// default settings, the grid's menu, the column editor working on a copy, the rename, dragging
// rows out and branches in, and the saved view state.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <mutex>

#include "Quorvex/res/MessageTable.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/market/EditColumnsDlg.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridModel.h"
#include "Quorvex/windows/market/MarketPriceGrpView.h"
#include "Quorvex/windows/market/MarketPriceProductView.h"
#include "Quorvex/windows/market/RenamePriceListDlg.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "tests/windows/PickerStore.h"

using platform::ui::control;

namespace {

// The defaulted comparison is exact on the double too. That holds here because a price is handed
// on unchanged from the store and not computed.
struct Passed {
    std::u16string code;
    double price;
    bool operator==(const Passed &) const = default;
};

// The view reaches the rest of the program through its Services callbacks. Here they record into
// the fixture's members or answer from them, so a test sets an answer such as typedCode_, runs a
// command and then reads what was recorded.
class MarketPriceViewTest : public testing::Test {
protected:
    void SetUp() override {
        // Calls, a put and a future are mixed within the "Index" group on purpose of order: a call
        // branch has to pick IO-C-1, IO-C-2 and IO-C-3 from between the others, and the whole
        // group has five codes.
        picker_test::fillStore(store_, {{u"SHFE", u"Metals", u"CU2503", PRODUCT_FUTURE, 0, ""},
                                        {u"SHFE", u"Metals", u"AL2503", PRODUCT_FUTURE, 0, ""},
                                        {u"CFFEX", u"Index", u"IO-C-1", PRODUCT_OPTION, OPTION_CALL, "HS300"},
                                        {u"CFFEX", u"Index", u"IO-P-1", PRODUCT_OPTION, OPTION_PUT, "HS300"},
                                        {u"CFFEX", u"Index", u"IO-C-2", PRODUCT_OPTION, OPTION_CALL, "HS300"},
                                        {u"CFFEX", u"Index", u"IF2503", PRODUCT_FUTURE, 0, ""},
                                        {u"CFFEX", u"Index", u"IO-C-3", PRODUCT_OPTION, OPTION_CALL, "HS300"}});
        store_.LoadColumnTitles();
        {
            std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
            // Written after LoadColumnTitles, so these short titles replace the ones it set. Entry
            // i gets "T" and the i-th letter from A: entry 0 is "TA", entry 3 "TD" and entry 5
            // "TF", so a caption tells which entry a column shows.
            for (size_t i = 0; i < kColumnCount; ++i)
                platform::copyField(store_.columns[i].title, u"T" + std::u16string(1, char16_t(u'A' + i)));
            for (size_t i = 0; i < kPriceListCount; ++i)
                platform::copyField(store_.priceLists[i].name, std::u16string(1, char16_t(u'1' + i)));
        }
        settings_ = DefaultGeneralSettings();
        // The view takes its lists and columns from the store when it is built, so the store has
        // to be filled before this line.
        view_ = std::make_unique<CMarketPriceProductView>(services());
        view_->resize(800, 400);
    }
    // Destroying the view hands its lists back to the store, and its callbacks point into this
    // fixture. Members declared after view_ would be destroyed before it, so it is reset here
    // while they still exist.
    void TearDown() override { view_.reset(); }

    CMarketPriceProductView::Services services() {
        CMarketPriceProductView::Services s;
        s.store = &store_;
        s.gridStyle = [] { return GridStyle{LOGFONTW{}, 0x000000, 0xFFFFFF, 0xEEEEEE}; };
        s.language = [] { return 1033u; };
        // Turns message number 8050 + k into "S" and the digit k, for k from 0 to 9. Number 8052
        // gives "S2", which a test expects in the trading state column.
        s.messageText = [](uint32_t n) { return u"S" + std::u16string(1, char16_t(u'0' + (n - 8050))); };
        s.settings = [this] { return settings_; };
        s.broadcast = [this](std::u16string_view code) { broadcast_.emplace_back(code); };
        s.passPrice = [this](const std::u16string &code, double price) { passed_.push_back({code, price}); };
        // With order windows as the one type that can open, the tests see both an enabled and a
        // disabled window command.
        s.canOpen = [](uint32_t type) { return type == WT_ORDER; };
        s.openWithProduct = [this](uint32_t type, std::u16string_view code) {
            opened_.push_back({type, std::u16string(code)});
        };
        s.contractRulesAddress = [this] { return rulesAddress_; };
        s.openHtml = [this](const QString &address) { html_.push_back(address); };
        s.askProductCode = [this](QWidget *) { return typedCode_; };
        // The array is passed by reference, so an editor_ set by a test changes the caller's
        // columns in place. The returned bool decides whether the change is kept; without an
        // editor_ the answer is false, as for Cancel.
        s.editColumns = [this](QWidget *, tagCOLUMNINFO(&columns)[kColumnCount]) {
            return editor_ ? editor_(columns) : false;
        };
        s.askListName = [this](QWidget *, std::u16string_view) { return typedName_; };
        s.titleChanged = [this] { ++titles_; };
        return s;
    }
    // Changes the store alone. The grid keeps its old text until RefreshQuote is called for the
    // code, and several tests depend on that gap. The code has to match exactly; an unknown one
    // changes nothing.
    void setQuote(const char16_t *code, double bid, double ask, double last) {
        std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
        for (const auto &p : store_.products)
            if (platform::fieldView(p->code) == code) {
                p->bid = bid;
                p->ask = ask;
                p->last = last;
            }
    }
    CGridCtrl *grid() { return view_->Grid(); }
    QString cell(int row, int col) { return grid()->GetItemText(row, col); }
    void focus(int row, int col) { grid()->SetFocusCell(row, col); }
    // An entry's index is fixed, while its position is the grid column it is shown in, or -1 when
    // it is hidden. Tests name entries and translate them here, so they do not depend on the
    // layout.
    int columnOfEntry(size_t entry) { return view_->Columns()[entry].position; }

    CTradingDataStore store_;
    tagGENERALSETTINGS settings_{};
    std::unique_ptr<CMarketPriceProductView> view_;
    std::vector<std::u16string> broadcast_;
    std::vector<Passed> passed_;
    std::vector<std::pair<uint32_t, std::u16string>> opened_;
    std::vector<QString> html_;
    QString rulesAddress_;
    // Unset until a test fills it. An empty code is a different value from an unset one, and the
    // menu test tries it separately.
    std::optional<std::u16string> typedCode_;
    std::optional<std::u16string> typedName_;
    std::function<bool(tagCOLUMNINFO (&)[kColumnCount])> editor_;
    int titles_ = 0;
};

TEST_F(MarketPriceViewTest, ANewWindowShowsTheStoresEmptyListsAsTabs) {
    ASSERT_EQ(view_->Tabs()->count(), 10);
    EXPECT_EQ(view_->Tabs()->tabText(0), "1");
    EXPECT_EQ(view_->CurrentListName(), u"1");
    EXPECT_EQ(grid()->GetRowCount(), 1) << "only the caption row";
    EXPECT_EQ(grid()->GetColumnCount(), 29);
    EXPECT_EQ(cell(0, 0), "TA");
    EXPECT_EQ(cell(0, 5), "TF");
}

// AddProduct reports whether a row was added, so a duplicate and an empty code both give false and
// the grid ends with two rows: the caption and one product. Codes are compared by exact case,
// which is why "cu2503" is not found.
TEST_F(MarketPriceViewTest, ACodeAddedTwiceShowsOneRowAndQuotesFillIt) {
    EXPECT_TRUE(view_->AddProduct(0, u"CU2503", true));
    EXPECT_FALSE(view_->AddProduct(0, u"CU2503", true));
    EXPECT_FALSE(view_->AddProduct(0, u"", true)) << "an empty code is not added";
    ASSERT_EQ(grid()->GetRowCount(), 2);
    EXPECT_EQ(cell(1, 0), "CU2503");
    EXPECT_TRUE(view_->ContainsProduct(u"CU2503"));
    EXPECT_FALSE(view_->ContainsProduct(u"cu2503"));

    // The width is read before the quote arrives, since the refresh is what widens the column.
    const int narrow = grid()->GetColumnWidth(columnOfEntry(5));
    setQuote(u"CU2503", 68500, 68510, 68505);
    view_->RefreshQuote(u"CU2503");
    EXPECT_EQ(cell(1, columnOfEntry(5)), "68500.00");
    EXPECT_GT(grid()->GetColumnWidth(columnOfEntry(5)), narrow) << "a longer price widens its column";
    EXPECT_EQ(cell(1, columnOfEntry(8)), "68505.00");
    EXPECT_EQ(cell(1, columnOfEntry(3)), "S2") << "the trading state's text";
}

TEST_F(MarketPriceViewTest, AQuoteRewritesOnlyItsProductsChangedCellsOfTheCurrentList) {
    view_->AddProduct(0, u"CU2503", true);
    view_->AddProduct(0, u"AL2503", true);
    view_->AddProduct(1, u"IF2503", false);
    setQuote(u"CU2503", 1, 2, 3);
    setQuote(u"AL2503", 1, 2, 3);
    view_->RefreshQuote(u"CU2503");
    view_->RefreshQuote(u"AL2503");
    // The spy starts after both rows have been quoted once, so it counts the changes made from
    // here on. From 1, 2, 3 to 5, 2, 3 the bid alone differs, which must give one dataChanged
    // signal for that single cell.
    QSignalSpy changed(&grid()->Model(), &QAbstractItemModel::dataChanged);
    setQuote(u"CU2503", 5, 2, 3); // the bid alone moves
    setQuote(u"AL2503", 9, 9, 9); // not refreshed
    view_->RefreshQuote(u"CU2503");
    ASSERT_EQ(changed.count(), 1);
    const QModelIndex index = changed.front().at(0).toModelIndex();
    EXPECT_EQ(index.row(), 1);
    EXPECT_EQ(index.column(), columnOfEntry(5));
    EXPECT_EQ(cell(2, columnOfEntry(5)), "1.00") << "the other product's row stays";

    // The spy adds up its signals, so it is emptied before counting again.
    changed.clear();
    setQuote(u"IF2503", 7, 7, 7);
    view_->RefreshQuote(u"IF2503");
    EXPECT_EQ(changed.count(), 0) << "a product only in another list changes nothing visible";
    EXPECT_TRUE(view_->ContainsProduct(u"IF2503"));
}

TEST_F(MarketPriceViewTest, ClicksWithTheDefaultSettings) {
    view_->AddProduct(0, u"CU2503", true);
    view_->AddProduct(0, u"AL2503", true);
    // RefreshQuote is not called in this test, so the prices passed below come from the store at
    // the time of the click and not from the text in the cells.
    setQuote(u"CU2503", 68500, 68510, 68505);
    focus(1, columnOfEntry(5)); // "Bid"
    view_->OnGridHit();
    EXPECT_TRUE(broadcast_.empty()) << "a single click does nothing by default";
    EXPECT_TRUE(passed_.empty());

    struct Case {
        int row;
        size_t entry;
        std::vector<Passed> passed;
    };
    const Case cases[] = {
        {1, 5, {{u"CU2503", 68500}}}, // "Bid" passes the bid
        {1, 6, {{u"CU2503", 68510}}}, // "Ask" the ask
        {1, 1, {{u"CU2503", 68505}}}, // "Name" the last price
        {1, 25, {}},                  // "CloseDate" passes none
        {2, 5, {}},                   // a bid of 0: broadcast without a price
    };
    // A double click broadcasts the code once in every case, also where no price is passed. The
    // recorders are cleared first so that a case sees its own results.
    for (const Case &c : cases) {
        broadcast_.clear();
        passed_.clear();
        focus(c.row, columnOfEntry(c.entry));
        view_->OnGridDblHit();
        ASSERT_EQ(broadcast_.size(), 1u) << c.entry;
        EXPECT_EQ(broadcast_[0], c.row == 1 ? u"CU2503" : u"AL2503");
        EXPECT_EQ(passed_, c.passed) << c.entry;
    }
    broadcast_.clear();
    focus(0, 0);
    view_->OnGridDblHit();
    // Two products fill rows 1 and 2, so row 3 is the first one past the list.
    focus(3, 0);
    view_->OnGridDblHit();
    EXPECT_TRUE(broadcast_.empty()) << "the caption row and a row past the list do nothing";
}

TEST_F(MarketPriceViewTest, TheMenuEnablesWhatCanRunAndItsCommandsAct) {
    view_->AddProduct(0, u"CU2503", true);
    std::unique_ptr<QMenu> menu = view_->CreateGridMenu();
    ASSERT_NE(menu, nullptr);
    auto enabled = [&](uint32_t command) {
        QAction *action = platform::ui::findCommand(*menu, command);
        return action && action->isEnabled();
    };
    for (uint32_t inert : {ID_MP_QUOTE, ID_MP_QUOTE_REQUEST, ID_MP_OPTION_MASTER, ID_MP_WEB_CHART})
        EXPECT_FALSE(enabled(inert)) << inert;
    EXPECT_TRUE(enabled(ID_MP_ORDER));
    EXPECT_FALSE(enabled(ID_MP_DEPTH)) << "no depth window yet";
    EXPECT_FALSE(enabled(ID_MP_PRODUCT_INFO)) << "no contract-rules address";
    rulesAddress_ = "https://exchange.example/rules";
    // A menu's enabled states are worked out when it is created, so a new one is needed after the
    // address is set. The temporary menu lives until the end of the full expression, which keeps
    // the found action valid for isEnabled().
    EXPECT_TRUE(view_->CreateGridMenu() &&
                platform::ui::findCommand(*view_->CreateGridMenu(), ID_MP_PRODUCT_INFO)->isEnabled());

    focus(0, 0);
    view_->OnCommand(ID_MP_ORDER);
    EXPECT_TRUE(opened_.empty()) << "the caption row names no product";
    focus(1, 0);
    view_->OnCommand(ID_MP_ORDER);
    // Called although the menu item is disabled. The command has to check for itself that the
    // window type can open, because opened_ must still hold just the order window.
    view_->OnCommand(ID_MP_DEPTH);
    EXPECT_EQ(opened_, (std::vector<std::pair<uint32_t, std::u16string>>{{WT_ORDER, u"CU2503"}}));
    view_->OnCommand(ID_MP_PRODUCT_INFO);
    EXPECT_EQ(html_, std::vector<QString>{"https://exchange.example/rules"});

    typedCode_ = u"AL2503";
    view_->OnCommand(ID_MP_INSERT);
    EXPECT_EQ(grid()->GetRowCount(), 3);
    typedCode_ = u"";
    view_->OnCommand(ID_MP_INSERT);
    EXPECT_EQ(grid()->GetRowCount(), 3);
    focus(1, 0);
    // Removes the focused row. CU2503 was in row 1, so AL2503 moves up into its place.
    view_->OnCommand(ID_MP_REMOVE);
    EXPECT_EQ(cell(1, 0), "AL2503");
    view_->OnCommand(ID_MP_CLEAR);
    EXPECT_EQ(grid()->GetRowCount(), 1);

    typedName_ = u"Metals";
    // Earlier calls may already have reported a title change, so the count is compared with its
    // value just before the rename and not with a fixed number.
    const int titles = titles_;
    view_->OnCommand(ID_MP_RENAME);
    EXPECT_EQ(view_->Tabs()->tabText(0), "Metals");
    EXPECT_EQ(view_->CurrentListName(), u"Metals");
    EXPECT_GT(titles_, titles);
}

TEST_F(MarketPriceViewTest, InsertAndDeleteKeysRunInsertAndRemovePrice) {
    view_->show();
    view_->activateWindow();
    // The keys are sent to the grid, not to the view, so this covers the way from a key press in
    // the grid to the view's commands. typedCode_ answers the question that Insert asks.
    grid()->setFocus();
    typedCode_ = u"CU2503";
    QTest::keyClick(grid(), Qt::Key_Insert);
    ASSERT_EQ(grid()->GetRowCount(), 2);
    focus(1, 0);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(grid()->GetRowCount(), 1);
}

TEST_F(MarketPriceViewTest, TheColumnEditorChangesViewAndStoreOnlyOnOk) {
    const ColumnPositions before = PositionsOf(view_->Columns());
    // Hides an entry in the array it is given and then returns false. If the view passed its own
    // columns instead of a copy, the change would remain after Cancel and the comparisons below
    // would fail.
    editor_ = [](tagCOLUMNINFO(&columns)[kColumnCount]) {
        ColumnPositions p = PositionsOf(columns);
        HideColumn(p, 3);
        SetPositions(columns, p);
        return false; // Cancel
    };
    view_->OnGridDblHitCaption();
    EXPECT_EQ(PositionsOf(view_->Columns()), before);
    {
        std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
        EXPECT_EQ(PositionsOf(store_.columns), before);
    }
    EXPECT_EQ(grid()->GetColumnCount(), 29);

    editor_ = [](tagCOLUMNINFO(&columns)[kColumnCount]) {
        ColumnPositions p = PositionsOf(columns);
        HideColumn(p, 3);
        SetPositions(columns, p);
        return true; // OK
    };
    // Hiding entry 3 sets its position to -1 and moves the later entries one column left: 29
    // columns become 28 and grid column 3 now shows entry 4, "TE". On OK the same layout is
    // written to the store.
    view_->OnGridDblHitCaption();
    EXPECT_EQ(view_->Columns()[3].position, -1);
    EXPECT_EQ(grid()->GetColumnCount(), 28);
    EXPECT_EQ(cell(0, 3), "TE");
    std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
    EXPECT_EQ(store_.columns[3].position, -1);
}

// The shown list starts as TA, TB, TC, TD, TE. Hiding row 3 leaves TA, TB, TC, TE; moving TB down
// gives TA, TC, TB; inserting TD before row 1 gives TA, TD, TC, TB. Row 0 is fixed, so moving TB
// up and hiding TA change nothing.
TEST_F(MarketPriceViewTest, TheEditorDialogMovesTitlesBetweenItsLists) {
    tagCOLUMNINFO columns[kColumnCount];
    std::copy(std::begin(view_->Columns()), std::end(view_->Columns()), std::begin(columns));
    CEditColumnsDlg dialog(columns);
    dialog.RefillLists();
    ASSERT_EQ(dialog.ShownList()->count(), 29);
    EXPECT_EQ(dialog.HiddenList()->count(), 0);
    dialog.ShownList()->setCurrentRow(3);
    dialog.OnHide();
    EXPECT_EQ(dialog.ShownList()->count(), 28);
    EXPECT_EQ(dialog.HiddenList()->item(0)->text(), "TD");
    dialog.ShownList()->setCurrentRow(1);
    dialog.OnMove(true);
    EXPECT_EQ(dialog.ShownList()->item(1)->text(), "TB") << "nothing goes before *ID";
    dialog.OnMove(false);
    EXPECT_EQ(dialog.ShownList()->item(2)->text(), "TB");
    EXPECT_EQ(dialog.ShownList()->currentRow(), 2) << "the moved title stays selected";
    dialog.ShownList()->setCurrentRow(0);
    dialog.OnHide();
    EXPECT_EQ(dialog.ShownList()->item(0)->text(), "TA") << "*ID cannot be hidden";
    dialog.HiddenList()->setCurrentRow(0);
    dialog.ShownList()->setCurrentRow(1);
    dialog.OnInsert();
    EXPECT_EQ(dialog.ShownList()->item(1)->text(), "TD") << "inserted before the selected column";
    // Checked after the whole series of hides, moves and inserts, so the positions must still form
    // a valid layout once refused and accepted edits have been mixed.
    EXPECT_TRUE(IsValidColumnLayout(PositionsOf(dialog.m_columns)));
    EXPECT_EQ(PositionsOf(columns), PositionsOf(view_->Columns())) << "the dialog edits its own copy";
}

TEST_F(MarketPriceViewTest, RowsDraggedOutOfTheGridLeaveTheList) {
    view_->show();
    view_->AddProduct(0, u"CU2503", true);
    view_->AddProduct(0, u"AL2503", true);
    // The drag takes the focused row, here CU2503. The place of release decides: inside the grid
    // the list stays as it is, outside it the row is removed. The first drag leaves the focus
    // alone, so the second one takes the same row.
    focus(1, 0);
    view_->BeginRowDrag();
    ASSERT_TRUE(view_->IsDragging());
    view_->EndRowDrag(grid()->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(grid()->GetRowCount(), 3) << "released inside the grid";
    view_->BeginRowDrag();
    view_->EndRowDrag(grid()->mapToGlobal(QPoint(-50, -50)));
    EXPECT_FALSE(view_->IsDragging());
    EXPECT_EQ(grid()->GetRowCount(), 2);
    EXPECT_EQ(cell(1, 0), "AL2503");
}

TEST_F(MarketPriceViewTest, ViewStateComesBackAndHandsBackToTheStore) {
    view_->AddProduct(0, u"CU2503", true);
    view_->AddProduct(3, u"AL2503", false);
    typedName_ = u"Mine";
    view_->OnCommand(ID_MP_RENAME);
    // The record is taken while the view still holds both lists. Its length is checked against
    // plain numbers, so a change to the saved layout that alters the size fails here.
    const std::vector<uint8_t> record = view_->SaveViewState();
    EXPECT_EQ(record.size(), 556u + 200u);
    view_.reset(); // hands its lists to the store
    {
        std::lock_guard<std::recursive_mutex> lock(store_.StoreLock());
        EXPECT_EQ(platform::fieldView(store_.priceLists[0].name), u"Mine");
        EXPECT_EQ(store_.priceLists[3].products.size(), 1u);
    }
    view_ = std::make_unique<CMarketPriceProductView>(services());
    EXPECT_EQ(view_->Tabs()->tabText(0), "Mine") << "the next window starts from the store";
    // The new view already got its lists from the store, so list 0 is emptied first. The two rows
    // seen after LoadViewState can then come only from the record.
    view_->OnCommand(ID_MP_CLEAR);
    MarketPriceViewState state;
    ASSERT_TRUE(ReadMarketPriceViewState(record.data(), record.size(), state));
    view_->LoadViewState(state);
    EXPECT_EQ(grid()->GetRowCount(), 2);
    EXPECT_EQ(view_->List(3).products.size(), 1u);
}

// --- the group tree ---

class MarketPriceTreeTest : public MarketPriceViewTest {
protected:
    // The splitter becomes the parent of both panes, so groups_ is a plain pointer that the
    // splitter deletes. view_ is for the length of the test also held by the base fixture's
    // unique_ptr, which TearDown has to undo.
    void SetUp() override {
        MarketPriceViewTest::SetUp();
        panes_ = std::make_unique<QSplitter>();
        groups_ = new CMarketPriceGrpView(&store_);
        panes_->addWidget(groups_);
        view_->setParent(panes_.get());
        panes_->addWidget(view_.get());
        groups_->SetProductView(view_.get());
        panes_->resize(900, 400);
        panes_->show();
    }
    void TearDown() override {
        // Without the release both the splitter and the unique_ptr would delete the view. The base
        // TearDown is not called, since after this view_ is empty and it would have nothing to do.
        view_.release(); // the splitter owns it now
        panes_.reset();
    }
    // Searches at every depth, because branches such as "Call" and single codes sit below their
    // group. The result is null when there are fewer than nth + 1 matches.
    QTreeWidgetItem *item(const QString &text, int nth = 0) {
        const auto found = groups_->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return nth < found.size() ? found[nth] : nullptr;
    }
    QPoint overProducts() { return view_->mapToGlobal(QPoint(100, 100)); }

    std::unique_ptr<QSplitter> panes_;
    CMarketPriceGrpView *groups_ = nullptr;
};

// The store was filled with SHFE first, so finding CFFEX at index 0 shows the sorting. Metals
// holds futures alone, which is why the options branch is missing after the switch.
TEST_F(MarketPriceTreeTest, MarketsAreSortedAndTheTreeShowsTheFirst) {
    ASSERT_EQ(groups_->Markets()->count(), 2);
    EXPECT_EQ(groups_->Markets()->itemText(0), "CFFEX");
    EXPECT_EQ(groups_->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(groups_->Tree()->topLevelItem(0)->text(0), "Index");
    ASSERT_NE(item("Call"), nullptr);
    EXPECT_EQ(item("Underlying"), nullptr) << "no underlyings, no branch";
    groups_->Markets()->setCurrentIndex(1);
    EXPECT_EQ(groups_->Tree()->topLevelItem(0)->text(0), "Metals");
    EXPECT_EQ(item("Options"), nullptr);
}

TEST_F(MarketPriceTreeTest, ACallBranchAddsOnlyCallsInGroupOrderSkippingThoseHeld) {
    // IO-C-2 is already in row 1 and keeps its place. The drop then appends the missing calls in
    // group order, IO-C-1 and IO-C-3, and leaves out the put: three products and the caption make
    // four rows.
    view_->AddProduct(0, u"IO-C-2", true);
    ASSERT_TRUE(groups_->BeginDrag(item("Call")));
    groups_->EndDrag(overProducts());
    EXPECT_FALSE(groups_->IsDragging());
    ASSERT_EQ(grid()->GetRowCount(), 4);
    EXPECT_EQ(cell(1, 0), "IO-C-2");
    EXPECT_EQ(cell(2, 0), "IO-C-1");
    EXPECT_EQ(cell(3, 0), "IO-C-3");
}

TEST_F(MarketPriceTreeTest, UnderlyingNodesDoNotDragAndDropsOnTheTreeAddNothing) {
    EXPECT_FALSE(groups_->BeginDrag(item("HS300"))) << "an underlying node starts no drag";
    ASSERT_TRUE(groups_->BeginDrag(item("IF2503")));
    groups_->EndDrag(groups_->Tree()->mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(grid()->GetRowCount(), 1);
    ASSERT_TRUE(groups_->BeginDrag(item("IF2503")));
    groups_->EndDrag(overProducts());
    ASSERT_EQ(grid()->GetRowCount(), 2);
    EXPECT_EQ(cell(1, 0), "IF2503");
    // The group has five codes and IF2503 is already listed, so four are added to the two rows on
    // show, which makes six.
    ASSERT_TRUE(groups_->BeginDrag(item("Index")));
    groups_->EndDrag(overProducts());
    EXPECT_EQ(grid()->GetRowCount(), 6) << "the whole group, the future once";
}

} // namespace

TEST_F(MarketPriceViewTest, TheEditorsRowsAreAsHighAsTheirChineseTitlesAreDrawn) {
    tagCOLUMNINFO columns[kColumnCount];
    std::copy(std::begin(view_->Columns()), std::end(view_->Columns()), std::begin(columns));
    // Message texts for language 2052 replace the fixture's short Latin titles, whose glyphs may
    // be lower than Chinese ones.
    for (size_t c = 0; c < kColumnCount; ++c)
        platform::copyField(columns[c].title, FindMessageText(2052, kMessageIdBase + kColumnTitleBase + c));
    CEditColumnsDlg dialog(columns);
    dialog.RefillLists();
    dialog.show();
    QListWidget *shown = dialog.ShownList();
    ASSERT_EQ(shown->count(), 29);
    // Stops one row before the end because each row is compared with the one after it.
    // QRect::bottom() is top + height - 1, so rows that touch pass the second check and
    // overlapping ones by more than a pixel fail it.
    for (int row = 0; row + 1 < shown->count(); ++row) {
        const QRect rect = shown->visualItemRect(shown->item(row));
        const QRect ink = shown->fontMetrics().boundingRect(shown->item(row)->text());
        EXPECT_GE(rect.height(), ink.height())
            << "row " << row << " (" << shown->item(row)->text().toStdString() << ") runs into the next one";
        EXPECT_LE(rect.bottom(), shown->visualItemRect(shown->item(row + 1)).top());
    }
}
