/*
 * Turns a request to show a folder or an item into one asynchronous D-Bus call, with xdg-open as
 * the fallback. Both public requests meet in ask(), which carries the path for the file manager
 * and, separately, the folder to open if the call fails. The answer arrives later through the
 * event loop, so the callback keeps its own copies of the method and folder.
 */
#include "desktop/FileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace desktop {

namespace {

const char kService[] = "org.freedesktop.FileManager1";
const char kPath[] = "/org/freedesktop/FileManager1";

}  // namespace

FileManager::FileManager(QDBusConnection bus, Hooks hooks, QObject* parent,
                         std::chrono::milliseconds answerTimeout)
    : QObject(parent),
      m_bus(std::move(bus)),
      m_hooks(std::move(hooks)),
      m_answerTimeout(answerTimeout) {}

QString FileManager::fileURI(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

void FileManager::showFolder(const QString& folder) {
    ask(QStringLiteral("ShowFolders"), folder, folder);
}

void FileManager::showItem(const QString& path) {
    // The fallback gets the parent folder, /tmp/a.txt giving /tmp, since xdg-open given the item
    // would open the file itself.
    ask(QStringLiteral("ShowItems"), path, QFileInfo(path).absolutePath());
}

void FileManager::ask(const QString& method, const QString& path, const QString& folder) {
    if (!m_bus.isConnected()) {
        if (m_hooks.note) {
            m_hooks.note(QStringLiteral("No session bus for ") + method);
        }
        openWithXdgOpen(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(kService), method);
    // The interface takes a list of URIs and a startup ID, which is left empty here.
    call.setArguments({QStringList{fileURI(path)}, QString()});
    // With this as its parent, the watcher goes when the FileManager does, and no callback reaches
    // a destroyed object.
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(call, static_cast<int>(m_answerTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method, folder](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (!answered->isError()) {
                    return;
                }
                if (m_hooks.note) {
                    m_hooks.note(QStringLiteral("The file manager did not take ") + method +
                                 QStringLiteral(": ") + answered->error().name());
                }
                openWithXdgOpen(folder);
            });
}

void FileManager::openWithXdgOpen(const QString& folder) {
    // True means only that the process started; what xdg-open then does with the folder is not
    // observed.
    if (QProcess::startDetached(QStringLiteral("xdg-open"), {fileURI(folder)})) {
        return;
    }
    if (m_hooks.openFailed) {
        m_hooks.openFailed(folder);
    }
}

}  // namespace desktop
