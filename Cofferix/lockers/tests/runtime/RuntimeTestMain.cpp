// A private home for the whole run, and an application object for the windows' tests.
#include <gtest/gtest.h>

#include <QApplication>

#include "lockers/testing/LockerFolders.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    lockerstest::useTemporaryHome();
    // Also while the cases are listed, which happens without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
