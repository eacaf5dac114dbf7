/*
 * Fills a tree with one item per entry of the page table and keeps at most one parameter page open
 * beside it. A change of the current item first runs OnSelChanging, which has the open page store
 * its values and closes it, or vetoes the move; OnSelChanged then creates the page of the new
 * item. The pages work on the parameter set of the chart profile itself, held by reference, and
 * accept writes the profile out after the last page is stored. OnInitDialog has to run once before
 * the dialog is shown, which DoModal takes care of.
 */
#include "Quorvex/charts/SetParamDlg.h"

#include <QPushButton>
#include <QTreeWidget>

#include "Quorvex/charts/ChartDialogIds.h"
#include "Quorvex/charts/ParamPages.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

using platform::ui::control;

namespace {

// The id that OnInitDialog put into the item's user data; 0 for no item.
int techniqueOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

// The tree's image: green is transparent.
QIcon treeIcon() {
    QImage image = platform::ui::resources().image(IDB_PARAM_TREE);
    if (image.isNull())
        return {};
    // Keeps at most the leftmost 16 columns at full height; a narrower image keeps its own width,
    // so the copy doesn't reach past its edge.
    image = image.copy(0, 0, std::min(16, image.width()), image.height());
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(pixmap.createMaskFromColor(QColor(0, 255, 0)));
    return QIcon(pixmap);
}

} // namespace

CSetParamDlg::CSetParamDlg(QWidget *parent) : QDialog(parent), m_set(GetStProfile().paramSet) {
    setObjectName(platform::ui::idName(IDD_SET_PARAM));
    if (const QxResDialog *layout = platform::ui::resources().dialog(IDD_SET_PARAM))
        platform::ui::buildControls(this, *layout);
    m_tree = control<QTreeWidget>(this, IDC_PARAM_TREE);
    if (m_tree)
        connect(m_tree, &QTreeWidget::currentItemChanged, this, &CSetParamDlg::OnCurrentItemChanged);
    if (auto *defaults = control<QPushButton>(this, IDC_PARAM_ALL_DEFAULTS))
        connect(defaults, &QPushButton::clicked, this, [this] { OnAllDefaults(); });
}

CSetParamDlg::~CSetParamDlg() = default;

// Separate from the constructor so that the caller can set m_selectTechniqueId in between. Each
// call appends the items again, so it must run once per dialog. Selecting an item here already
// opens its page through OnCurrentItemChanged.
int CSetParamDlg::OnInitDialog() {
    if (!m_tree)
        return 1;
    const QIcon icon = treeIcon();
    QTreeWidgetItem *toSelect = nullptr;
    for (const ParamPageEntry &entry : kParamPages) {
        auto *item =
            new QTreeWidgetItem(m_tree, QStringList(QString::fromStdU16String(TechniqueFullName(entry.techniqueId))));
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, entry.techniqueId);
        if (entry.techniqueId == m_selectTechniqueId)
            toSelect = item;
    }
    // Without an indicator to select nothing is selected and no page shows until the user picks one
    // (an explicit empty current item also keeps the tree from taking its first item on focus).
    if (toSelect)
        m_tree->setCurrentItem(toSelect);
    else
        m_tree->setCurrentIndex(QModelIndex());
    return 1;
}

int CSetParamDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}

// A move away from a page first stores it; a refusal puts the selection back where it was.
void CSetParamDlg::OnCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous) {
    // setCurrentItem below re-enters this slot. Without the flag, putting the selection back would
    // count as another move, and the refusing page would be asked and its message shown a second
    // time.
    if (m_restoringSelection || current == previous)
        return;
    if (OnSelChanging()) {
        m_restoringSelection = true;
        m_tree->setCurrentItem(previous);
        m_restoringSelection = false;
        return;
    }
    OnSelChanged();
}

int CSetParamDlg::OnSelChanging() {
    if (!m_page)
        return 0;
    if (!m_page->ExchangeParams(1)) {
        platform::ui::messageBox(this, m_page->RefusalText(), platform::ui::MB_ICONINFORMATION);
        return 1;
    }
    ClosePage();
    return 0;
}

// Needs an open page; both callers have tested m_page and had its values accepted before.
void CSetParamDlg::ClosePage() {
    m_page->OnOK();
    m_page.reset();
}

int CSetParamDlg::OnSelChanged() {
    QTreeWidgetItem *item = m_tree ? m_tree->currentItem() : nullptr;
    if (!item)
        return 0;
    m_page = CreateParamPage(techniqueOf(item), m_set, this);
    // An indicator for which no page is created leaves m_page empty, and the other methods then
    // treat the dialog as having nothing to store.
    if (m_page) {
        m_page->OnInitDialog();
        m_page->move(kParamPageX, kParamPageY);
        m_page->raise();
        m_page->setAttribute(Qt::WA_ShowWithoutActivating);
        m_page->show();
    }
    // Gives the keyboard back to the tree, so the arrow keys go on moving through the indicators
    // after a page opens.
    m_tree->setFocus();
    return 0;
}

void CSetParamDlg::OnAllDefaults() {
    m_set.LoadAllDefaults();
    // Reloads the open page from the objects. Its controls would otherwise still hold the old
    // values and write them back over the defaults at the next move or OK.
    if (m_page)
        m_page->ExchangeParams(0);
}

void CSetParamDlg::accept() {
    if (m_page) {
        // A refusal returns before anything is written and leaves the dialog open on the same
        // page.
        if (!m_page->ExchangeParams(1)) {
            platform::ui::messageBox(this, m_page->RefusalText(), platform::ui::MB_ICONINFORMATION);
            return;
        }
        ClosePage();
    }
    GetStProfile().Store();
    QDialog::accept();
}
