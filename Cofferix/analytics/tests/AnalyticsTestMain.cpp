// Points the client at the emulator before any request fixes the base URL, then runs the cases
// with one offscreen application (the hits read the screen and the main window).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "api/testing/EmulatorAccount.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM",
                "offscreen");  // the case listing runs without the cases' environment
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
