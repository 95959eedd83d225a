// The browser sign-in's program: the application's registration in a QApplication on the
// desktop of with-signin-desktop, its services at the emulator. The Cofferix the callback starts
// reads the same configuration file from the environment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "api/testing/EmulatorAccount.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "shell/ShellServices.h"
#include "shell/app/ServiceRegistration.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const QString config = QDir::home().filePath(QStringLiteral("cofferix.json"));
    if (!apitest::writeProgramConfiguration(config)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(config));
        return 1;
    }
    qputenv("COFFERIX_CONFIG_FILE", config.toUtf8());
    qputenv("COFFERIX_DOWNLOAD_URL", apitest::emulator().origin.toUtf8());
    qputenv("COFFERIX_CA_BUNDLE", apitest::emulator().ca.toUtf8());
    const cofferix::LoadedConfig loaded = cofferix::DeploymentConfig::fromEnvironment();
    if (!loaded.config) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(loaded.error));
        return 1;
    }
    cofferix::DeploymentConfig::setCurrent(*loaded.config);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cofferix"));
    QApplication::setQuitOnLastWindowClosed(false);
    cofferix::loadApplicationStrings();
    cofferix::dependencyResolver().registerDependencies(cofferix::registerApplicationServices);
    cofferix::installKitServices();
    return RUN_ALL_TESTS();
}
