// The main of the browser's benchmark programs: a private home for the run and an application
// object for the main queue.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "lockers/testing/LockerFolders.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    lockerstest::useTemporaryHome();
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
