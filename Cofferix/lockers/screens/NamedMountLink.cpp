#include "lockers/screens/NamedMountLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>

namespace cofferix {

namespace {

constexpr int kMaxNumbered = 20;

// One path component a person can read: no separators, not hidden, no outer spaces.
QString linkName(const QString& lockerName) {
    QString name = lockerName;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.remove(QChar(0));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1);
    }
    return name.trimmed();
}

// A link at `path` to `target`, made beside it and renamed over it, so no reader sees it half
// made.
bool placeLink(const QString& target, const QString& path) {
    const QString temporary = QFileInfo(path).path() + QStringLiteral("/.link-") +
                              QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::link(target, temporary)) {
        return false;
    }
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

}  // namespace

QString namedMountLink(const QString& mountPoint, const QString& lockerName) {
    const QFileInfo point(QDir::cleanPath(mountPoint));
    const QString name = linkName(lockerName);
    if (name.isEmpty() || !point.isDir()) {
        return {};
    }
    const QString target = point.fileName();  // relative: the link stays beside its mount point
    for (int number = 1; number <= kMaxNumbered; ++number) {
        const QString candidate =
            number == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(number);
        const QString path = point.path() + QLatin1Char('/') + candidate;
        const QFileInfo existing(path);
        if (existing.isSymLink()) {
            if (existing.symLinkTarget() == point.absoluteFilePath()) {
                return path;
            }
            // Another mounted locker's link keeps its name.
            if (existing.exists()) {
                continue;
            }
        } else if (existing.exists()) {
            continue;
        }
        return placeLink(target, path) ? path : QString();
    }
    return {};
}

}  // namespace cofferix
