/*
 * Builds locker folders in temporary places for tests, throwing when a temporary folder cannot be
 * had or a file cannot be written.
 */
#include "lockers/testing/LockerFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "lockers/records/LockerPaths.h"

namespace lockerstest {

// The folder is static, so a second call returns the same path. The canonical form resolves
// symbolic links, so it compares equal to other resolved paths.
QString useTemporaryHome() {
    // Lives for the whole run, like the base folder read from it; removed at exit.
    static QTemporaryDir home;
    if (!home.isValid()) {
        throw std::runtime_error("no temporary home folder");
    }
    const QString path = QFileInfo(home.path()).canonicalFilePath();
    qputenv("HOME", QFile::encodeName(path));
    return path;
}

LockerFolders::LockerFolders() {
    if (!m_root.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
}

LockerFolders::LockerFolders(const QString& parent)
    : m_root(parent + QStringLiteral("/folders-XXXXXX")) {
    if (!m_root.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
}

QUrl LockerFolders::makeFolder(const QString& relative) const {
    // With the root "/tmp/x", "a/../b" gives "/tmp/x/b" and an empty name gives the root itself.
    const QString path = QDir::cleanPath(m_root.path() + QLatin1Char('/') + relative);
    if (!QDir().mkpath(path)) {
        throw std::runtime_error("cannot make a test folder");
    }
    return QUrl::fromLocalFile(path);
}

QUrl LockerFolders::makeLocker(const QString& relative, const QByteArray& configBytes) const {
    const QUrl locker = makeFolder(relative);
    const cofferix::LockerPaths paths(locker);
    QDir().mkpath(paths.cipherFolderPath());
    writeFile(paths.configPath(), configBytes);
    return locker;
}

// Replaces an existing file's content, but makes no parent folders.
void LockerFolders::writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a test file");
    }
}

// An absent or unreadable file gives empty bytes, just as an empty file does.
QByteArray LockerFolders::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

}  // namespace lockerstest
