#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace lockerstest {

// Points HOME at a fresh private folder for the rest of the process, so the lockers' base folder
// (read once) lies there. Call first thing in a test program's main; returns the folder.
QString useTemporaryHome();

// Locker folders in a private temporary folder, removed with the fixture; below `parent` when
// given (the build tree's disk rather than a tmpfs).
class LockerFolders {
public:
    LockerFolders();
    explicit LockerFolders(const QString& parent);

    QString root() const { return m_root.path(); }
    // "<root>/<relative>" made with its parents, as a file URL.
    QUrl makeFolder(const QString& relative) const;
    // The folder of a locker whose configuration file holds `configBytes`.
    QUrl makeLocker(const QString& relative, const QByteArray& configBytes) const;

    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

private:
    QTemporaryDir m_root;
};

}  // namespace lockerstest
