// The widget tests' main: one QApplication (offscreen) with the program's font substitutions,
// then every test.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/Fonts.h"

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::ui::installFontSubstitutions();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
