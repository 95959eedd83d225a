#include "shell/app/LoginItem.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "VexoLogger/Logger.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

const QString kEntryName = QStringLiteral("com.cofferix.Cofferix.launcher.desktop");
const QString kApplicationId = QStringLiteral("com.cofferix.Cofferix");
const QString kLauncherId = kApplicationId + QStringLiteral(".launcher");

// A desktop entry's Exec argument: quoted, with the characters the format reserves escaped.
QString quotedExecArgument(const QString& program) {
    QString escaped;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            escaped += QLatin1Char('\\');
        }
        escaped += c;
    }
    // A literal percent sign is doubled: single ones are field codes.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace

LoginItem::LoginItem(std::shared_ptr<PersistentStorage> settings, QString autostartFolder,
                     QString program, vexo::Logger& logger)
    : m_settings(std::move(settings)),
      m_autostartFolder(std::move(autostartFolder)),
      m_program(std::move(program)),
      m_logger(logger) {}

LoginItem LoginItem::forThisSession(std::shared_ptr<PersistentStorage> settings,
                                    vexo::Logger& logger) {
    return LoginItem(std::move(settings),
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/autostart"),
                     programAtLogin(QCoreApplication::applicationDirPath(),
                                    QCoreApplication::applicationFilePath()),
                     logger);
}

QString LoginItem::programAtLogin(const QString& programFolder, const QString& program) {
    const QFileInfo launcher(programFolder + QStringLiteral("/VexoLauncher"));
    return launcher.isFile() && launcher.isExecutable() ? launcher.filePath() : program;
}

QString LoginItem::entryPath() const {
    return m_autostartFolder + QLatin1Char('/') + kEntryName;
}

void LoginItem::apply() {
    writeEntry(m_settings->get(defaultsKeys::shouldLaunchAppOnStart).value_or(true));
}

void LoginItem::setLaunchAtLogin(bool enabled) {
    writeEntry(enabled);
    m_settings->set(defaultsKeys::shouldLaunchAppOnStart, enabled);
}

void LoginItem::writeEntry(bool enabled) {
    if (!enabled) {
        if (QFile::exists(entryPath()) && !QFile::remove(entryPath())) {
            m_logger.error("The autostart entry could not be removed: " +
                           entryPath().toStdString());
        }
        return;
    }
    QSaveFile file(entryPath());
    const bool written = QDir().mkpath(m_autostartFolder) && file.open(QIODevice::WriteOnly) &&
                         file.write(QStringLiteral("[Desktop Entry]\n"
                                                   "Type=Application\n"
                                                   "Name=Cofferix\n"
                                                   "Exec=%1\n"
                                                   "NoDisplay=true\n"
                                                   "X-GNOME-Autostart-enabled=true\n")
                                        .arg(quotedExecArgument(m_program))
                                        .toUtf8()) > 0 &&
                         file.commit();
    if (!written) {
        m_logger.error("The autostart entry could not be written: " + entryPath().toStdString());
    }
}

void killLauncherIfRunning(QDBusConnection bus) {
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(kLauncherId).value()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/cofferix/Cofferix"), QStringLiteral("com.cofferix.Cofferix.Launcher"),
        QStringLiteral("killLauncher"));
    signal << kApplicationId;
    bus.send(signal);
}

}  // namespace cofferix
