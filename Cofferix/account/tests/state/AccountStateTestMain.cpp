// Points the client at the emulator before any request fixes the base URL, then runs the cases
// with one QCoreApplication.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "api/testing/EmulatorAccount.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
    }
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
