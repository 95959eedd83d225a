// The routing of the URLs the application is asked to open and the folding of their queries:
// any list of texts (one a line) gives a route, the query's items and one answer, never a
// crash; the first URL alone decides the route, and a sign-in failure names the "code" item's
// value only by its length.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "Invariant.h"
#include "shell/opening/OpenRequestRouting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::require;
    using namespace cofferix;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QStringList urls = text.split(QLatin1Char('\n'));

    for (const bool key : {false, true}) {
        require(routeOf(urls, key) == routeOf({urls.first()}, key), "the first URL decides");
    }
    require(routeOf({}, true) == OpenRoute::nothing, "an empty request is nothing");

    const URLParts parts = splitURL(urls.first());
    if (parts.query) {
        const QList<QueryItem> items = queryItems(*parts.query);
        require(items.size() == parts.query->count(QLatin1Char('&')) + 1, "one item per '&'");
        const auto folded = foldQueryItems(items);
        for (const auto& [name, value] : folded) {
            std::optional<QString> last;
            for (const QueryItem& item : items) {
                if (item.name == name) {
                    last = item.value;
                }
            }
            require(last == value, "the last item of a name gives its value");
        }
        const SignInAnswer answer = signInAnswer(urls.first());
        if (std::get_if<FileOpeningServiceError>(&answer.result) &&
            std::get<FileOpeningServiceError>(answer.result) ==
                FileOpeningServiceError::authorizationFailed) {
            const auto code = folded.find(QStringLiteral("code"));
            const QString expected =
                code == folded.end()
                    ? QStringLiteral("Failed auth nil")
                    : QStringLiteral("Failed auth (key: \"code\", value: <%1 characters>)")
                          .arg(code->second.size());
            require(answer.errorLine == expected, "the code's value is never logged");
        }
        const auto paths = conversionPaths(urls.first());
        require(paths.has_value() == parts.valid, "a valid URL with a query gives its paths");
    }
    if (!text.contains(QLatin1Char('%'))) {
        require(percentDecoded(text) == text, "text without escapes stays as it is");
    }
    for (const QString& path : lockerPackagePaths(urls)) {
        require(path.endsWith(QLatin1String(".locker")), "only locker folders are opened");
    }
    return 0;
}
