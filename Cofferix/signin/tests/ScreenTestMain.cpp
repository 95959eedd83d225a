// The screen's cases: one QApplication, the client pointed at the emulator first.
#include <gtest/gtest.h>

#include <QApplication>

#include "api/testing/EmulatorAccount.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
    }
    // The case listing runs without the cases' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
