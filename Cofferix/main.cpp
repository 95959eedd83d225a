#include <QApplication>
#include <QStyleFactory>
#include <cstdio>

#include "VexoLogger/QtMessages.h"
#include "VexoLogger/VexoLogWriter.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "shell/ApplicationLaunch.h"
#include "shell/ShellServices.h"
#include "shell/Termination.h"
#include "shell/app/ServiceRegistration.h"
#include "uikit/windows/WindowWithoutToolbar.h"

int main(int argc, char** argv) {
    const cofferix::LoadedConfig loaded = cofferix::DeploymentConfig::fromEnvironment();
    if (!loaded.config) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(loaded.error));
        return 1;
    }
    cofferix::DeploymentConfig::setCurrent(*loaded.config);

    // Icons drawn through QIcon are sharp on dense screens only with this set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    // Qt's messages, the kit's among them, go to the application's log file; what is queued is
    // written out before the process ends.
    vexo::installQtMessageHandler();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { vexo::drainLogs(); });
    QApplication::setApplicationName(QStringLiteral("Cofferix"));
    QApplication::setDesktopFileName(QStringLiteral("com.cofferix.Cofferix"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(uikit::WindowWithoutToolbar::darkPalette());
    cofferix::loadApplicationStrings();
    // Qt would end the loop on its own; every quit goes through the one termination path.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, [] {
        cofferix::requestTermination(cofferix::TerminationOrigin::lastWindowClosed);
    });

    cofferix::dependencyResolver().registerDependencies(cofferix::registerApplicationServices);
    cofferix::installKitServices();

    cofferix::ApplicationLaunch launch;
    launch.start();
    return QApplication::exec();
}
