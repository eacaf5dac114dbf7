// The main of widget tests that build the program's dialogs: one offscreen QApplication with the
// program's font substitutions, the Chinese language module and the program's own pictures, and a
// per-user data folder of their own, so nothing they store touches the real one.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "Quorvex/res/ProgramResources.h"
#include "platform/ui/Fonts.h"
#include "tests/ui/LanguageModules.h"

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string dataHome = (std::filesystem::temp_directory_path() / "widget-tests-XXXXXX").string();
    if (!mkdtemp(dataHome.data()))
        return 1;
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);

    platform::ui::installFontSubstitutions();
    QApplication app(argc, argv);
    const auto module = uitest::loadLanguage(2052);
    platform::ui::resources().setLanguage(module ? module->table() : nullptr);
    platform::ui::resources().setProgram(ProgramResourceTable());
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    platform::ui::resources().setLanguage(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dataHome, ignored);
    return result;
}
