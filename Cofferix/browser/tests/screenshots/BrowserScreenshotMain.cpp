// The browser's screenshot programs: a private Xvfb, a temporary home for the mounted lockers and
// the browser's images and strings.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "browser/resources/BrowserResources.h"
#include "lockers/testing/LockerFolders.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    lockerstest::useTemporaryHome();
    return cofferix::testing::runOnAPrivateDisplay(argc, argv, [] {
        cofferix::loadBrowserResources();
        return RUN_ALL_TESTS();
    });
}
