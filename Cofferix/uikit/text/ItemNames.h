#pragma once

#include <QString>
#include <QUrl>

namespace uikit {

// Name rules of renamed items.

// Whether the first or the last character is whitespace or a full stop (false when empty).
bool startsOrEndsWithSpaceOrDot(const QString& name);
QString trimmingLeadingSpacesAndDots(const QString& name);
QString trimmingTrailingSpacesAndDots(const QString& name);

// Whether two file URLs name the same item: equal, equal once standardised, or equal once
// symbolic links are resolved.
bool isSameLocation(const QUrl& a, const QUrl& b);

// The parent folder of a file URL joined with `name`.
QUrl siblingUrl(const QUrl& url, const QString& name);
// The extension of a URL's last path component, without the full stop ("" when none).
QString pathExtension(const QUrl& url);
// The last path component without its extension.
QString baseName(const QUrl& url);

}  // namespace uikit
