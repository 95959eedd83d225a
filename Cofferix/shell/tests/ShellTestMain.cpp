// The shell's test program: Google Test inside a QApplication, with the shell's services
// registered as at start.
#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/AppDependencies.h"
#include "shell/ShellServices.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    cofferix::loadApplicationStrings();
    cofferix::dependencyResolver().registerDependencies(cofferix::registerShellServices);
    cofferix::installKitServices();
    return RUN_ALL_TESTS();
}
