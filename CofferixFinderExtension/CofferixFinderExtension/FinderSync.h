#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace cofferixfinder {

// The application's URL scheme and the host of its folder conversion.
inline const QString kScheme = QStringLiteral("cofferix");
inline const QString kConversionHost = QStringLiteral("new");

// "Convert to locker": hands the selected paths to the application by opening
// cofferix://new?url[0]=<path>&url[1]=... No state; any thread.
class FinderSync {
public:
    // Opens a fully encoded URL; its result is not examined.
    using Open = std::function<void(const QString& url)>;

    explicit FinderSync(Open open = &openWithDesktop);

    // The hand-over URL of `paths` (file-system bytes, in order). Every name and value is
    // percent-encoded but the unreserved characters, so the receiver decodes each path byte for
    // byte; no paths give "cofferix://new?". Invalid when the text is no URL in strict mode.
    static QUrl handOverURL(const QList<QByteArray>& paths);

    // The menu command: no selection list, or no valid URL, is no effect; otherwise the URL is
    // opened.
    void convertAction(const std::optional<QList<QByteArray>>& selection) const;

    // `xdg-open <url>`, detached, never through a shell.
    static void openWithDesktop(const QString& url);

private:
    Open m_open;
};

}  // namespace cofferixfinder
