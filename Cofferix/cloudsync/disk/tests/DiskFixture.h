#pragma once

#include <QDir>
#include <QString>
#include <QUrl>

#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "lockers/testing/LockerFolders.h"

namespace disktest {

// A home folder on the build tree's disk with its cloud root, removed with the fixture.
struct DiskHome {
    lockerstest::LockerFolders folders{QDir::currentPath()};
    cofferix::CloudDirectoryProvider provider{folders.root()};

    // "<cloud root>/<relative>" as a locker whose configuration holds `config`.
    QUrl placeLocker(const QString& relative, const QByteArray& config) const {
        return folders.makeLocker(QStringLiteral("Cofferix/.cloud/") + relative, config);
    }
    QString cloudPath(const QString& relative) const {
        return provider.cloudRoot() + QLatin1Char('/') + relative;
    }
};

inline QByteArray guidConfig(const QString& guid) {
    return QStringLiteral(R"({"GUID":"%1"})").arg(guid).toUtf8();
}

}  // namespace disktest
