// Menus of the language modules as Qt menus, and message boxes by string id.
#include <gtest/gtest.h>

#include <QMenuBar>

#include "platform/ui/Menus.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/ui/LanguageModules.h"

using namespace platform::ui;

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
    EXPECT_EQ(createPopupMenu(40126, 1), nullptr);
    EXPECT_EQ(createPopupMenu(4242, 0), nullptr);
    resources().setLanguage(nullptr);
}

TEST(MessageBoxes, ByIdShowsTheCurrentLanguagesText) {
    RecordingMessageBoxes boxes;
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
