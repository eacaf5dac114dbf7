// The main-frame tests' main: one offscreen QApplication for every test, and a clock that only
// records, so no test can move the clock of the machine it runs on.
#include <gtest/gtest.h>

#include <QApplication>

#include "Quorvex/shell/gui/ComputerClock.h"

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    shell::RecordingClock neverTheMachinesClock;
    shell::setComputerClock(&neverTheMachinesClock);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
