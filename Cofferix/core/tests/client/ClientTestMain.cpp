// Points the account service, the cloud storage and the core at the emulator before anything
// reads its settings, then runs the cases with one QCoreApplication.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "api/testing/EmulatorAccount.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
        setenv("COFFERIX_CLOUD_STORAGE_URL", apitest::emulator().origin.toUtf8().constData(), 1);
    }
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
