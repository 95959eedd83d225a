/*
 * Tests and trims whitespace and full stops at the ends of item names, and compares, splits and
 * rebuilds file URLs by their local paths.
 */
#include "uikit/text/ItemNames.h"

#include <QDir>
#include <QFileInfo>

namespace uikit {
namespace {

bool isSpaceOrDot(QChar c) {
    return c == QLatin1Char('.') || c.isSpace();
}

QString lastComponent(const QUrl& url) {
    return QFileInfo(url.toLocalFile()).fileName();
}

}  // namespace

bool startsOrEndsWithSpaceOrDot(const QString& name) {
    return !name.isEmpty() && (isSpaceOrDot(name.front()) || isSpaceOrDot(name.back()));
}

QString trimmingLeadingSpacesAndDots(const QString& name) {
    int start = 0;
    // The size check ends the loop for a name made up of spaces and dots, which comes back empty.
    while (start < name.size() && isSpaceOrDot(name[start])) {
        ++start;
    }
    return name.mid(start);
}

QString trimmingTrailingSpacesAndDots(const QString& name) {
    int end = int(name.size());
    while (end > 0 && isSpaceOrDot(name[end - 1])) {
        --end;
    }
    return name.left(end);
}

bool isSameLocation(const QUrl& a, const QUrl& b) {
    if (a == b) {
        return true;
    }
    const QString pathA = QDir::cleanPath(a.toLocalFile());
    const QString pathB = QDir::cleanPath(b.toLocalFile());
    if (pathA == pathB) {
        return true;
    }
    // A missing item has an empty canonical path, so the check below keeps two missing items from
    // counting as the same.
    const QString realA = QFileInfo(pathA).canonicalFilePath();
    return !realA.isEmpty() && realA == QFileInfo(pathB).canonicalFilePath();
}

QUrl siblingUrl(const QUrl& url, const QString& name) {
    // Cleaning drops a trailing slash first: "/a/b/" gives the parent "/a", where the raw path
    // would give "/a/b".
    const QString parent = QFileInfo(QDir::cleanPath(url.toLocalFile())).path();
    return QUrl::fromLocalFile(parent + QLatin1Char('/') + name);
}

QString pathExtension(const QUrl& url) {
    const QString name = lastComponent(url);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // A dot at index 0 starts a hidden name, not an extension: ".profile" gives "", "a.tar.gz"
    // gives "gz".
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString baseName(const QUrl& url) {
    const QString name = lastComponent(url);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // Splits at the same dot as pathExtension: "a.tar.gz" gives "a.tar", ".profile" stays whole.
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace uikit
