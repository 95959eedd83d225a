// A private home for the whole run, the account service, the cloud storage and the core pointed
// at the emulator before anything reads its settings, and an application object for the panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "api/testing/EmulatorAccount.h"
#include "lockers/testing/LockerFolders.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    lockerstest::useTemporaryHome();
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
        setenv("COFFERIX_CLOUD_STORAGE_URL", apitest::emulator().origin.toUtf8().constData(), 1);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
