/*
 * Turns the texts of an open request into decisions, keeping no state and touching no disk.
 * openRequestRefusal bounds a request by its sizes, so it belongs before the functions that read
 * the texts. routeOf then picks a route from the first URL, and signInAnswer, conversionPaths or
 * lockerPackagePaths reads the details. The first two of these cut the raw text through splitURL
 * and queryItems, while lockerPackagePaths relies on QUrl.
 */
#include "shell/opening/OpenRequestRouting.h"

#include <QDir>
#include <QUrl>
#include <cctype>

#include "common/files/PathExtension.h"

namespace cofferix {

namespace {

// The ranges are ASCII, so a letter of another alphabet ends the scheme. "1a:" has no scheme,
// because a digit cannot come first.
bool isSchemeCharacter(QChar c, bool first) {
    const char16_t u = c.unicode();
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (first) {
        return letter;
    }
    return letter || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

}  // namespace

URLParts splitURL(const QString& text) {
    URLParts parts;
    parts.valid = QUrl(text).isValid();
    int at = 0;
    while (at < text.size() && isSchemeCharacter(text[at], at == 0)) {
        ++at;
    }
    // Without a ":" right after the scanned run there is no scheme, and the rest is read from 0
    // again: "cofferix/new" leaves the scheme empty.
    if (at > 0 && at < text.size() && text[at] == QLatin1Char(':')) {
        parts.scheme = text.left(at);
        ++at;
    } else {
        at = 0;
    }
    const int fragment = text.indexOf(QLatin1Char('#'), at);
    const int end = fragment < 0 ? text.size() : fragment;
    if (text.mid(at, 2) == QLatin1String("//") && at + 2 <= end) {
        int authorityEnd = at + 2;
        while (authorityEnd < end && text[authorityEnd] != QLatin1Char('/') &&
               text[authorityEnd] != QLatin1Char('?')) {
            ++authorityEnd;
        }
        QString host = text.mid(at + 2, authorityEnd - at - 2);
        // Without an "@" lastIndexOf gives -1, and the +1 keeps the whole text. "a@b@login:80"
        // becomes "login:80" here and "login" once the port is cut.
        host = host.mid(host.lastIndexOf(QLatin1Char('@')) + 1);
        if (host.startsWith(QLatin1Char('['))) {
            // A bracketed IPv6 address has colons of its own, so it ends at "]" and not at the
            // first colon.
            const int close = host.indexOf(QLatin1Char(']'));
            host = close < 0 ? host : host.left(close + 1);
        } else if (const int colon = host.indexOf(QLatin1Char(':')); colon >= 0) {
            host = host.left(colon);
        }
        parts.host = host;
        at = authorityEnd;
    }
    const int question = text.indexOf(QLatin1Char('?'), at);
    // A "?" behind the "#" belongs to the fragment. A bare trailing "?" gives an empty query,
    // which differs from none.
    if (question >= 0 && question < end) {
        parts.query = text.mid(question + 1, end - question - 1);
    }
    return parts;
}

QString percentDecoded(const QString& text) {
    if (!text.contains(QLatin1Char('%'))) {
        return text;
    }
    // Decoding works on bytes because one character may span several escapes: "%C3%A9" must be
    // joined before it is read as UTF-8. There is one pass, so "%2525" becomes "%25" and stays so.
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        // Hex digits are the same in every locale.
        if (bytes[i] == '%' && i + 2 < bytes.size() &&
            std::isxdigit(static_cast<unsigned char>(bytes[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(bytes[i + 2]))) {
            decoded.append(QByteArray::fromHex(bytes.mid(i + 1, 2)));
            i += 2;
            continue;
        }
        decoded.append(bytes[i]);
    }
    return QString::fromUtf8(decoded);
}

// Cutting comes before decoding, so "%26" or "%3D" inside a value does not split it. The first "="
// divides an item: "a=b=c" has the value "b=c". An empty query, or the end after a trailing "&",
// gives a nameless item without a value.
QList<QueryItem> queryItems(const QString& query) {
    QList<QueryItem> items;
    int start = 0;
    while (true) {
        int ampersand = query.indexOf(QLatin1Char('&'), start);
        const int itemEnd = ampersand < 0 ? query.size() : ampersand;
        const QString item = query.mid(start, itemEnd - start);
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals < 0) {
            items.append({percentDecoded(item), std::nullopt});
        } else {
            items.append({percentDecoded(item.left(equals)), percentDecoded(item.mid(equals + 1))});
        }
        if (ampersand < 0) {
            return items;
        }
        start = ampersand + 1;
    }
}

std::map<QString, QString> foldQueryItems(const QList<QueryItem>& items) {
    std::map<QString, QString> folded;
    for (const QueryItem& item : items) {
        if (item.value) {
            folded[item.name] = *item.value;
        } else {
            // A later item can set the name again: "t=A&t&t=B" ends with B.
            folded.erase(item.name);
        }
    }
    return folded;
}

std::optional<QString> openRequestRefusal(const QStringList& urls) {
    // Both bounds are inclusive. The count is checked first, so the loop below sees at most 100
    // texts.
    if (urls.size() > kMaxOpenRequestURLs) {
        return QStringLiteral("%1 URLs, more than %2").arg(urls.size()).arg(kMaxOpenRequestURLs);
    }
    for (const QString& url : urls) {
        if (url.size() > kMaxOpenRequestURLLength) {
            return QStringLiteral("a URL of %1 characters, more than %2")
                .arg(url.size())
                .arg(kMaxOpenRequestURLLength);
        }
    }
    return std::nullopt;
}

OpenRoute routeOf(const QStringList& urls, bool hasSecretKey) {
    if (urls.isEmpty()) {
        return OpenRoute::nothing;
    }
    const URLParts first = splitURL(urls.first());
    if (first.scheme == QLatin1String("cofferix")) {
        // An absent host equals none of these names, so "cofferix:new" ends up ignored.
        if (first.host == QLatin1String("login")) {
            return OpenRoute::signIn;
        }
        if (first.host == QLatin1String("acknowledgements")) {
            return OpenRoute::acknowledgements;
        }
        if (first.host == QLatin1String("new")) {
            return OpenRoute::folderConversion;
        }
        return OpenRoute::ignored;
    }
    // Without the stored key the URL falls through to lockerPackages, where it yields no path
    // because it is not a file URL.
    if (first.scheme == QLatin1String("cofferixauth") && hasSecretKey) {
        return OpenRoute::dropboxToken;
    }
    return OpenRoute::lockerPackages;
}

SignInAnswer signInAnswer(const QString& url) {
    const URLParts parts = splitURL(url);
    if (!parts.valid || !parts.query) {
        return {FileOpeningServiceError::URLParsingFailed,
                QStringLiteral("Failed to parse URL in Cofferix.FileOpeningService")};
    }
    const std::map<QString, QString> items = foldQueryItems(queryItems(*parts.query));
    const auto token = items.find(QStringLiteral("exchange_token"));
    // The token is checked before the action, so a URL lacking both reports authorizationFailed.
    // An empty token counts as present.
    if (token == items.end()) {
        const auto code = items.find(QStringLiteral("code"));
        return {FileOpeningServiceError::authorizationFailed,
                code == items.end()
                    ? QStringLiteral("Failed auth nil")
                    : QStringLiteral("Failed auth (key: \"code\", value: <%1 characters>)")
                          .arg(code->second.size())};
    }
    const auto action = items.find(QStringLiteral("action"));
    if (action == items.end()) {
        return {FileOpeningServiceError::loginActionTypeCreationFailed, std::nullopt};
    }
    const auto state = items.find(QStringLiteral("state"));
    const QString stateText = state == items.end() ? QString() : state->second;
    if (action->second == QLatin1String("signup")) {
        return {LoginParameters{token->second, LoginActionType::signup, stateText}, std::nullopt};
    }
    if (action->second == QLatin1String("login")) {
        return {LoginParameters{token->second, LoginActionType::login, stateText}, std::nullopt};
    }
    return {FileOpeningServiceError::loginActionTypeCreationFailed, std::nullopt};
}

std::optional<QStringList> conversionPaths(const QString& url) {
    const URLParts parts = splitURL(url);
    if (!parts.valid || !parts.query) {
        return std::nullopt;
    }
    QStringList paths;
    for (const QueryItem& item : queryItems(*parts.query)) {
        if (item.value) {
            paths << *item.value;
        }
    }
    // An empty list means a query without values, unlike none above; "url=" adds an empty path.
    return paths;
}

QStringList lockerPackagePaths(const QStringList& urls) {
    QStringList paths;
    for (const QString& text : urls) {
        const QUrl url(text);
        if (!url.isValid() || !url.isLocalFile() ||
            !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) {
            continue;
        }
        // cleanPath drops a trailing slash; otherwise "/y/C.locker/" would have an empty last
        // component and no extension.
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (pathExtension(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)) ==
            QLatin1String("locker")) {
            paths << path;
        }
    }
    return paths;
}

}  // namespace cofferix
