/*
 * Picks a title and image name for a URL, trying the presented locker's root before the local file
 * system.
 */
#include "shell/TitleAndIcon.h"

#include <QFileInfo>

namespace cofferix {

TitleAndIcon TitleAndIcon::forURL(const QUrl& url,
                                  const std::optional<PresentedLocker>& presented) {
    if (presented && url.matches(presented->mountedURL, QUrl::StripTrailingSlash)) {
        return {QFileInfo(presented->containerURL.path()).fileName(),
                presented->isCloud ? QStringLiteral("menu_cloud") : QStringLiteral("menu_local")};
    }
    const QFileInfo info(url.toLocalFile());
    // The last suffix only: "Photos.album" reads "Photos", "a.tar.gz" reads "a.tar".
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(u'.');
    // A leading dot is no suffix: ".profile" has dot 0 and stays whole, as does a name without a
    // dot (-1).
    const QString text = dot > 0 ? name.left(dot) : name;
    return {text, info.isDir() ? QStringLiteral("menu_and_path") : QStringLiteral("fileIcon")};
}

}  // namespace cofferix
