// A private home for the whole run, an application object for the main queue and the widgets,
// and the browser's string table and images.
#include <gtest/gtest.h>

#include <QApplication>

#include "browser/resources/BrowserResources.h"
#include "lockers/testing/LockerFolders.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    lockerstest::useTemporaryHome();
    QApplication application(argc, argv);
    cofferix::loadBrowserResources();
    return RUN_ALL_TESTS();
}
