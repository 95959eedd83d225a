// The browser sign-in's program: the application's registration in a QApplication on the
// desktop of with-signin-desktop, its services at the emulator. The Cofferix the callback starts
// reads the same configuration file from the environment.
#include <gtest/gtest.h>

#include <QApplication>

#include "api/testing/EmulatorAccount.h"
#include "foundation/AppDependencies.h"
#include "shell/ShellServices.h"
#include "shell/app/ServiceRegistration.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (!apitest::useEmulatorAsDeployment()) {
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cofferix"));
    QApplication::setQuitOnLastWindowClosed(false);
    cofferix::loadApplicationStrings();
    cofferix::dependencyResolver().registerDependencies(cofferix::registerApplicationServices);
    cofferix::installKitServices();
    return RUN_ALL_TESTS();
}
