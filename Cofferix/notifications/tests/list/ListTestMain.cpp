// A private home for the run (the lockers' base folder is read from it once), the emulator when
// the run has one, and an application object for the main queue.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "api/testing/EmulatorAccount.h"
#include "lockers/testing/LockerFolders.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    lockerstest::useTemporaryHome();
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
    }
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
