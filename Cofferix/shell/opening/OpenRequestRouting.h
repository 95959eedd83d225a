#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <variant>

// What the file-opening service reads from the URLs it is handed: plain functions over the URLs'
// texts, no state and nothing but Qt Core, so the fuzzer runs them as they stand. Every input is
// outside input: nothing here fails on any text, and each function is linear in its length.
namespace cofferix {

// A URL's text cut into the parts the routing looks at, as written: Qt's URL class lower-cases
// the scheme and the host, but the routing compares them case-sensitively.
struct URLParts {
    // False when the text is no URL at all (it cannot be split into components).
    bool valid = false;
    QString scheme;
    // None without an authority ("scheme:path").
    std::optional<QString> host;
    // The text after the first "?" up to a "#", still percent-encoded; none without a "?".
    std::optional<QString> query;
};
URLParts splitURL(const QString& text);

struct QueryItem {
    QString name;
    // None for an item without "="; "" for an item that ends in "=".
    std::optional<QString> value;
    friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

// The query split at "&", each item's name and value percent-decoded as UTF-8. A "+" stays a
// "+", and an escape that is not "%" and two hex digits stays as written.
QList<QueryItem> queryItems(const QString& query);
QString percentDecoded(const QString& text);

// The items in order: an item with a value sets its name to it (the later wins), an item without
// a value removes its name.
std::map<QString, QString> foldQueryItems(const QList<QueryItem>& items);

// What one request may hold. The program's own requests are a handful of URLs or folders, and a
// path fits in a few kilobytes even percent-encoded; anything larger is refused whole, before any
// entry of it is read, so a hostile request costs no more than its sizes.
inline constexpr int kMaxOpenRequestURLs = 100;
inline constexpr int kMaxOpenRequestURLLength = 64 * 1024;
inline constexpr int kMaxConversionFolders = 100;

// Why a request is refused whole, for its one log line; none when it is within the bounds. Looks
// at the sizes only.
std::optional<QString> openRequestRefusal(const QStringList& urls);

// What a request is, decided by its first URL; scheme and host compare exactly.
enum class OpenRoute {
    nothing,           // an empty request
    signIn,            // cofferix://login
    acknowledgements,  // cofferix://acknowledgements
    folderConversion,  // cofferix://new
    ignored,           // cofferix:// with any other host, or none
    dropboxToken,      // cofferixauth:, while the secret key is stored
    lockerPackages,    // anything else
};
OpenRoute routeOf(const QStringList& urls, bool hasSecretKey);

enum class LoginActionType { signup, login };

// What the sign-in screen starts with.
struct LoginParameters {
    QString token;
    LoginActionType actionType = LoginActionType::login;
    // The "state" item; empty without one.
    QString state;
    friend bool operator==(const LoginParameters&, const LoginParameters&) = default;
};

// The failures of a request for the sign-in screen, in their case order.
enum class FileOpeningServiceError {
    badURL,
    loginActionTypeCreationFailed,
    authorizationFailed,
    URLParsingFailed
};

// The answer to a sign-in URL (its own steps, after the signed-in check), with the error line it
// logs, if any. The line names the "code" item's value only by its length: the value is the
// sign-in's one-time authorisation code.
struct SignInAnswer {
    std::variant<LoginParameters, FileOpeningServiceError> result;
    std::optional<QString> errorLine;
};
SignInAnswer signInAnswer(const QString& url);

// The paths of a folder-conversion URL: the values of all its query items in order, whatever
// their names; items without a value are skipped. None when the URL has no query.
std::optional<QStringList> conversionPaths(const QString& url);

// The local paths, in order, of the URLs that are file URLs whose last component has exactly
// the extension "locker".
QStringList lockerPackagePaths(const QStringList& urls);

}  // namespace cofferix
