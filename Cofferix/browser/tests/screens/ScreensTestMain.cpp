// The screens' test program: a QApplication with the kit's images and the browser's strings, and
// a private home for the mounted lockers of the cases that copy.
#include <gtest/gtest.h>

#include <QApplication>

#include "browser/resources/BrowserResources.h"
#include "lockers/testing/LockerFolders.h"
#include "uikit/support/KitImages.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    lockerstest::useTemporaryHome();
    QApplication application(argc, argv);
    uikit::KitImages::registerResources();
    cofferix::loadBrowserResources();
    return RUN_ALL_TESTS();
}
