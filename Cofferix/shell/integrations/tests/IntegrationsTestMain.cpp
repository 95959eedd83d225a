// The integrations' test program: Google Test inside a QApplication, with the deployment pointed
// at the emulator and fresh home, configuration and caches folders, then the shell's services
// registered as at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "IntegrationsTestSupport.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "shell/ShellServices.h"
#include "shell/app/ServiceRegistration.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    cofferix::DeploymentConfig::setCurrent(integrationtest::emulatorDeployment());
    cofferix::loadApplicationStrings();
    cofferix::dependencyResolver().registerDependencies(cofferix::registerApplicationServices);
    cofferix::installKitServices();
    return RUN_ALL_TESTS();
}
