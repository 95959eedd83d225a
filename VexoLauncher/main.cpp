// VexoLauncher: the login item, a headless program that starts Cofferix at login unless it runs.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include "VexoLauncher/AppDelegate.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    vexolauncher::AppDelegate delegate(QDBusConnection::sessionBus(),
                                       QCoreApplication::applicationDirPath());
    QTimer::singleShot(0, &delegate, &vexolauncher::AppDelegate::applicationDidFinishLaunching);
    return QCoreApplication::exec();
}
