// Widgets from dialog templates: every control is found by its id, dialog units convert with
// the template font's base units, and the same layout builds in every language.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "platform/ui/DialogBuilder.h"
#include "tests/ui/LanguageModules.h"

using namespace platform::ui;

// The tests build dialogs from the compiled templates and check the widgets that come out: ids,
// positions, styles, buttons and fonts. createDialog takes either a template, which needs no
// current language, or a number, which is looked up in the language set in resources(). Each
// widget carries its id in decimal as its object name, and findControl and control<T> reach it by
// that id. Sizes go through DialogUnits, which derives its base units from the template's font, so
// the layout checks depend on the font tests at the end.
TEST(DialogBuilder, EveryTemplateFindsEveryControlById) {
    for (unsigned language : uitest::kLanguages) {
        auto module = uitest::loadLanguage(language);
        const QxResourceTable *t = module->table();
        for (uint32_t d = 0; d < t->dialogCount; ++d) {
            const QxResDialog &tpl = t->dialogs[d];
            auto dialog = createDialog(tpl);
            for (uint32_t c = 0; c < tpl.count; ++c) {
                QWidget *w = findControl(dialog.get(), tpl.controls[c].id);
                ASSERT_NE(w, nullptr) << language << " template " << tpl.id << " control " << tpl.controls[c].id;
                EXPECT_EQ(w->objectName(), QString::number(tpl.controls[c].id));
            }
        }
    }
}

TEST(DialogBuilder, ControlsArePlacedInTheTemplateFontsUnits) {
    auto module = uitest::loadLanguage(2052);
    const QxResDialog *tpl = findDialog(module->table(), 164);
    ASSERT_NE(tpl, nullptr);
    auto dialog = createDialog(*tpl);
    const DialogUnits units(templateFont(*tpl));
    for (uint32_t c = 0; c < tpl->count; ++c) {
        const QxResControl &ctl = tpl->controls[c];
        // Windows templates give this id to controls nobody looks up, so it can repeat, and a
        // search by id could return another control's geometry.
        if (ctl.id == 0xFFFF)
            continue;
        EXPECT_EQ(findControl(dialog.get(), ctl.id)->geometry(), units.toPixels(ctl.x, ctl.y, ctl.cx, ctl.cy))
            << ctl.id;
    }
    EXPECT_EQ(dialog->size(), QSize(units.toPixelsX(tpl->cx), units.toPixelsY(tpl->cy)));
}

TEST(DialogBuilder, DialogUnitsFollowTheFontsBaseUnits) {
    QFont font(QStringLiteral("SimSun"));
    font.setPointSize(9);
    const DialogUnits units(font);
    EXPECT_GT(units.baseX(), 0);
    EXPECT_GT(units.baseY(), 0);
    // A horizontal unit is a quarter of baseX and a vertical unit an eighth of baseY, so 4 and 8
    // units give the base units themselves.
    EXPECT_EQ(units.toPixelsX(4), units.baseX());
    EXPECT_EQ(units.toPixelsY(8), units.baseY());
    EXPECT_EQ(units.toPixelsX(400), units.baseX() * 100);
    // Neighbouring rectangles share their edge whatever the rounding.
    const QRect left = units.toPixels(7, 7, 13, 9);
    // The first rectangle ends at 7 + 13 = 20, where this one starts. With a base of 6, rounding
    // position 10.5 and width 19.5 up separately would end it at pixel 31, one past the
    // neighbour's start at 30.
    const QRect right = units.toPixels(20, 7, 13, 9);
    // QRect::right() is the last column inside the rectangle, hence the 1.
    EXPECT_EQ(left.right() + 1, right.left());
    QFont bigger = font;
    bigger.setPointSize(18);
    EXPECT_GT(DialogUnits(bigger).toPixelsX(100), units.toPixelsX(100));
}

TEST(DialogBuilder, OkAndCancelEndTheDialog) {
    auto module = uitest::loadLanguage(1033);
    auto dialog = createDialog(*findDialog(module->table(), 164));
    // The spies count only signals sent after they are made, so they come before the clicks. One
    // signal each shows that neither button triggers the other's result.
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    control<QPushButton>(dialog.get(), IDOK)->click();
    control<QPushButton>(dialog.get(), IDCANCEL)->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(rejected.count(), 1);
}

TEST(DialogBuilder, ControlKindsAndStylesFollowTheTemplate) {
    auto module = uitest::loadLanguage(2052);
    auto login = createDialog(*findDialog(module->table(), 130));
    EXPECT_EQ(control<QLineEdit>(login.get(), 1008)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(control<QCheckBox>(login.get(), 1010)->text(), QString::fromUtf8("自动重新登陆"));
    EXPECT_EQ(control<QPushButton>(login.get(), 1018)->text(), QString::fromUtf8("同意及登陆"));
    EXPECT_EQ(login->windowTitle(), QString::fromUtf8("登陆"));
    EXPECT_TRUE(control<QPushButton>(login.get(), 1018)->isDefault());
}

TEST(DialogBuilder, RadioButtonsMarkedAsGroupsStandAlone) {
    auto module = uitest::loadLanguage(2052);
    auto prefs = createDialog(*findDialog(module->table(), 147));
    auto *single = control<QRadioButton>(prefs.get(), 1102);
    auto *dbl = control<QRadioButton>(prefs.get(), 1103);
    single->setChecked(true);
    // Qt makes radio buttons with the same parent exclude each other by default, so this would
    // clear the first one if the builder did not keep them apart.
    dbl->setChecked(true);
    EXPECT_TRUE(single->isChecked()); // the dialog's code unchecks the other one itself
    EXPECT_TRUE(dbl->isChecked());
}

TEST(DialogBuilder, MissingTemplateBuildsNothing) {
    ResourceSet &set = resources();
    const QxResourceTable *saved = set.language();
    set.setLanguage(nullptr);
    EXPECT_EQ(createDialog(164), nullptr);
    // The resource set is shared with other tests. EXPECT_EQ does not leave the test when it
    // fails, so the saved language is put back either way.
    set.setLanguage(saved);
}

TEST(Fonts, WindowsFaceNamesMapToTheInstalledFonts) {
    struct Row {
        const char *face;
        int index;
        const char *substitute;
    };
    // The index is a place in the face's list of substitutes: 0 is the first choice, 1 the next.
    const Row rows[] = {
        {"SimSun", 0, "AR PL UMing CN"}, {"宋体", 1, "WenQuanYi Zen Hei"},    {"新宋体", 0, "WenQuanYi Zen Hei Mono"},
        {"KaiTi", 0, "AR PL UKai CN"},   {"楷体_GB2312", 0, "AR PL UKai CN"},
    };
    for (const Row &row : rows) {
        // Qt keeps substitute names in lower case.
        const QString found = QFont::substitutes(QString::fromUtf8(row.face)).value(row.index);
        // A list too short for the index yields an empty string, so a missing substitute fails
        // here instead of reading out of range.
        EXPECT_EQ(found.compare(QString::fromUtf8(row.substitute), Qt::CaseInsensitive), 0) << row.face;
    }
}

TEST(Fonts, TheSongFaceGivesTheDialogBaseUnitsTheLayoutsWereMadeFor) {
    QFont font(QStringLiteral("SimSun"));
    font.setPointSize(9);
    const DialogUnits units(font);
    // With 6 and 12 a dialog unit is 1.5 pixels both ways, so 100 units make 150 pixels; another
    // font would stretch every layout.
    EXPECT_EQ(units.baseX(), 6);
    EXPECT_EQ(units.baseY(), 12);
}
