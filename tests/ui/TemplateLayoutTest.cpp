// Every dialog template of every language module, built as the program builds it: no visible
// control overlaps another (unless one is a group box or tab control that holds the other), no
// visible control covers a group box's title, no static, button, check box, radio button or group
// box text is wider than its control in its language (hidden ones too: the windows show them by
// code), and a combo box with a fixed list is as wide as its longest item needs. The test walks
// whatever the modules hold, so a new template is checked as it lands.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <memory>
#include <vector>

#include "Quorvex/res/ComboLists.h"
#include "Quorvex/res/MessageTable.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/ui/LanguageModules.h"

using namespace platform::ui;

namespace {

// What the template says a control is, beside the widget built for it.
struct Placed {
    const QxResControl *control;
    QWidget *widget;
};

QString where(unsigned language, const QxResDialog &tpl, const QxResControl &c) {
    return QStringLiteral("language %1, template %2, control %3 (\"%4\")")
        .arg(language)
        .arg(tpl.id)
        .arg(c.id)
        .arg(toQString(c.text));
}

bool isContainer(const QxResControl &c) {
    return c.kind == QX_GROUPBOX || c.kind == QX_TAB;
}

// The built widgets in template order (the builder makes them in that order as direct children).
std::vector<Placed> placedControls(QDialog &dialog, const QxResDialog &tpl) {
    std::vector<Placed> placed;
    const QList<QWidget *> children = dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (uint32_t i = 0; i < tpl.count && i < static_cast<uint32_t>(children.size()); ++i)
        placed.push_back({&tpl.controls[i], children[static_cast<qsizetype>(i)]});
    return placed;
}

// The text without its mnemonic marks, as it is drawn.
QString drawnText(const QString &text) {
    QString shown = text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown;
}

// The width a text control needs for its text on one line, with the style's own margins.
int neededWidth(QWidget *w) {
    QStyle *style = w->style();
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        const int margins = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
                            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        return button->fontMetrics().horizontalAdvance(drawnText(button->text())) + margins;
    }
    if (auto *box = qobject_cast<QCheckBox *>(w))
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) +
               box->fontMetrics().horizontalAdvance(drawnText(box->text()));
    if (auto *radio = qobject_cast<QRadioButton *>(w))
        return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w) +
               radio->fontMetrics().horizontalAdvance(drawnText(radio->text()));
    if (auto *group = qobject_cast<QGroupBox *>(w))
        return group->fontMetrics().horizontalAdvance(drawnText(group->title()));
    return 0;
}

// A static wraps its words like the platform's; it must show all of them in its rectangle.
bool staticFits(QLabel *label) {
    const QRect room = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(room.x(), room.y(), room.width(), 100000,
                                                           Qt::TextWordWrap | label->alignment(), label->text());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void expectTextFits(unsigned language, const QxResDialog &tpl, const Placed &p) {
    if (p.control->text == nullptr)
        return;
    if (auto *label = qobject_cast<QLabel *>(p.widget)) {
        if (label->pixmap().isNull()) {
            EXPECT_TRUE(staticFits(label)) << where(language, tpl, *p.control).toStdString() << " is cut off";
        }
        return;
    }
    const int needed = neededWidth(p.widget);
    EXPECT_LE(needed, p.widget->width()) << where(language, tpl, *p.control).toStdString() << " needs " << needed
                                         << " pixels, has " << p.widget->width();
}

void expectNoOverlap(unsigned language, const QxResDialog &tpl, const Placed &a, const Placed &b) {
    const QRect ra = a.widget->geometry();
    const QRect rb = b.widget->geometry();
    if (!ra.intersects(rb))
        return;
    if ((isContainer(*a.control) && ra.contains(rb)) || (isContainer(*b.control) && rb.contains(ra)))
        return;
    ADD_FAILURE() << where(language, tpl, *a.control).toStdString() << " overlaps "
                  << where(language, tpl, *b.control).toStdString();
}

// Where a group box draws its title, in the dialog's coordinates.
QRect titleRect(QGroupBox *group) {
    if (drawnText(group->title()).trimmed().isEmpty())
        return {};
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    return group->style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group)
        .translated(group->pos());
}

void expectTitleUncovered(unsigned language, const QxResDialog &tpl, const Placed &group,
                          const std::vector<Placed> &placed) {
    auto *box = qobject_cast<QGroupBox *>(group.widget);
    if (box == nullptr)
        return;
    const QRect title = titleRect(box);
    if (title.isEmpty())
        return;
    for (const Placed &other : placed)
        if (other.widget != group.widget && other.widget->isVisibleTo(group.widget->parentWidget()) &&
            other.widget->geometry().intersects(title))
            ADD_FAILURE() << where(language, tpl, *other.control).toStdString() << " covers the title of "
                          << where(language, tpl, *group.control).toStdString();
}

// The items of a fixed list in a language, as the windows fill it.
QStringList fixedItems(unsigned language, const QxResourceTable *module, const FixedComboList &list) {
    QStringList items;
    for (uint32_t text = list.firstText; text < list.firstText + list.count; ++text)
        items << toQString(list.source == ComboTextSource::MessageTable
                               ? FindMessageText(language, kMessageIdBase + text)
                               : findString(module, text));
    return items;
}

void expectLongestItemFits(unsigned language, const QxResourceTable *module, const QxResDialog &tpl, const Placed &p) {
    auto *combo = qobject_cast<QComboBox *>(p.widget);
    const FixedComboList *list = FindFixedComboList(tpl.id, p.control->id);
    if (combo == nullptr || list == nullptr)
        return;
    const QStringList items = fixedItems(language, module, *list);
    for (const QString &item : items)
        EXPECT_FALSE(item.isEmpty()) << where(language, tpl, *p.control).toStdString() << " has an item without text";
    // The style's own measure of a closed combo box that shows its longest item whole, from a box
    // of the same kind that has its items before it is first measured.
    QComboBox measured(combo->parentWidget());
    measured.setEditable(combo->isEditable());
    measured.addItems(items);
    const int needed = measured.sizeHint().width();
    EXPECT_LE(needed, combo->width()) << where(language, tpl, *p.control).toStdString() << ": the longest item needs "
                                      << needed << " pixels, the box has " << combo->width();
}

void checkTemplate(unsigned language, const QxResourceTable *module, const QxResDialog &tpl) {
    auto dialog = createDialog(tpl);
    ASSERT_NE(dialog, nullptr);
    const std::vector<Placed> placed = placedControls(*dialog, tpl);
    ASSERT_EQ(placed.size(), tpl.count) << "template " << tpl.id;
    const QRect client = dialog->rect();
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed &p = placed[i];
        // A hidden control is one the window shows by code (a panel of the order form): its text
        // and its list must fit as well.
        expectTextFits(language, tpl, p);
        expectLongestItemFits(language, module, tpl, p);
        if (!p.widget->isVisibleTo(dialog.get()))
            continue;
        EXPECT_TRUE(client.contains(p.widget->geometry()))
            << where(language, tpl, *p.control).toStdString() << " lies outside the dialog";
        expectTitleUncovered(language, tpl, p, placed);
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (placed[j].widget->isVisibleTo(dialog.get()))
                expectNoOverlap(language, tpl, p, placed[j]);
    }
}

} // namespace

TEST(TemplateLayout, NoControlOverlapsAnotherOrATitleAndEveryTextFitsInEveryLanguage) {
    for (unsigned language : uitest::kLanguages) {
        auto module = uitest::loadLanguage(language);
        ASSERT_NE(module, nullptr) << language;
        const QxResourceTable *table = module->table();
        ASSERT_GT(table->dialogCount, 0u);
        for (uint32_t d = 0; d < table->dialogCount; ++d)
            checkTemplate(language, table, table->dialogs[d]);
    }
}

TEST(TemplateLayout, ComboBoxesAreOneLineHighAndKeepTheTemplateHeightForTheirList) {
    auto module = uitest::loadLanguage(1033);
    const QxResDialog *login = findDialog(module->table(), 130);
    ASSERT_NE(login, nullptr);
    auto dialog = createDialog(*login);
    auto *combo = control<QComboBox>(dialog.get(), 1224);
    ASSERT_NE(combo, nullptr);
    const DialogUnits units(templateFont(*login));
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    EXPECT_LT(combo->height(), units.toPixelsY(80));
    EXPECT_EQ(combo->width(), units.toPixelsX(150));
    EXPECT_GT(combo->maxVisibleItems(), 1);
}
