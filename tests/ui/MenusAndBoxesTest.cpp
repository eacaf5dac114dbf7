// Menus of the language modules as Qt menus, and message boxes by string id.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <vector>

#include "platform/ui/Menus.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/ui/LanguageModules.h"

using namespace platform::ui;

// Menus built from the language modules are searched for their commands, and message boxes are
// driven without a user. A menu record found in a module's table is turned into a QMenuBar or a
// popup, and the tests look in it for actions by command id. The current language and the message
// box handler are set for the whole program, so a test that sets one puts back nullptr before its
// module or recorder goes out of scope.
TEST(Menus, MainMenuBarHasTheDocumentedEntries) {
    auto module = uitest::loadLanguage(2052);
    struct Row {
        uint32_t id;
        int topLevel;
    };
    for (const Row row : {Row{129, 10}, Row{177, 11}}) {
        QMenuBar bar;
        fillMenuBar(&bar, *findMenu(module->table(), row.id));
        ASSERT_EQ(bar.actions().size(), row.topLevel) << row.id;
        EXPECT_EQ(bar.actions()[0]->text(), QString::fromUtf8("档案(&F)"));
        QAction *login = bar.findChild<QAction *>("32771");
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(commandOf(login), 32771u);
        EXPECT_EQ(login->text(), QString::fromUtf8("登入(&I)"));
        EXPECT_NE(bar.findChild<QAction *>("32800"), nullptr); // inside the nested table menu
        // Command 32835 is the one that tells the two menus apart: it must be found in 177 and
        // must be absent from 129.
        EXPECT_EQ(bar.findChild<QAction *>("32835") != nullptr, row.id == 177);
    }
}

TEST(Menus, PopupIsTheSubmenuAtItsIndex) {
    auto module = uitest::loadLanguage(1033);
    resources().setLanguage(module->table());
    auto popup = createPopupMenu(40126, 0);
    ASSERT_NE(popup, nullptr);
    for (uint32_t command : {40122u, 40123u, 40124u, 40125u})
        EXPECT_NE(findCommand(*popup, command), nullptr) << command;
    // Submenu indexes count from 0. Menu 40126 has nothing at index 1 and no menu has the id 4242;
    // both must give null, not an empty popup.
    EXPECT_EQ(createPopupMenu(40126, 1), nullptr);
    EXPECT_EQ(createPopupMenu(4242, 0), nullptr);
    resources().setLanguage(nullptr);
}

TEST(MessageBoxes, ByIdShowsTheCurrentLanguagesText) {
    RecordingMessageBoxes boxes;
    // The recorder hands this answer back at once, so the IDCANCEL expected below shows that
    // messageBoxById passes on what the handler returns.
    boxes.answer = IDCANCEL;
    setMessageBoxes(&boxes);
    auto module = uitest::loadLanguage(1033);
    resources().setLanguage(module->table());
    EXPECT_EQ(messageBoxById(nullptr, 691, MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Quit the program?");
    EXPECT_EQ(boxes.shown[0].type, uint32_t(MB_OKCANCEL));
    resources().setLanguage(nullptr);
    setMessageBoxes(nullptr);
}

TEST(Menus, ChartMenusCarryTheChartCommands) {
    struct Row {
        uint32_t menu;
        std::vector<uint32_t> commands;
    };
    const Row rows[] = {
        {19007, {22771, 22772, 22802, 22781, 22798, 22782, 22783, 22784, 22799, 22793, 22794, 22795, 22801, 22803,
                 22804, 22805, 22806, 22807, 22808, 22809, 22811, 22812, 22813, 22797, 40106, 32846, 40118}},
        {40120, {40118, 32846}},
        {19018, {22802, 22781, 22782, 32842, 40106}},
        {40119, {32842}},
    };
    for (unsigned language : uitest::kLanguages) {
        auto module = uitest::loadLanguage(language);
        for (const Row &row : rows) {
            const QxResMenu *menu = findMenu(module->table(), row.menu);
            ASSERT_NE(menu, nullptr) << row.menu;
            auto popup = createPopupMenu(*menu, 0);
            ASSERT_NE(popup, nullptr) << row.menu;
            for (uint32_t command : row.commands)
                EXPECT_NE(findCommand(*popup, command), nullptr) << language << " menu " << row.menu << " " << command;
        }
    }
}

// A box with a short text stays wide enough for its whole caption: the window manager would cut
// "Quorvex" to "Qu...vex" on a box as narrow as "error".
TEST(MessageBoxes, AShortTextKeepsTheCaptionWhole) {
    QtMessageBoxes boxes;
    int width = 0;
    // show() holds this thread until the box is closed, so the measuring is queued first and runs
    // inside the box's own loop. done() then ends that loop; without it the test would hang.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            width = box->width();
            box->done(QMessageBox::Ok);
        }
    });
    EXPECT_EQ(boxes.show(nullptr, QStringLiteral("error"), QStringLiteral("Quorvex"), MB_ICONINFORMATION), IDOK);
    // If the timer found no message box, width is still 0 and this check fails too.
    EXPECT_GE(width, QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Quorvex")) + 120);
}
