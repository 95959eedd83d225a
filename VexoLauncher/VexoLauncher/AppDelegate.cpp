#include "VexoLauncher/AppDelegate.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>

namespace vexolauncher {

AppDelegate::AppDelegate(QDBusConnection bus, QString applicationFolder, Launch launch,
                         QObject* parent)
    : QObject(parent),
      m_bus(std::move(bus)),
      m_applicationFolder(std::move(applicationFolder)),
      m_launch(std::move(launch)) {}

bool AppDelegate::startDetached(const QString& program) {
    return QProcess::startDetached(program, {});
}

QString AppDelegate::applicationProgram() const {
    const QString program = m_applicationFolder + QLatin1Char('/') + kExecutable;
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable() ? program : QString();
}

void AppDelegate::applicationDidFinishLaunching() {
    QDBusConnectionInterface* bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!bus) {
        // Nothing could tell it to quit: start and end.
        if (const QString program = applicationProgram(); !program.isEmpty()) {
            m_launch(program);
        }
        terminate();
        return;
    }
    // The exact name: the launcher's own and any other that merely begins with it never count.
    if (bus->isServiceRegistered(kApplicationId).value()) {
        terminate();
        return;
    }
    // Owned and listened for before the start: the application's first act is to look for this
    // name and send the signal.
    const auto owned =
        bus->registerService(kLauncherName, QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    if (!owned.isValid() || owned.value() != QDBusConnectionInterface::ServiceRegistered) {
        terminate();
        return;
    }
    m_bus.connect(QString(), kObjectPath, kLauncherInterface, kKillLauncher, QStringLiteral("s"),
                  this, SLOT(killLauncher(QString)));
    const QString program = applicationProgram();
    if (program.isEmpty()) {
        terminate();
        return;
    }
    // A failed start is not examined: a later start of the application still ends the wait.
    m_launch(program);
}

void AppDelegate::killLauncher(const QString& object) {
    if (object == kApplicationId) {
        terminate();
    }
}

void AppDelegate::terminate() {
    m_terminated = true;
    QCoreApplication::exit(0);
}

}  // namespace vexolauncher
