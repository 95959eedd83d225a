// The kit's test program: Google Test inside a QApplication (widgets need one).
#include <gtest/gtest.h>

#include <QApplication>

#include "uikit/support/KitImages.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();  // test discovery runs without a display
    }
    // As the application must: Qt then asks icon engines for device pixels on dense screens.
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    uikit::KitImages::registerResources();
    return RUN_ALL_TESTS();
}
