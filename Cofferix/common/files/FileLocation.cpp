#include "common/files/FileLocation.h"

#include <stdlib.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <optional>

namespace cofferix {
namespace {

QString standardizedPath(const QUrl& url) {
    QString path = url.path(QUrl::FullyDecoded);
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        path = QDir::homePath() + path.mid(1);
    }
    return QDir::cleanPath(path);
}

// The real path of the longest prefix that exists, then the rest unchanged. A missing path keeps
// its own text, so two different missing paths never compare equal.
QString resolvedPath(const QString& standardized) {
    QString prefix = standardized;
    QString rest;
    while (!prefix.isEmpty()) {
        const QByteArray encoded = QFile::encodeName(prefix);
        if (char* real = realpath(encoded.constData(), nullptr)) {
            QString resolved = QFile::decodeName(real);
            free(real);
            if (rest.isEmpty()) {
                return resolved;
            }
            return resolved.endsWith('/') ? resolved + rest : resolved + '/' + rest;
        }
        const int slash = prefix.lastIndexOf('/');
        if (slash < 0) {
            break;
        }
        const QString last = prefix.mid(slash + 1);
        rest = rest.isEmpty() ? last : last + '/' + rest;
        prefix = slash == 0 ? QStringLiteral("/") : prefix.left(slash);
        if (slash == 0 && last.isEmpty()) {
            break;
        }
    }
    return standardized;
}

struct ResolvedPaths {
    QString self;
    QString other;
};

// The cheap steps first: equal URLs or equal standardized paths are the same place (none).
// Otherwise both paths with their links resolved.
std::optional<ResolvedPaths> resolvedUnlessPlainlySame(const QUrl& self, const QUrl& other) {
    if (self == other) {
        return std::nullopt;
    }
    const QString selfPath = standardizedPath(self);
    const QString otherPath = standardizedPath(other);
    if (selfPath == otherPath) {
        return std::nullopt;
    }
    return ResolvedPaths{resolvedPath(selfPath), resolvedPath(otherPath)};
}

}  // namespace

bool isSameLocation(const QUrl& self, const QUrl& other) {
    const std::optional<ResolvedPaths> paths = resolvedUnlessPlainlySame(self, other);
    return !paths || paths->self == paths->other;
}

bool isSameOrDescendant(const QUrl& container, const QUrl& candidate) {
    const std::optional<ResolvedPaths> paths = resolvedUnlessPlainlySame(container, candidate);
    if (!paths || paths->other == paths->self) {
        return true;
    }
    // Whole components: only the root folder ends with a separator.
    const QString prefix = paths->self.endsWith('/') ? paths->self : paths->self + '/';
    return paths->other.startsWith(prefix);
}

}  // namespace cofferix
