// The shell's widget tests' main: one QApplication (offscreen) for every test, destroyed at
// the end so nothing of Qt outlives the run.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
