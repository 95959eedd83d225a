// The application delegate's test program: Google Test inside a QApplication, with fresh home,
// configuration and caches folders. Nothing is registered up front: each case fills what it needs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "shell/ShellServices.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    QApplication application(argc, argv);
    cofferix::loadApplicationStrings();
    return RUN_ALL_TESTS();
}
