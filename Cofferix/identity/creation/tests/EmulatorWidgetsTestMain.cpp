// Points the client at the emulator before anything fixes the base URL, then runs the cases
// with one QApplication, for widgets that talk to the emulator.
#include <gtest/gtest.h>

#include <QApplication>

#include "api/testing/EmulatorAccount.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
