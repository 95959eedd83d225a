#include "CofferixFinderExtension/Selection.h"

#include <cctype>

namespace cofferixfinder {

namespace {

// The path with "." and ".." resolved by name; none when it is not absolute.
std::optional<QByteArray> lexicallyNormal(const QByteArray& path) {
    if (!path.startsWith('/')) {
        return std::nullopt;
    }
    QList<QByteArray> kept;
    for (const QByteArray& component : path.split('/')) {
        if (component.isEmpty() || component == ".") {
            continue;
        }
        if (component == "..") {
            if (!kept.isEmpty()) {
                kept.removeLast();
            }
            continue;
        }
        kept << component;
    }
    return '/' + kept.join('/');
}

bool atOrBelow(const QByteArray& path, const QByteArray& folder) {
    return path == folder || path.startsWith(folder + '/');
}

// For the one line on standard error: control bytes and bytes beyond ASCII as "\xNN".
QString printable(const QByteArray& bytes) {
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || byte == '\\') {
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        } else {
            text += QLatin1Char(c);
        }
    }
    return text;
}

std::optional<QByteArray> percentDecodedStrictly(const QByteArray& text) {
    QByteArray decoded;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            return std::nullopt;
        }
        decoded += QByteArray::fromHex(text.mid(i + 1, 2));
        i += 2;
    }
    return decoded;
}

// The path of a "file:" URI of this host, decoded; none for anything else.
std::optional<QByteArray> localPathOf(const QByteArray& uri, const QString& hostName) {
    const QByteArray scheme = "file://";
    if (!uri.toLower().startsWith(scheme)) {
        return std::nullopt;
    }
    const int pathStart = uri.indexOf('/', scheme.size());
    if (pathStart < 0) {
        return std::nullopt;
    }
    const QByteArray host = uri.mid(scheme.size(), pathStart - scheme.size()).toLower();
    if (!host.isEmpty() && host != "localhost" && host != hostName.toLower().toUtf8()) {
        return std::nullopt;
    }
    const QByteArray encoded = uri.mid(pathStart);
    // A query or a fragment names no file; an escaped NUL names no path.
    if (encoded.contains('?') || encoded.contains('#')) {
        return std::nullopt;
    }
    const std::optional<QByteArray> path = percentDecodedStrictly(encoded);
    if (!path || path->contains('\0')) {
        return std::nullopt;
    }
    return path;
}

}  // namespace

bool isInHomeFolders(const QByteArray& path, const QByteArray& home) {
    const std::optional<QByteArray> normal = lexicallyNormal(path);
    if (!normal) {
        return false;
    }
    if (normal->startsWith("/home/")) {
        return true;
    }
    const std::optional<QByteArray> ownHome = lexicallyNormal(home);
    return ownHome && *ownHome != "/" && atOrBelow(*normal, *ownHome);
}

Selection selectionFromPaths(const QList<QByteArray>& paths, const QByteArray& home) {
    for (const QByteArray& path : paths) {
        if (!isInHomeFolders(path, home)) {
            return {{},
                    QStringLiteral("%1 is not an absolute path in a home folder: nothing converted")
                        .arg(printable(path))};
        }
    }
    return {paths, std::nullopt};
}

Selection selectionFromURIs(const QByteArray& uris, const QByteArray& home,
                            const QString& hostName) {
    QList<QByteArray> paths;
    for (const QByteArray& line : uris.split('\n')) {
        const QByteArray uri = line.endsWith('\r') ? line.chopped(1) : line;
        if (uri.isEmpty()) {
            continue;
        }
        const std::optional<QByteArray> path = localPathOf(uri, hostName);
        if (!path) {
            return {{},
                    QStringLiteral("%1 is no local file of this computer: nothing converted")
                        .arg(printable(uri))};
        }
        paths << *path;
    }
    return selectionFromPaths(paths, home);
}

}  // namespace cofferixfinder
