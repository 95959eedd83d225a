// The shell's test program: Google Test inside a QApplication, with the shell's services
// registered as at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "VexoLogger/Logger.h"
#include "analytics/AnalyticsHit.h"
#include "analytics/Tracker.h"
#include "foundation/AppDependencies.h"
#include "net/ReachabilityHandler.h"
#include "reachability/testing/RefusingRouteSocket.h"
#include "shell/ShellServices.h"
#include "shell/app/ServiceRegistration.h"
#include "storage/settings/PersistentStorage.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The registration starts the core's log under the home folder, and the settings live in
    // the config folder: both fresh for the run.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    cofferix::loadApplicationStrings();
    cofferix::dependencyResolver().registerDependencies(cofferix::registerApplicationServices);
    cofferix::installKitServices();
    // The usage events of the cases wait in the tracker's queue: a monitor that cannot start
    // reports no connection, so nothing leaves the machine.
    QTemporaryDir settingsFolder;
    auto settings = std::make_shared<cofferix::PersistentStorage>(
        cofferix::SettingsFile(settingsFolder.path(), vexo::appLogger()), vexo::appLogger());
    cofferix::Tracker::configure(cofferix::Tracker::Collaborators{
        settings,
        cofferix::AnalyticsSender::application({}),
        [] {
            std::error_code error;
            return std::make_unique<cofferix::net::ReachabilityHandler>(
                reachability::ReachabilityMonitor::make(
                    [](std::error_code&) {
                        return std::make_unique<reachability::testing::RefusingRouteSocket>();
                    },
                    error),
                vexo::appLogger());
        },
        {},
        &vexo::appLogger()});
    return RUN_ALL_TESTS();
}
