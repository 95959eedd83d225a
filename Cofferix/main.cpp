#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "VexoLogger/BundleInfo.h"
#include "VexoLogger/Logger.h"
#include "VexoLogger/QtMessages.h"
#include "VexoLogger/VexoLogWriter.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "shell/Application.h"
#include "shell/ShellServices.h"
#include "shell/Termination.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/LaunchArguments.h"
#include "shell/app/ServiceRegistration.h"
#include "shell/app/SingleInstance.h"
#include "shell/app/TerminationSignals.h"

int main(int argc, char** argv) {
    // Answered before anything starts: tells which release is installed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const std::string_view version = vexo::bundleinfo::shortVersion;
        std::printf("Cofferix %.*s\n", static_cast<int>(version.size()), version.data());
        return 0;
    }
    // Before any thread exists, so that every thread inherits the mask.
    cofferix::blockTerminationSignals();
    const cofferix::LoadedConfig loaded = cofferix::DeploymentConfig::fromEnvironment();
    if (!loaded.config) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(loaded.error));
        return 1;
    }
    cofferix::DeploymentConfig::setCurrent(*loaded.config);

    // Icons drawn through QIcon are sharp on dense screens only with this set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Qt's own file dialogs write no recently-used list: locker paths must never reach it.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    cofferix::Application app(argc, argv);
    // Qt's messages, the kit's among them, go to the application's log file; what is queued is
    // written out before the process ends.
    vexo::installQtMessageHandler();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { vexo::drainLogs(); });
    QApplication::setApplicationName(QStringLiteral("Cofferix"));
    QApplication::setDesktopFileName(QStringLiteral("com.cofferix.Cofferix"));

    const cofferix::LaunchArguments arguments =
        cofferix::parseLaunchArguments(QApplication::arguments().mid(1), QDir::currentPath());
    if (arguments.afterExitOf) {
        cofferix::waitForProcessEnd(*arguments.afterExitOf, std::chrono::seconds(30));
    }
    cofferix::SingleInstance instance(QDBusConnection::sessionBus(), vexo::appLogger());
    if (instance.claim(arguments.urls) == cofferix::SingleInstance::Outcome::handedOver) {
        vexo::drainLogs();
        return 0;
    }

    cofferix::loadApplicationStrings();
    // Qt would end the loop on its own; every quit goes through the one termination path.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, [] {
        cofferix::requestTermination(cofferix::TerminationOrigin::lastWindowClosed);
    });

    cofferix::dependencyResolver().registerDependencies(cofferix::registerApplicationServices);
    cofferix::installKitServices();

    cofferix::AppDelegate delegate;
    QObject::connect(&instance, &cofferix::SingleInstance::openRequested, &delegate,
                     [&delegate](const QList<QUrl>& urls) { delegate.open(urls); });
    QObject::connect(&instance, &cofferix::SingleInstance::activationRequested, &delegate,
                     [&delegate] { delegate.activate(); });
    delegate.open(arguments.urls);
    delegate.start();
    return QApplication::exec();
}
