/*
 * Reveals a file by one of two routes: a ShowItems call to the file manager over D-Bus, or opening
 * the file's folder. reveal() chooses between them before calling, and its reply handler can still
 * switch to the folder when the call comes back as an error.
 */
#include "shell/menus/FileRevealer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace cofferix {

namespace {

const char kFileManager[] = "org.freedesktop.FileManager1";

void openFolderOf(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace

FileRevealer::FileRevealer(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

void FileRevealer::reveal(const QString& path) {
    QDBusConnectionInterface* names = m_bus.isConnected() ? m_bus.interface() : nullptr;
    // A file manager that is installed but not running has no owner for the name yet, so it takes
    // the folder route too.
    if (!names || !names->isServiceRegistered(QLatin1String(kFileManager)).value()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kFileManager), QStringLiteral("/org/freedesktop/FileManager1"),
        QLatin1String(kFileManager), QStringLiteral("ShowItems"));
    call.setArguments(
        {QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)}, QString()});
    // The revealer is the watcher's parent, so destroying it before the reply also drops the
    // fallback.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [path](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError()) {
                    openFolderOf(path);
                }
            });
}

}  // namespace cofferix
