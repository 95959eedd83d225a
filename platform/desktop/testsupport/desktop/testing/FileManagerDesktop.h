#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace desktoptest {

// What a file manager sees of the application in a test: a private session bus (its own
// dbus-daemon), on which a stand-in of org.freedesktop.FileManager1 may be started, and a
// recording xdg-open first on PATH. Restores PATH and stops what it started when it goes. GUI
// thread; one per test case.
class FileManagerDesktop {
public:
    enum class Answer { normally, withError, never };

    FileManagerDesktop();
    ~FileManagerDesktop();
    FileManagerDesktop(const FileManagerDesktop&) = delete;
    FileManagerDesktop& operator=(const FileManagerDesktop&) = delete;

    // Whether the bus and the recording xdg-open are there.
    bool isReady() const { return m_bus && m_bus->isConnected() && m_folder.isValid(); }
    QDBusConnection bus() const { return *m_bus; }

    // Starts the stand-in and waits until it owns the name; false when it did not come up.
    bool startFileManager(Answer answer = Answer::normally);
    // The next call the stand-in received ("ShowFolders <uri>"), waiting for it; empty when
    // none came.
    QByteArray nextFileManagerCall();
    bool hasUnreadFileManagerCall() const { return m_fileManager.canReadLine(); }

    // The arguments of each xdg-open run so far, one entry per run.
    QStringList xdgOpenRuns() const;
    // Waits until xdg-open ran `count` times; false when it did not.
    bool waitForXdgOpenRuns(int count) const;
    // Leaves PATH with no xdg-open at all, so that starting it fails.
    void removeXdgOpen();

private:
    QTemporaryDir m_folder;
    QByteArray m_savedPath;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    std::unique_ptr<QDBusConnection> m_bus;
    QProcess m_fileManager;
};

}  // namespace desktoptest
