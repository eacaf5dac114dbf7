// Every dialog template of every language module, built as the program builds it: no visible
// control overlaps another (unless one is a group box or tab control that holds the other), and
// no static, button, check box, radio button or group box text is wider than its control in its
// language. The test walks whatever the modules hold, so a new template is checked as it lands.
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
#include <QTabWidget>
#include <memory>
#include <vector>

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
    if (p.control->text == nullptr || !p.widget->isVisibleTo(p.widget->parentWidget()))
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

void checkTemplate(unsigned language, const QxResDialog &tpl) {
    auto dialog = createDialog(tpl);
    ASSERT_NE(dialog, nullptr);
    const std::vector<Placed> placed = placedControls(*dialog, tpl);
    ASSERT_EQ(placed.size(), tpl.count) << "template " << tpl.id;
    const QRect client = dialog->rect();
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed &p = placed[i];
        if (!p.widget->isVisibleTo(dialog.get()))
            continue;
        EXPECT_TRUE(client.contains(p.widget->geometry()))
            << where(language, tpl, *p.control).toStdString() << " lies outside the dialog";
        expectTextFits(language, tpl, p);
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (placed[j].widget->isVisibleTo(dialog.get()))
                expectNoOverlap(language, tpl, p, placed[j]);
    }
}

} // namespace

TEST(TemplateLayout, NoControlOverlapsAnotherAndEveryTextFitsInEveryLanguage) {
    for (unsigned language : uitest::kLanguages) {
        auto module = uitest::loadLanguage(language);
        ASSERT_NE(module, nullptr) << language;
        const QxResourceTable *table = module->table();
        ASSERT_GT(table->dialogCount, 0u);
        for (uint32_t d = 0; d < table->dialogCount; ++d)
            checkTemplate(language, table->dialogs[d]);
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
