/*
 * Shows texts in a list, newest first; the initial texts and later ones take the same path, each
 * inserted at the top.
 */
#include "Quorvex/windows/info/GeneralMessageView.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "platform/ui/DialogBuilder.h"

namespace {
constexpr uint32_t kTemplate = 139;
constexpr uint32_t kListId = 1029;
} // namespace

CGeneralMessageView::CGeneralMessageView(QWidget *parent) : QWidget(parent), m_list(new QListWidget(this)) {
    setObjectName(QString::number(kTemplate));
    m_list->setObjectName(QString::number(kListId));
    platform::ui::fitListRows(m_list);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

void CGeneralMessageView::OnInitialUpdate(const std::vector<std::u16string> &received) {
    // The oldest goes in first, so the last one ends on top: a, b, c is shown as c, b, a.
    for (const std::u16string &text : received)
        AddGeneralMessage(text);
}

void CGeneralMessageView::AddGeneralMessage(const std::u16string &text) {
    m_list->insertItem(0, QString::fromStdU16String(text));
}
