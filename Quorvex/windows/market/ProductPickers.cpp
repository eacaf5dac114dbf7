/*
 * Runs two modal dialogs that end with a product code: one where it is typed and one where it is
 * picked from a tree. The tree dialog takes a snapshot of the store's groups under the store lock,
 * turns it into a node list with BuildProductTree and makes one tree item per node. The input
 * dialog opens the tree dialog from its browse button and takes over the picked code. In both, the
 * OK button is rerouted to OnOK, which decides whether the dialog closes and fills the fields the
 * caller reads.
 */
#include "Quorvex/windows/market/ProductPickers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

using platform::ui::control;

namespace {

enum : uint32_t {
    IDD_INPUT_PRODUCT = 164,
    IDD_SEL_CODE = 170,
    IDC_INPUT_CODE = 1112,
    IDC_INPUT_BROWSE = 1049,
    IDC_INPUT_LOCK = 1047,
    IDC_CODE_TREE = 1177,
    IDOK_BUTTON = 1,
};

// When the template is not found the dialog gets its name but no controls, which is why later
// control lookups test for null.
void buildFromTemplate(QDialog *dialog, uint32_t templateId) {
    dialog->setObjectName(platform::ui::idName(templateId));
    if (const QxResDialog *layout = platform::ui::resources().dialog(templateId)) {
        platform::ui::buildControls(dialog, *layout);
        dialog->setWindowTitle(platform::ui::toQString(layout->caption));
    }
}

// OK runs the dialog's own handler instead of accepting straight away.
template <class Dialog> void routeOk(Dialog *dialog) {
    if (auto *ok = control<QPushButton>(dialog, IDOK_BUTTON)) {
        // Drops the connections from this button to the dialog, so it must run after the controls
        // are built and before the new handler is connected.
        ok->disconnect(dialog);
        QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->OnOK(); });
    }
}

ProductTreeProduct describe(const CTradingDataStore &store, std::u16string code) {
    ProductTreeProduct product;
    product.code = std::move(code);
    // The lookup fills kind, option type and underlying in place. A code it does not find is set
    // to the unknown kind, which BuildProductTree leaves out.
    if (!store.FindValidProduct(product.code, product.kind, product.optionType, product.underlying))
        product.kind = PRODUCT_UNKNOWN;
    return product;
}

} // namespace

void AppendProductTreeGroups(const CTradingDataStore &store, std::u16string_view market,
                             std::vector<ProductTreeGroup> &groups) {
    // Held across the counts and the indexed reads, so an index below the count still refers to
    // the same list.
    std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
    const uint32_t groupCount = store.CountGroupsOfMarket(market);
    for (uint32_t g = 0; g < groupCount; ++g) {
        ProductTreeGroup group;
        if (!store.GetGroupOfMarket(market, g, group.name))
            continue;
        const uint32_t productCount = store.CountProductsOfGroup(group.name);
        for (uint32_t p = 0; p < productCount; ++p) {
            std::u16string code;
            if (store.GetProductOfGroup(group.name, p, code))
                group.products.push_back(describe(store, std::move(code)));
        }
        // A group without products is added too and becomes a bare root in the tree.
        groups.push_back(std::move(group));
    }
}

std::vector<ProductTreeGroup> ProductTreeGroupsOf(const CTradingDataStore &store) {
    // One lock over all markets gives a single consistent snapshot. AppendProductTreeGroups locks
    // again on the same thread, which the recursive mutex allows.
    std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
    std::vector<ProductTreeGroup> groups;
    for (const std::u16string &market : store.marketNames)
        AppendProductTreeGroups(store, market, groups);
    return groups;
}

// --- the code tree ---

CSelCode::CSelCode(const CTradingDataStore &store, QWidget *parent) : QDialog(parent), m_store(store) {
    buildFromTemplate(this, IDD_SEL_CODE);
    routeOk(this);
    if (QTreeWidget *tree = Tree()) {
        tree->setRootIsDecorated(true);
        // A double-click passes the same test as the OK button, so on a group or branch it does
        // not close the dialog.
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
    }
}

QTreeWidget *CSelCode::Tree() const {
    return control<QTreeWidget>(this, IDC_CODE_TREE);
}

int CSelCode::OnInitDialog() {
    QTreeWidget *tree = Tree();
    if (!tree)
        return 1;
    tree->clear();
    std::vector<QTreeWidgetItem *> items;
    for (const ProductTreeNode &node : BuildProductTree(ProductTreeGroupsOf(m_store))) {
        // The items list grows in step with the node list, so a node's parent index is also its
        // parent's place here. This relies on parents coming before their children.
        auto *item = node.parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[node.parent]);
        item->setText(0, QString::fromStdU16String(node.text));
        item->setData(0, Qt::UserRole, node.data);
        items.push_back(item);
    }
    return 1;
}

int CSelCode::DoModal() {
    // The tree is rebuilt on each run, so it reflects the store at that moment.
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}

void CSelCode::OnOK() {
    QTreeWidget *tree = Tree();
    QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    // A tree can have a current item that is not selected, so both are tested before the item
    // data.
    if (!item || !item->isSelected() || item->data(0, Qt::UserRole).toUInt() != kProductItemData)
        return;
    // The code is read back from the item's text, so product items must show the bare code.
    m_selectedCode = item->text(0);
    accept();
}

// --- the input box ---

CInputProductDlg::CInputProductDlg(const CTradingDataStore &store, QWidget *parent) : QDialog(parent), m_store(store) {
    buildFromTemplate(this, IDD_INPUT_PRODUCT);
    routeOk(this);
    if (auto *browse = control<QPushButton>(this, IDC_INPUT_BROWSE))
        connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    if (auto *code = control<QLineEdit>(this, IDC_INPUT_CODE)) {
        code->setMaxLength(static_cast<int>(kMaxProductCodeUnits));
        // Letters show in upper case as they are typed.
        connect(code, &QLineEdit::textEdited, code, [code](const QString &text) {
            // The signal fires for user edits and not for setText, so the call below does not
            // loop. setText moves the cursor to the end, hence the saved position, which stays
            // right because upper-casing ASCII keeps the length.
            const QString upper = QString::fromStdU16String(UpperCaseProductCode(text.toStdU16String()));
            if (upper != text) {
                const int cursor = code->cursorPosition();
                code->setText(upper);
                code->setCursorPosition(cursor);
            }
        });
    }
}

void CInputProductDlg::PushValues() {
    if (auto *code = control<QLineEdit>(this, IDC_INPUT_CODE))
        code->setText(m_code);
    if (auto *lock = control<QCheckBox>(this, IDC_INPUT_LOCK))
        lock->setChecked(m_lock != 0);
}

int CInputProductDlg::OnInitDialog() {
    PushValues();
    if (auto *lock = control<QCheckBox>(this, IDC_INPUT_LOCK))
        lock->setVisible(m_showLock != 0);
    return 1;
}

// The caller sets m_code, m_lock and m_showLock before this call, as they are copied into the
// controls here.
int CInputProductDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}

void CInputProductDlg::OnBrowse() {
    CSelCode select(m_store, this);
    // Cancelling the tree leaves the typed text and the lock box untouched.
    if (select.DoModal() != platform::ui::IDOK)
        return;
    // The lock box keeps what the user set before browsing.
    if (auto *lock = control<QCheckBox>(this, IDC_INPUT_LOCK))
        m_lock = lock->isChecked() ? 1 : 0;
    // This changes m_code before the input box itself is confirmed, so a caller must not take the
    // code after IDCANCEL.
    m_code = select.m_selectedCode;
    PushValues();
}

void CInputProductDlg::OnOK() {
    // Upper-cased again here because text placed by PushValues, such as a browsed code, does not
    // pass through the edit handler.
    if (auto *code = control<QLineEdit>(this, IDC_INPUT_CODE))
        m_code = QString::fromStdU16String(UpperCaseProductCode(code->text().toStdU16String()));
    // While the lock box is hidden, m_lock keeps the value the caller gave it.
    if (auto *lock = control<QCheckBox>(this, IDC_INPUT_LOCK); lock && m_showLock != 0)
        m_lock = lock->isChecked() ? 1 : 0;
    PushValues();
    accept();
}
