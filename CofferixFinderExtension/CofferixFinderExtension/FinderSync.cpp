#include "CofferixFinderExtension/FinderSync.h"

#include <QProcess>

namespace cofferixfinder {

FinderSync::FinderSync(Open open) : m_open(std::move(open)) {}

QUrl FinderSync::handOverURL(const QList<QByteArray>& paths) {
    // Built as text: Qt's query class would take an escape inside a path ("%41") as already
    // encoded, and a "+" invites form decoding on the way. The byte array's encoding is
    // QUrl::toPercentEncoding's (all but the unreserved characters), over bytes that need not be
    // UTF-8.
    QByteArray query;
    for (int i = 0; i < paths.size(); ++i) {
        if (i > 0) {
            query += '&';
        }
        query += QByteArray("url[" + QByteArray::number(i) + "]").toPercentEncoding() + '=' +
                 paths[i].toPercentEncoding();
    }
    return QUrl(kScheme + QStringLiteral("://") + kConversionHost + QLatin1Char('?') +
                    QString::fromLatin1(query),
                QUrl::StrictMode);
}

void FinderSync::convertAction(const std::optional<QList<QByteArray>>& selection) const {
    if (!selection) {
        return;
    }
    const QUrl url = handOverURL(*selection);
    if (!url.isValid()) {
        return;
    }
    m_open(url.toString(QUrl::FullyEncoded));
}

void FinderSync::openWithDesktop(const QString& url) {
    QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

}  // namespace cofferixfinder
